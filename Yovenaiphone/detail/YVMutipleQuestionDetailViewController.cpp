/*
 * Runs the page of one question with all its answers. A provider loads the question; the answers
 * are kept in questionAnswerArray, and initViewWithData rebuilds head, footer and rows from them
 * after a change. Controls in the rows reach the screen as notifications that mostly carry an
 * answer id, and end in a request, a reload or a local edit of the model. The observers exist only
 * while the screen is showing, so among several question screens in one stack the visible one
 * reacts. A vote cast without a signed-in user waits in afterLoginFrom and the AnswerID fields
 * until the login notification sends it.
 */
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"

#include <map>
#include <tuple>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVMapViewController.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"
#include "Yovenaiphone/detail/YVAnswerPeopleShowViewController.h"
#include "Yovenaiphone/detail/YVAppreciateManager.h"
#include "Yovenaiphone/detail/YVCommentsViewController.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"
#include "Yovenaiphone/detail/YVMutipleHeadTitleView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"
#include "Yovenaiphone/detail/YVSimilarQuestionFooterView.h"
#include "Yovenaiphone/detail/YVSimilarQuestionViewController.h"
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using Detail = YVMutipleQuestionDetailViewController;
using MultiAnswerRow = YVMutipleQuestionDetailAnswerTableViewCell;

namespace {
// The two non-empty values of afterLoginFrom. An empty value means that no vote is tied to a
// login, and countVote relies on that to choose between a local count and a reload.
const char* const kAgree = "agree";
const char* const kDisagree = "disagree";

double detailScreenHeight() { return UIScreen::mainScreen()->bounds().size.height; }

// Gives nothing when the notification's object holds no text, so callers have to cope with a
// missing id.
std::optional<std::string> detailNoteText(const NSNotification& note) {
    if (auto text = yv::TextObject::textOf(note.object.get())) return *text;
    return std::nullopt;
}

// Counts are kept as text, so "12" becomes "13" by way of a number, and a missing count becomes
// "1". std::stoll throws on text that does not start with a number and on values out of range;
// both then give "1" as well.
std::string plusOne(const std::optional<std::string>& count) {
    long long n = 0;
    try {
        n = count ? std::stoll(*count) : 0;
    } catch (...) {
        n = 0;  // a count that is no number counts as none
    }
    return std::to_string(n + 1);
}
}  // namespace

Detail::YVMutipleQuestionDetailViewController() {
    setTitle("问题详情");
    // A full-height screen: its bottom bar and table reach the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

// ---- building and loading ------------------------------------------------------------------------

void Detail::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<Detail>();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, 64));
    navigationBar->setLeftArrowBackItemWithWord("返回", "问题详情", me);
    shareBtn = std::make_shared<YVImageButton>(CGRectMake(282, 20, 40, 40));
    shareBtn->setImage(UIImage::imageNamed("questionShareImg.png"), UIControlStateNormal);
    shareBtn->setClipsToBounds(true);
    shareBtn->addTarget(me, &Detail::shareBtnClick, UIControlEventTouchUpInside);
    navigationBar->addSubview(shareBtn);
    if (showCloseBtn) {
        closeBtn = yv::barTextButton("关闭", CGRectMake(70, 22.5, 40, 40), 16.5);
        closeBtn->addTarget(me, &Detail::closeBtnClick, UIControlEventTouchUpInside);
        navigationBar->addSubview(closeBtn);
    }
    root->addSubview(navigationBar);

    // This bar has the same frame as the navigation bar and is added after it, so it must start
    // hidden. publishDidShow and publishDidHide swap the two, always changing both together.
    submitBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, 64));
    submitBar->setTitle("");
    rightBox = yv::barTextButton("提交", CGRectMake(270, 27, 46, 30));
    rightBox->addTarget(me, &Detail::onSubmit, UIControlEventTouchUpInside);
    submitBar->addSubview(rightBox);
    auto cancel = yv::barTextButton("取消", CGRectMake(5, 27, 46, 30));
    cancel->addTarget(me, &Detail::cancelSubmit, UIControlEventTouchUpInside);
    submitBar->addSubview(cancel);
    submitBar->setHidden(true);
    root->addSubview(submitBar);

    questionTableView = std::make_shared<UITableView>(CGRectMake(0, kTableTop, width, detailScreenHeight() - 64));
    questionTableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    questionTableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    questionTableView->setDataSource(me);
    questionTableView->setDelegate(me);
    root->addSubview(questionTableView);

    // The composer is a child controller: adding the child, then its view, then calling
    // didMoveToParentViewController is the order UIKit containment expects. Its view is added
    // after the table and so lies above it, hidden at first.
    publishAnswer =
        std::make_shared<YVNewPublishAnswerViewController>(YVNewPublishAnswerViewController::kInterfaceFile);
    publishAnswer->setDelegate(me);
    addChildViewController(publishAnswer);
    root->addSubview(publishAnswer->view());
    publishAnswer->view()->setHidden(true);
    publishAnswer->didMoveToParentViewController(this);

    // Loading comes last because a result needs the table: initViewWithData does nothing without
    // one. The id chosen here must match the provider chosen in initDataWithId, and both choices
    // rest on judgePassCheck.
    initDataWithId(judgePassCheck() ? questionID_ : questionAuditID);
}

