/*
 * Ties a non-scrolling table to the controller that answers its data source and delegate calls,
 * and gives that controller bounds-checked access to the rows.
 */
#include "TMCommon/TMUI/TMFixedTableView.h"

#include "TMCommon/TMUI/TMFixedTableViewController.h"

TMFixedTableView::TMFixedTableView(const CGRect& frame, UITableViewStyle style) : UITableView(frame, style) {
    controller_ = std::make_shared<TMFixedTableViewController>(this);
    scrollEnabled = false;
    setDelegate(controller_);
    setDataSource(controller_);
}

TMFixedTableView::~TMFixedTableView() {
    // The controller points back with a raw pointer and may outlive the table if someone else
    // holds it, so the pointer is cleared here.
    if (controller_) controller_->detach();
}

void TMFixedTableView::setFixedTableViewController(std::shared_ptr<TMFixedTableViewController> controller) {
    // Setting the same controller again must not cut its link to the table.
    if (controller_ && controller_ != controller) controller_->detach();
    controller_ = std::move(controller);
}

std::shared_ptr<TMFixedTableViewCell> TMFixedTableView::fixedCellAt(int64_t section, int64_t row) const {
    if (section < 0 || static_cast<size_t>(section) >= fixedSections_.size()) return nullptr;
    const Section& rows = fixedSections_[static_cast<size_t>(section)];
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(row)];
}
