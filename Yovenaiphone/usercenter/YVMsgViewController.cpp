/*
 * Runs the message box: it loads the messages page by page, shows them as YVMsgCell rows, marks
 * them read or deletes them, and opens the screen that belongs to a tapped message.
 * beginToReloadData asks for a page through pageCursor, and the answer fills listArray, which the
 * row methods read. Read and delete requests go through sendPost, which keeps a record of the
 * affected messages until the answer arrives and the list can be changed. Edit mode swaps the
 * navigation bars and shows the toolbar. The table's selection and bAll, which
 * updateDeleteButtonColor keeps in step with it, decide whether an action covers the chosen rows
 * or the whole list.
 */
#include "Yovenaiphone/usercenter/YVMsgViewController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/providers/YVUserCenterProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVPublicInfoViewController.h"
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"
#include "Yovenaiphone/login/YVWXBindViewController.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/usercenter/YVUserCenterMsgRegulation.h"
#include "Yovenaiphone/usercenter/YVUserCenterSession.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Used for the toolbar's frame and for the table's bottom inset in edit mode, so both stay equal.
constexpr double kToolbarHeight = 50;
constexpr double kSessionToastDelay = 0.3;
}  // namespace

// ---- set-up ---------------------------------------------------------------------------------

void YVMsgViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // The screen draws its own bars, so the controller's bar is hidden.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    const double width = root->bounds().size.width;
    const double barHeight = YVTopBarHeight();
    const double buttonY = YVSystemVersionAtLeast7() ? 27 : 7;
    auto me = self<YVMsgViewController>();

    nomalNavBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, barHeight));
    nomalNavBar->setLeftArrowBackItemWithWord("返回", "我的消息", me);
    rightBtn = yv::barTextButton("编辑", CGRectMake(width - 66, buttonY, 56, 30));
    rightBtn->titleLabel()->setTextAlignment(NSTextAlignment::Right);
    rightBtn->addTarget(me, &YVMsgViewController::editBtnClick, UIControlEventTouchUpInside);
    nomalNavBar->addSubview(rightBtn);
    root->addSubview(nomalNavBar);

    // Read before the first page is asked for: its answer caches a newer time under the same slot
    // 0, and reading later would measure the new marks against this visit instead of the last one.
    latestTime = YVLoginManager::sharedLoginManager()->getLatestTime(0);

    // The edit bar is built here but enters the view in changeEditMode.
    editNavBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, width, barHeight));
    editNavBar->setTitle("我的消息");
    editLeftBtn = yv::barTextButton("全选", CGRectMake(10, buttonY, 90, 30));
    editLeftBtn->titleLabel()->setTextAlignment(NSTextAlignment::Left);
    editLeftBtn->addTarget(me, &YVMsgViewController::selectAllCell, UIControlEventTouchUpInside);
    editNavBar->addSubview(editLeftBtn);
    editRightBtn = yv::barTextButton("完成", CGRectMake(width - 66, buttonY, 56, 30));
    editRightBtn->addTarget(me, &YVMsgViewController::editBtnClick, UIControlEventTouchUpInside);
    editNavBar->addSubview(editRightBtn);

    unReadArray.clear();
    deleteArray.clear();
    // True while nothing is selected: the left button then selects everything, and a read action
    // covers the whole list.
    bAll = true;

    const CGRect bounds = root->bounds();
    bottomToolView =
        std::make_shared<UIView>(CGRectMake(0, bounds.size.height - kToolbarHeight, bounds.size.width, kToolbarHeight));
    bottomToolView->setBackgroundColor(colorWithRGBHex(0xF0F2F4));
    bottomToolView->layer()->setBorderWidth(0.5);
    bottomToolView->layer()->setBorderColor(colorWithRGBHex(0xBEBEBE));
    // The toolbar is part of the view from the start and merely transparent; a view with alpha 0
    // takes no touches.
    bottomToolView->setAlpha(0);
    readBtn = yv::barTextButton("全标已读", CGRectMake(10, 10, 100, 30));
    readBtn->addTarget(me, &YVMsgViewController::markReaded, UIControlEventTouchUpInside);
    bottomToolView->addSubview(readBtn);
    deleteBtn = yv::barTextButton("删除", CGRectMake(bounds.size.width - 70, 10, 60, 30));
    deleteBtn->addTarget(me, &YVMsgViewController::msgDelete, UIControlEventTouchUpInside);
    bottomToolView->addSubview(deleteBtn);
    root->addSubview(bottomToolView);

    listArray.clear();
    updateForPlaceholderCell();

    tableView->registerNibForCellReuseIdentifier([](const std::string&) { return YVMsgCell::loadFromInterfaceFile(); },
                                                 YVMsgCell::kReuseIdentifier);
    createHeaderWithHeight(0, 2);
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);
    tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);

    // Bound weakly, so the registration does not keep the screen alive.
    NSNotificationCenter::defaultCenter().addObserver(me, kReAskNotification,
                                                      yv::weakBind(this, &YVMsgViewController::reAskFinish));
    // The count is cleared before the notification goes out, so that its observers already find it
    // empty.
    YVLoginManager::sharedLoginManager()->msgCount.reset();
    NSNotificationCenter::defaultCenter().postNotificationName(kReadedMessageNotification);
}

void YVMsgViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
}

void YVMsgViewController::viewWillDisappear(bool animated) {
    YVPullTableViewController::viewWillDisappear(animated);
    // Takes down a loading sign that would otherwise stay over the next screen.
    TMMessageCenter::defaultCenter()->dissmissLoading();
}

// ---- the list ---------------------------------------------------------------------------------

void YVMsgViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Remembered for the answer, which needs to know whether to replace the list or to append to
    // it. beginPage decides whether a request goes out at all.
    currentRefreshPos = refreshPos;
    if (beginPage(refreshPos, kAllLoaded)) getMessageBox();
}

void YVMsgViewController::getMessageBox() {
    // The replaced provider loses its delegate, so that a late answer of an earlier request is not
    // reported here.
    if (userCenterProvider) userCenterProvider->setDelegate(nullptr);
    userCenterProvider =
        YVUserCenterProvider::createWithOffsetLimitBg(pageCursor.offset(), kStep, std::string("false"));
    userCenterProvider->setDelegate(self<YVMsgViewController>());
    // The provider is registered before it starts, because an answer that comes back at once must
    // already pass the isCurrent test.
    pageCursor.asked(userCenterProvider);
    if (YVNetWorkStatus::isConnectionAvailable())
        userCenterProvider->startRefresh();
    else
        userCenterProvider->startRetrieve(true);
}

