#pragma once
// The half-screen composer of answers, follow-up questions, follow-up answers and comments that
// a question screen hosts: the host adds it as a child view controller and its view (hidden)
// over its own, sets what the next post is (question id, answer id, publish type) and calls
// publishShow; its own submit button calls onSubmit.
//
// The view covers the host below its 64 (44) point bar: a dimmed background (a tap or a
// downward swipe hides the composer), the composer text box and under it the bottom bar
// (pictures, voice, anonymous flag, QQ reminder; no place). Both rest below the visible area
// and slide up together with the keyboard, or further to show the whole bar after a bar button.
// A comment host sets the type before the view loads (comment style); the other types share the
// answer style.
//
// - onSubmit: without network the toast "网络不给力"; signed out, the login screen, the post
//   being made on the next "login" (once) unless judgeCloseLoginCallBack was set, which that
//   login only clears. Counted length (UTF-16 units without blanks, and for comments without
//   line breaks) under 2: "描述过短，多说点吧。"; over 10000 for answers "回答不可以超过10000个字。",
//   over 1000 for the others "追问不可以超过1000个字。". A submission while a post is in flight
//   is refused.
// - Posts: "answer" (qid, content, "anonymous" = "true" only when ticked, the bar's place when
//   it gives one, pictures pic1…), "followup" (aid, qid, content, anonymous "true"/"false",
//   place, pictures) or "comment" (aid, qid, content, "judgeAnonymous" "true"/"false"). Every
//   input is taken on the main thread when the text is checked.
// - Answers: a refusal closes the loading toast with the service's message ("服务器数据错误"
//   without one, "服务器数据不可用" without a record), the composer staying open with its text;
//   success closes it with nothing (answer), "追问成功" (follow-up question) or
//   "发布成功\n非常感谢您的帮助", hides the composer and, once hidden, posts
//   "tellCommentRefresh" (comments) or "tellDetailViewDoFakeThing" with a PostDescription, then
//   plays the coin for an answer. The text stays until the host calls clearInput.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "platform/uikit/UIViewController.h"

class TMFormDataSubmiter;
class UITextView;
struct NSNotification;

// The host's optional operations (tested with dynamic_cast).
class YVNewPublishAnswerViewControllerDelegate {
public:
    virtual ~YVNewPublishAnswerViewControllerDelegate() = default;
    virtual void publishDidShow() {}
    virtual void publishDidHide() {}
};

class YVNewPublishAnswerViewController : public UIViewController,
                                         public YVNewPublishTextViewDelegate,
                                         public YVNewPublishBottomViewDelegate,
                                         public TMFormDataSubmiterDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVNewPublishAnswerViewController";
    static constexpr const char* kPublishAnswer = "publishAnswer";
    static constexpr const char* kPublishFollowedQuestion = "publishFollowedQuestion";
    static constexpr const char* kPublishFollowedAnswer = "publishFollowedAnswer";
    static constexpr const char* kPublishComment = "publishComment";
    static constexpr const char* kTellDetailViewDoFakeThingNotification = "tellDetailViewDoFakeThing";
    static constexpr const char* kTellCommentRefreshNotification = "tellCommentRefresh";
    static constexpr double kShowDuration = 0.2;
    static constexpr double kTextBoxHeight = 95;
    static constexpr double kOverlap = 35;
    static constexpr size_t kAnswerLimit = 10000;
    static constexpr size_t kFollowLimit = 1000;

    // The object of "tellDetailViewDoFakeThing": the record of what was just posted.
    class PostDescription : public NSObject {
    public:
        std::string paramType, qid, aid, content, latitude, longitude, locationName, anonymous;
        std::vector<std::vector<uint8_t>> images;  // JPEG data of the chosen pictures, in order
    };

    // initWithNibName:bundle: — the nib name is kept; the views are built in code.
    explicit YVNewPublishAnswerViewController(std::optional<std::string> nibName = std::nullopt);
    ~YVNewPublishAnswerViewController() override;

    std::weak_ptr<NSObject> delegate;
    void setDelegate(const std::shared_ptr<NSObject>& d) { delegate = d; }
    std::optional<std::string> questionID, answerID;
    std::string publishType = kPublishAnswer;
    void setQuestionID(const std::optional<std::string>& id) { questionID = id; }
    void setAnswerID(const std::optional<std::string>& id) { answerID = id; }
    void setPublishType(const std::string& type) { publishType = type; }
    bool bottomQQNotificationBtnShown = true;
    bool bottomAnonymousBtnShown = true;
    void showBottomQQNotificationBtn(bool show);
    void showBottomAnonymousBtn(bool show);
    bool judgeCloseLoginCallBack = false;
    void setJudgeCloseLoginCallBack(bool v) { judgeCloseLoginCallBack = v; }
    bool unDirectlySumbit = false;

    // The composer text box and its inner text view (the text posted).
    std::shared_ptr<YVNewPublishTextView> publishTextView;
    std::shared_ptr<UITextView> textView;
    std::shared_ptr<YVNewPublishBottomView> bottomView;
    std::shared_ptr<UIView> backGroundView;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<PostDescription> paramDic;  // the record of the last post
    CGRect keyboardRect{};
    double animationDurationValue = 0;
    int64_t animationCurve = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void publishShow();
    void publishHide();
    void onSubmit();
    void clearInput();
    bool isSubmitting() const { return submitting_; }

    void onBarClicked() override;
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;

private:
    void submit();
    void afterLogin(const NSNotification& note);
    void onkeyboardWillShow(const NSNotification& note);
    void onkeyboardWillHide(const NSNotification& note);
    void slidePanels(double translation, std::function<void()> completion = nullptr, double alpha = -1);
    void tellDelegate(bool shown);
    void onUpdateFinished(const std::optional<std::string>& failure);
    void popSelfWithDoFakeThing();
    void backgroundTapped() { publishHide(); }
    std::optional<std::string> nibName_;
    bool waitingForLogin_ = false;
    bool submitting_ = false;
};
