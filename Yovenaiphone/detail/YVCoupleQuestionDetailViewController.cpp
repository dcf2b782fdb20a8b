/*
 * Shows one answer of a question in a table: the question as header, at most the chosen record as
 * row, and a footer that depends on the mode. A finished load replaces the stored question, picks
 * the row and calls initViewWithData, which makes the header, footer and bottom bar anew and
 * reloads the table. Posting a follow-up answer or an answer changes the same stored records
 * locally and goes through the same rebuild. A follow-up answer starts with the cell's
 * notification, which stores the answer id and opens the editor; doFakeThing later uses that id to
 * find the record.
 */
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using Couple = YVCoupleQuestionDetailViewController;
using CoupleAnswerRow = YVCoupleQuestionAnswerTableViewCell;

namespace {
double coupleScreenHeight() { return UIScreen::mainScreen()->bounds().size.height; }
}  // namespace

Couple::YVCoupleQuestionDetailViewController() = default;

void Couple::viewDidLoad() {
    setQuestionID(questionID);
    YVMutipleQuestionDetailViewController::viewDidLoad();
}

void Couple::viewWillAppear(bool animated) {
    YVMutipleQuestionDetailViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter().addObserver(self<Couple>(),
                                                      CoupleAnswerRow::kPublishFollowUpAnswerNotification,
                                                      yv::weakBind(this, &Couple::dealWithPublishFollowUpAnswer));
}

void Couple::modelDidFinishLoadWithResult(TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    if (from != provider.get()) return;  // an older load answering after a newer one started
    auto answer = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(result);
    // A result of another type and one without a status object end alike. A text given to
    // onUpdateFinished is the failure message, and nullopt means there is nothing to tell.
    if (!answer || !answer->result) return onUpdateFinished("服务器数据不可用");
    if (answer->result->status != 0) {
        const auto& message = answer->result->message;
        return onUpdateFinished(message ? *message : "服务器数据不可用");
    }
    if (!answer->question || !answer->question->title) {
        TMLogError("question without title");
        return onUpdateFinished(std::nullopt);
    }
    // The stored state changes only from here on, after all the checks, so a failed load leaves
    // the earlier question and its row on screen.
    container = answer;
    // A record without a page address keeps none; sharing then goes on as on the all-answers screen.
    shareWapUrl = answer->wapinfo ? answer->wapinfo->url : std::nullopt;
    question = answer->question;
    questionMaster = question->user;
    realQuestionAnswerArray = question->answer;
    // Counts the whole list that came with the question, not the rows shown; the footer relies on
    // this number.
    totalAnswerCount = static_cast<int32_t>(realQuestionAnswerArray.size());
    // The choice only ever sets the row and haveMyAnswer: a reload never takes the shown answer
    // away (a local answer posted here stays until the service has it).
    for (auto& a : realQuestionAnswerArray) {
        if (!a) continue;
        // Outside middle mode the row is the answer with the wanted id; in middle mode it is the
        // viewer's own. Each match replaces the array, so the last match wins and there is never
        // more than one row from a load.
        if (!middle && answerID && a->dataID == answerID) questionAnswerArray = {a};
        if (a->mine) {
            haveMyAnswer = true;
            myAnswer = a;
            if (middle) questionAnswerArray = {a};
        }
    }
    initViewWithData();
    onUpdateFinished(std::nullopt);
}

// Makes a new bar on each call and keeps it in showAllAnswerView; the caller gets a clear box of
// the same height around it, ready to be the table's footer.
std::shared_ptr<UIView> Couple::allAnswersFooter(bool middleCount) {
    showAllAnswerView = YVShowAllAnswerView::loadFromInterfaceFile();
    // The middle-mode bar is sized by its count form (40 high, 5 up into the header's card), so
    // the container takes its height after that.
    if (middleCount)
        showAllAnswerView->forMiddleCount(totalAnswerCount);
    else
        showAllAnswerView->hideSeperateLine();
    showAllAnswerView->delegate = self<Couple>();
    auto box = std::make_shared<UIView>(CGRectMake(0, 0, 320, showAllAnswerView->frame().size.height));
    box->setBackgroundColor(UIColor::clearColor());
    box->addSubview(showAllAnswerView);
    return box;
}

