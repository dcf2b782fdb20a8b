#pragma once
// The all-answers question detail screen: one question with all its answers. Openers create it,
// set the question's id (setQuestionID) and push it; the similar-questions screens also set
// showCloseBtn and sourceIndex before its view loads.
//
// Layout: the bar "问题详情" with "返回", the share button and (showCloseBtn) "关闭"; the table at
// y 65 with the question's header, one answer cell per answer (the last 10 points taller) and
// one footer: the call-to-answer bar for someone else's unsolved question the user has not
// answered, the no-answer note (at least 300 high) for the user's own question without answers,
// or the related questions of a solved question. The composer lies hidden over the screen; while
// it is open a submit bar ("取消", "提交") stands in for the bar.
//
// Loading: "q" from the network, or its cached answer without connection, under the loading
// cover "载入中". Failures close the cover with "加载失败.", "服务器数据不可用" or the server's
// message; the screen keeps what it showed. Only the request started last may change the screen.
//
// Events arrive only while the screen is visible (it observes from viewWillAppear to
// viewWillDisappear), so among several detail screens on one stack only the top one reacts:
// - votes: signed in, the vote is sent and its success counts locally; signed out, the login
//   screen is presented and, when that login succeeds, the vote is sent once more and its
//   outcome reloads the question. The waiting vote is dropped when the login screen closes
//   without a user and at "logout"; another screen's login never sends it.
// - adoption: confirmed with an alert, sent, and its success reloads the question.
// - posts from the composer show at once as local records ("fakeID") until the next load.
// - comments, users, answerers, related and similar questions open their screens; related and
//   similar screens of one chain share one sourceIndex, and "关闭" returns to the screen at that
//   index while it is still below this one on the stack, else to the root.
// - the QQ reminder bar stands at the bottom for a QQ user without reminders; the table always
//   ends above it.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/detail/YVCallAnswerView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class YVCoupleQuestionDetailViewController;
class YVImageButton;
class YVMutipleQuestionDetailHeadView;
class YVNavigationBar;
class YVQQNotificationBarView;
class YVQuestionDetail;
class YVQuestionDetailAnswer;
class YVQuestionDetailContainerObject;
class YVQuestionDetailProvider;
class YVQuestionDetailUser;
class YVRelatedQuestionObject;
struct NSNotification;

