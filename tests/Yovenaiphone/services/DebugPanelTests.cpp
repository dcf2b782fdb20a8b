// The debug panel's entry and container: the access code, the entry button (tap or drag, kept on
// the screen), the panel's layout and pages, switching pages and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/services/debug/XLDebugBaseView.h"
#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLFileView.h"
#include "Yovenaiphone/services/debug/XLLogView.h"
#include "Yovenaiphone/services/debug/XLServerRouterView.h"
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/TestEnvironment.h"

using debugpanel::openPanel;
namespace touch = yv::UITouchSimulation;

namespace {
// Only paths are listed: a new or removed file shows, a change within a file does not.
std::vector<std::string> sandboxListing() {
    std::vector<std::string> paths;
    for (auto& e : std::filesystem::recursive_directory_iterator(testenv::sandbox()))
        paths.push_back(e.path().string());
    // A directory is walked in no particular order, so two listings can be compared only once
    // sorted.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A further direct subclass of the page base, and one below a page (not a direct subclass).
class ExtraPage : public XLDebugBaseView {
public:
    using XLDebugBaseView::XLDebugBaseView;
    // The panel's segments show this title, not the class name given at registration.
    static std::string title() { return "Extra"; }
    static std::shared_ptr<ExtraPage> create(const CGRect& frame) { return std::make_shared<ExtraPage>(frame); }
};
// In C++ this derives from the page base like the class above. What places it below a page is the
// superclass name passed when it is registered.
class DeeperLogPage : public XLDebugBaseView {
public:
    using XLDebugBaseView::XLDebugBaseView;
    static std::string title() { return "Deeper"; }
    static std::shared_ptr<DeeperLogPage> create(const CGRect& frame) { return std::make_shared<DeeperLogPage>(frame); }
};
}  // namespace

TEST(DebugAccessCode, OnlyTheConfiguredCodeOpensThePanel) {
    // The comparison is exact: another letter case, a trailing blank or a missing end all fail.
    // The last cases also show that the default code stops working once another is configured.
    struct Case {
        std::string configured;
        std::string asked;
        bool opens;
    } cases[] = {
        {"kbPTlumavkk", "kbPTlumavkk", true},
        {"kbPTlumavkk", "kbptlumavkk", false},
        {"kbPTlumavkk", "kbPTlumavkk ", false},
        {"kbPTlumavkk", "kbPTlumav", false},
        {"kbPTlumavkk", "", false},
        {"other-code", "other-code", true},
        {"other-code", "kbPTlumavkk", false},
        {"", "", false},
    };
    // The configuration is shared by the whole process, so the default is kept here and put back
    // at the end. The checks in between do not abort the test, so a failing case still reaches
    // that last line.
    const std::string defaultCode = yv::AppConfig::shared().debugAccessCode;
    EXPECT_EQ(defaultCode, "kbPTlumavkk");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured + " / " + c.asked);
        yv::AppConfig::shared().debugAccessCode = c.configured;
        EXPECT_EQ(XLDebugManager::isDebugAccessCode(c.asked), c.opens);
    }
    yv::AppConfig::shared().debugAccessCode = defaultCode;
}

