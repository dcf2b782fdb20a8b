/*
 * Shows the collected items as a paged list, opens them, and removes one or several from the
 * collection. A load runs from beginToReloadData through getMessageBox to the modelDidFinish
 * callbacks, which merge the page into dataArray and settle the footer and the empty view. A
 * deletion starts from a row's own delete button or the toolbar, is confirmed in an action sheet,
 * goes out through the submitter, and on success is applied to dataArray before the list is loaded
 * again from the head. Both kinds of callback first check that the answer comes from the request
 * now held, so late answers are dropped. changeEditMode swaps the two bars and the toolbar, while
 * updateDeleteButtonColor keeps the buttons in step with the table's selection.
 */
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVMyCollectProvider.h"
#include "Yovenaiphone/data/providers/YVMyCollectSubmitter.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVDailyWebViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace {

constexpr double kCollectToolbarHeight = 50;
constexpr double kCollectSessionToastDelay = 0.3;

// Both ends belong to the range: 101 and 199 end the session, while 100 and 200 are ordinary
// refusals.
bool collectSessionInvalid(int64_t status) { return status >= 101 && status <= 199; }

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------

void YVMyCollectViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // The page draws its own bars, so the navigation controller's bar is hidden.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    const CGRect bounds = root->bounds();
    const double barHeight = YVTopBarHeight();
    // From iOS 7 on the view reaches under the status bar, hence 20 points more.
    const double buttonY = YVSystemVersionAtLeast7() ? 27 : 7;
    auto me = self<YVMyCollectViewController>();

    nomalNavBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, barHeight));
    nomalNavBar->setLeftArrowBackItemWithWord("返回", "我的收藏", me);
    rightBtn = yv::barTextButton("编辑", CGRectMake(bounds.size.width - 66, buttonY, 56, 30));
    rightBtn->titleLabel()->setTextAlignment(NSTextAlignment::Right);
    rightBtn->addTarget(me, &YVMyCollectViewController::editBtnClick, UIControlEventTouchUpInside);
    nomalNavBar->addSubview(rightBtn);
    root->addSubview(nomalNavBar);

    // Has the same frame as nomalNavBar but is not added to the view here; changeEditMode puts one
    // in place of the other.
    editNavBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, barHeight));
    editNavBar->setTitle("我的收藏");
    editLeftBtn = yv::barTextButton("全选", CGRectMake(10, buttonY, 90, 30));
    editLeftBtn->titleLabel()->setTextAlignment(NSTextAlignment::Left);
    editLeftBtn->addTarget(me, &YVMyCollectViewController::selectAllCell, UIControlEventTouchUpInside);
    editNavBar->addSubview(editLeftBtn);
    editRightBtn = yv::barTextButton("完成", CGRectMake(bounds.size.width - 66, buttonY, 56, 30));
    editRightBtn->addTarget(me, &YVMyCollectViewController::editBtnClick, UIControlEventTouchUpInside);
    editNavBar->addSubview(editRightBtn);
    // True means the next tap on editLeftBtn selects all rows, false that it clears the selection.
    // It has to match the button's title, "全选" here.
    bAll = true;

    bottomToolView = std::make_shared<UIView>(
        CGRectMake(0, bounds.size.height - kCollectToolbarHeight, bounds.size.width, kCollectToolbarHeight));
    bottomToolView->setBackgroundColor(UIColor::clearColor());
    bottomToolView->layer()->setBorderWidth(0.5);
    bottomToolView->layer()->setBorderColor(colorWithRGBHex(0xBEBEBE));
    // The toolbar stays in the view tree from the start, invisible; changeEditMode fades it in and
    // out.
    bottomToolView->setAlpha(0);
    bottomToolBtn = yv::barTextButton("取消收藏", CGRectMake(0, 0, bounds.size.width, kCollectToolbarHeight));
    bottomToolBtn->setBackgroundColor(colorWithRGBHex(0xF0F2F4));
    bottomToolBtn->layer()->setBorderWidth(0.5);
    bottomToolBtn->layer()->setBorderColor(colorWithRGBHex(0xBEBEBE));
    bottomToolBtn->setTitleColor(colorWithRGBHex(0xC0C0C0), UIControlStateDisabled);
    // Nothing is selected yet; updateDeleteButtonColor enables the button once a row is.
    bottomToolBtn->setEnabled(false);
    bottomToolBtn->addTarget(me, &YVMyCollectViewController::msgDelete, UIControlEventTouchUpInside);
    bottomToolView->addSubview(bottomToolBtn);
    root->addSubview(bottomToolView);

    tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
    dataArray.clear();
    deleteArray.clear();
    createHeaderWithHeight(0, 2);
    // The first load goes straight to the request, without the beginPage step that later loads
    // take.
    getMessageBox();
}

void YVMyCollectViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    // Counted on each appearance, so also when the user comes back from a page pushed from here.
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
}

// ---- the list ---------------------------------------------------------------------------------

void YVMyCollectViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Kept before the request goes out: when the answer arrives, this value decides whether the
    // page replaces the list or is appended, and whether the selection survives.
    currentRefreshPos = refreshPos;
    if (beginPage(refreshPos, kAllLoaded)) getMessageBox();
}

// Each load gets a new provider. The old one loses its delegate first, so its answer can no longer
// reach this page.
void YVMyCollectViewController::getMessageBox() {
    if (provider) provider->setDelegate(nullptr);
    TMParams params;
    provider = YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(
        params, &YVMyCollectDataObject::classInfo(), pageCursor.offset());
    provider->setDelegate(self<YVMyCollectViewController>());
    // The callbacks ask pageCursor whether the answering provider is the current one, so the
    // cursor and the delegate are both set before the load starts, in case an answer comes at
    // once.
    pageCursor.asked(provider);
    if (YVNetWorkStatus::isConnectionAvailable())
        provider->startRefresh();
    else
        provider->startRetrieve(true);
}

// No text means no message; an empty string would still be sent, which is why callers replace
// empty messages with kDataError.
void YVMyCollectViewController::onUpdateFinished(const std::optional<std::string>& text) {
    if (text) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

// The common way out for an answer that brings nothing to show: the page asked for is handed back
// to the cursor, dataArray stays as it is, and the empty view appears just when there are no
// items.
void YVMyCollectViewController::keepList() {
    pageCursor.giveBack();
    showEmptyView(dataArray.empty());
}

void YVMyCollectViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                             const std::shared_ptr<TMSerializable>& result) {
    // Must come first: an outdated answer may not take away the loading cover or end the pull
    // state of the request that replaced it.
    if (!pageCursor.isCurrent(from)) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    finishReloadingData();
    // Null both for a missing result and for one of another class.
    auto answer = std::dynamic_pointer_cast<YVMyCollectDataObject>(result);
    if (!answer) {
        onUpdateFinished(std::string(kDataError));
        return keepList();
    }
    const auto& page = answer->fitem;
    // An answer without a result part counts as a success, just like status 0.
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        if (collectSessionInvalid(answer->result->status)) {
            // The login manager announces the sign-out ("logout") itself.
            YVLoginManager::sharedLoginManager()->loginOut();
            if (message) {
                // The text is copied into the delayed block, because the answer that owns the
                // message may be gone when the block runs.
                const std::string text = *message;
                yv::RunLoop::main().postDelayed(kCollectSessionToastDelay,
                                                [text] { TMMessageCenter::defaultCenter()->sendMessage(text, true); });
            }
            return keepList();
        }
        // A refusal with items still goes on below: the user sees the message, and the items are
        // merged like any other page.
        onUpdateFinished(message && !message->empty() ? *message : std::string(kDataError));
        // A refusal that carries nothing says nothing about the collection: keep what is shown.
        if (page.empty()) return keepList();
    }
    // The old items are dropped when the new ones are here, not when the refresh starts, so a
    // failed refresh leaves the list as it was.
    if (currentRefreshPos == PTRRefreshHeader) dataArray.clear();
    // The inner min keeps the unsigned subtraction from wrapping round. If kCap were 100 and 95
    // items were held, room would be 5, and a page of 20 would add its first 5.
    const size_t room = static_cast<size_t>(kCap) - std::min(dataArray.size(), static_cast<size_t>(kCap));
    const size_t taken = std::min(room, page.size());
    dataArray.insert(dataArray.end(), page.begin(), page.begin() + static_cast<std::ptrdiff_t>(taken));
    if (dataArray.empty()) {
        pageCursor.giveBack();
        removeFooterView();
    }
    // Equality is enough, since the insert above never takes the list past kCap.
    if (static_cast<int64_t>(dataArray.size()) == kCap) pageCursor.reachCap();
    reloadTableView();
    // Gets the full length of the page as it was answered, not the part that found room.
    if (pageCursor.hasMoreAfter(page.size(), dataArray.size())) {
        setFooterViewWithArrowStyle(2);
    } else {
        removeFooterView();
        setFooterViewWithContent(kAllLoaded);
    }
    showEmptyView(dataArray.empty());
}

