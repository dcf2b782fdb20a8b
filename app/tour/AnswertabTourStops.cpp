#include "app/tour/HubTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

namespace {
bool onTop(const char* screen) { return Driver::screenClassName(Driver::visibleScreen()) == screen; }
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
