/*
 * Connects a comment request, a table and an embedded composer in one screen. viewDidLoad builds
 * the views, hands the ids to the composer and the provider and starts the request; a good answer
 * fills commentArray, which the table callbacks read by row. A posted comment comes back as a
 * notification and starts the same provider again. The provider pointer marks what is current:
 * callbacks from another provider are ignored, and leaving through the back item clears it.
 */
#include "Yovenaiphone/detail/YVCommentsViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVCommentProvider.h"
#include "Yovenaiphone/detail/YVCommentTableViewCell.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using Screen = YVCommentsViewController;
using CommentRow = YVCommentTableViewCell;

Screen::YVCommentsViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {
    setTitle("评论");
    // A full-height screen: its bottom bar and table reach the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

void Screen::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<Screen>();
    const double width = root->bounds().size.width;
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    // The screen draws its own bars at the top, so the navigation controller's bar is hidden to
    // leave them the space.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, 64));
    navigationBar->setLeftArrowBackItemWithWord("返回", "评论", me);
    root->addSubview(navigationBar);
    submitBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, 64));
    submitBar->setTitle("评论");
    rightBox = yv::barTextButton("提交", CGRectMake(270, 27, 46, 30));
    rightBox->addTarget(me, &Screen::onSubmit, UIControlEventTouchUpInside);
    submitBar->addSubview(rightBox);
    auto cancel = yv::barTextButton("取消", CGRectMake(5, 27, 46, 30));
    cancel->addTarget(me, &Screen::cancelSubmit, UIControlEventTouchUpInside);
    submitBar->addSubview(cancel);
    root->addSubview(submitBar);
    // Both bars have the same frame. This one stays hidden until publishDidShow swaps them.
    submitBar->setHidden(true);

    // The empty-list view of the interface file.
    noCommentView = std::make_shared<UIView>(CGRectMake(0, 114, width, 60));
    auto empty = std::make_shared<UILabel>(CGRectMake(0, 0, width, 60));
    empty->setText("还没有评论，快来抢沙发吧~");
    empty->setFont(UIFont::systemFontOfSize(15));
    empty->setTextColor(colorFromHexString("#999999"));
    empty->setTextAlignment(NSTextAlignment::Center);
    noCommentView->addSubview(empty);
    noCommentView->setHidden(true);
    root->addSubview(noCommentView);

    // The table is added after the empty-list view and so lies above it; its clear background lets
    // the message show through.
    commentsTableview = std::make_shared<UITableView>(root->frame());
    commentsTableview->separatorStyle = UITableViewCellSeparatorStyle::None;
    commentsTableview->setBackgroundColor(UIColor::clearColor());
    commentsTableview->setDelegate(me);
    commentsTableview->setDataSource(me);
    root->addSubview(commentsTableview);

    publishAnswer =
        std::make_shared<YVNewPublishAnswerViewController>(YVNewPublishAnswerViewController::kInterfaceFile);
    publishAnswer->setPublishType(YVNewPublishAnswerViewController::kPublishComment);
    publishAnswer->setDelegate(me);
    // The ids are copied into the composer here and into the provider below, so both must be set
    // before the view loads. Setting them later changes the fields of this screen and nothing
    // else.
    publishAnswer->setQuestionID(questionID);
    publishAnswer->setAnswerID(answerID);
    addChildViewController(publishAnswer);
    root->addSubview(publishAnswer->view());
    publishAnswer->view()->setHidden(true);
    // UIKit's order for a child controller: add the child, add its view, then tell it that the
    // move is done.
    publishAnswer->didMoveToParentViewController(this);

    answerBackView = std::make_shared<UIView>(CGRectMake(0, screenHeight - kBottomHeight, 320, kBottomHeight));
    // Placed under the composer's view so that an open composer covers the bar instead of being
    // covered by it.
    root->insertSubviewBelowSubview(answerBackView, publishAnswer->view().get());
    callAnswerView = YVCallAnswerView::loadFromInterfaceFile();
    callAnswerView->delegate = me;
    answerBackView->addSubview(callAnswerView);
    callAnswerView->setTitle("添加评论");
    // Loading gave the bar a clear ground, so the colour has to be set after
    // loadFromInterfaceFile.
    callAnswerView->setBackgroundColor(colorFromHexString("#f1f1f1"));

    const CGRect t = commentsTableview->frame();
    // The height leaves out the 64 points of the top bar and the 53 of the bottom bar: 568 - 64 -
    // 53 = 451 on a screen 568 high.
    commentsTableview->setFrame(CGRectMake(t.origin.x, 65, t.size.width, screenHeight - 64 - kBottomHeight));

    provider = YVCommentProvider::createCommentWithQuestionIDWithAnswerID(questionID, answerID);
    // The delegate is set before the request starts, so that no outcome can arrive without a
    // receiver.
    provider->setDelegate(me);
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("载入中");
    coverShown_ = true;
}