TEST(DebugEntry, InstallingAddsOneButtonAndChangesNothingElse) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    NSUserDefaults::standardUserDefaults().setString("kept", "someKey");
    NSUserDefaults::standardUserDefaults().synchronize();
    // The snapshots are taken before the manager is first used, so anything that creating it or
    // installing changes would show in the comparisons.
    const auto filesBefore = sandboxListing();
    const std::string serverBefore = YVServerURL::serverBaseURL();
    const std::string treeBefore = window->recursiveDescription();

    auto manager = XLDebugManager::shareManager();
    EXPECT_EQ(manager, XLDebugManager::shareManager());
    EXPECT_FALSE(manager->entryBtn);
    manager->install();
    manager->install();  // a second install adds nothing
    ASSERT_TRUE(manager->entryBtn);
    EXPECT_FALSE(manager->debugContainerView);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], manager->entryBtn);
    // The whole tree is compared as text, so the button and its image are the only additions. The
    // button sits at the right edge, 320 - 40 = 280, and halfway down, (568 - 40) / 2 = 264.
    EXPECT_EQ(window->recursiveDescription(), treeBefore + "  UIButton frame={{280, 264}, {40, 40}}\n" +
                                                  "    UIImageView frame={{0, 0}, {40, 40}} image=\"icon80x80.png\"\n");
    EXPECT_EQ(manager->entryBtn->imageForState(UIControlStateNormal),
              manager->entryBtn->imageForState(UIControlStateHighlighted));
    // Two missing images would also be equal, so the comparison above needs this check that there
    // is one.
    EXPECT_TRUE(manager->entryBtn->imageForState(UIControlStateNormal)) << "icon80x80.png";

    EXPECT_EQ(sandboxListing(), filesBefore);
    EXPECT_EQ(YVServerURL::serverBaseURL(), serverBefore);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("someKey"), "kept");
    // Closing with no panel open does nothing.
    manager->unInstall();
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST(DebugEntry, APressThatMovesTheButtonDoesNotOpenThePanel) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto manager = XLDebugManager::shareManager();
    manager->install();
    const CGPoint start = touch::screenCenterOf(*manager->entryBtn);

    // Steps small enough for the finger to stay on the button, which follows it.
    int id = touch::touchDown(start);
    // Twelve steps of 5 points left and 2 down add up to -60 and +24, which takes the button from
    // (280, 264) to (220, 288).
    for (int i = 1; i <= 12; ++i) touch::touchMove(id, CGPointMake(start.x - 5 * i, start.y + 2 * i));
    touch::touchUp(id);
    EXPECT_TRUE(XLDebugManager::moved());
    // The release over the button would otherwise count as a tap; the moved flag is what holds the
    // panel back.
    EXPECT_FALSE(manager->debugContainerView);
    // The button went with the finger.
    EXPECT_EQ(manager->entryBtn->frame(), CGRectMake(220, 288, 40, 40));

    // A press without movement opens it: touch down clears the moved flag.
    ASSERT_TRUE(touch::tapView(*manager->entryBtn));
    EXPECT_FALSE(XLDebugManager::moved());
    ASSERT_TRUE(manager->debugContainerView);
    EXPECT_EQ(manager->debugContainerView->superviewPointer(), window.get());
}