// Starts a load and puts up the cover, which stays until onUpdateFinished. Every outcome of the
// current provider ends there; the answer of a replaced provider is dropped and leaves the cover
// to the newer load.
void Detail::initDataWithId(const std::optional<std::string>& id) {
    // The previous request may still answer; only the provider held here is listened to.
    provider = judgePassCheck() ? YVQuestionDetailProvider::createWithQusetionDetailID(id)
                                : YVQuestionDetailProvider::createWithQusetionDetailNoPassCheckID(id);
    provider->setDelegate(self<Detail>());
    // startRetrieve is used only when answersFromCacheOffline() holds and there is no connection.
    // In the other cases the provider refreshes, even offline, and a failure then comes back
    // through modelDidFinishLoadWithError.
    if (!answersFromCacheOffline() || YVNetWorkStatus::isConnectionAvailable())
        provider->startRefresh();
    else
        provider->startRetrieve(true);
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("载入中");
}

void Detail::reload() { initDataWithId(questionID_); }

void Detail::onUpdateFinished(const std::optional<std::string>& text) {
    auto cover = YVLoadingCoverManager::defaultManager();
    if (text)
        cover->dismissLoadingWithContent(*text);
    else
        cover->dismissLoading();
}

void Detail::modelDidFinishLoadWithResult(TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    if (from != provider.get()) return;  // an older load answering after a newer one started
    TMLogDebug("question detail answered");
    auto answer = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(result);
    if (!answer || !answer->result) return onUpdateFinished("服务器数据不可用");
    // The container is replaced before the checks below, but question and questionAnswerArray
    // change only once all of them have passed. A reply with an error status, or without a
    // question or title, therefore leaves the earlier question on the screen.
    container = answer;
    if (answer->result->status != 0) {
        const auto& message = answer->result->message;
        return onUpdateFinished(message ? *message : "服务器数据不可用");
    }
    if (!answer->question || !answer->question->title) {
        TMLogError("nil in container.");
        return onUpdateFinished(std::nullopt);
    }
    shareWapUrl = answer->wapinfo ? answer->wapinfo->url : std::nullopt;
    question = answer->question;
    questionMaster = question->user;
    // The same question loaded again (after a sign-in for a vote, say) keeps the answers the reader
    // unfolded: folded back, the rows under them would jump up by the text they hid.
    std::map<std::string, std::pair<bool, bool>> unfolded;
    // This has to run before questionAnswerArray is overwritten below. The flags are kept by
    // answer id and not by row, since the new list may differ in order or length; an answer
    // without an id cannot be matched and keeps the flags it was loaded with.
    for (auto& a : questionAnswerArray)
        if (a && a->dataID && (a->judgeShowAllContent || a->transformed))
            unfolded[*a->dataID] = {a->judgeShowAllContent, a->transformed};
    questionAnswerArray = question->answer;
    // An answer without an id yields end(), so the one test after the semicolon covers both a
    // missing id and an id that was not unfolded. std::tie writes the pair back in the order in
    // which it was stored.
    for (auto& a : questionAnswerArray)
        if (auto kept = a && a->dataID ? unfolded.find(*a->dataID) : unfolded.end(); kept != unfolded.end())
            std::tie(a->judgeShowAllContent, a->transformed) = kept->second;
    similarQuestionArray =
        answer->related ? answer->related->question : std::vector<std::shared_ptr<YVRelatedQuestionObject>>{};
    // The flag is only raised here, not cleared. Once doFakeThing has set it for a posted answer,
    // a reload whose list does not hold that answer yet still keeps the footer that invites an
    // answer away.
    for (auto& a : questionAnswerArray)
        if (a && a->mine) haveMyAnswer = true;
    initViewWithData();
    onUpdateFinished(std::nullopt);
}

void Detail::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    // The same test as for a result: the failure of a replaced load must not close the cover of
    // the newer one. A failure that counts touches only the cover, so a question already shown
    // stays.
    if (from != provider.get()) return;
    TMLogDebug("question detail failed");
    onUpdateFinished("加载失败.");
}

// ---- layout --------------------------------------------------------------------------------------

