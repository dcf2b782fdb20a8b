/*
 * Pages through records already in memory, imitating a network load with a short delay. A refresh
 * or load-more enters at beginToReloadData; if beginPage agrees, getMessageBox works out the new
 * length and finishLoadData applies it later on the main run loop. Subclasses hold the records and
 * answer through showFirst, shownCount and sourceCount. They also share the height cache kept
 * here. The source must be filled before the view loads, since viewDidLoad starts the first page.
 */
#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UINavigationController.h"

YVRobotPagedListViewController::YVRobotPagedListViewController(std::string title, std::string backWord)
    : title_(std::move(title)), backWord_(std::move(backWord)) {
    // The parameters have been moved from by now, so the title is read from the member.
    pageCursor = yv::PageCursor(kOffset, kMessageLimit);
    setTitle(title_);
}

void YVRobotPagedListViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    naviBar->setLeftArrowBackItemWithWord(YVLocalizedString(backWord_), YVLocalizedString(title_),
                                          self<YVRobotPagedListViewController>());
    root->addSubview(naviBar);
    createHeaderWithHeight(0, 2);
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);
    tableView->separatorInset = UIEdgeInsetsMake(0, 11, 0, 11);
    tableView->separatorColor = colorWithRGBAHex(0xE9E9E9FF);
}

void YVRobotPagedListViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Set before getMessageBox runs, which reads it to tell a refresh from a further page.
    currentRefreshPos = refreshPos;
    if (beginPage(refreshPos, kEndText)) getMessageBox();
}

// Example with a page size of 10 and 25 records: with 20 shown and the cursor at 20, added is
// min(10, 5) = 5 and the pending length is 25. A refresh counts from 0 instead of the shown rows.
// A negative offset is raised to 0 before the unsigned cast, and the from >= total test keeps
// total - from from wrapping round.
void YVRobotPagedListViewController::getMessageBox() {
    const size_t total = sourceCount();
    const size_t start = currentRefreshPos == PTRRefreshHeader ? 0 : shownCount();
    const size_t from = static_cast<size_t>(std::max<int64_t>(pageCursor.offset(), 0));
    const size_t added = from >= total ? 0 : std::min<size_t>(kOffset, total - from);
    // The list is always the first records, so the page is its new length; it is swapped in
    // with the reload, so the table never asks for a row the list no longer holds.
    pendingCount_ = std::min(start, total) + added;
    // The design keeps the screen until its page is shown, even after the user left it.
    auto keep = self<YVRobotPagedListViewController>();
    yv::RunLoop::main().postDelayed(kPageDelay, [keep] { keep->finishLoadData(); });
}

// The list must change before reloadData, and the footer comes last because it depends on the new
// count. An empty source also counts as complete, 0 being equal to 0, and ends with the kEndText
// footer.
void YVRobotPagedListViewController::finishLoadData() {
    finishReloadingData();
    showFirst(pendingCount_);
    if (shownCount() == sourceCount()) {
        pageCursor.reachCap();
        removeFooterView();
    }
    if (tableView) tableView->reloadData();
    setFooterForList();
}

void YVRobotPagedListViewController::setFooterForList() {
    const size_t shown = shownCount();
    if (shown > 0 && shown < sourceCount()) {
        setFooterViewWithArrowStyle(2);
    } else {
        setFooterViewWithContent(kEndText);
    }
}

// Heights are asked for again on reload, so the row's open state must be changed before this call.
// Only opening the last row scrolls, as its new content would land below the visible part.
void YVRobotPagedListViewController::rowToggled(int64_t row, bool nowOpen) {
    if (!tableView) return;
    tableView->reloadData();
    if (nowOpen && row + 1 == static_cast<int64_t>(shownCount())) {
        // Forces the layout now, so that contentSize includes the opened row. Example: content 700
        // in a table 500 high scrolls to 200; content 300 with a top inset of 64 gives max(-200,
        // -64) = -64.
        tableView->layoutIfNeeded();
        // A list shorter than the table stays at its top instead of dropping below the bar.
        const double bottom = tableView->contentSize().height - tableView->frame().size.height;
        tableView->setContentOffset(CGPointMake(0, std::max(bottom, -tableView->contentInset().top)), false);
    }
    setFooterForList();
}

int64_t YVRobotPagedListViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(shownCount());
}

bool YVRobotPagedListViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// The dash keeps keys apart: section 1 row 11 and section 11 row 1 would both read "111" without
// it.
std::string YVRobotPagedListViewController::rowKey(const NSIndexPath& indexPath) {
    return std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}

std::optional<double> YVRobotPagedListViewController::cachedHeight(const NSIndexPath& indexPath) const {
    auto it = heightDic.find(rowKey(indexPath));
    if (it == heightDic.end()) return std::nullopt;
    return static_cast<float>(std::strtod(it->second.c_str(), nullptr));
}

// The key says nothing of open or closed, so a row that changes height needs its entry replaced.
// Narrowing to float also bounds the text: the largest finite float takes 47 characters with "%f",
// which fits the buffer.
void YVRobotPagedListViewController::cacheHeight(const NSIndexPath& indexPath, double height) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<float>(height));
    heightDic[rowKey(indexPath)] = text;
}
