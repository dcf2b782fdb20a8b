#pragma once
// The introduction editor ("编辑简介"): a multi-line box with a count-down from 40 (UTF-16
// units) and "保存" on the bar. Saving a text over 40 units shows the alert "错误" / "您所编辑的
// 内容长度超过字数限制。" and sends nothing; otherwise the whole text (the empty text included)
// goes as "setuser" introduction. An accepted change posts "needUpdateUserInfo" and pops the
// editor; a refused one shows its text and keeps the typed text (YVProfileUpdate).
//
// `introduction` (set by the caller before the push) fills the box, cut to at most 40 units at a
// character boundary. The bar's back item leaves at once; onBackButtonClicked asks about unsaved
// text first. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/widgets/YVTextField.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

struct NSNotification;
class TMFormDataSubmiter;
class UIButton;
class YVNavigationBar;

class YVIntroductionSetupViewController : public UIViewController,
                                          public TMFormDataSubmiterDelegate,
                                          public YVTextFieldDelegate,
                                          public UIAlertViewDelegate,
                                          public UINavigationBarDelegate {
public:
    static constexpr int64_t kMaxLength = 40;
    static constexpr int64_t kLengthAlertTag = 1111;
    static constexpr const char* kTitle = "编辑简介";

    YVIntroductionSetupViewController();

    std::optional<std::string> introduction;
    std::shared_ptr<YVTextField> inputView;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> saveButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onSubmit();
    void updateIntroduction();
    void popSelf();
    void onkeyboardWillShow(const NSNotification& note);
    void onBackButtonClicked();

    void onUpdateFinished(const std::optional<std::string>& failure);
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    // The text as the box opens with it: at most 40 units, never half a character.
    static std::string openingText(const std::string& introduction);
};