void Detail::layOutTable() {
    // The reminder bar stays at the bottom; the table ends above it at every layout, so it
    // never covers the last row.
    double height = detailScreenHeight() - 64;
    // A hidden bar takes no room. On a 568-unit screen the table is 504 high, or 460 above a
    // visible 44-unit bar, so a change in the bar's visibility has to be followed by this method.
    if (qqNotifView && !qqNotifView->isHidden()) height -= qqNotifView->frame().size.height;
    const CGRect f = questionTableView->frame();
    questionTableView->setFrame(CGRectMake(f.origin.x, kTableTop, f.size.width, height));
}

void Detail::initViewWithData() {
    if (!question || !questionTableView) return;
    // The head gets its final height in initData, which replaces the 200 given here. It must
    // therefore be filled before it becomes the table header, because the table takes the room for
    // the header from its frame.
    questionDetailHeadView = std::make_shared<YVMutipleQuestionDetailHeadView>(CGRectMake(0, 0, 320, 200));
    questionDetailHeadView->initData(question);
    questionTableView->setTableHeaderView(questionDetailHeadView);

    // The footer is settled in three steps, and a later one replaces an earlier one: the
    // invitation to answer, the note for an asker without answers, the related questions of a
    // solved one. The asker's own solved question with no answers but with related ones thus ends
    // with the related list.
    if (question->mine || question->solved || haveMyAnswer) {
        if (answerBackView) answerBackView->removeFromSuperview();
        answerBackView.reset();
        questionTableView->setTableFooterView(nullptr);
    } else {
        answerBackView = std::make_shared<UIView>(CGRectMake(0, 5, 320, 48));
        callAnswerView = YVCallAnswerView::loadFromInterfaceFile();
        callAnswerView->delegate = self<Detail>();
        callAnswerView->footerViewStyle();
        const CGRect f = callAnswerView->frame();
        callAnswerView->setFrame(CGRectMake(f.origin.x, -5, f.size.width, f.size.height));
        answerBackView->addSubview(callAnswerView);
        questionTableView->setTableFooterView(answerBackView);
    }
    layOutTable();

    if (question->mine && questionAnswerArray.empty()) {
        auto note = YVMyQuestionNoAnswerView::loadFromInterfaceFile();
        // The note fills what the head leaves of the screen. With 568 units and a head of 200 that
        // is 304; a head of 300 would leave 204, so the note is held at 300 and the table scrolls.
        const double rest = detailScreenHeight() - 64 - questionDetailHeadView->frame().size.height;
        note->setFrame(CGRectMake(0, 0, 320, rest > 300 ? rest : 300));
        questionTableView->setTableFooterView(note);
    }

    if (question->solved && !similarQuestionArray.empty()) {
        auto related = std::make_shared<YVSimilarQuestionFooterView>(CGRectMake(5, 0, 310, 100));
        related->setSimilarQuestionArray(similarQuestionArray);
        related->setupView();
        // The height is read after setupView, so that the wrapper follows the laid-out list. The
        // 10 extra units stay clear below it.
        auto wrapper = std::make_shared<UIView>(CGRectMake(0, 0, 320, related->frame().size.height + 10));
        wrapper->setBackgroundColor(UIColor::clearColor());
        wrapper->addSubview(related);
        questionTableView->setTableFooterView(wrapper);
    }
    // Callers change the answers first and count on this reload to bring the number of rows and
    // their cells into line with the array.
    questionTableView->reloadData();
}

// ---- table ---------------------------------------------------------------------------------------

bool Detail::isAnswerRow(int64_t row) const {
    // Checks rows that arrive from the table, a delegate call or a notification, as these may name
    // a row of an earlier, longer list. With three answers rows 0 to 2 pass; with none, no row
    // does.
    return row >= 0 && static_cast<size_t>(row) < questionAnswerArray.size();
}

// Both the cell on the screen and the one that measures the row are filled here, so the height
// always belongs to the same content and flags. The fields have to be set before initData, which
// lays the cell out by them.
void Detail::fillCell(MultiAnswerRow& cell, size_t row) {
    cell.myQuestion = question && question->mine;
    cell.questionSolved = question && question->solved;
    cell.theRow = static_cast<int32_t>(row);
    cell.delegate = self<Detail>();
    // Only the last answer closes the table with rounded corners: with three answers that is row
    // 2, as 2 + 1 equals 3.
    cell.judgeCornerRadius = row + 1 == questionAnswerArray.size();
    cell.initData(questionAnswerArray[row]);
    cell.selectionStyle = UITableViewCellSelectionStyle::Gray;
}

int64_t Detail::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(questionAnswerArray.size());
}

std::shared_ptr<UITableViewCell> Detail::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MultiAnswerRow>(
        tableView->dequeueReusableCellWithIdentifier(MultiAnswerRow::kReuseIdentifier));
    // With nothing to reuse, a cell is made from the interface file. The table needs a cell in any
    // case, so a row out of range gets an unfilled one and not null.
    if (!cell) cell = MultiAnswerRow::loadFromInterfaceFile();
    if (isAnswerRow(indexPath.row)) fillCell(*cell, static_cast<size_t>(indexPath.row));
    return cell;
}

