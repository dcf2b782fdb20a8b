#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the cover page and the world records, from the home screen: the records open
// from the highlights tab (the grid, one category's list, the keyword search with results).
std::vector<Stop> coverStops() {
    return {
        {"records-grid", "YVSTopWorldViewController",
         [](Driver& d) {
             d.tapTab(2);
             d.tapText("世界之最");
         }},
        {"records-list", "YVSTopWorldListViewController", [](Driver& d) { d.tapText("世界最高"); }},
        {"records-search", "YVSTopWorldSearchViewController",
         [](Driver& d) {
             d.tapPicture("topWorldNavSearch.png");
             d.settle(0.5);
             d.typeText("最高");
         }},
    };
}

}  // namespace yv::tour
