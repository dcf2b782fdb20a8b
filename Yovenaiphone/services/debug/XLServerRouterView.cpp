/*
 * Shows a two-row choice between the production and the test server and applies a tap at once
 * through YVServerURL. The row number carries the meaning throughout: row 0 is production, row 1
 * is test. The names in dataSource, the check mark and the URL chosen on a tap all depend on that
 * order, so they must change together.
 */
#include "Yovenaiphone/services/debug/XLServerRouterView.h"

#include <limits>

#include "Yovenaiphone/data/YVServerURL.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<XLServerRouterView> XLServerRouterView::create(const CGRect& frame) {
    auto page = std::make_shared<XLServerRouterView>(Token{}, frame);
    page->build();
    return page;
}

XLServerRouterView::XLServerRouterView(Token, const CGRect& frame) : XLDebugBaseView(frame) {}

void XLServerRouterView::build() {
    setBackgroundColor(UIColor::blackColor());
    tableView = std::make_shared<UITableView>(bounds(), UITableViewStyle::Plain);
    tableView->setDelegate(self<XLServerRouterView>());
    tableView->setDataSource(self<XLServerRouterView>());
    tableView->setBackgroundColor(UIColor::clearColor());
    tableView->separatorInset = UIEdgeInsetsZero;
    addSubview(tableView);
    // Only an exact match with the production base counts as the main server; with any other base
    // in force, the second row is the checked one.
    bMainServer = YVServerURL::serverBaseURL() == YVServerURL::productionBaseURL();
    dataSource = {"Master server", "Test server"};
}

// Must equal the number of names in dataSource, since the cell method returns null for a row
// beyond them.
int64_t XLServerRouterView::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return 2; }

std::shared_ptr<UITableViewCell> XLServerRouterView::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                    const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataSource.size())) return nullptr;
    auto cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
        cell->setBackgroundColor(UIColor::clearColor());
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    // Text, colour and mark are set outside the creation branch because a reused cell still
    // carries those of its former row.
    cell->textLabel()->setTextColor(UIColor::greenColor());
    cell->textLabel()->setText(dataSource[static_cast<size_t>(indexPath.row)]);
    // The two comparisons agree for the row in force: row 0 with bMainServer true, or row 1 with
    // it false.
    const bool checked = (indexPath.row == 0) == bMainServer;
    cell->setAccessoryType(checked ? UITableViewCellAccessoryType::Checkmark : UITableViewCellAccessoryType::None);
    return cell;
}

void XLServerRouterView::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row > 1) return;
    // Clearing every visible cell removes the old mark without knowing which row had it; the
    // chosen row is marked next, so tapping the checked row leaves it checked.
    for (const auto& cell : table->visibleCells()) cell->setAccessoryType(UITableViewCellAccessoryType::None);
    if (auto chosen = table->cellForRowAtIndexPath(indexPath))
        chosen->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
    YVServerURL::setServerBaseURL(indexPath.row == 1 ? YVServerURL::testBaseURL() : YVServerURL::productionBaseURL());
}

double XLServerRouterView::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    // For a floating type, min() is the smallest positive normal value, about 2.2e−308, so the
    // footer has no visible height although the answer is not zero.
    return std::numeric_limits<double>::min();
}
