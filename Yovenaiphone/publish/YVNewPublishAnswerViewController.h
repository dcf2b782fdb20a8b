#pragma once
// The composer of answers, follow-up questions and comments that a detail screen hosts: the
// host adds it as a child view controller and its view as a hidden subview over its own, sets
// what the next post is (question id, answer id, publish type) and calls publishShow.
//
// Least form: a white sheet with one text input under the host's 64-point bar; no pictures,
// place or reminder choices yet (the switches only record whether they are offered).
//
// - publishShow: shows the sheet, focuses the input and slides it in over 0.2 seconds, then
//   tells the delegate publishDidShow. publishHide: takes the focus away and slides the sheet
//   out, then hides it and tells publishDidHide.
// - onSubmit: without network the toast "网络不给力"; without a signed-in user the login screen
//   is presented (the post is sent on the next "login" unless judgeCloseLoginCallBack was set,
//   which that login only clears); an empty text the toast "请输入内容". Otherwise a form POST
//   "answer" ("qid", "content", "anonymous"), "followup" ("qid", "aid", "content",
//   "anonymous") or "comment" ("qid", "aid", "content"). On status 0 the sheet hides and
//   "tellDetailViewDoFakeThing" is posted with a PostDescription, or "tellCommentRefresh" for
//   a comment; another status shows its message (or "发布失败"), an error "网络不给力".
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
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

class YVNewPublishAnswerViewController : public UIViewController, public TMFormDataSubmiterDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVNewPublishAnswerViewController";
    static constexpr const char* kPublishAnswer = "publishAnswer";
    static constexpr const char* kPublishFollowedQuestion = "publishFollowedQuestion";
    static constexpr const char* kPublishComment = "publishComment";
    static constexpr const char* kTellDetailViewDoFakeThingNotification = "tellDetailViewDoFakeThing";
    static constexpr const char* kTellCommentRefreshNotification = "tellCommentRefresh";
    static constexpr double kShowDuration = 0.2;

    // The object of "tellDetailViewDoFakeThing": what was just posted.
    class PostDescription : public NSObject {
    public:
        std::string paramType, content, latitude, longitude, locationName, anonymous;
        std::vector<std::vector<uint8_t>> images;  // JPEG data of the chosen pictures
    };

    // initWithNibName:bundle: — the nib name is kept; the views are built in code.
    explicit YVNewPublishAnswerViewController(std::optional<std::string> nibName = std::nullopt);

    std::weak_ptr<NSObject> delegate;
    void setDelegate(const std::shared_ptr<NSObject>& d) { delegate = d; }
    std::optional<std::string> questionID, answerID;
    std::string publishType = kPublishAnswer;
    void setQuestionID(const std::optional<std::string>& id) { questionID = id; }
    void setAnswerID(const std::optional<std::string>& id) { answerID = id; }
    void setPublishType(const std::string& type) { publishType = type; }
    bool bottomQQNotificationBtnShown = true;
    bool bottomAnonymousBtnShown = true;
    bool anonymousChosen = false;  // the anonymous switch's state
    void showBottomQQNotificationBtn(bool show) { bottomQQNotificationBtnShown = show; }
    void showBottomAnonymousBtn(bool show) { bottomAnonymousBtnShown = show; }
    bool judgeCloseLoginCallBack = false;
    void setJudgeCloseLoginCallBack(bool v) { judgeCloseLoginCallBack = v; }

    std::shared_ptr<UITextView> textView;
    std::shared_ptr<TMFormDataSubmiter> submitter;

    void viewDidLoad() override;
    void publishShow();
    void publishHide();
    void onSubmit();
    void clearInput();

    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;

private:
    void send();
    void loginCallBack(const NSNotification& note);
    void tellDelegate(bool shown);
    std::optional<std::string> nibName_;
    bool waitingForLogin_ = false;
};