// Can be called again at any time once the question and the table exist; before that it does
// nothing. Header, footer and bottom bar are made anew, so nothing set on the old ones carries
// over.
void Couple::initViewWithData() {
    if (!question || !questionTableView) return;
    const double width = questionTableView->frame().size.width;
    questionDetailHeadView = std::make_shared<YVMutipleQuestionDetailHeadView>(CGRectMake(0, 0, 320, 200));
    questionDetailHeadView->setForCouple(true);
    questionDetailHeadView->initData(question);
    questionTableView->setTableHeaderView(questionDetailHeadView);
    // This bar is a child of the screen's view, not of the table. Replacing the footer does not
    // take it away, and without this line each rebuild would leave another one behind.
    if (answerBackView) answerBackView->removeFromSuperview();
    answerBackView.reset();
    showAllAnswerView.reset();
    noAnswerView.reset();

    // Starts from the full room and loses the height of each bar below the table. On a screen 568
    // high it is 504, and a visible reminder bar 40 high makes it 464.
    double tableHeight = coupleScreenHeight() - 64;
    // The QQ reminder bar a posted answer brings stays below the table's last row.
    if (qqNotifView && !qqNotifView->isHidden()) tableHeight -= qqNotifView->frame().size.height;
    if (!middle || haveMyAnswer) {
        // With a total of 1 the shown row is all there is, so the bar to the other answers appears
        // from 2 upward.
        questionTableView->setTableFooterView(totalAnswerCount >= 2 ? allAnswersFooter(false) : nullptr);
    } else {
        // Middle mode without an answer of the viewer's own: there is no row, and the footer fills
        // the place below the header.
        questionAnswerArray.clear();
        // The asker is not called on to answer the question. When the asker is unknown the bar is
        // shown.
        if (!(questionMaster && questionMaster->myself)) {
            answerBackView = std::make_shared<UIView>(
                CGRectMake(0, coupleScreenHeight() - kCallAnswerHeight, 320, kCallAnswerHeight));
            // Placed under the editor's view, so that the bar does not cover the editor.
            view()->insertSubviewBelowSubview(answerBackView, publishAnswer->view().get());
            callAnswerView = YVCallAnswerView::loadFromInterfaceFile();
            callAnswerView->delegate = self<Couple>();
            answerBackView->addSubview(callAnswerView);
            tableHeight -= kCallAnswerHeight;
        }
        if (totalAnswerCount != 0) {
            questionTableView->setTableFooterView(allAnswersFooter(true));
            // The count bar reaches into the header's card, so the card rounds only its top
            // corners and the two join without a gap.
            questionDetailHeadView->setHeadBackGroundViewTopCornerRadiusOnly();
        } else {
            noAnswerView = YVMyQuestionNoAnswerView::loadFromInterfaceFile();
            // Uses the header's height, so the header must have its data by now. With a screen of
            // 568 and a header of 150 the rest is 354 and is used; with a header of 250 it is 254,
            // and the minimum of 300 applies.
            const double rest = coupleScreenHeight() - 64 - questionDetailHeadView->frame().size.height;
            noAnswerView->setFrame(CGRectMake(0, 0, 320, rest > 300 ? rest : 300));
            if (!question->mine) noAnswerView->forOtherPeopleQuestion();
            questionTableView->setTableFooterView(noAnswerView);
        }
    }
    questionTableView->setFrame(CGRectMake(0, kTableTop, width, tableHeight));
    questionTableView->reloadData();
}

// ---- rows ----------------------------------------------------------------------------------------