// Leaves dataArray and the table alone, so items already loaded stay usable after a failed refresh
// or a failed next page.
void YVMyCollectViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!pageCursor.isCurrent(from)) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    finishReloadingData();
    // A parser's own description would mean nothing to the user, so an answer that could not be
    // parsed gets the general data error.
    onUpdateFinished(error.domain == "NSXMLParserErrorDomain" ? std::string(kDataError) : error.localizedDescription);
    pageCursor.giveBack();
    // A first load that failed says nothing about the collection: no empty state for it.
    if (!dataArray.empty()) showEmptyView(false);
}

// The selection has to be read before reloadData, which clears it. It is restored only after a
// footer load: appended rows leave the old paths pointing at the same items, whereas after a
// refresh from the head a path may point at another item.
void YVMyCollectViewController::reloadTableView() {
    const auto selected = tableView->indexPathsForSelectedRows();
    tableView->reloadData();
    if (currentRefreshPos != PTRRefreshFooter) {
        // The reload cleared the selection: "取消收藏" and "全选" must say so.
        updateDeleteButtonColor();
        return;
    }
    for (const auto& path : selected)
        if (path.row < static_cast<int64_t>(dataArray.size()))
            tableView->selectRowAtIndexPath(path, false, UITableViewScrollPosition::None);
}

// Switches between the table and the empty view, which is built on first use and kept.
void YVMyCollectViewController::showEmptyView(bool show) {
    auto root = view();
    if (!emptyView) {
        const CGRect bounds = root->bounds();
        emptyView = std::make_shared<UIView>(bounds);
        emptyView->setBackgroundColor(colorFromHexString("#FFFFFF"));
        const double top = YVSystemVersionAtLeast7() ? 161 : 141;
        const yv::LabelOptions emptyLineLook{.alignment = NSTextAlignment::Center, .background = UIColor::clearColor()};
        auto first = yv::makeLabel(emptyLineLook, {.text = "您暂时没有收藏的内容哦",
                                                   .font = UIFont::systemFontOfSize(22),
                                                   .color = colorFromHexString("#999999"),
                                                   .frame = CGRectMake(0, top, bounds.size.width, 20)});
        auto second = yv::makeLabel(
            emptyLineLook, {.text = "去别的地方逛逛吧",
                            .font = UIFont::systemFontOfSize(15),
                            .color = colorFromHexString("#cccccc"),
                            .frame = CGRectMake(0, CGRectGetMaxY(first->frame()) + 15, bounds.size.width, 25)});
        auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("collect_emptyImg.png"));
        CGRect frame = picture->frame();
        // Each part hangs on the one above: with top = 161 the second line starts at 161 + 20 + 15
        // = 196 and the picture at 196 + 25 + 47 = 268.
        frame.origin = CGPointMake((bounds.size.width - frame.size.width) / 2, CGRectGetMaxY(second->frame()) + 47);
        picture->setFrame(frame);
        emptyView->addSubview(first);
        emptyView->addSubview(second);
        emptyView->addSubview(picture);
        // Index 0 puts it behind everything else, so it can be seen only because the table is
        // hidden along with it.
        root->insertSubviewAtIndex(emptyView, 0);
    }
    tableView->setHidden(show);
    emptyView->setHidden(!show);
    // Without items there is nothing to edit, so the way into edit mode is hidden as well.
    if (rightBtn) rightBtn->setHidden(show);
}

