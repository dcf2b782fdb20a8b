#pragma once
// The data source and delegate of a TMFixedTableView, made by the table itself: sections and
// rows from the table's fixedSections, row heights from the rows, the table's header and footer
// heights with empty views, and a tap sends the row's action and deselects the row, animated.
// It refers back to its table without owning it: the table owns the controller.
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UITableView.h"

class TMFixedTableView;

class TMFixedTableViewController : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    // initWithFixedTableView:
    explicit TMFixedTableViewController(TMFixedTableView* table) : table_(table) {}

    TMFixedTableView* fixedTableView() const { return table_; }
    // The table forgets the controller (it is going away or has another one).
    void detach() { table_ = nullptr; }

    int64_t numberOfSectionsInTableView(UITableView* tableView) override;
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    TMFixedTableView* table_;
};