void YVMsgViewController::onUpdateFinished(const std::optional<std::string>& text) {
    // No text means nothing to tell the user, so no message is shown.
    if (text) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

void YVMsgViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                       const std::shared_ptr<TMSerializable>& result) {
    // An answer from a provider that is no longer the current one is dropped before it can touch
    // the list or the cursor.
    if (!pageCursor.isCurrent(from)) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    finishReloadingData();
    // From now on an empty list shows the placeholder row instead of no row at all.
    bLoad = true;
    auto answer = std::dynamic_pointer_cast<YVUserCenterContainerObject>(result);
    if (!answer) {
        // giveBack is called on every path that brings no rows, here as well as for a refused
        // page, an empty page and a failed request. A new early return without rows needs it too.
        pageCursor.giveBack();
        onUpdateFinished(std::string(kDataError));
        tableView->reloadData();
        return;
    }
    std::vector<std::shared_ptr<YVUserCenterObject>> page;
    if (answer->msgbox) page = answer->msgbox->msg;
    // A status other than 0 has three outcomes: an expired session signs the user out and stops; a
    // refusal without rows shows its message and leaves the list alone; a refusal that still
    // carries rows shows its message and goes on to add them.
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        if (yv::isSessionExpiredStatus(answer->result->status)) {
            pageCursor.giveBack();
            // The login manager announces the sign-out ("logout") itself, once.
            YVLoginManager::sharedLoginManager()->loginOut();
            const std::string text = message.value_or(kDataError);
            // The text is captured by value and the screen not at all, so the message can still
            // appear if the sign-out has removed this screen in the meantime.
            yv::RunLoop::main().postDelayed(kSessionToastDelay,
                                            [text] { TMMessageCenter::defaultCenter()->sendMessage(text, true); });
            tableView->reloadData();
            return;
        }
        onUpdateFinished(message ? *message : std::string(kDataError));
        if (page.empty()) {
            // A refused page carries nothing to show: the rows stay as they were.
            pageCursor.giveBack();
            tableView->reloadData();
            return;
        }
    }
    // The old rows are dropped here and not when the refresh starts, so they stay visible while
    // loading and survive a failed or refused request.
    if (currentRefreshPos == PTRRefreshHeader) listArray.clear();
    // The inner min keeps the unsigned subtraction from wrapping round if the list were ever
    // longer than the cap. With 5 places left and a page of 20, room is 5 and the first 5 messages
    // are taken.
    const size_t room = static_cast<size_t>(kCap) - std::min(listArray.size(), static_cast<size_t>(kCap));
    const size_t taken = std::min(room, page.size());
    listArray.insert(listArray.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(taken));
    if (page.empty()) pageCursor.giveBack();
    if (static_cast<int64_t>(listArray.size()) == kCap) pageCursor.reachCap();
    reloadTableView(currentRefreshPos);

    if (pageCursor.hasMoreAfter(page.size(), listArray.size())) {
        setFooterViewWithArrowStyle(2);
    } else {
        removeFooterView();
        setFooterViewWithContent(kAllLoaded);
    }
    // Just the first page may store the time, since its first message stands at the top of the
    // list; a later page would put an older time in its place. latestTime keeps the value read in
    // viewDidLoad.
    if (pageCursor.offset() == 0 && !page.empty() && page.front() && page.front()->time)
        YVLoginManager::sharedLoginManager()->cacheLatestDateStyle(*page.front()->time, 0);
    updateForPlaceholderCell();
}

void YVMsgViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!pageCursor.isCurrent(from)) return;
    // Any value but the header position makes reloadTableView keep the selection and the scroll
    // position.
    currentRefreshPos = 2;
    pageCursor.giveBack();
    finishReloadingData();
    bLoad = true;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // An answer that could not be parsed is passed over without a message; other failures show
    // their description.
    if (error.domain == "NSXMLParserErrorDomain") {
        reloadTableView(2);
        return;
    }
    onUpdateFinished(error.localizedDescription);
    // The rows stay; a first failure still shows the placeholder row instead of nothing.
    if (listArray.empty()) tableView->reloadData();
}

void YVMsgViewController::reloadTableView(int64_t position) {
    // reloadData clears the selection, so it is saved first. After a header refresh the same index
    // may hold another message, so the selection is dropped and the table goes back to the top.
    // After other loads the rows keep their places and are selected again.
    const auto selected = tableView->indexPathsForSelectedRows();
    tableView->reloadData();
    if (position == PTRRefreshHeader) {
        deSelectAllCell();
        updateDeleteButtonColor();
        // An empty list has no message row to scroll to.
        if (!listArray.empty())
            tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0),
                                              UITableViewScrollPosition::Top, false);
    } else {
        for (const auto& path : selected)
            if (path.row < static_cast<int64_t>(listArray.size()))
                tableView->selectRowAtIndexPath(path, false, UITableViewScrollPosition::None);
    }
}

void YVMsgViewController::updateForPlaceholderCell() {
    // Without messages there is nothing to edit, so the button is hidden.
    if (rightBtn) rightBtn->setHidden(listArray.empty());
}

void YVMsgViewController::reAskFinish() { beginToReloadData(PTRRefreshHeader); }

double YVMsgViewController::heightForText(const std::string& text) { return YVMsgCell::heightForText(text); }

