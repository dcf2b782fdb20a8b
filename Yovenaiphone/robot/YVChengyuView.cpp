/*
 * Fills a card with up to kMaxRows idioms and keeps its height in step with the rows. build()
 * makes the table with this card as its source and delegate, and loadIdiomData() then supplies the
 * records and reloads. A header tap changes the open flags in those records, after which a reload
 * redraws the rows from them. Button taps go on to the card's delegate.
 */
#include "Yovenaiphone/robot/YVChengyuView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"
#include "platform/foundation/WeakBind.h"

void YVChengyuView::build() {
    buildTable();
    m_tableView->separatorColor = colorWithRGBHex(0xe9e9e9);
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 11, 0, 11);
    m_tableView->setDataSource(self<YVChengyuView>());
    m_tableView->setDelegate(self<YVChengyuView>());
    buildInfoView(nullptr, kArrowRight);
}

void YVChengyuView::loadIdiomData(const std::shared_ptr<YVIdiomsObject>& idioms) {
    listArray = idioms ? idioms->idiom : std::vector<std::shared_ptr<YVIdiom>>{};
    // With 4 idioms the button goes; with 5 it stays, because the comparison is strict.
    if (listArray.size() < static_cast<size_t>(kMaxRows)) removeMoreBtn();
    // The flags must be set before the reload, because the rows and their heights are read from
    // them.
    if (listArray.size() == 1 && listArray.front()) {
        listArray.front()->bOpen = true;
        listArray.front()->bSingle = true;
    }
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

void YVChengyuView::seeMore() {
    if (auto d = delegate()) d->idiomSeeMore(listArray);
}

int64_t YVChengyuView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return std::min<int64_t>(static_cast<int64_t>(listArray.size()), kMaxRows);
}

std::shared_ptr<UITableViewCell> YVChengyuView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVExpandCell>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVExpandCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->setIndexPath(indexPath);
    cell->setDelegate(self<YVChengyuView>());
    const auto row = static_cast<size_t>(indexPath.row);
    cell->update(row < listArray.size() ? listArray[row] : nullptr);
    return cell;
}

// The height comes from a cell filled for the row, since update() sizes it by the idiom's texts
// and open flag. Each height query therefore costs a full cell update.
double YVChengyuView::tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    if (listArray.empty()) return 44;
    return tableViewCellForRowAtIndexPath(tableView, indexPath)->frame().size.height;
}

void YVChengyuView::cellHeaderViewClick(const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    // The flags flip before the animation block, so the reload inside it already measures the new
    // state.
    YVRobotToggleRecord(lastItem, listArray[row]);
    UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this,
                                             [](YVChengyuView& card) {
                                                 card.m_tableView->reloadData();
                                                 card.adjustHeightOfTableview();
                                             }),
                                nullptr);
}

void YVChengyuView::baikeSeeMore(const std::optional<std::string>& lemmaID) {
    auto page = delegate();
    sendTapReport(page, "idiom", "lid", lemmaID);
    // The report accepts a page that is gone, while the call needs one.
    if (page) page->baikeSeeMore(lemmaID);
}
