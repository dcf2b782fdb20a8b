#pragma once
// The feedback form ("意见反馈"): one text field whose text is sent to the service with one
// request ("feedback", the signed-in user's id as "uid" and the text as "content").
//
// Sending checks, in order: the text without its spaces (U+0020) must hold 2 to 500 UTF-16 units
// (line feeds and other blanks count), then a connection must be there; each refusal is an
// immediate toast and keeps the text. The request is always sent to the service (never answered
// from a stored answer). Its answer: status 0 (or no result record) closes the form with "谢谢反馈";
// another status shows the service's message and keeps the form; a transport failure shows its
// description and keeps the form.
//
// Pushed on the current navigation controller from the user centre, the rule pages and the asking
// screen; made with plain construction (the interface file is code). Main thread only.
#include <memory>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class UILabel;
class YVFeedBackProvider;

class YVFeedBackViewController : public UIViewController,
                                 public UITextViewDelegate,
                                 public TMDataProviderDelegate,
                                 public UIAlertViewDelegate,
                                 public UINavigationBarDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVFeedBackViewController";
    static constexpr const char* kHint = "我们期待着您的建议：）";
    static constexpr const char* kTooShort = "描述过短，多说点吧。";
    static constexpr const char* kTooLong = "意见反馈不可以超过500个字。";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr const char* kSending = "正在提交...";
    static constexpr const char* kThanks = "谢谢反馈";
    static constexpr const char* kNoAnswer = "服务器数据不可用";
    static constexpr const char* kNoMessage = "服务器数据错误";
    static constexpr int64_t kMaxLength = 500;

    YVFeedBackViewController();

    std::shared_ptr<UITextView> feedBackTextView;
    std::shared_ptr<UILabel> feedBackPlaceHolderText;
    std::shared_ptr<UIView> gestureView;
    std::shared_ptr<YVFeedBackProvider> provider;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> submitButton;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void textViewDidBeginEditing(UITextView* textView) override;
    void onSubmitButtonClicked();
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    // Cancels every toast and pops the form.
    void PopSelf();
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    // The refusal text for a text, or "" when it may be sent (length rules only).
    static std::string lengthRefusal(const std::string& text);
};
