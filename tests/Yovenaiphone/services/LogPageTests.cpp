// The "Log" page and the process-wide debug log: the size rule, formatting, the page following
// the log, the trash button, and appends from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLLogView.h"
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"
#include "tests/support/KeyWindow.h"

using debugpanel::openPanel;

namespace {
std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}
}  // namespace

TEST(DebugLog, AnEntryOverTheLimitEmptiesTheWholeLogFirst) {
    struct Case {
        std::string name;
        std::string before;
        std::string expected;  // after appending "new"
    } cases[] = {
        {"first entry", "", "new"},
        {"limit exactly (ASCII)", repeated("a", 102400), repeated("a", 102400) + "\r\nnew"},
        {"one over", repeated("a", 102401), "new"},
        // UTF-16 units count: 102,400 CJK characters (three bytes each) are the limit exactly;
        // 51,201 characters outside the basic plane are 102,402 units.
        {"limit exactly (CJK)", repeated("中", 102400), repeated("中", 102400) + "\r\nnew"},
        {"over (astral)", repeated("😀", 51201), "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XLLogView::clear();
        if (!c.before.empty()) XLLogView::appendString(c.before);
        XLLogView::appendString("new");
        EXPECT_TRUE(XLLogView::currentText() == c.expected) << XLLogView::currentText().size();
    }
    // The log may exceed the limit by its last entry; it is emptied before the next.
    XLLogView::clear();
    XLLogView::appendString(repeated("b", 102399));
    XLLogView::appendString(repeated("c", 10));
    EXPECT_EQ(XLLogView::currentText().size(), 102399u + 2 + 10);
    XLLogView::appendString("d");
    EXPECT_EQ(XLLogView::currentText(), "d");
}

TEST(DebugLog, FormatsEntriesAndJoinsThemWithLineBreaks) {
    EXPECT_EQ(XLLogView::currentText(), "");
    XLLogView::appendFormat("answer %d took %.2f s", 3, 0.25);
    XLLogView::appendString("问：今天天气怎么样");
    XLLogView::appendFormat("%s", "");
    EXPECT_EQ(XLLogView::currentText(), "answer 3 took 0.25 s\r\n问：今天天气怎么样\r\n");
    XLLogView::clear();
    EXPECT_EQ(XLLogView::currentText(), "");
}

TEST(DebugLogPage, ShowsTheLogAndFollowsItWhileShown) {
    XLLogView::appendString("before the panel");
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto page = std::dynamic_pointer_cast<XLLogView>(panel->currentView);
    ASSERT_TRUE(page);
    EXPECT_EQ(XLLogView::shownLogPage(), page);
    EXPECT_EQ(page->textView->text(), "before the panel");
    EXPECT_FALSE(page->textView->editable);
    EXPECT_TRUE(sameColor(page->textView->textColor(), UIColor::greenColor()));
    EXPECT_EQ(page->textView->frame(), page->bounds());
    // The trash bar at the bottom-right corner, without a picture behind it.
    EXPECT_EQ(NSStringFromCGRect(page->toolbar->frame()), "{{280, 366.4}, {40, 40}}");
    EXPECT_EQ(page->toolbar->items().size(), 1u);

    for (int i = 0; i < 40; ++i) XLLogView::appendFormat("line %d", i);
    EXPECT_EQ(page->textView->text(), XLLogView::currentText());

    // Another page: the log page is no longer shown, and appends only change the text.
    panel->switchTo(1);
    EXPECT_FALSE(XLLogView::shownLogPage());
    XLLogView::appendString("while on files");
    EXPECT_NE(page->textView->text(), XLLogView::currentText());
    panel->switchTo(0);
    auto again = std::dynamic_pointer_cast<XLLogView>(panel->currentView);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->textView->text(), XLLogView::currentText());
}

TEST(DebugLogPage, TheTrashButtonEmptiesTheLogAndThePageAtOnce) {
    XLLogView::appendString("one");
    XLLogView::appendString("two");
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto page = std::dynamic_pointer_cast<XLLogView>(panel->currentView);
    ASSERT_TRUE(page);
    auto trash = page->toolbar->viewForItem(page->toolbar->items()[0].get());
    ASSERT_TRUE(trash);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*trash));
    EXPECT_EQ(XLLogView::currentText(), "");
    EXPECT_EQ(page->textView->text(), "");
    // Still empty after switching pages and back.
    panel->switchTo(2);
    panel->switchTo(0);
    auto again = std::dynamic_pointer_cast<XLLogView>(panel->currentView);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->textView->text(), "");
}

TEST(DebugLogPage, AClosedPanelsPageStaysTheShownOneUntilAnotherIsShown) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto page = XLLogView::shownLogPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*panel->systemInfoView->closeButton));
    EXPECT_FALSE(panel->superviewPointer());
    // The page is still in the closed panel, so it stays the shown one.
    EXPECT_EQ(XLLogView::shownLogPage(), page);
    XLLogView::appendString("after closing");
    EXPECT_EQ(page->textView->text(), "after closing");
    auto next = openPanel();
    ASSERT_TRUE(next);
    EXPECT_NE(XLLogView::shownLogPage(), page);
    EXPECT_EQ(XLLogView::shownLogPage(), next->currentView);
}

TEST(DebugLogPage, AppendsFromAnotherThreadReachThePageOnTheMainThread) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto page = std::dynamic_pointer_cast<XLLogView>(panel->currentView);
    ASSERT_TRUE(page);
    std::thread writer([] {
        for (int i = 0; i < 200; ++i) XLLogView::appendFormat("from a worker %d", i);
    });
    writer.join();
    // The text is there at once; the page follows when the main thread runs.
    EXPECT_EQ(XLLogView::currentText().substr(0, 16), "from a worker 0\r");
    EXPECT_EQ(page->textView->text(), "");
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->textView->text(), XLLogView::currentText());
}