double Detail::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (!isAnswerRow(indexPath.row)) return 0;
    const auto row = static_cast<size_t>(indexPath.row);
    // The height comes from a real layout: a separate cell is filled with the row's data and its
    // frame is read, so each query costs a whole layout. A cell of its own leaves those on the
    // screen alone. The last row gets 10 more units, so 180 becomes 190.
    auto measuring = MultiAnswerRow::loadFromInterfaceFile();
    fillCell(*measuring, row);
    return measuring->frame().size.height + (row + 1 == questionAnswerArray.size() ? 10 : 0);
}

void Detail::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The stored controller also serves as a lock: a second tap during the push does nothing, and
    // viewWillAppear releases it on return. That is why it is made only after the navigation
    // controller has been found; set without a push, it would block later taps.
    if (coupleQuestionDetailViewController || !isAnswerRow(indexPath.row)) return;
    auto nav = navigationController();
    if (!nav) return;
    coupleQuestionDetailViewController = std::make_shared<YVCoupleQuestionDetailViewController>();
    coupleQuestionDetailViewController->questionID = questionID_;
    coupleQuestionDetailViewController->answerID = questionAnswerArray[static_cast<size_t>(indexPath.row)]->dataID;
    nav->pushViewController(coupleQuestionDetailViewController, true);
}

void Detail::answerCellClickMoreBtnWithRow(MultiAnswerRow*, int32_t row) {
    if (!isAnswerRow(row)) return;
    auto& answer = questionAnswerArray[static_cast<size_t>(row)];
    // The state is flipped in the answer and not in the cell, because the reload measures and
    // fills the row anew from the answer. The last row is also scrolled to, since what it gains
    // may lie below the visible part.
    answer->transformed = !answer->transformed;
    const auto path = NSIndexPath::indexPathForRowInSection(row, 0);
    questionTableView->reloadRowsAtIndexPaths({path}, UITableViewRowAnimation::None);
    if (static_cast<size_t>(row) + 1 == questionAnswerArray.size())
        questionTableView->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Bottom, true);
}

void Detail::dealWithShowAllContentNoti(const NSNotification& note) {
    auto number = std::dynamic_pointer_cast<NSNumber>(note.object);
    // The number was fixed when the cell was filled, and the list may have changed since, so the
    // row is checked again.
    if (!number || !isAnswerRow(number->intValue())) return;
    const int32_t row = number->intValue();
    // Kept in the answer, the choice survives the reuse of the cell and a rebuild of the table;
    // modelDidFinishLoadWithResult carries it over a reload.
    questionAnswerArray[static_cast<size_t>(row)]->judgeShowAllContent = true;
    questionTableView->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRowInSection(row, 0)},
                                              UITableViewRowAnimation::Automatic);
}

// ---- appearance and bars -------------------------------------------------------------------------

void Detail::observe(const char* name, void (Detail::*handler)(const NSNotification&)) {
    // The screen itself is the observer, which lets a single removeObserver(this) drop all of
    // these registrations.
    NSNotificationCenter::defaultCenter().addObserver(self<Detail>(), name, yv::weakBind(this, handler));
}

