/*
 * Builds the pullable table as the screen's view, then connects itself to it once the view has
 * loaded. Scroll events travel from the table to this screen as its delegate and straight back
 * into the table, whose refresh logic calls pulledDown or pulledUp on the screen.
 */
#include "TMCommon/TMUI/TMPullableTableViewController.h"

TMPullableTableViewController::TMPullableTableViewController(UITableViewStyle style)
    : UITableViewController(style), tableViewStyleTemp(static_cast<int64_t>(style)) {}

void TMPullableTableViewController::loadView() {
    pullableTableView =
        std::make_shared<TMPullableTableView>(CGRectZero, static_cast<UITableViewStyle>(tableViewStyleTemp));
    setTableView(pullableTableView);
}

void TMPullableTableViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    // Without a table from loadView there is nothing to connect.
    if (!pullableTableView) return;
    auto me = self<TMPullableTableViewController>();
    pullableTableView->setDelegate(me);
    pullableTableView->setDataSource(me);
    pullableTableView->setPullDelegate(me);
}

// After this the scroll callbacks find no table and do nothing.
void TMPullableTableViewController::viewDidUnload() { pullableTableView.reset(); }

bool TMPullableTableViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void TMPullableTableViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    // Without this forwarding the table would not notice any pull.
    if (pullableTableView) pullableTableView->refreshScrollViewDidScroll(scrollView);
}

void TMPullableTableViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) {
    if (pullableTableView) pullableTableView->refreshScrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
}
