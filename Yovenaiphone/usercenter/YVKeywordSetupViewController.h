#pragma once
// The expertise keyword editor ("擅长关键词", at most 6). The caller fills `keywords` with the
// user's current list and pushes it; nothing else.
//
// Six slots (two columns, three rows) show the list as coloured tags with a delete button; an
// empty slot's add button and the input bar's field take a new keyword (both disabled at 6).
// Adding trims blanks and line ends, then refuses an empty text ("关键字不能为空或空格。", the
// field cleared), 10 or more UTF-16 units ("最多可以输入9个字") and an exact duplicate
// ("重复的关键字"), the field keeping its text. Every change sends the whole new list at once
// ("setuser" with one "keyword" query parameter per keyword, each value percent-encoded on its
// own, so a keyword holding "&" or "=" stays one keyword; an empty list sends "keyword="). The
// shown list changes only when the refetched user record (YVUserInfoManager, at opening and
// after each accepted change) arrives: it then replaces the list, and a list that differs as a
// multiset from the one shown marks the list changed. A refused change turns the loading toast
// into its text; the list stays.
//
// Leaving by the back arrow drops an upload in flight, posts "updateKeyWordFinished" and
// "needUpdateUserInfo" when the list changed, always "changedKeywords", and frees the user
// information manager. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

struct NSNotification;
class TMFormDataSubmiter;
class UIButton;
class UILabel;
class UIScrollView;
class YVNavigationBar;

class YVKeywordSetupViewController : public UIViewController,
                                     public UITextFieldDelegate,
                                     public YVUserInfoManagerDelegate,
                                     public TMFormDataSubmiterDelegate,
                                     public UINavigationBarDelegate {
public:
    static constexpr const char* kChangedKeywordsNotification = "changedKeywords";
    static constexpr const char* kEmpty = "关键字不能为空或空格。";
    static constexpr const char* kTooLong = "最多可以输入9个字";
    static constexpr const char* kRepeated = "重复的关键字";
    static constexpr int kSlots = 6;
    static constexpr size_t kMaxUnits = 9;
    static constexpr double kInputBarHeight = 51;

    YVKeywordSetupViewController();
    ~YVKeywordSetupViewController() override;

    std::vector<std::string> keywords;
    std::vector<std::shared_ptr<UILabel>> keywordLabels;
    std::vector<std::shared_ptr<UIButton>> keywordAddButtons;
    std::vector<std::shared_ptr<UIButton>> keywordDeleteButtons;
    std::shared_ptr<UILabel> keywordTitleLabel;
    std::shared_ptr<UITextField> addKeywordField;
    std::shared_ptr<UIView> inputBar;
    std::shared_ptr<UIScrollView> mainView;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<YVNavigationBar> navigationBar;
    bool needToRefreshKeyWord = false;

    void viewDidLoad() override;

    void synchronize();
    void updateKeywordLabels();
    void addFromInput();
    void uploadKeywords(const std::vector<std::string>& list);
    void onAddButtonClicked(UIButton* sender);
    void onDeleteKeywordButtonClicked(UIButton* sender);
    void closeKeyboard();
    void popSelf();
    void onKeyboardChange(const NSNotification& note);
    void onKeyboardHide(const NSNotification& note);

    // The refusal of a typed text (already trimmed), or nullopt when it may be added.
    std::optional<std::string> refusalFor(const std::string& trimmed) const;
    // The query of a list: "keyword=<value>" per keyword, each value escaped on its own.
    static std::string queryFor(const std::vector<std::string>& list);
    // True when the two lists differ as multisets.
    static bool listsDiffer(const std::vector<std::string>& stored, const std::vector<std::string>& shown);

    bool textFieldShouldReturn(UITextField* textField) override;
    void updateUserInfoDone() override;
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    void moveInputBar(double keyboardHeight, double duration);
    void uploadFailed(const std::string& text);
};