void Detail::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    coupleQuestionDetailViewController.reset();
    // The login presented for a waiting vote closed without a user: the vote is dropped. (A
    // successful login has its user already and posts "login" once its dismissal is over.)
    if (voteLoginAsked_ && !YVLoginManager::sharedLoginManager()->userObject) {
        voteLoginAsked_ = false;
        afterLoginFrom.clear();
        // The composer was told to let that login pass; left set, it would swallow the login of
        // its own next post.
        if (publishAnswer) publishAnswer->setJudgeCloseLoginCallBack(false);
    }
    auto& center = NSNotificationCenter::defaultCenter();
    // Clearing first keeps each registration single even if the screen appears twice without
    // disappearing in between. With two of them, one successful vote would be counted twice.
    center.removeObserver(this);
    observe(YVSimilarQuestionFooterView::kShowAllSimilarNotification, &Detail::dealWithShowAllSimilarNoti);
    observe(YVSingleSinilarQuestionView::kGotoQuestionDetailFromSimilarNotification,
            &Detail::dealWithGotoQuestionDetailFromSimilar);
    observe(MultiAnswerRow::kGotoGuestStatueNotification, &Detail::gotoGuestView);
    observe(YVMutipleQuestionDetailHeadView::kHeadAnswersViewClickNotification,
            &Detail::dealWithHeadAnswersViewClickNoti);
    observe(YVMutipleHeadTitleView::kGotoMapViewNotification, &Detail::gotoMapView);
    observe(MultiAnswerRow::kCommentAnswerNotification, &Detail::dealWithCommentAnswerNoti);
    observe(YVNewPublishAnswerViewController::kTellDetailViewDoFakeThingNotification, &Detail::doFakeThing);
    observe(MultiAnswerRow::kPublishFollowUpQuestionNotification, &Detail::dealWithPublishFollowUpQuestion);
    observe(MultiAnswerRow::kAdoptAnswerNotification, &Detail::dealWithAdoptAnswerNoti);
    observe(YVAnswerActionSender::kAdoptSuccessNotification, &Detail::dealWithAdoptSuccessNoti);
    observe(MultiAnswerRow::kAgreeAnswerNotification, &Detail::dealWithAgreeAnswerNoti);
    observe(YVAnswerActionSender::kAgreeSuccessNotification, &Detail::dealWithAgreeSuccessNoti);
    observe(YVAnswerActionSender::kAgreeAndDisAgreeRepeatNotification, &Detail::dealWithAgreeAndDisAgreeRepeatNoti);
    observe(MultiAnswerRow::kDisAgreeAnswerNotification, &Detail::dealWithDisAgreeAnswerNoti);
    observe(YVAnswerActionSender::kDisAgreeSuccessNotification, &Detail::dealWithDisAgreeSuccessNoti);
    observe(YVLoginManager::kLoginNotification, &Detail::dealWithAfterLogin);
    observe(YVLoginManager::kLogoutNotification, &Detail::dealWithLogout);
    observe(MultiAnswerRow::kShowAllContentNotification, &Detail::dealWithShowAllContentNoti);
    observe("infoChangedQQNotif", &Detail::dealWithInfoChangedQQNotif);
}

void Detail::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

bool Detail::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The cover belongs to a shared manager and not to this screen. Left up during a load, it
    // would still be there over the previous page.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void Detail::closeBtnClick() {
    auto nav = navigationController();
    if (!nav) return;
    // The chain's first screen, while it is still below this one; otherwise the root.
    const auto& stack = nav->viewControllers();
    // The stack's size stands for "not found", and the last part of the test below rejects it.
    // With five screens and this one on top, own is 4: a sourceIndex of 1 pops to the second
    // screen, while 0 or 4 falls back to the root.
    size_t own = stack.size();
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i].get() == this) own = i;
    if (sourceIndex > 0 && static_cast<size_t>(sourceIndex) < own && own < stack.size())
        nav->popToViewController(stack[static_cast<size_t>(sourceIndex)], true);
    else
        nav->popToRootViewControllerAnimated(true);
}

void Detail::publishDidShow() {
    YVStatisticsManager::buttonClickedAtPageExtra("answerBymeBtn", kComposerStatisticsPage, std::nullopt);
    submitBar->setHidden(false);
    navigationBar->setHidden(true);
}

void Detail::publishDidHide() {
    submitBar->setHidden(true);
    navigationBar->setHidden(false);
}

void Detail::onSubmit() {
    YVStatisticsManager::buttonClickedAtPageExtra("commitBtn", kComposerStatisticsPage, std::nullopt);
    publishAnswer->onSubmit();
}

void Detail::cancelSubmit() { publishAnswer->publishHide(); }

// ---- comments, votes, adoption -------------------------------------------------------------------

void Detail::dealWithCommentAnswerNoti(const NSNotification& note) {
    auto nav = navigationController();
    if (!nav || !question) return;
    auto comments = std::make_shared<YVCommentsViewController>(YVCommentsViewController::kInterfaceFile);
    comments->setDetailViewController(self<Detail>());
    comments->setQuestionID(question->dataID);
    comments->setAnswerID(detailNoteText(note));
    nav->pushViewController(comments, true);
}

// Serves both kinds of vote. The id is stored before any check because dealWithAfterLogin reads it
// from the field. With a user the vote goes out at once; without one its kind is noted and the
// login page opens. Nothing is counted here: the numbers change only when the success notification
// arrives.
void Detail::vote(bool agree, const NSNotification& note) {
    (agree ? AnswerIDForAgree : AnswerIDForDisagree) = detailNoteText(note);
    if (!question) return;
    if (YVLoginManager::sharedLoginManager()->userObject) {
        // A direct vote needs this empty, since countVote takes any other value as the sign of a
        // login in between and reloads the question.
        afterLoginFrom.clear();
        voteLoginAsked_ = false;
        auto sender = YVAppreciateManager::sharedManager();
        if (agree)
            sender->sendAgreeInfoByQidAid(question->dataID, AnswerIDForAgree);
        else
            sender->sendDisagreeInfoByQidAid(question->dataID, AnswerIDForDisagree);
        return;
    }
    afterLoginFrom = agree ? kAgree : kDisagree;
    voteLoginAsked_ = true;
    YVQQLoginViewController::presentFrom(self<Detail>());
    // The composer is told to leave this login alone. If the login closes without a user,
    // viewWillAppear takes the setting back.
    publishAnswer->setJudgeCloseLoginCallBack(true);
}

