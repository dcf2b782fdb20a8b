/*
 * Answers the table's questions by reading the sections and gap heights from the table on every
 * call, so it keeps no copy that could go stale. Once detach has cleared table_, counts and
 * heights become 0 and cells null, while a tap does nothing.
 */
#include "TMCommon/TMUI/TMFixedTableViewController.h"

#include "TMCommon/TMUI/TMFixedTableView.h"

int64_t TMFixedTableViewController::numberOfSectionsInTableView(UITableView*) {
    return table_ ? static_cast<int64_t>(table_->fixedSections().size()) : 0;
}

int64_t TMFixedTableViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    // An index outside the sections counts as empty: with 2 sections, section 2 has 0 rows.
    if (!table_ || section < 0 || static_cast<size_t>(section) >= table_->fixedSections().size()) return 0;
    return static_cast<int64_t>(table_->fixedSections()[static_cast<size_t>(section)].size());
}

std::shared_ptr<UITableViewCell> TMFixedTableViewController::tableViewCellForRowAtIndexPath(
    UITableView*, const NSIndexPath& indexPath) {
    return table_ ? table_->fixedCellAt(indexPath.section, indexPath.row) : nullptr;
}

double TMFixedTableViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    // Uses the same lookup as the cell method, so height and cell belong to the same row; a
    // missing or null row gets height 0.
    auto cell = table_ ? table_->fixedCellAt(indexPath.section, indexPath.row) : nullptr;
    return cell ? cell->height : 0;
}

double TMFixedTableViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t) {
    return table_ ? table_->heightForHeader : 0;
}

double TMFixedTableViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    return table_ ? table_->heightForFooter : 0;
}

std::shared_ptr<UIView> TMFixedTableViewController::tableViewViewForHeaderInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>(CGRectZero);
}

std::shared_ptr<UIView> TMFixedTableViewController::tableViewViewForFooterInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>(CGRectZero);
}

void TMFixedTableViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView,
                                                                  const NSIndexPath& indexPath) {
    // The action may release the table and with it the table's reference to this controller; this
    // one keeps table_ readable afterwards.
    auto keep = self<TMFixedTableViewController>();
    if (table_) {
        if (auto cell = table_->fixedCellAt(indexPath.section, indexPath.row)) cell->performSelectingAction();
    }
    // The action may have dropped the table; deselect only one that is still ours.
    if (table_ && tableView == table_) tableView->deselectRowAtIndexPath(indexPath, true);
}