TEST(DebugEntry, DraggingPastAnEdgeKeepsTheWholeButtonOnTheScreen) {
    // Each drag moves the finger along one axis in small steps; the button follows until it
    // reaches the edge, where it stops and the finger leaves it.
    struct Case {
        // The system version decides how far up the button may go: to 0 from 7.0 on, but only to
        // 20 on 6.1. It is set before the window and the button are made.
        const char* version;
        std::vector<CGPoint> drags;
        // Where an edge stops the button, the frame is the limit and not the sum of the drags: 264
        // + 400 would be 664, but 568 - 40 = 528 is the lowest place. The drag by -200 on 6.1
        // meets no edge and ends at 264 - 200 = 64.
        CGRect frame;
    } cases[] = {
        {"8.1", {{0, -400}}, {{280, 0}, {40, 40}}},           {"8.1", {{0, 400}}, {{280, 528}, {40, 40}}},
        {"8.1", {{-400, 0}, {0, 400}}, {{0, 528}, {40, 40}}}, {"8.1", {{200, 0}}, {{280, 264}, {40, 40}}},
        {"7.0", {{-400, 0}, {0, -400}}, {{0, 0}, {40, 40}}},  {"6.1", {{-400, 0}, {0, -400}}, {{0, 20}, {40, 40}}},
        {"6.1", {{0, -200}}, {{280, 64}, {40, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + NSStringFromCGRect(c.frame));
        // The manager outlives a round, so without the reset it would keep the button installed in
        // the window of the case before.
        XLDebugManager::resetForTesting();
        yv::DeviceProfile::current().systemVersion = c.version;
        auto window = testenv::keyWindow(0, UIColor::whiteColor());
        auto manager = XLDebugManager::shareManager();
        manager->install();
        for (const CGPoint& by : c.drags) {
            // Read anew for each drag, since the one before has moved the button.
            const CGPoint start = touch::screenCenterOf(*manager->entryBtn);
            int id = touch::touchDown(start);
            // A drag of 400 points goes in steps of 4, well within the 40 point button, so the
            // finger is on it until the button stops at an edge.
            for (int i = 1; i <= 100; ++i)
                touch::touchMove(id, CGPointMake(start.x + by.x * i / 100, start.y + by.y * i / 100));
            touch::touchUp(id);
        }
        EXPECT_EQ(NSStringFromCGRect(manager->entryBtn->frame()), NSStringFromCGRect(c.frame));
        EXPECT_FALSE(manager->debugContainerView);
    }
}

TEST(DebugPanel, OpensOverTheWholeScreenOnTheLogPage) {
    struct Case {
        const char* version;
        // The strip takes a fifth of the panel's height, then come a gap of 4, the control of 40
        // and another gap of 4; the page gets the rest. On 8.1 that is 568 / 5 = 113.6, then 117.6
        // and 161.6, which leaves 406.4. On 6.1 the panel starts at 20 and is 548 high, so the
        // strip is 109.6 and the page 390.4.
        const char* dump;
    } cases[] = {
        {"8.1",
         "XLDebugContainerView frame={{0, 0}, {320, 568}}\n"
         "  XLSystemInfoView frame={{0, 0}, {320, 113.6}}\n"
         "  UISegmentedControl frame={{0, 117.6}, {320, 40}} segments=\"Log|File|Server\" selected=0\n"
         "  XLLogView frame={{0, 161.6}, {320, 406.4}}\n"},
        {"6.1",
         "XLDebugContainerView frame={{0, 20}, {320, 548}}\n"
         "  XLSystemInfoView frame={{0, 0}, {320, 109.6}}\n"
         "  UISegmentedControl frame={{0, 113.6}, {320, 40}} segments=\"Log|File|Server\" selected=0\n"
         "  XLLogView frame={{0, 157.6}, {320, 390.4}}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each round needs a new manager, and the version has to be in place before the window and
        // the panel take their sizes.
        XLDebugManager::resetForTesting();
        yv::DeviceProfile::current().systemVersion = c.version;
        auto window = testenv::keyWindow(0, UIColor::whiteColor());
        auto panel = openPanel();
        ASSERT_TRUE(panel);
        // Above the entry button.
        ASSERT_EQ(window->subviews().size(), 2u);
        EXPECT_EQ(window->subviews()[1], panel);
        // Only the panel and its direct subviews are compared: lines indented by four blanks or
        // more belong to the content of the strip, control or page and are dropped.
        std::string outline;
        std::istringstream lines(panel->recursiveDescription());
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("    ")) outline += line + "\n";
        EXPECT_EQ(outline, c.dump);
        EXPECT_TRUE(std::dynamic_pointer_cast<XLLogView>(panel->currentView));
        EXPECT_TRUE(sameColor(panel->segmentedControl->tintColor(), UIColor::brownColor()));
        EXPECT_TRUE(sameColor(panel->backgroundColor(), UIColor::blackColor()));
        // Strip, gaps, control and page fill the height exactly.
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(panel->currentView->frame()), panel->bounds().size.height);
    }
}

TEST(DebugPanel, SegmentsSwitchPagesAndTheShownSegmentKeepsItsPage) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto control = panel->segmentedControl;
    // Held until the end of the test, so that the first page stays alive and a later page cannot
    // get the same address by chance.
    auto log = panel->currentView;

    struct Step {
        int64_t segment;
        const char* page;
        // Tapping the segment already shown keeps the page object. Choosing another one makes a
        // new page, even for a segment that was shown earlier.
        bool samePage;
    } steps[] = {
        {0, "XLLogView", true},           {1, "XLFileView", false}, {1, "XLFileView", true},
        {2, "XLServerRouterView", false}, {0, "XLLogView", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page);
        auto before = panel->currentView;
        // A tap on the segment, as the user chooses it.
        const CGRect segment = control->frame();
        // The control's three segments are equally wide, so the middle of segment 1 is at 320 / 3
        // * 1.5 = 160.
        const double w = segment.size.width / 3;
        touch::tap(panel->convertPointToView(
            CGPointMake(segment.origin.x + w * (static_cast<double>(s.segment) + 0.5), CGRectGetMidY(segment)),
            nullptr));
        EXPECT_EQ(control->selectedSegmentIndex(), s.segment);
        EXPECT_EQ(panel->currentView->className(), s.page);
        EXPECT_EQ(panel->currentView == before, s.samePage);
        // Strip, control and one page: the page that was replaced has left the panel.
        EXPECT_EQ(panel->subviews().size(), 3u);
        EXPECT_EQ(NSStringFromCGRect(panel->currentView->frame()), "{{0, 161.6}, {320, 406.4}}");
    }
    // Back on the first segment, but with a new log page: pages are not kept while another is
    // shown.
    EXPECT_NE(panel->currentView, log);
    // Out of range does nothing.
    auto shown = panel->currentView;
    // Three pages give the indexes 0 to 2, so these are the nearest values outside on either side.
    panel->switchTo(3);
    panel->switchTo(-1);
    EXPECT_EQ(panel->currentView, shown);
}