void Detail::dealWithAgreeAnswerNoti(const NSNotification& note) { vote(true, note); }
void Detail::dealWithDisAgreeAnswerNoti(const NSNotification& note) { vote(false, note); }

void Detail::dealWithAfterLogin(const NSNotification&) {
    // Only the login this screen asked for redoes the vote, and only once.
    if (!voteLoginAsked_ || !question) return;
    // Only this flag is cleared, so that a later login does not send the vote again.
    // afterLoginFrom stays set until the success or repeat notification, whose handlers then
    // reload the question, because the data on the screen was fetched before the login.
    voteLoginAsked_ = false;
    auto sender = YVAppreciateManager::sharedManager();
    if (afterLoginFrom == kAgree)
        sender->sendAgreeInfoByQidAid(question->dataID, AnswerIDForAgree);
    else if (afterLoginFrom == kDisagree)
        sender->sendDisagreeInfoByQidAid(question->dataID, AnswerIDForDisagree);
}

void Detail::dealWithLogout(const NSNotification&) {
    // Dropping the waiting vote here keeps it from being sent under the next user who signs in.
    voteLoginAsked_ = false;
    afterLoginFrom.clear();
}

void Detail::countVote(bool agree, const NSNotification& note) {
    // After a login the question is loaded again, as its data was fetched without that user.
    // Otherwise the model is edited on the spot: "4" agreements become "5", the answer is marked
    // as voted on, and the page is rebuilt without a request.
    if (!afterLoginFrom.empty()) {
        afterLoginFrom.clear();
        return reload();
    }
    // The senders name the answer their request voted on; with two votes in flight that is the
    // right one, not the answer of the last tap.
    const auto named = detailNoteText(note);
    const auto& id = named ? named : (agree ? AnswerIDForAgree : AnswerIDForDisagree);
    for (auto& a : questionAnswerArray) {
        // The test for a missing id is needed because two empty optionals compare equal: without
        // it, a notification with no id would count for each answer that has none.
        if (!a || !id || a->dataID != id) continue;
        // An answer may come without counts. The holder is made here, so there is a place to write
        // the new number.
        if (!a->numOfAgreements) a->numOfAgreements = std::make_shared<YVNumOfAgreements>();
        auto& count = agree ? a->numOfAgreements->yes : a->numOfAgreements->no;
        count = plusOne(count);
        (agree ? a->agreed : a->disagreed) = true;
    }
    initViewWithData();
}

void Detail::dealWithAgreeSuccessNoti(const NSNotification& note) { countVote(true, note); }
void Detail::dealWithDisAgreeSuccessNoti(const NSNotification& note) { countVote(false, note); }

void Detail::dealWithAgreeAndDisAgreeRepeatNoti(const NSNotification&) {
    // A repeated vote from a direct tap changes nothing here. Only one sent after a login leads to
    // a reload, which brings the question as that user sees it.
    if (afterLoginFrom.empty()) return;
    afterLoginFrom.clear();
    reload();
}

void Detail::dealWithAdoptAnswerNoti(const NSNotification& note) {
    // The alert reports only which button was pressed, so the id has to wait in a field until
    // alertViewDidDismissWithButtonIndex sends it.
    AnswerIDForAdoption = detailNoteText(note);
    const bool reward = question && question->hasScore();
    auto alert = std::make_shared<UIAlertView>(
        "", reward ? "您确定要采纳该回答吗？\n 系统将自动把悬赏分打到对方账户" : "您确定要采纳该回答吗？",
        self<Detail>(), "取消", std::vector<std::string>{"确定"});
    alert->show();
}

void Detail::alertViewDidDismissWithButtonIndex(UIAlertView*, int64_t buttonIndex) {
    // The cancel button has index 0 and "确定", the first of the other buttons, has index 1, so
    // every other way of closing the alert sends nothing.
    if (buttonIndex != 1 || !question) return;  // "取消"
    YVAdoptForQuestionDetailManager::sharedManager()->sendAdoptInfoByQidAid(question->dataID, AnswerIDForAdoption);
}

// Nothing is edited locally: the solved state, which decides the buttons in the rows and the
// footer, comes with the reloaded question.
void Detail::dealWithAdoptSuccessNoti(const NSNotification&) { reload(); }

// ---- composer ------------------------------------------------------------------------------------

void Detail::onCallAnswer() {
    if (!question) return;
    publishAnswer->setQuestionID(question->dataID);
    publishAnswer->setPublishType(YVNewPublishAnswerViewController::kPublishAnswer);
    publishAnswer->publishShow();
}