// ---- rows ---------------------------------------------------------------------------------

int64_t YVMyCollectViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

std::shared_ptr<UITableViewCell> YVMyCollectViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                           const NSIndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<YVMyCollectTableViewCell>(table->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVMyCollectTableViewCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    // Set on every pass, for new and reused rows alike; the row holds it weakly, so there is no
    // ownership cycle.
    cell->delegate = weakSelf<NSObject>();
    if (path.row >= 0 && path.row < static_cast<int64_t>(dataArray.size())) cell->updateData(dataArray[path.row]);
    return cell;
}

// Measures by filling a cell that never enters the table with the same updateData the visible rows
// use, so both arrive at the same height. The row's width does not matter: the main text wraps at
// a fixed width and the other labels take one line.
double YVMyCollectViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return view()->bounds().size.height;
    if (!sizingCell_)
        sizingCell_ = std::make_shared<YVMyCollectTableViewCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    sizingCell_->updateData(dataArray[path.row]);
    return sizingCell_->cellHeight();
}

std::shared_ptr<UIView> YVMyCollectViewController::tableViewViewForFooterInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>();
}

// This style gives each row its swipe button. In edit mode the table shows check marks instead,
// because changeEditMode turns on multiple selection.
UITableViewCellEditingStyle YVMyCollectViewController::tableViewEditingStyleForRowAtIndexPath(UITableView*,
                                                                                              const NSIndexPath&) {
    return UITableViewCellEditingStyle::Delete;
}

std::string YVMyCollectViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*,
                                                                                                  const NSIndexPath&) {
    return "取消收藏";
}

// Removes nothing yet: the path is remembered and the user is asked. The row goes when the
// submitter's answer confirms the deletion.
void YVMyCollectViewController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView*,
                                                                             UITableViewCellEditingStyle style,
                                                                             const NSIndexPath& path) {
    if (style != UITableViewCellEditingStyle::Delete) return;
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return;
    currentIndexPath = path;
    // Type 0 deletes the row in currentIndexPath, type 1 the rows selected in the table.
    sendDeleteMsgMessage(0);
}

void YVMyCollectViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    updateDeleteButtonColor();
    // In edit mode a tap just changes the selection, so updating the buttons was all there is to
    // do.
    if (table->isEditing()) return;
    if (dataArray.empty() || path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return;
    table->deselectRowAtIndexPath(path, true);
    // A copy of the pointer, so the item stays alive even if dataArray changes while the page is
    // being opened.
    const auto item = dataArray[path.row];
    if (!item) return;
    openItem(*item);
    YVStatisticsManager::buttonClickedAtPageExtra(item->type, kPageName, std::nullopt);
}

void YVMyCollectViewController::tableViewDidDeselectRowAtIndexPath(UITableView*, const NSIndexPath&) {
    updateDeleteButtonColor();
}

// Chooses the page by the item's type. An unset or unknown type matches no branch and opens
// nothing.
void YVMyCollectViewController::openItem(const YVMyCollectFitemDataObject& item) {
    auto nav = navigationController();
    if (!nav) return;
    if (item.type == "ARTICLE") {
        auto pager = std::make_shared<YVDailyWebViewController>();
        pager->setHidesBottomBarWhenPushed(true);
        const auto* article = item.article.get();
        nlohmann::json issue = nlohmann::json::object();
        // The pager takes parallel arrays. Each gets exactly one entry, with "" for a missing
        // value, so index 0 exists in all three.
        issue["uri"] = nlohmann::json::array({article ? article->uri.value_or("") : ""});
        issue["title"] = nlohmann::json::array({article ? article->title.value_or("") : ""});
        // The pager shows the first "time" entry as the issue's label.
        issue["time"] = nlohmann::json::array({item.time ? YVDateFormatter::dailyStringFromDate(*item.time) : ""});
        pager->setDictionary(issue);
        pager->setIndex(0);
        nav->pushViewController(pager, true);
    } else if (item.type == "QUESTION") {
        auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
        detail->setQuestionID(item.question ? item.question->dataID : std::nullopt);
        nav->pushViewController(detail, true);
    } else if (item.type == "POEM") {
        // Just the lines and the url are carried over; an item without a poem opens the page with
        // an empty container.
        auto poem = std::make_shared<YVAcrosticContainerObject>();
        if (item.poem) {
            poem->line = item.poem->line;
            poem->url = item.poem->url;
        }
        nav->pushViewController(
            YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatTypeWithFirstPoem("", 0, 0, poem), true);
    }
}