TEST(DebugPanel, CloseRemovesThePanelAndTheButtonOpensAFreshOne) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto manager = XLDebugManager::shareManager();
    // Leaves the panel on another page, so that starting on the log page again proves that the
    // next panel does not remember this one.
    panel->switchTo(2);

    ASSERT_TRUE(touch::tapView(*panel->systemInfoView->closeButton));
    EXPECT_FALSE(panel->superviewPointer());
    // The manager has to give up its reference too, or openPanel and the entry button would find
    // the old panel.
    EXPECT_FALSE(manager->debugContainerView);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], manager->entryBtn);
    // The button is on top again: a tap reaches it and opens a new panel on "Log".
    EXPECT_EQ(window->hitTest(touch::screenCenterOf(*manager->entryBtn), nullptr), manager->entryBtn);
    ASSERT_TRUE(touch::tapView(*manager->entryBtn));
    ASSERT_TRUE(manager->debugContainerView);
    // The local pointer still holds the closed panel, so a different address really means a new
    // object.
    EXPECT_NE(manager->debugContainerView, panel);
    EXPECT_TRUE(std::dynamic_pointer_cast<XLLogView>(manager->debugContainerView->currentView));
}

TEST(DebugPanel, APanelOutsideAWindowStaysReferencedWhenClosed) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto manager = XLDebugManager::shareManager();
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    // The panel is taken off the window without the manager's knowledge, so the manager still
    // refers to it when it is asked to close.
    panel->removeFromSuperview();
    manager->unInstall();
    EXPECT_EQ(manager->debugContainerView, panel);
}

TEST(DebugPages, FurtherDirectSubclassesFollowTheThreeNamedPages) {
    // The second name is the superclass. This one names a page and not the base, so the class does
    // not appear among the titles below.
    XLDebugBaseView::registerClass(yv::DebugPageClass::of<DeeperLogPage>("DeeperLogPage", "XLLogView"));
    XLDebugBaseView::registerClass(yv::DebugPageClass::of<ExtraPage>("ExtraPage", XLDebugBaseView::kClassName));
    // The named pages registered again add nothing.
    XLDebugBaseView::registerClass(yv::DebugPageClass::of<XLFileView>("XLFileView", XLDebugBaseView::kClassName));
    // The first call fixes the list, so whatever a suite adds has to be registered before it.
    const auto& pages = XLDebugBaseView::allDebugViews();
    std::vector<std::string> titles;
    for (const auto& p : pages) titles.push_back(p.title());
    // The three named pages come first and in this order, and the further one is appended. That
    // position is also its segment index, 3.
    EXPECT_EQ(titles, (std::vector<std::string>{"Log", "File", "Server", "Extra"}));
    // Made once: the same list ever after.
    XLDebugBaseView::registerClass(yv::DebugPageClass::of<ExtraPage>("Later", XLDebugBaseView::kClassName));
    EXPECT_EQ(&XLDebugBaseView::allDebugViews(), &pages);
    EXPECT_EQ(XLDebugBaseView::allDebugViews().size(), 4u);

    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->segmentedControl->numberOfSegments(), 4);
    panel->switchTo(3);
    EXPECT_TRUE(std::dynamic_pointer_cast<ExtraPage>(panel->currentView));
    // The extra page sets no colour of its own, so the black background comes from the base or the
    // panel.
    EXPECT_TRUE(sameColor(panel->currentView->backgroundColor(), UIColor::blackColor()));
}
