#include "Yovenaiphone/cover/YVSTopWorldListViewController.h"
#include "Yovenaiphone/shell/YVNavigationBar.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"

namespace yv::tour {

namespace {
// Taps the world-records list's search button in its bar.
void tapListSearch(Driver& d) {
    auto* list = dynamic_cast<YVSTopWorldListViewController*>(Driver::visibleScreen());
    if (!list || !list->naviBar) return d.fail("no world-records list on screen");
    for (const auto& v : list->naviBar->subviews()) {
        auto* button = dynamic_cast<UIButton*>(v.get());
        auto image = button ? button->imageForState(UIControlStateNormal) : nullptr;
        if (image && image->name() == "topWorldNavSearch.png") return d.tapView(*button, "the search button");
    }
    d.fail("the world-records list has no search button");
}
}  // namespace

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
             tapListSearch(d);
             d.settle(0.5);
             d.typeText("最高");
         }},
    };
}

}  // namespace yv::tour