void Detail::dealWithPublishFollowUpQuestion(const NSNotification& note) {
    if (!question) return;
    // The id is needed again after the post: doFakeThing uses it to find the answer that gets the
    // new follow-up.
    AnswerIDForFollowUpAsk = detailNoteText(note);
    publishAnswer->setQuestionID(question->dataID);
    publishAnswer->setAnswerID(AnswerIDForFollowUpAsk);
    publishAnswer->setPublishType(YVNewPublishAnswerViewController::kPublishFollowedQuestion);
    publishAnswer->showBottomQQNotificationBtn(false);
    // The choice to stay anonymous is offered only while the question itself is not anonymous. An
    // anonymous follow-up makes doFakeThing mark the question as such, so the next follow-up no
    // longer offers it.
    publishAnswer->showBottomAnonymousBtn(!question->anonymous);
    publishAnswer->publishShow();
}

// Shows a post at once by building its model objects from what the composer sent, without a
// request; the next load replaces them. The input is cleared before the checks, so it is emptied
// even when the description cannot be used.
void Detail::doFakeThing(const NSNotification& note) {
    publishAnswer->clearInput();
    auto post = std::dynamic_pointer_cast<YVNewPublishAnswerViewController::PostDescription>(note.object);
    if (!post || !question) return;
    const bool anonymous = post->anonymous == "true";
    auto location = std::make_shared<YVQuestionDetailLocation>();
    location->latitude = post->latitude;
    location->longitude = post->longitude;
    location->name = post->locationName;
    if (post->paramType == YVNewPublishAnswerViewController::kPublishAnswer) {
        // Set before initViewWithData runs, so that the rebuild already drops the invitation to
        // answer.
        haveMyAnswer = true;
        submitBar->setHidden(true);
        navigationBar->setHidden(false);
        auto me = YVLoginManager::sharedLoginManager()->userObject;
        auto answer = std::make_shared<YVQuestionDetailAnswer>();
        // Marks an answer built on the device. The cell then disables its comment buttons and
        // takes the pictures from the data in fakeImageDatas, not from ids.
        answer->fake = true;
        answer->anonymous = anonymous;
        answer->dataID = kFakeID;
        answer->mine = true;
        answer->time = NSDateNow();
        answer->location = location;
        answer->numOfAgreements = std::make_shared<YVNumOfAgreements>();
        answer->numOfAgreements->yes = answer->numOfAgreements->no = answer->numOfAgreements->comment = "0";
        auto user = std::make_shared<YVQuestionDetailUser>();
        // If nobody is signed in any more, the answer still gets an author object, just without
        // name, photo or level. For a user with no nickname the name is used.
        if (me) {
            user->level = me->level;
            user->photo = me->photo;
            user->dataID = me->dataID;
            user->nickname = me->nickname ? me->nickname : me->name;
        }
        user->myself = true;
        answer->user = user;
        answer->content = post->content;
        answer->fakeImageDatas = post->images;
        questionAnswerArray.push_back(answer);
        // The head view builds its strip of answerers from question->answer, while the rows come
        // from questionAnswerArray. Both must hold the new answer before the rebuild, or the two
        // would disagree.
        question->answer = questionAnswerArray;
        initViewWithData();
        finishAnswerShowQQNotificationOpenView();
    } else if (post->paramType == YVNewPublishAnswerViewController::kPublishFollowedQuestion) {
        publishAnswer->showBottomQQNotificationBtn(false);
        publishAnswer->showBottomAnonymousBtn(false);
        if (anonymous) question->anonymous = true;
        rightBox->setHidden(true);
        submitBar->setHidden(true);
        navigationBar->setHidden(false);
        auto followUp = std::make_shared<YVQuestionDetailAnswerFollowUp>();
        followUp->fake = true;
        followUp->anonymous = anonymous;
        followUp->ask = true;
        followUp->mine = true;
        followUp->time = NSDateNow();
        followUp->dataID = kFakeID;
        followUp->content = post->content;
        followUp->location = location;
        // The button for a follow-up is offered to the asker alone, so the author is the user
        // saved from the loaded question.
        followUp->user = questionMaster;
        followUp->fakeImageDatas = post->images;
        // A missing id must match nothing: compared as equal, it would put the follow-up under an
        // answer that has no id either.
        for (auto& a : questionAnswerArray)
            if (a && AnswerIDForFollowUpAsk && a->dataID == AnswerIDForFollowUpAsk) a->followUp.push_back(followUp);
        initViewWithData();
    }
}

