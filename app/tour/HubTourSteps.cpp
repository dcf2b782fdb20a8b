/*
 * Finds hub rows in the hub's own data rather than among visible views, so a row that is still off
 * screen can be scrolled in and then tapped by its text.
 */
#include "app/tour/HubTourSteps.h"

#include "Yovenaiphone/answertab/YVRemarkableViewController.h"
#include "app/tour/TourDriver.h"

namespace yv::tour {

void tapHubRow(Driver& d, const std::string& text) {
    auto* hub = dynamic_cast<YVRemarkableViewController*>(Driver::visibleScreen());
    if (!hub || !hub->tableView) return d.fail("the highlights hub is not on top");
    for (int64_t section = 0; section < hub->numberOfSectionsInTableView(hub->tableView.get()); ++section) {
        const auto rows = hub->rowsOfSection(section);
        for (size_t row = 0; row < rows.size(); ++row) {
            // The first match in section order wins; later rows with the same text are not
            // reached.
            if (rows[row]->text != text) continue;
            hub->tableView->scrollToRowAtIndexPath(NSIndexPath{section, static_cast<int64_t>(row)},
                                                   UITableViewScrollPosition::Middle, false);
            d.settle(0.1);
            d.tapText(text);
            return;
        }
    }
    d.fail("the highlights hub has no row \"" + text + "\"");
}

// Expects a state where the tab bar can be tapped; the pause comes before leaving the tab.
void loadHub(Driver& d) {
    d.tapTab(2);
    d.settle(1.0);
    d.returnHome();
}

}  // namespace yv::tour