void Screen::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto& center = NSNotificationCenter::defaultCenter();
    // Removing first keeps one registration for each name even if the view appears twice without
    // disappearing in between; a double registration would push two pages for one tap.
    center.removeObserver(this);
    center.addObserver(self<Screen>(), YVNewPublishAnswerViewController::kTellCommentRefreshNotification,
                       yv::weakBind(this, &Screen::dealWithTellCommentRefresh));
    center.addObserver(self<Screen>(), CommentRow::kGotoGuestStatueNotification,
                       yv::weakBind(this, &Screen::gotoGuestView));
}

void Screen::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// Ends a load. A text is shown whether or not the cover is up; without a text the cover is touched
// only if this screen put it up, because the manager is shared with other screens.
void Screen::dismissCover(const std::optional<std::string>& text) {
    // A reload runs without a cover: a failed one still tells why, a good one shows nothing.
    auto cover = YVLoadingCoverManager::defaultManager();
    if (text)
        cover->dismissLoadingWithContent(*text);
    else if (coverShown_)
        cover->dismissLoading();
    coverShown_ = false;
}

void Screen::modelDidFinishLoadWithResult(TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    // Compares addresses only, so an answer from a provider that has been replaced or dropped
    // changes nothing here.
    if (from != provider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVCommentContainerObject>(result);
    if (!answer || !answer->result) return dismissCover("服务器数据不可用");
    // Kept before the status is checked: after a refusal container holds the refused answer, while
    // commentArray still holds the rows on display.
    container = answer;
    if (answer->result->status != 0) {
        const auto& message = answer->result->message;
        return dismissCover(message ? *message : "服务器数据不可用");
    }
    // The array must be replaced before reloadData, since the table callbacks read their count and
    // rows from it.
    commentArray = answer->comment;
    commentsTableview->reloadData();
    noCommentView->setHidden(!commentArray.empty());
    dismissCover(std::nullopt);
}

void Screen::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    if (from != provider.get()) return;
    dismissCover("加载失败.");
}

int64_t Screen::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(commentArray.size());
}

std::shared_ptr<UITableViewCell> Screen::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CommentRow>(
        tableView->dequeueReusableCellWithIdentifier(CommentRow::kReuseIdentifier));
    if (!cell) cell = CommentRow::loadFromInterfaceFile();
    // A row outside the array gets a cell that is not filled, rather than an access past the end.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < commentArray.size())
        cell->initData(commentArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double Screen::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= commentArray.size()) return 0;
    // Measures by filling a throwaway cell with the same initData that draws the row, so the
    // height cannot drift from the layout. Each call therefore costs a whole cell.
    auto measuring = CommentRow::loadFromInterfaceFile();
    measuring->initData(commentArray[static_cast<size_t>(indexPath.row)]);
    return measuring->frame().size.height;
}

// Asks the composer to open; the bars are swapped in publishDidShow, not here.
void Screen::onCallAnswer() { publishAnswer->publishShow(); }

void Screen::publishDidShow() {
    submitBar->setHidden(false);
    navigationBar->setHidden(true);
    // The member pointer keeps the bar alive while it is out of the view tree. publishDidHide adds
    // it again, which also puts it on top of its siblings.
    navigationBar->removeFromSuperview();
}

void Screen::publishDidHide() {
    submitBar->setHidden(true);
    navigationBar->setHidden(false);
    view()->addSubview(navigationBar);
}

// Hands the work to the composer. The list is not touched until the refresh notification arrives.
void Screen::onSubmit() { publishAnswer->onSubmit(); }
void Screen::cancelSubmit() { publishAnswer->publishHide(); }

void Screen::dealWithTellCommentRefresh(const NSNotification&) {
    publishAnswer->clearInput();
    // The provider is null once the screen has been left through the back item, and a late
    // notification then starts no load.
    if (provider) provider->startRefresh();
}

void Screen::gotoGuestView(const NSNotification& note) {
    auto nav = navigationController();
    // Opens a page only when the note carries a text object and the screen is inside a navigation
    // controller; otherwise the tap has no effect.
    auto id = yv::TextObject::textOf(note.object.get());
    if (!nav || !id) return;
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(*id);
    nav->pushViewController(page, true);
}

bool Screen::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Runs whatever coverShown_ says, so a failure text still on display goes away too.
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    coverShown_ = false;
    if (provider) {
        // Stop, detach, then release: the detached delegate keeps an outcome already under way
        // from reaching this screen, and the null pointer makes later refresh notes harmless.
        provider->stopRefresh();
        provider->setDelegate(nullptr);
        provider.reset();
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