// Called from a row's userInfoClick, which has already ruled out anonymous questions; an empty id
// opens nothing.
void YVMyCollectViewController::YVMyCollectTableViewCellHeadClicked(const std::string& userID) {
    if (userID.empty()) return;
    auto page = std::make_shared<YVGuestStatueViewController>();
    page->setUserIDStr(userID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- edit mode ------------------------------------------------------------------------------

void YVMyCollectViewController::changeEditMode() {
    auto root = view();
    const bool editing = !tableView->isEditing();
    // Set before setEditing, because the table looks at it on entering edit mode to choose between
    // check marks and delete controls.
    tableView->allowsMultipleSelectionDuringEditing = editing;
    tableView->setEditing(editing, true);
    rightBtn->setTitle(editing ? "完成" : "编辑", UIControlStateNormal);
    UIEdgeInsets inset = tableView->contentInset();
    if (editing) {
        nomalNavBar->setHidden(true);
        nomalNavBar->removeFromSuperview();
        root->addSubview(editNavBar);
        // Lets the last row scroll clear of the toolbar that now covers the bottom 50 points.
        inset.bottom = kCollectToolbarHeight;
    } else {
        editNavBar->removeFromSuperview();
        nomalNavBar->setHidden(false);
        root->addSubview(nomalNavBar);
        inset.bottom = 0;
    }
    tableView->setContentInset(inset);
    // Cleared in both directions, so a selection never carries over from one mode to the other;
    // the update at the end then disables the delete button and restores "全选".
    deSelectAllCell();
    // The bar added above went on top of the other views, so the toolbar has to be raised after
    // it.
    root->bringSubviewToFront(bottomToolView.get());
    // The animation block holds the toolbar itself and not this page.
    auto toolbar = bottomToolView;
    UIView::animateWithDuration(0.25, [toolbar, editing] { toolbar->setAlpha(editing ? 1 : 0); });
    updateDeleteButtonColor();
}

// Selects the rows loaded so far, or clears the selection, depending on bAll.
void YVMyCollectViewController::selectAllCell() {
    if (bAll) {
        for (int64_t s = 0; s < tableView->numberOfSections(); ++s)
            for (int64_t r = 0; r < tableView->numberOfRowsInSection(s); ++r)
                tableView->selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(r, s), false,
                                                UITableViewScrollPosition::None);
    } else {
        deSelectAllCell();
    }
    // Selecting and deselecting from code does not trigger the table's callbacks, so the buttons
    // must be updated by hand.
    updateDeleteButtonColor();
}

void YVMyCollectViewController::deSelectAllCell() {
    for (const auto& path : tableView->indexPathsForSelectedRows()) tableView->deselectRowAtIndexPath(path, false);
}

// Derives the delete button's state, the left button's title and bAll together from the table's
// selection. With one row of ten selected the title is "取消选择" and bAll is false, so the next tap
// clears rather than selects the other nine.
void YVMyCollectViewController::updateDeleteButtonColor() {
    if (!bottomToolBtn) return;
    const bool some = !tableView->indexPathsForSelectedRows().empty();
    bottomToolBtn->setEnabled(some);
    editLeftBtn->setTitle(some ? "取消选择" : "全选", UIControlStateNormal);
    bAll = !some;
}

// ---- deleting ---------------------------------------------------------------------------------

void YVMyCollectViewController::sendDeleteMsgMessage(int32_t type) {
    deleteType = type;
    deleteSheet_ = std::make_shared<UIActionSheet>("", self<YVMyCollectViewController>(), "取消", "确定");
    // Shown over the whole window; a view that is in no window yet hosts the sheet itself.
    std::shared_ptr<UIView> host = view()->window();
    deleteSheet_->showInView(host ? host : view());
}

void YVMyCollectViewController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int64_t buttonIndex) {
    // Only "确定" goes on; cancelling leaves the list and the selection as they are.
    if (!sheet || buttonIndex != sheet->destructiveButtonIndex()) return;
    operateType = 1;
    // The rows are resolved at the moment of confirming. If none of them has an id, no request is
    // sent.
    configDeleteArray();
    if (deleteArray.empty()) return;
    // As with the provider, a submitter that is replaced must not report to this page any more.
    if (submmiter) submmiter->setDelegate(nullptr);
    submmiter = std::make_shared<YVMyCollectSubmitter>("deletefavorite", std::string("id"), deleteArray,
                                                       &YVStatusContainerObject::classInfo());
    submmiter->setDelegate(self<YVMyCollectViewController>());
    submmiter->startRefresh();
    // The cover stays up until one of the two submitter callbacks dismisses it.
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(kLoading);
}