// ---- rows ---------------------------------------------------------------------------------

int64_t YVMsgViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    // An empty list has one row for the placeholder, but just after the first answer; before that
    // the table stays blank.
    if (!listArray.empty()) return static_cast<int64_t>(listArray.size());
    return bLoad ? 1 : 0;
}

std::shared_ptr<YVMsgCell> YVMsgViewController::configuredCell(UITableView* table, const NSIndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<YVMsgCell>(table->dequeueReusableCellWithIdentifier(YVMsgCell::kReuseIdentifier));
    if (!cell) cell = YVMsgCell::loadFromInterfaceFile();
    // Width and delegate go in before the update, which uses the width for the content frame and
    // asks the delegate for the reference time of the new mark.
    cell->width = static_cast<int64_t>(std::floor(table->bounds().size.width));
    cell->delegate = weakSelf<NSObject>();
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    cell->updateCellWithDataIndexPath(listArray[path.row], path);
    return cell;
}

std::shared_ptr<UITableViewCell> YVMsgViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                     const NSIndexPath& path) {
    // An index outside the list is the placeholder row, as it is in the height and tap methods.
    if (path.row >= 0 && path.row < static_cast<int64_t>(listArray.size())) return configuredCell(table, path);
    auto placeholder = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "placeholderCell");
    placeholder->setBackgroundColor(UIColor::clearColor());
    placeholder->initInfoLabelWith(kEmptyText);
    return placeholder;
}

double YVMsgViewController::tableViewHeightForRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int64_t>(listArray.size())) return view()->bounds().size.height;
    // An off-screen cell goes through the same fill as a visible one, so the height cannot drift
    // from what is shown. A text of 40 points gives a row of 100. Width and delegate must be set
    // here as in configuredCell.
    if (!sizingCell_) sizingCell_ = YVMsgCell::loadFromInterfaceFile();
    sizingCell_->width = static_cast<int64_t>(std::floor(table->bounds().size.width));
    sizingCell_->delegate = weakSelf<NSObject>();
    sizingCell_->updateCellWithDataIndexPath(listArray[path.row], path);
    return sizingCell_->cellHeight();
}

UITableViewCellEditingStyle YVMsgViewController::tableViewEditingStyleForRowAtIndexPath(UITableView*,
                                                                                        const NSIndexPath&) {
    // The placeholder row must not offer a delete swipe, as there is no message behind it.
    return listArray.empty() ? UITableViewCellEditingStyle::None : UITableViewCellEditingStyle::Delete;
}

void YVMsgViewController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle style,
                                                                       const NSIndexPath& path) {
    if (style != UITableViewCellEditingStyle::Delete || listArray.empty()) return;
    // The path is kept because the deletion happens later, when the user confirms the sheet. Type
    // 0 stands for this one row and type 1 for the selected rows.
    currentIndexPath = path;
    sendDeleteMsgMessage(0);
}

void YVMsgViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int64_t>(listArray.size())) return;
    // The tapped row is selected at this point, so this call sets bAll to false, and the read post
    // below covers that row alone. Without it bAll could still be true, and one tap would mark the
    // whole list as read.
    updateDeleteButtonColor();
    if (table->isEditing()) return;
    currentMessage = listArray[path.row];
    currentIndexPath = path;
    // The read post is answered later: the target sees the message as it was before the tap.
    const TapTarget target = tapTargetFor(*currentMessage);
    const bool bonus = currentMessage->type == "got_a7bonus";
    sendReadMsgMessage(0);
    openTarget(target);
    // Deselecting must wait until sendReadMsgMessage has collected the selected row. The update
    // after it then sets bAll back to true.
    table->deselectRowAtIndexPath(path, true);
    updateDeleteButtonColor();
    YVStatisticsManager::buttonClickedAtPageToPageExtra(bonus ? "7yearItemBtn" : "itemBtn", kPageName,
                                                        "QuestionDetailViewController", std::nullopt);
}