std::shared_ptr<CoupleAnswerRow> Couple::buildRow(size_t row, bool shown) {
    // Both the height and the displayed cell come from here, so the two cannot drift apart. The
    // fields below must be set before initData, which lays the cell out from them.
    auto cell = CoupleAnswerRow::loadFromInterfaceFile();
    auto& answer = questionAnswerArray[row];
    cell->myQuestion = question && question->mine;
    cell->questionSolved = question && question->solved;
    cell->theRow = static_cast<int32_t>(row);
    cell->delegate.reset();
    cell->delegate = self<Couple>();
    // The stamp plays once, on the first cell shown for an adopted answer: the row is built again
    // for its height, for the extra bar and after every load, and none of those may replay it.
    answer->selectedAnimation = shown && forAdoptAnimation && answer->selected && !adoptStampPlayed_;
    cell->initData(answer);
    // The cell leaves the flag set, so it is cleared here after initData has read it.
    // adoptStampPlayed_ is what holds the stamp back in later builds.
    if (answer->selectedAnimation) {
        adoptStampPlayed_ = true;
        answer->selectedAnimation = false;
    }
    return cell;
}

std::shared_ptr<UITableViewCell> Couple::tableViewCellForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    // Every row gets a fresh cell: the cell lays itself out once and keeps nothing to reset.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= questionAnswerArray.size())
        return CoupleAnswerRow::loadFromInterfaceFile();
    return buildRow(static_cast<size_t>(indexPath.row), true);
}

double Couple::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= questionAnswerArray.size()) return 0;
    // Builds a whole cell just to measure it. Passing false keeps this measuring from using up the
    // one stamp before the row is displayed.
    return buildRow(static_cast<size_t>(indexPath.row), false)->frame().size.height;
}

void Couple::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);  // the row is already the detail
}

void Couple::answerCellClickMoreBtnWithRow(CoupleAnswerRow*, int32_t row) {
    // The guard belongs to the screen because "more" builds the row again: a quick second tap
    // would reach the fresh cell and flip the record straight back. The first tap acts at once,
    // and further ones are dropped until the timer fires.
    if (judgePreventClick) return;
    judgePreventClick = true;
    restTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        kMoreRestSeconds, false, yv::weakBind(this, [](Couple& c, NSTimer&) { c.recoverButton(); }));
    YVMutipleQuestionDetailViewController::answerCellClickMoreBtnWithRow(nullptr, row);
}

void Couple::recoverButton() { judgePreventClick = false; }

// ---- actions that differ from the all-answers screen ---------------------------------------------

void Couple::onCallShowAllAnswers() {
    auto nav = navigationController();
    if (!nav) return;
    auto all = std::make_shared<YVMutipleQuestionDetailViewController>();
    // Only the question id is handed on; the new screen gets neither the loaded record nor answers
    // posted locally here.
    all->setQuestionID(questionID);
    nav->pushViewController(all, true);
}

void Couple::dealWithPublishFollowUpAnswer(const NSNotification& note) {
    auto text = yv::TextObject::textOf(note.object.get());
    // Kept beyond this call: doFakeThing compares it with the rows' ids when the follow-up has
    // been posted.
    AnswerIDForFollowUpAnswer = text ? std::optional<std::string>(*text) : std::nullopt;
    if (!question || !publishAnswer) return;
    publishAnswer->setQuestionID(question->dataID);
    publishAnswer->setAnswerID(AnswerIDForFollowUpAnswer);
    publishAnswer->setPublishType(kPublishFollowedAnswer);
    publishAnswer->showBottomQQNotificationBtn(false);
    // An answer that is already anonymous offers no choice for its follow-ups. Without a known
    // answer of the viewer's own the choice is offered.
    publishAnswer->showBottomAnonymousBtn(!(myAnswer && myAnswer->anonymous));
    publishAnswer->publishShow();
}