void YVMyCollectViewController::configDeleteArray() {
    // The items are kept with their ids, so the answer removes exactly these whatever the list
    // holds by then.
    deleteArray.clear();
    deleteItems_.clear();
    std::vector<NSIndexPath> rows;
    if (deleteType == 1)
        rows = tableView->indexPathsForSelectedRows();
    else if (currentIndexPath)
        rows.push_back(*currentIndexPath);
    for (const auto& path : rows) {
        // Rows outside the list and items without an id are skipped before either push, so
        // deleteArray and deleteItems_ always match entry by entry.
        if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) continue;
        const auto& item = dataArray[path.row];
        if (!item || !item->dataID) continue;
        deleteArray.push_back(*item->dataID);
        deleteItems_.push_back(item);
    }
}

// Compares pointers, not ids, and keeps the order of the remaining items. Objects loaded anew
// since the confirmation do not match; the caller asks for the list from the head right
// afterwards.
void YVMyCollectViewController::updateDataSourceDeleteStatus() {
    dataArray.erase(std::remove_if(dataArray.begin(), dataArray.end(),
                                   [&](const std::shared_ptr<YVMyCollectFitemDataObject>& item) {
                                       return std::find(deleteItems_.begin(), deleteItems_.end(), item) !=
                                              deleteItems_.end();
                                   }),
                    dataArray.end());
    deleteItems_.clear();
}

void YVMyCollectViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                                 const std::shared_ptr<TMSerializable>& result) {
    // The null test matters: a null sender would otherwise equal an empty submmiter.
    if (!from || from != submmiter.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    auto answer = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    if (!answer) {
        onUpdateFinished(std::string(kDataError));
        if (dataArray.empty()) showEmptyView(true);
        return;
    }
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        onUpdateFinished(message && !message->empty() ? *message : std::string(kDataError));
        if (dataArray.empty()) showEmptyView(true);
        // Nothing has left dataArray, so this draws the same rows again.
        tableView->reloadData();
        return;
    }
    if (operateType == 1) {
        updateDataSourceDeleteStatus();
        // The editing test is needed because changeEditMode toggles: if edit mode had already
        // ended, the call would start it again. Deleting a single row leaves the mode as it is.
        if (deleteType == 1 && tableView->isEditing()) changeEditMode();
    }
    // Deleted items shift the positions of those behind them, so the list is asked for again from
    // the start rather than continued.
    beginToReloadData(PTRRefreshHeader);
    deSelectAllCell();
}

// The list, the edit mode and the selection stay untouched, so the user can try again at once; the
// next confirmation collects its ids afresh.
void YVMyCollectViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submmiter.get()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

bool YVMyCollectViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Editing ends without animation, since the page is about to leave the screen.
    tableView->setEditing(false, false);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
