/*
 * Drives the cover page and the world records by simulated touches, and lends its scrolling to
 * sample questions to other stop lists. The steps rely on list order, since they start from the
 * screen the earlier ones left: the cover is pulled up before it is tapped down, and the recorder
 * is opened before it is closed. The helpers find the cover by casting the visible screen, and
 * report a missing one to the driver and return early.
 */
#include <algorithm>

#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVRecorderView.h"
#include "app/tour/CoverTourSteps.h"
#include "app/tour/HubTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"

namespace yv::tour {

namespace {
// Records the failure itself, so a caller only has to stop on null.
YVSHomepageViewController* coverOnTop(Driver& d) {
    auto* cover = dynamic_cast<YVSHomepageViewController*>(Driver::visibleScreen());
    if (!cover) d.fail("the cover page is not on top");
    return cover;
}

// A finger on the cover's picture, above the list, moved by `dy` points.
void pullCover(Driver& d, double dy) {
    auto* cover = coverOnTop(d);
    if (!cover) return;
    // Converting to a null view gives window coordinates, where the drag takes place. A negative
    // `dy` moves the finger up: from y 400, -90 ends at 310.
    const CGPoint start =
        cover->coverBottomView->convertPointToView(CGPointMake(40, -30), nullptr);  // just above the list
    UITouchSimulation::drag(start, CGPointMake(start.x, start.y + dy), 8);
    d.settle(0.6);
}
}  // namespace

void showSampleQuestion(Driver& d, const std::string& question) {
    auto* cover = coverOnTop(d);
    if (!cover) return;
    const auto& prompts = cover->promptArray;
    // Without a prompt list the iterator is only a placeholder of the right type; the next test
    // checks `prompts` first, so it is never compared.
    const auto it = prompts ? std::find(prompts->begin(), prompts->end(), question) : decltype(prompts->end()){};
    if (!prompts || it == prompts->end()) return d.fail("the cover page has no sample question \"" + question + "\"");
    // The row is the question's index in the list: the third question gives row 2 of section 0.
    const auto row = static_cast<int64_t>(it - prompts->begin());
    cover->coverTableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0),
                                                  UITableViewScrollPosition::Top, false);
    d.settle(0.1);
}

void tapSampleQuestion(Driver& d, const std::string& question) {
    // The scrolling step returns nothing, so success is read from the failure count: 2 before and
    // 3 after means the row was not found, and the tap is skipped.
    const size_t failed = d.failures.size();
    showSampleQuestion(d, question);
    if (d.failures.size() == failed) d.tapText(question);
}

void prepareCover(Driver& d) { loadHub(d); }

// The stops of the cover page and the world records, from the home screen: the cover with the
// service's topic, pulled up and tapped back down, its topic page and its search; then the records
// from the highlights tab (the grid, one category's list, the keyword search with results).
std::vector<Stop> coverStops() {
    return {
        {"cover", "YVSHomepageViewController", [](Driver& d) { d.settle(0.5); }},
        {"cover-up", "YVSHomepageViewController", [](Driver& d) { pullCover(d, -90); }},
        {"cover-down", "YVSHomepageViewController",
         [](Driver& d) {
             // The picture beside the topic card, above the banner's place.
             if (auto* cover = coverOnTop(d)) {
                 // The point is measured from the picture's bottom edge: with a height of 300, the
                 // tap lands at y 220.
                 const auto& picture = *cover->backgroundImageView;
                 UITouchSimulation::tap(
                     picture.convertPointToView(CGPointMake(7, picture.bounds().size.height - 80), nullptr));
                 d.settle(0.6);
             }
         }},
        {"cover-topic", "YVShareWebViewController", [](Driver& d) { d.tapText("中秋猜灯谜，赢悠维积分"); }},
        {"cover-topic-back", "YVSHomepageViewController", [](Driver& d) { d.tapText("返回"); }},
        {"cover-search", "YVSearchViewController", [](Driver& d) { d.tapText("请输入您的问题"); }},
        {"cover-search-back", "YVSHomepageViewController", [](Driver& d) { d.tapText("取消"); }},
        {"cover-voice", "YVSHomepageViewController",
         [](Driver& d) {
             if (auto* cover = coverOnTop(d)) d.tapView(*cover->voiceBtn, "the voice button");
             d.settle(0.5);
         }},
        {"cover-voice-close", "YVSHomepageViewController",
         [](Driver& d) {
             // Casts directly instead of using `coverOnTop`, so a missing cover and a missing
             // recorder both end in the one failure below.
             auto* cover = dynamic_cast<YVSHomepageViewController*>(Driver::visibleScreen());
             auto recorder = cover ? cover->recorderView.lock() : nullptr;
             if (!recorder || !recorder->closeButton) return d.fail("no recorder over the cover page");
             d.tapView(*recorder->closeButton, "the recorder's close button");
             d.settle(0.5);
         }},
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
