// The mouse wheel as a finger: it scrolls long lists down (the next page of the list loads at its
// end) and back up, and turns the pages of a pager one notch at a time (sideways, as a touchpad's
// two-finger scroll does).
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

constexpr CGPoint kListMiddle{160, 300};

int64_t rowsUnder(CGPoint point) {
    auto* table = dynamic_cast<UITableView*>(Journey::scrollViewAt(point));
    return table ? table->numberOfRowsInSection(0) : -1;
}

// The offset of the innermost scroll view under the point that can move that way.
double offsetUnder(CGPoint point, bool sideways = false) {
    for (UIView* v = Journey::scrollViewAt(point); v; v = v->superviewPointer()) {
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll) continue;
        const CGSize content = scroll->contentSize(), bounds = scroll->bounds().size;
        if (sideways && content.width > bounds.width) return scroll->contentOffset().x;
        if (!sideways && content.height > bounds.height) return scroll->contentOffset().y;
    }
    return -1;
}

void wheelThroughTheAnswerTab(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    j.clickTab(1);
    j.clickAt({160, 300}, "the answer tab's guide");
    j.step("answer-tab", "YVDadaBasicViewController");
    const int64_t firstPage = rowsUnder(kListMiddle);
    // Down to the end of the first page and beyond: the next page comes.
    j.wheel(kListMiddle, -40);
    j.step("scrolled-down", "YVDadaBasicViewController");
    if (offsetUnder(kListMiddle) <= 0) j.fail("scrolled-down: the wheel did not move the list");
    const int64_t twoPages = rowsUnder(kListMiddle);
    if (twoPages <= firstPage)
        j.fail("scrolled-down: no more rows after the end of the first page (" + std::to_string(firstPage) + ", then " +
               std::to_string(twoPages) + ")");
    j.wheel(kListMiddle, 80);
    j.step("back-at-the-top", "YVDadaBasicViewController");
    if (offsetUnder(kListMiddle) > 0) j.fail("back-at-the-top: the list is not at its top");
}

// The daily magazine's articles side by side: one notch sideways turns one page.
void wheelThroughTheMagazine(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    j.clickTab(2);
    j.click("悠维日刊");
    j.step("magazine", "YVNewDailyViewController");
    j.click("清晨一杯温水，真的有用吗？");
    j.step("article", "YVDailyWebViewController");
    const double first = offsetUnder(kListMiddle, true);
    j.wheelSideways(kListMiddle, 1);
    j.step("next-article", "YVDailyWebViewController");
    const double second = offsetUnder(kListMiddle, true);
    if (second <= first) j.fail("next-article: the pager did not turn");
    j.wheelSideways(kListMiddle, -1);
    j.step("article-again", "YVDailyWebViewController");
    if (offsetUnder(kListMiddle, true) != first) j.fail("article-again: the pager did not turn back");
}
}  // namespace

namespace journey {
JOURNEYS(Wheel, {"answer_tab_list", wheelThroughTheAnswerTab}, {"magazine_pages", wheelThroughTheMagazine});
}