void YVMsgViewController::tableViewDidDeselectRowAtIndexPath(UITableView*, const NSIndexPath&) {
    updateDeleteButtonColor();
}

// ---- edit mode ------------------------------------------------------------------------------

void YVMsgViewController::changeEditMode() {
    auto root = view();
    tableView->allowsMultipleSelectionDuringEditing = true;
    // The method is a toggle: it turns the table's present state round, and everything below
    // follows the new value.
    const bool editing = !tableView->isEditing();
    tableView->setEditing(editing, true);
    UIEdgeInsets inset = tableView->contentInset();
    if (editing) {
        nomalNavBar->setHidden(true);
        nomalNavBar->removeFromSuperview();
        root->addSubview(editNavBar);
        // The inset lets the last rows scroll clear of the toolbar that lies over the table's
        // lower end.
        inset.bottom = kToolbarHeight;
        tableView->separatorInset = UIEdgeInsetsMake(0, 44, 0, 0);
    } else {
        editNavBar->removeFromSuperview();
        nomalNavBar->setHidden(false);
        root->addSubview(nomalNavBar);
        inset.bottom = 0;
        tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
    }
    tableView->setContentInset(inset);
    rightBtn->setTitle(editing ? "完成" : "编辑", UIControlStateNormal);
    // Both directions start with nothing selected, so an old choice cannot slip into the next
    // action.
    deSelectAllCell();
    // The bar added above now lies on top of the view's other children, so the toolbar is raised
    // again.
    root->bringSubviewToFront(bottomToolView.get());
    auto toolbar = bottomToolView;
    UIView::animateWithDuration(0.25, [toolbar, editing] { toolbar->setAlpha(editing ? 1 : 0); });
    updateDeleteButtonColor();
}

void YVMsgViewController::leaveEditMode() {
    // changeEditMode toggles, so calling it outside edit mode would switch editing on.
    if (tableView->isEditing()) changeEditMode();
}

void YVMsgViewController::updateDeleteButtonColor() {
    if (!deleteBtn) return;
    // One question, whether a row is selected, sets the delete button, both titles and bAll. Call
    // this after each change of the selection, or the titles and the reach of the next action no
    // longer match the table. With 2 rows selected, delete is enabled, the left button cancels the
    // selection, and bAll is false.
    const bool some = !tableView->indexPathsForSelectedRows().empty();
    deleteBtn->setTitleColor(colorWithRGBHex(some ? 0x0C82DA : 0xC0C0C0), UIControlStateNormal);
    deleteBtn->setEnabled(some);
    readBtn->setTitle(some ? "标为已读" : "全标已读", UIControlStateNormal);
    editLeftBtn->setTitle(some ? "取消选择" : "全选", UIControlStateNormal);
    bAll = !some;
}

void YVMsgViewController::selectAllCell() {
    if (bAll) {
        // The placeholder counts as a table row, so rows past the end of listArray are left out.
        for (int64_t s = 0; s < tableView->numberOfSections(); ++s)
            for (int64_t r = 0; r < tableView->numberOfRowsInSection(s); ++r)
                if (r < static_cast<int64_t>(listArray.size()))
                    tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(r, s), false,
                                                    UITableViewScrollPosition::None);
    } else {
        deSelectAllCell();
    }
    updateDeleteButtonColor();
}

void YVMsgViewController::deSelectAllCell() {
    for (const auto& path : tableView->indexPathsForSelectedRows()) tableView->deselectRowAtIndexPath(path, false);
}

std::vector<std::shared_ptr<YVUserCenterObject>> YVMsgViewController::selectedMessages() {
    // Returns the messages themselves and not their rows, since a reload can move or drop rows
    // before a post is answered.
    std::vector<std::shared_ptr<YVUserCenterObject>> out;
    for (const auto& path : tableView->indexPathsForSelectedRows())
        if (path.row >= 0 && path.row < static_cast<int64_t>(listArray.size())) out.push_back(listArray[path.row]);
    return out;
}

