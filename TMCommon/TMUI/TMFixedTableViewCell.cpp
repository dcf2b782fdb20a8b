/*
 * Runs a row's tap action on its weakly held target, if that still exists.
 */
#include "TMCommon/TMUI/TMFixedTableViewCell.h"

TMFixedTableViewCell::TMFixedTableViewCell() : TMFixedTableViewCell(UITableViewCellStyle::Default, "") {}

TMFixedTableViewCell::TMFixedTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

bool TMFixedTableViewCell::performSelectingAction() {
    auto target = selectingActionTarget_.lock();  // held for the whole action
    if (!target || !selectingAction_) return false;
    // Holds a reference to the row, so an action that rebuilds the table's sections cannot destroy
    // it mid-call.
    auto keep = self<TMFixedTableViewCell>();
    auto action = selectingAction_;  // the action may replace itself
    action(*target, this);
    return true;
}
