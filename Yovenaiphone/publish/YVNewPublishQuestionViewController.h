#pragma once
// The full-screen composer with which a signed-in user asks a question, and with which a post
// held back by the content audit is sent again: re-asking (judgeReAsk + reAskObject) or
// re-answering (judgeReAnswer + reAnswerObject), chosen before the view loads.
//
// - The text box starts with placeHolderString (real text, not a hint) for an ask, the record's
//   title, a line break and its content for a re-ask, the record's content for a re-answer; the
//   bar restores the record's pictures, anonymous flag and (questions) reward.
// - Counted length: UTF-16 units after removing blanks " " (line breaks count). An ask or
//   re-ask needs 2 to 500 ("描述过短，多说点吧。" / "提问不能超过500个字。") and a reward no
//   greater than the user's score ("悬赏分数不足！"); a re-answer 2 to 10000 ("回答不可以超过10000个字。").
// - Posts: "ask" with "title" (the text, cut to its first 140 UTF-16 units at a character
//   boundary), "content" (the whole text, only when longer than 140), "anonymous" ("true" when
//   ticked), the bar's place ("latitude", "longitude", "locationName") when it gives one, "score"
//   when a reward is chosen, pictures pic1…; a re-ask adds "auditId". A re-answer posts "answer"
//   with "auditId", "content" (always), anonymous, place and pictures.
// - Every input is captured on the main thread when the text is checked and handed to the post
//   as values; a submission while a post is in flight is refused (the first answer is shown).
// - Signed out: the login screen; the post is made on the next "login" (once, while the screen
//   shows and the submission waits), unless judgeCloseLoginCallBack was set, which that login
//   only clears. A cancelled login clears the waiting submission.
// - Answers: status 601 opens the ban alert ("了解规则" / "为我申诉"); another refusal closes the
//   loading toast with the service's message ("服务器数据错误" without one, "服务器数据不可用"
//   without a record), the composer keeping everything. Success: an ask is replaced in the
//   navigation stack by the ask success page; a re-ask or re-answer posts
//   "refreshAfterReAskOrReanswer" and pops.
// The audit-rule link opens the audit rules (with the feedback button), the bar's link the
// points rules; the ban alert's buttons the cheating-and-penalty rules and the feedback form.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class TMFormDataSubmiter;
class TMSerializable;
class UIButton;
class YVNavigationBar;
class YVUserQuestionObject;
class YVMyAnswerObject;
struct NSNotification;

class YVNewPublishQuestionViewController : public UIViewController,
                                           public YVNewPublishTextViewDelegate,
                                           public YVNewPublishBottomViewDelegate,
                                           public UINavigationBarDelegate,
                                           public UIAlertViewDelegate,
                                           public TMFormDataSubmiterDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVNewPublishQuestionViewController";
    static constexpr const char* kRefreshAfterReAskOrReanswerNotification = "refreshAfterReAskOrReanswer";
    static constexpr const char* kStatisticsPage = "PublishQuestionViewController";
    static constexpr const char* kParamTypeQuestion = "publishQustion";
    static constexpr const char* kParamTypeAnswer = "publishAnswer";
    static constexpr size_t kTitleUnits = 140;
    static constexpr size_t kQuestionLimit = 500;
    static constexpr size_t kAnswerLimit = 10000;
    static constexpr double kTextBoxHeight = 175;

    // initWithNibName:bundle: — the nib name is kept; the views are built in code.
    explicit YVNewPublishQuestionViewController(std::optional<std::string> nibName = std::nullopt);
    ~YVNewPublishQuestionViewController() override;

    std::optional<std::string> placeHolderString;
    void setPlaceHolderString(const std::optional<std::string>& value) { placeHolderString = value; }
    bool judgeReAsk = false;
    // The records as the caller holds them (a history-list or message-box question or answer).
    std::shared_ptr<TMSerializable> reAskObject;
    bool judgeReAnswer = false;
    std::shared_ptr<TMSerializable> reAnswerObject;
    void setJudgeReAsk(bool v) { judgeReAsk = v; }
    void setReAskObject(std::shared_ptr<TMSerializable> record) { reAskObject = std::move(record); }
    void setJudgeReAnswer(bool v) { judgeReAnswer = v; }
    void setReAnswerObject(std::shared_ptr<TMSerializable> record) { reAnswerObject = std::move(record); }
    bool judgeCloseLoginCallBack = false;
    bool unDirectlySumbit = false;

    std::shared_ptr<TMFormDataSubmiter> submitter;
    // The record of the last post: its form fields plus "paramType"; paramImages holds the
    // JPEG data of its pictures in order.
    std::map<std::string, std::string> paramDic;
    std::vector<std::vector<uint8_t>> paramImages;
    std::optional<std::string> paramType;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> submitButton;
    std::shared_ptr<YVNewPublishTextView> textView;
    std::shared_ptr<YVNewPublishBottomView> bottomView;
    CGRect keyboardRect{};
    double animationDurationValue = 0;
    int64_t animationCurve = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The first time: the text box has the keyboard (the screen it was pushed over may have put
    // it away as it left).
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onSubmit();
    void onSubmitButton(UIButton*) { onSubmit(); }
    // Whether a post is being built or is in flight.
    bool isSubmitting() const { return submitting_; }

    // YVNewPublishTextViewDelegate / YVNewPublishBottomViewDelegate
    void onScrollViewDragging(YVNewPublishTextView* textView) override;
    void onBarClicked() override;
    void gotoScoreRulesController() override;
    void gotoAuditRules();
    // UINavigationBarDelegate: back.
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    // UIAlertViewDelegate: the ban alert's buttons.
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    // TMFormDataSubmiterDelegate
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;

private:
    enum class Mode { Ask, ReAsk, ReAnswer };
    Mode mode() const;
    int64_t usageAction() const;
    std::string startText() const;
    // Title, content and audit id of the repair record, whichever list it came from.
    struct Repair {
        std::optional<std::string> title, content, auditId;
    };
    Repair repairRecord() const;
    void submit();
    void onkeyboardWillShow(const NSNotification& note);
    void onkeyboardWillHide(const NSNotification& note);
    void afterLogin(const NSNotification& note);
    void slideBar(double translation);
    void followBar();
    void onUpdateFinished(const std::optional<std::string>& failure);
    void gotoPublishSuccess();
    void pushPage(const std::shared_ptr<UIViewController>& page);
    std::optional<std::string> nibName_;
    bool submitting_ = false;
    bool waitingForLogin_ = false;
    bool appeared_ = false;
};