std::optional<NSIndexPath> YVMsgViewController::indexPathOf(const YVUserCenterObject* message) const {
    // Compares pointers, so an equal message loaded anew is a different one. No path means that
    // the message has left the list since.
    for (size_t i = 0; i < listArray.size(); ++i)
        if (listArray[i].get() == message) return NSIndexPath::indexPathForRowInSection(static_cast<int64_t>(i), 0);
    return std::nullopt;
}

// ---- read and delete posts --------------------------------------------------------------------

void YVMsgViewController::sendReadMsgMessage(int type) {
    operateType = 1;
    readType = type;
    Post post;
    post.operateType = 1;
    post.readType = type;
    post.all = bAll;
    unReadArray.clear();
    // The whole list or the selection, depending on bAll; messages already read or without an id
    // are skipped. With 5 messages, 2 of them read and none selected, 3 ids are posted.
    // unReadArray and post.messages are filled together, so they describe the same messages.
    const auto candidates = bAll ? listArray : selectedMessages();
    for (const auto& m : candidates) {
        if (!m || m->read || !m->dataID) continue;
        unReadArray.push_back(*m->dataID);
        post.messages.push_back(m);
    }
    // Without a request no answer will come to end edit mode, so that is done here for the
    // toolbar's action. Type 0, the tap on a row, stays out of it.
    if (unReadArray.empty()) {
        if (type == 1) leaveEditMode();
        return;
    }
    sendPost("readmsg", unReadArray, std::move(post));
    if (type == 1) YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoading);
}

void YVMsgViewController::sendDeleteMsgMessage(int type) {
    // Nothing is deleted yet: the type waits here until confirmDelete reads it.
    deleteType = type;
    deleteSheet_ = std::make_shared<UIActionSheet>("", self<YVMsgViewController>(), "取消", "确定");
    // The window is preferred as the host; the screen's own view stands in when it is in no
    // window.
    std::shared_ptr<UIView> host = view()->window();
    deleteSheet_->showInView(host ? host : view());
}

void YVMsgViewController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int64_t buttonIndex) {
    // Every button but the confirming one leaves the messages alone.
    if (!sheet || buttonIndex != sheet->destructiveButtonIndex()) return;
    confirmDelete();
}

void YVMsgViewController::confirmDelete() {
    operateType = 2;
    Post post;
    post.operateType = 2;
    post.deleteType = deleteType;
    // The remembered path is checked against the list again, because a reload may have shortened
    // it while the sheet was open.
    if (deleteType == 1) {
        post.messages = selectedMessages();
    } else if (currentIndexPath && currentIndexPath->row >= 0 &&
               currentIndexPath->row < static_cast<int64_t>(listArray.size())) {
        post.messages.push_back(listArray[currentIndexPath->row]);
    }
    deleteArray.clear();
    for (const auto& m : post.messages)
        if (m && m->dataID) deleteArray.push_back(*m->dataID);
    // With no id to send there is no request and no loading cover.
    if (deleteArray.empty()) return;
    sendPost("deletemsg", deleteArray, std::move(post));
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoading);
}

void YVMsgViewController::sendPost(const char* uri, const std::vector<std::string>& ids, Post post) {
    submitter =
        std::make_shared<YVMsgFormDataSubmiter>(uri, std::string("id"), ids, &YVStatusContainerObject::classInfo());
    submitter->setDelegate(self<YVMsgViewController>());
    // Each post is filed under its submitter's address, so several can be under way and every
    // answer finds its own messages. postSubmitters_ keeps the submitter alive when the next post
    // overwrites `submitter`. Both entries are made before the start, so that an immediate answer
    // finds them.
    postRecords_[submitter.get()] = std::move(post);
    postSubmitters_[submitter.get()] = submitter;
    submitter->startRefresh();
}

void YVMsgViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                           const std::shared_ptr<TMSerializable>& result) {
    auto it = postRecords_.find(from);
    // An answer without a record is unknown or was handled before.
    if (it == postRecords_.end()) return;
    // The record is moved out and both entries are erased before the answer is used, so it is
    // handled once. The submitter may be released by this; `from` must not be dereferenced
    // afterwards.
    const Post post = std::move(it->second);
    postRecords_.erase(it);
    postSubmitters_.erase(from);
    YVLoadingCoverManager::defaultManager()->dismissLoading();

    auto answer = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    // This and the refused answer below return before the list changes, so rows, selection and
    // edit mode stay and the user can try again.
    if (!answer) return onUpdateFinished(std::string(kDataError));
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        return onUpdateFinished(message && !message->empty() ? *message : std::string(kDataError));
    }
    if (post.operateType == 1) {
        std::vector<NSIndexPath> rows;
        for (const auto& m : post.messages) {
            // The flag is set on the message object even if its row has gone; the table then
            // redraws just the rows that are still there.
            m->read = true;
            if (auto path = indexPathOf(m.get())) rows.push_back(*path);
        }
        if (!rows.empty()) tableView->reloadRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
        if (post.readType == 1) leaveEditMode();
    } else if (post.operateType == 2) {
        // Removes by identity: of the posted messages, those still in the list go, wherever they
        // have moved to. Messages loaded anew in the meantime do not match and are left to the
        // refresh below.
        listArray.erase(std::remove_if(listArray.begin(), listArray.end(),
                                       [&](const std::shared_ptr<YVUserCenterObject>& m) {
                                           return std::find(post.messages.begin(), post.messages.end(), m) !=
                                                  post.messages.end();
                                       }),
                        listArray.end());
        tableView->reloadData();
        if (post.deleteType == 1) leaveEditMode();
    }
    deSelectAllCell();
    updateDeleteButtonColor();
    updateForPlaceholderCell();
    // After a deletion the list is loaded again from the top; that answer, or its failure, takes
    // the loading cover down.
    if (post.operateType == 2) {
        beginToReloadData(PTRRefreshHeader);
        YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoading);
    }
}

void YVMsgViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    // erase gives 0 for an unknown submitter, which makes this the same test as in the success
    // case. The messages themselves stay unchanged.
    if (postRecords_.erase(from) == 0) return;
    postSubmitters_.erase(from);
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    onUpdateFinished(error.localizedDescription);
}

// ---- opening a message ------------------------------------------------------------------------

YVMsgViewController::TapTarget YVMsgViewController::tapTargetFor(const YVUserCenterObject& m) {
    TapTarget t;
    const int64_t number = YVUserCenterMsgRegulation::convertMessageTypeToEnum(m.type);
    // Works with the last question and the last answer; either can be missing, and then the id or
    // record stays unset. The ids are copied into the target, so later changes to the message do
    // not affect it.
    auto q = m.question.empty() ? nullptr : m.question.back();
    auto a = m.answer.empty() ? nullptr : m.answer.back();
    switch (number) {
        case 9:
        case 11:
            t.kind = TapTarget::Kind::AuditRules;
            break;
        case 10:
            t.kind = TapTarget::Kind::AllAnswers;
            if (q) t.questionID = q->dataID;
            break;
        case 8:
            t.kind = TapTarget::Kind::ReAnswer;
            t.record = a;
            break;
        case 7:
            t.kind = TapTarget::Kind::ReAsk;
            t.record = q;
            break;
        case 0:
        case 1:
            t.kind = TapTarget::Kind::MiddlePage;
            if (q) t.questionID = q->dataID;
            break;
        case 22:
            t.kind = TapTarget::Kind::WeChatCheck;
            break;
        case 21:
            t.kind = TapTarget::Kind::AnniversaryPage;
            break;
        default:
            t.kind = TapTarget::Kind::SingleAnswer;
            if (q) t.questionID = q->dataID;
            // An answer that carries a toid is opened by that id; its own id serves when there is
            // none.
            if (a) t.answerID = a->toid ? a->toid : a->dataID;
            // Holds for an unread message of type 3 alone, so the target must be worked out before
            // the read flag is set.
            t.forAdoptAnimation = number == 3 && !m.read;
            break;
    }
    return t;
}

