#pragma once
// A table screen whose table is a TMPullableTableView: the screen is the table's delegate, data
// source and pull delegate, and forwards the scroll callbacks to the table's refresh operations.
// Subclasses load in pulledDown / pulledUp and end a load with setPulledStatus(0) on the table.
#include <cstdint>
#include <memory>

#include "TMCommon/TMUI/TMPullableTableView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITableView.h"

class TMPullableTableViewController : public UITableViewController, public TMPullableTableViewDelegate {
public:
    // initWithStyle:
    explicit TMPullableTableViewController(UITableViewStyle style = UITableViewStyle::Plain);

    std::shared_ptr<TMPullableTableView> pullableTableView;
    // The table style given at creation.
    int64_t tableViewStyleTemp = 0;

    // A pullable table of the stored style with a null frame becomes the screen's view.
    void loadView() override;
    void viewDidLoad() override;
    // Drops the table.
    void viewDidUnload();
    // Portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation);

    // Empty, for subclasses.
    void pulledDown() override {}
    void pulledUp() override {}

    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;
};
