#include "Yovenaiphone/answertab/YVAnswerViewController.h"
#include "Yovenaiphone/answertab/YVMapViewController.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "app/tour/HubTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UINavigationController.h"

namespace yv::tour {

namespace {
bool onTop(const char* screen) { return Driver::screenClassName(Driver::visibleScreen()) == screen; }

// Pushes a screen that no other screen opens yet on the navigation of the screen on top.
void pushFromTour(Driver& d, std::shared_ptr<UIViewController> screen, bool hidesTabBar) {
    auto* top = Driver::visibleScreen();
    auto navigation = top ? top->navigationController() : nullptr;
    if (!navigation) return d.fail("the screen on top has no navigation controller");
    screen->setHidesBottomBarWhenPushed(hidesTabBar);
    navigation->pushViewController(std::move(screen), true);
}
}  // namespace

// The stops of the answer tab, the highlights hub and search, from the home screen.
std::vector<Stop> answertabStops() {
    return {
        {"answertab-filter-open-category", "YVDadaFilterViewController",
         [](Driver& d) {
             d.tapTab(1);
             d.settle(1.0);
             // On a first display the answer tab's one-time guide lies over the window: a tap
             // takes it away, the next one reaches the filter button.
             d.tapText("筛选");
             if (!onTop("YVDadaFilterViewController")) {
                 d.settle(1.2);
                 d.tapText("筛选");
             }
             d.settle(1.0);
             d.tapText("生活");
             d.settle(0.5);
         }},
        {"answertab-filtered-list", "YVDadaBasicViewController",
         [](Driver& d) {
             d.tapText("美食/烹饪");
             d.settle(1.5);
         }},
        // Search: suggestions for the typed text, 0.5 s after the last keystroke.
        {"answertab-search-suggestions", "YVSearchViewController",
         [](Driver& d) {
             d.returnHome();
             d.tapText("请输入您的问题");
             d.settle(1.0);
             d.typeText("长城");
             d.settle(1.0);
         }},
        // The map page, with a place the demo service names.
        {"answertab-map-page", "YVMapViewController",
         [](Driver& d) {
             d.tapText("搜索");  // the search hands its text on to an answer page and closes
             d.settle(1.0);
             d.returnHome();
             auto place = std::make_shared<YVLocationObject>();
             place->latitude = "39.9087";
             place->longitude = "116.3975";
             place->name = "北京市东城区天安门";
             auto map = std::make_shared<YVMapViewController>();
             map->setLocation(place);
             pushFromTour(d, map, true);
             d.settle(1.0);
             // The pin opens its callout with the place's name and coordinates.
             auto pin =
                 map->mapView ? map->mapView->viewForAnnotation(map->mapView->annotations().front().get()) : nullptr;
             if (!pin) return d.fail("the map page shows no pin");
             d.tapView(*pin, "the pin");
             d.settle(0.5);
         }},
        // The home ask page, with the sample-question cards of the operation answer.
        {"answertab-ask-page", "YVAnswerViewController",
         [](Driver& d) {
             d.returnHome();
             // The page leaves room for the tab bar.
             pushFromTour(d, std::make_shared<YVAnswerViewController>(), false);
             d.settle(1.5);
         }},
        // The highlights hub, and from it the channel pages: all questions with the question box
        // slid into view, then the keyword questions and their question type picker.
        {"highlights-hub", "YVRemarkableViewController",
         [](Driver& d) {
             d.tapTab(2);
             d.settle(0.5);
         }},
        {"channel-list", "YVCategoryQuestionViewController",
         [](Driver& d) {
             tapHubRow(d, "分类频道");
             d.settle(1.5);
         }},
        {"channel-box", "YVCategoryQuestionViewController",
         [](Driver& d) {
             d.tapPicture("contentNaviRight.png");
             d.settle(0.5);
         }},
        {"channel-keywords", "YVAdeptQuestionViewController",
         [](Driver& d) {
             // The list slides back before the bar's back arrow is in reach again.
             d.tapPicture("contentNaviRight.png");
             d.settle(0.5);
             d.tapText("答答");
             d.settle(0.5);
             tapHubRow(d, "我的擅长");
             d.settle(1.5);
         }},
        {"channel-type-picker", "YVDadaSelectQuestionTypeViewController",
         [](Driver& d) {
             d.tapPicture("contentNaviRight.png");
             d.settle(1.5);
         }},
    };
}

}  // namespace yv::tour