// Puts what was just posted on screen as a local record. A follow-up answer is handled completely
// here; everything else goes to the base class first and is then adjusted.
void Couple::doFakeThing(const NSNotification& note) {
    auto post = std::dynamic_pointer_cast<YVNewPublishAnswerViewController::PostDescription>(note.object);
    if (post && post->paramType == kPublishFollowedAnswer) {
        publishAnswer->clearInput();
        if (!question) return;
        const bool anonymous = post->anonymous == "true";
        publishAnswer->showBottomQQNotificationBtn(false);
        publishAnswer->showBottomAnonymousBtn(!anonymous);
        submitBar->setHidden(true);
        navigationBar->setHidden(false);
        auto followUp = std::make_shared<YVQuestionDetailAnswerFollowUp>();
        followUp->fake = true;
        followUp->anonymous = anonymous;
        followUp->ask = false;
        followUp->mine = true;
        followUp->time = NSDateNow();
        followUp->dataID = kFakeID;
        followUp->content = post->content;
        followUp->location = std::make_shared<YVQuestionDetailLocation>();
        followUp->location->latitude = post->latitude;
        followUp->location->longitude = post->longitude;
        followUp->location->name = post->locationName;
        // A follow-up answer is written by the answerer, so the shown row supplies its user.
        if (!questionAnswerArray.empty()) followUp->user = questionAnswerArray.front()->user;
        followUp->fakeImageDatas = post->images;
        for (auto& a : questionAnswerArray) {
            if (!a || a->dataID != AnswerIDForFollowUpAnswer) continue;
            // The record is shared with the question's own list, so the follow-up shows there too,
            // until the next load replaces the records.
            a->followUp.push_back(followUp);
            // One anonymous follow-up makes the whole answer anonymous, which matches hiding the
            // choice above. If this record is also myAnswer, the editor hides the choice the next
            // time it opens.
            if (anonymous) a->anonymous = true;
        }
        return initViewWithData();
    }
    // Growth of the array is the sign that the base class added an answer: from 0 to 1 the new
    // last row is taken over below, while an unchanged count ends the call.
    const size_t before = questionAnswerArray.size();
    YVMutipleQuestionDetailViewController::doFakeThing(note);
    if (post && post->paramType == YVNewPublishAnswerViewController::kPublishFollowedQuestion) {
        // Unlike the all-answers screen, this one keeps "提交" for the next follow-up, and offers
        // the anonymous choice again unless the question has just become anonymous.
        if (rightBox) rightBox->setHidden(false);
        if (publishAnswer) publishAnswer->showBottomAnonymousBtn(post->anonymous != "true");
        return;
    }
    if (questionAnswerArray.size() <= before || !question) return;
    // A posted answer becomes the screen's only row, shown in the normal layout without its bar.
    questionAnswerArray = {questionAnswerArray.back()};
    questionAnswerArray.front()->hideBottomBar = true;
    // The question's list is cut to the same single answer, and the total of 1 below keeps the
    // footer away until a load brings the full count.
    question->answer = questionAnswerArray;
    // Leaves middle mode for good, so the rebuild takes the branch that shows rows, and later
    // loads choose the row by answerID.
    middle = false;
    haveMyAnswer = true;
    totalAnswerCount = 1;
    initViewWithData();
}

bool Couple::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (publishAnswer) {
        // UIKit's order for taking out a child controller: announce the move to no parent, remove
        // the view, then detach.
        publishAnswer->willMoveToParentViewController(nullptr);
        publishAnswer->view()->removeFromSuperview();
        publishAnswer->removeFromParentViewController();
        publishAnswer->setDelegate(nullptr);
    }
    // The cover belongs to a shared manager, so it would not go away with this screen.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto nav = navigationController();
    if (!nav) return true;
    // After a jump the navigation controller is itself a child of another controller, so it is
    // removed as a whole; otherwise only this screen is popped.
    if (forJump) {
        nav->willMoveToParentViewController(nullptr);
        nav->view()->removeFromSuperview();
        nav->removeFromParentViewController();
    } else {
        nav->popViewControllerAnimated(true);
    }
    return true;
}

// Both arguments may be null because the operation uses neither.
void Couple::back() { navigationBarShouldPopItem(nullptr, nullptr); }
