/*
 * Shows the places of a reply in a table inside a card and lets the card grow as more rows are
 * asked for. updateNearlyList() and seeMore() follow the same path: set currentCount, reload the
 * table, then fit table, strip and card to the new content. The order matters, because the reload
 * asks for the row count and the fitting reads the content height.
 */
#include "Yovenaiphone/robot/YVQANearlyView.h"

#include <algorithm>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQANearlyCell.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
constexpr YVQACardView::SourceMark kNearlyMark{"dazhong.png", "大众点评", 7};
}

void YVQANearlyView::build() {
    buildTable();
    CGRect t = m_tableView->frame();
    // A starting height only; the first updateNearlyList() replaces it with the height of the
    // content.
    t.size.height = kTableHeight;
    m_tableView->setFrame(t);
    m_tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    m_tableView->setDataSource(self<YVQANearlyView>());
    m_tableView->setDelegate(self<YVQANearlyView>());
    buildInfoView(&kNearlyMark, kArrowDown);
}

void YVQANearlyView::updateNearlyList(const std::shared_ptr<YVQAReplyObject>& reply) {
    currentReply = reply;
    listArray = reply && reply->results ? reply->results->item : std::vector<std::shared_ptr<YVQAItem>>{};
    currentCount = firstShownRows(static_cast<int64_t>(listArray.size()), kFirstCount);
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

void YVQANearlyView::seeMore() {
    currentCount = moreShownRows(currentCount, static_cast<int64_t>(listArray.size()), kStep);
    m_tableView->reloadData();
    adjustHeightOfTableview();
    // Posted last, so that whoever re-stacks the cards on it finds this card's new height.
    NSNotificationCenter::defaultCenter().postNotificationName(kShrinkNotification);
}

void YVQANearlyView::adjustHeightOfTableview() {
    // The last point of the content is the last row's separator line, which the subtraction leaves
    // outside the table. Three closed rows give 3 × 97 − 1 = 290. The lower bound stops an empty
    // table from getting a height of −1.
    const double h = std::max(0.0, m_tableView->contentSize().height - 1);
    CGRect t = m_tableView->frame();
    t.size.height = h;
    m_tableView->setFrame(t);
    CGRect i = infoView->frame();
    i.origin.y = t.origin.y + h;
    infoView->setFrame(i);
    setHeight(h + kInfoHeight);
}

int64_t YVQANearlyView::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return currentCount; }

std::shared_ptr<UITableViewCell> YVQANearlyView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQANearlyCell>(
        tableView->dequeueReusableCellWithIdentifier(YVQANearlyCell::kReuseIdentifier));
    if (!cell) {
        cell = YVQANearlyCell::loadFromNib();
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
        cell->setTag(indexPath.row);
        // The cell holds the delegate weakly, so rows do not keep the page alive.
        cell->delegate = delegate();
    }
    const auto row = static_cast<size_t>(indexPath.row);
    cell->updateCellWithData(row < listArray.size() ? listArray[row] : nullptr, indexPath);
    cell->configPriceLabel(currentReply);
    return cell;
}

double YVQANearlyView::tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    if (listArray.empty()) return 250;
    // A row's height depends on its place's open state and phone number, so a cell is filled just
    // to read it. Filling a cell must therefore have no effects beyond the cell itself.
    auto cell = std::dynamic_pointer_cast<YVQANearlyCell>(tableViewCellForRowAtIndexPath(tableView, indexPath));
    return cell ? cell->getHeight() : 250;
}

void YVQANearlyView::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    if (auto page = delegate()) page->shopItemClick(listArray[row]);
}