class YVMutipleQuestionDetailViewController : public UIViewController,
                                              public UINavigationBarDelegate,
                                              public UITableViewDataSource,
                                              public UITableViewDelegate,
                                              public TMDataProviderDelegate,
                                              public YVMutipleQuestionDetailAnswerTableViewCellDelegate,
                                              public YVCallAnswerViewDelegate,
                                              public YVNewPublishAnswerViewControllerDelegate,
                                              public YVShareViewControllerDelegate,
                                              public UIAlertViewDelegate {
public:
    static constexpr const char* kStatisticsPage = "QuestionDetailViewController";
    static constexpr const char* kComposerStatisticsPage = "DetailQuestionAnswerViewController";
    static constexpr const char* kFakeID = "fakeID";
    static constexpr double kTableTop = 65;

    YVMutipleQuestionDetailViewController();

    // Set by the opener before the view loads.
    const std::optional<std::string>& questionID() const { return questionID_; }
    void setQuestionID(std::optional<std::string> questionID) { questionID_ = std::move(questionID); }
    std::optional<std::string> questionAuditID;  // loads by audit id while questionID is empty
    bool showCloseBtn = false;
    int32_t sourceIndex = 0;  // stack index "关闭" returns to; 0: not set yet
    bool hideAnswer = false;  // accepted from the single-answer screen; nothing reads it
    void setShowCloseBtn(bool v) { showCloseBtn = v; }
    void setSourceIndex(int32_t v) { sourceIndex = v; }
    void setHideAnswer(bool v) { hideAnswer = v; }
    bool judgePassCheck() const { return questionID_.has_value() && !questionID_->empty(); }

    // The vote waiting for a login: "agree", "disagree" or empty.
    std::string afterLoginFrom;

    // State of the last successful load (and local changes since).
    std::shared_ptr<YVQuestionDetailContainerObject> container;
    std::shared_ptr<YVQuestionDetail> question;
    std::shared_ptr<YVQuestionDetailUser> questionMaster;
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> questionAnswerArray;
    std::vector<std::shared_ptr<YVRelatedQuestionObject>> similarQuestionArray;
    std::optional<std::string> shareWapUrl;
    bool haveMyAnswer = false;
    std::optional<std::string> AnswerIDForAgree, AnswerIDForDisagree, AnswerIDForAdoption, AnswerIDForFollowUpAsk;

    // Views and children.
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<YVNavigationBar> submitBar;
    std::shared_ptr<YVImageButton> shareBtn;
    std::shared_ptr<UIButton> closeBtn;
    std::shared_ptr<UIButton> rightBox;
    std::shared_ptr<UITableView> questionTableView;
    std::shared_ptr<YVMutipleQuestionDetailHeadView> questionDetailHeadView;
    std::shared_ptr<UIView> answerBackView;
    std::shared_ptr<YVCallAnswerView> callAnswerView;
    std::shared_ptr<YVQQNotificationBarView> qqNotifView;
    std::shared_ptr<YVNewPublishAnswerViewController> publishAnswer;
    std::shared_ptr<YVCoupleQuestionDetailViewController> coupleQuestionDetailViewController;
    std::shared_ptr<YVQuestionDetailProvider> provider;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Loads (or reloads) the question: from the network, or without a connection from the
    // cached answer when answersFromCacheOffline().
    void initDataWithId(const std::optional<std::string>& id);
    // Rebuilds header, footer and rows; the single-answer screen lays out its own way.
    virtual void initViewWithData();
    void onUpdateFinished(const std::optional<std::string>& text);

    // Actions.
    void shareBtnClick();
    void closeBtnClick();
    void onSubmit();
    // "取消" of the submit bar closes the composer (the single-answer screen also records it).
    virtual void cancelSubmit();
    void onCallAnswer() override;
    void finishAnswerShowQQNotificationOpenView();

    // Roles.
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void answerCellClickMoreBtnWithRow(YVMutipleQuestionDetailAnswerTableViewCell* cell, int32_t row) override;
    void publishDidShow() override;
    void publishDidHide() override;
    void YVShareViewControllerDismiss() override;
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

protected:
    // The local record after a post from the composer; the single-answer screen trims its rows.
    virtual void doFakeThing(const NSNotification& note);
    // Without a connection, the all-answers screen shows the question's cached answer; the
    // single-answer screen always asks the network.
    virtual bool answersFromCacheOffline() const { return true; }
    // The answers whose first describes a solved question when it is shared: the rows here; all
    // of the question's answers on the single-answer screen, which shows at most one of them.
    virtual const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answersDescribingAShare() const {
        return questionAnswerArray;
    }

private:
    void observe(const char* name, void (YVMutipleQuestionDetailViewController::*handler)(const NSNotification&));
    void fillCell(YVMutipleQuestionDetailAnswerTableViewCell& cell, size_t row);
    void layOutTable();
    void reload();
    bool isAnswerRow(int64_t row) const;
    int32_t chainSourceIndex();
    void vote(bool agree, const NSNotification& note);
    void countVote(bool agree, const NSNotification& note);

    void dealWithCommentAnswerNoti(const NSNotification& note);
    void dealWithAgreeAnswerNoti(const NSNotification& note);
    void dealWithDisAgreeAnswerNoti(const NSNotification& note);
    void dealWithAfterLogin(const NSNotification& note);
    void dealWithLogout(const NSNotification& note);
    void dealWithAgreeSuccessNoti(const NSNotification& note);
    void dealWithDisAgreeSuccessNoti(const NSNotification& note);
    void dealWithAgreeAndDisAgreeRepeatNoti(const NSNotification& note);
    void dealWithAdoptAnswerNoti(const NSNotification& note);
    void dealWithAdoptSuccessNoti(const NSNotification& note);
    void dealWithPublishFollowUpQuestion(const NSNotification& note);
    void dealWithInfoChangedQQNotif(const NSNotification& note);
    void gotoGuestView(const NSNotification& note);
    void gotoMapView(const NSNotification& note);
    void dealWithHeadAnswersViewClickNoti(const NSNotification& note);
    void dealWithShowAllSimilarNoti(const NSNotification& note);
    void dealWithGotoQuestionDetailFromSimilar(const NSNotification& note);
    void dealWithShowAllContentNoti(const NSNotification& note);

    std::optional<std::string> questionID_;
    bool voteLoginAsked_ = false;  // the screen presented the login for the waiting vote
};