void Detail::finishAnswerShowQQNotificationOpenView() {
    // Runs after a posted answer and again whenever "infoChangedQQNotif" arrives. The bar is made
    // when first needed and afterwards only shown or hidden, so repeated calls do not stack up
    // bars.
    if (!YVQQNotificationBarView::shouldShowForSignedInUser()) {
        if (qqNotifView) qqNotifView->setHidden(true);
    } else if (qqNotifView) {
        qqNotifView->setHidden(false);
    } else {
        const CGRect b = view()->bounds();
        qqNotifView = YVQQNotificationBarView::createWithFrameInfo(CGRectMake(0, b.size.height - 44, b.size.width, 44),
                                                                   "接收消息更方便");
        view()->addSubview(qqNotifView);
        qqNotifView->setSuperViewName4Statistic(kStatisticsPage);
    }
    // Needed after each of the three branches, since the height of the table depends on whether
    // the bar is visible.
    layOutTable();
}

void Detail::dealWithInfoChangedQQNotif(const NSNotification&) { finishAnswerShowQQNotificationOpenView(); }

// ---- sharing and other screens -------------------------------------------------------------------

void Detail::shareBtnClick() {
    YVStatisticsManager::buttonClickedAtPageExtra("shareBtn", kStatisticsPage, std::nullopt);
    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    panel->setShareMode(0);
    panel->setQuestionId(questionID_);
    panel->setShareUrl(shareWapUrl);
    panel->setDelegate(self<Detail>());
    const auto title = question ? question->title : std::nullopt;
    // A solved question is shared under its title with the first answer's text as the description.
    // An unsolved one has no settled answer to show, so a fixed sentence is the title and the
    // question itself the description.
    if (question && question->solved) {
        panel->setTitleStr(title);
        const auto& answers = answersDescribingAShare();
        // The empty test must come first, as front() on an empty list is undefined. With no
        // answer, or a null first one, the description is empty.
        panel->setDescriptionStr(answers.empty() || !answers.front() ? std::string() : answers.front()->content);
        panel->setWeixinFCTitle(std::string());
    } else {
        panel->setTitleStr(std::string("我分享了以下问题"));
        panel->setDescriptionStr(title);
        panel->setWeixinFCTitle(title);
    }
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->didMoveToParentViewController(this);
    panel->showShare();
    // While the panel is open the composer has to let logins pass, as with the login for a vote.
    // YVShareViewControllerDismiss ends this, so the two calls belong together.
    publishAnswer->setJudgeCloseLoginCallBack(true);
}

void Detail::YVShareViewControllerDismiss() { publishAnswer->setJudgeCloseLoginCallBack(false); }

void Detail::gotoGuestView(const NSNotification& note) {
    auto nav = navigationController();
    auto id = detailNoteText(note);
    if (!nav || !id) return;
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(*id);
    nav->pushViewController(page, true);
}

// The question's place opens the map page (nothing else opens it); a place without coordinates
// opens nothing.
void Detail::gotoMapView(const NSNotification& note) {
    auto nav = navigationController();
    auto place = std::dynamic_pointer_cast<YVLocationObject>(note.object);
    if (!nav || !place) return;
    auto map = std::make_shared<YVMapViewController>();
    map->setLocation(place);
    map->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(map, true);
}

void Detail::dealWithHeadAnswersViewClickNoti(const NSNotification&) {
    auto nav = navigationController();
    if (!nav) return;
    auto list = std::make_shared<YVAnswerPeopleShowViewController>();
    // The tap carries no data, so the list gets the answers held here, including one just posted
    // from this screen.
    list->setDataArray(questionAnswerArray);
    nav->pushViewController(list, true);
}

// Finds the place in the stack where a chain of similar questions began, for closeBtnClick to
// return to. The first screen works it out: as the top of three it gets 3 - 1 = 2. It hands the 2
// to the next screen, which keeps it, because only 0 counts as not yet known.
int32_t Detail::chainSourceIndex() {
    // Only the top screen hears these events, so its own index is the stack's last.
    if (sourceIndex == 0)
        if (auto nav = navigationController()) sourceIndex = static_cast<int32_t>(nav->viewControllers().size()) - 1;
    return sourceIndex;
}

void Detail::dealWithShowAllSimilarNoti(const NSNotification&) {
    auto nav = navigationController();
    if (!nav || !question) return;
    auto similar = std::make_shared<YVSimilarQuestionViewController>();
    similar->setQuestionTitle(question->title);
    similar->setQuestionID(question->dataID);
    // The index travels through the list of similar questions too, so a chain that continues there
    // can still lead back to its first screen.
    similar->setSourceIndex(chainSourceIndex());
    nav->pushViewController(similar, true);
}

void Detail::dealWithGotoQuestionDetailFromSimilar(const NSNotification& note) {
    auto nav = navigationController();
    if (!nav) return;
    auto next = std::make_shared<Detail>();
    // All three values have to be set before the push: viewDidLoad reads the id to start the load
    // and adds the close button only if the flag is already on.
    next->setQuestionID(detailNoteText(note));
    next->setSourceIndex(chainSourceIndex());
    next->setShowCloseBtn(true);
    nav->pushViewController(next, true);
}