void YVMsgViewController::openTarget(const TapTarget& target) {
    auto nav = navigationController();
    if (!nav) return;
    switch (target.kind) {
        case TapTarget::Kind::AuditRules:
            return pushStaticViewController();
        case TapTarget::Kind::AllAnswers: {
            auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
            detail->setQuestionID(target.questionID);
            return nav->pushViewController(detail, true);
        }
        case TapTarget::Kind::ReAnswer:
        case TapTarget::Kind::ReAsk: {
            auto publish = std::make_shared<YVNewPublishQuestionViewController>();
            // Both kinds share one publishing screen. The flag and the record must belong
            // together: the answer for ReAnswer, the question for ReAsk.
            if (target.kind == TapTarget::Kind::ReAnswer) {
                publish->setJudgeReAnswer(true);
                publish->setReAnswerObject(target.record);
            } else {
                publish->setJudgeReAsk(true);
                publish->setReAskObject(target.record);
            }
            return nav->pushViewController(publish, true);
        }
        case TapTarget::Kind::MiddlePage:
            return gotoMiddlePage(target.questionID);
        case TapTarget::Kind::WeChatCheck: {
            auto& hooks = YVLoginHooks::shared();
            // The hook is optional, and without it the tap opens nothing. Its answer comes to
            // wxBindChecked through a weak binding, which picks the next screen.
            if (hooks.wxBindCheck) hooks.wxBindCheck(yv::weakBind(this, &YVMsgViewController::wxBindChecked), nullptr);
            return;
        }
        case TapTarget::Kind::AnniversaryPage:
            return nav->pushViewController(std::make_shared<YVYearCelebrateViewController>(), true);
        case TapTarget::Kind::SingleAnswer:
            return gotoQuestionDetailViewWithID(target.questionID, target.answerID, target.forAdoptAnimation);
    }
}

void YVMsgViewController::pushStaticViewController() {
    auto page = std::make_shared<YVStaticViewController>();
    page->setTitleStr("审核规则");
    page->setStatisticType(2);
    page->setNeedFeedBackBtn(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void YVMsgViewController::gotoMiddlePage(const std::optional<std::string>& questionID) {
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    detail->questionID = questionID;
    detail->middle = true;
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YVMsgViewController::gotoQuestionDetailViewWithID(const std::optional<std::string>& questionID,
                                                       const std::optional<std::string>& answerID,
                                                       bool forAdoptAnimation) {
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    detail->questionID = questionID;
    detail->answerID = answerID;
    detail->middle = false;
    detail->forAdoptAnimation = forAdoptAnimation;
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YVMsgViewController::wxBindChecked(bool bound) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The stored dictionary is read and extended, not replaced, so the entries of other accounts
    // stay. A missing value, or one that is not an object, starts as an empty dictionary.
    nlohmann::json record = defaults.dictionaryForKey(kPublicInfoBindKey).value_or(nlohmann::json::object());
    if (!record.is_object()) record = nlohmann::json::object();
    record[YVLoginManager::sharedLoginManager()->uin.value_or("")] = bound;
    defaults.setObject(record, kPublicInfoBindKey);
    defaults.synchronize();
    // The result is already stored here, so it is kept even when the screen has no navigation
    // controller and opens nothing.
    auto nav = navigationController();
    if (!nav) return;
    if (bound) {
        auto page = std::make_shared<YVPublicInfoViewController>();
        page->setBFromMsgCenter(true);
        page->setBfirstTime(true);
        nav->pushViewController(page, true);
    } else {
        auto page = std::make_shared<YVWXBindViewController>();
        page->setBFromMsgCenter(true);
        page->setBfirstTime(true);
        nav->pushViewController(page, true);
    }
}

void YVMsgViewController::userInfoClick(const std::string& userID) {
    if (userID.empty()) return;
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(userID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

bool YVMsgViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Ends editing directly and without animation; the bars need not be swapped back on a screen
    // that is being left.
    tableView->setEditing(false, false);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
