// The highlights hub: its banner carousel and fixed rows with their screens and counted clicks,
// the riddle row's first-run marker, the acrostic writer from a link, the rows that follow the
// campaign state, and the carousel's automatic paging on the manual clock.
#include <filesystem>

#include "Yovenaiphone/answertab/YVAdeptQuestionViewController.h"
#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"
#include "Yovenaiphone/answertab/YVRemarkableViewController.h"
#include "Yovenaiphone/cover/YVSTopWorldViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVCampaignEntry.h"
#include "Yovenaiphone/games/YVFestivalViewController.h"
#include "Yovenaiphone/games/YVIdiomGameViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "Yovenaiphone/games/YVRiddleGameViewController.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

using namespace answertabtest;

namespace {

// The usage log's click lines as "button@page:extra".
std::vector<std::string> hubClicks() {
    // A missing log reads as empty text, so a test may delete the file and then expect no clicks
    // at all.
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    std::vector<std::string> out;
    // Takes the value that follows a key, searching from the given offset up to the next ';' or
    // line end. A value that closes the log with neither after it runs to the end of the text,
    // since substr cuts an oversized count. The key must occur at or after the offset.
    auto field = [&log](size_t from, const std::string& key) {
        const size_t at = log.find(key, from) + key.size();
        return log.substr(at, log.find_first_of(";\n", at) - at);
    };
    // The ';' in the search text keeps the scan from stopping at "clickButton:" inside the same
    // line. A line with clickButton:dailyBtn, fromA:DailyViewController and extra:(null) comes out
    // as "dailyBtn@DailyViewController:(null)".
    for (size_t pos = log.find("click;"); pos != std::string::npos; pos = log.find("click;", pos + 1))
        out.push_back(field(pos, "clickButton:") + "@" + field(pos, "fromA:") + ":" + field(pos, "extra:"));
    return out;
}

// Fixture that puts a real hub at the root of a navigation stack in the test window. The
// statistics and activity managers outlive a single test, so both are reset before each one. The
// activity manager is reset again afterwards, because a test may switch the campaign on and a
// later suite must not see it.
class Hub : public AnswertabTest {
protected:
    std::shared_ptr<YVRemarkableViewController> hub;
    std::shared_ptr<UINavigationController> nav;

    Hub() {
        YVStatisticsManager::resetForTesting();
        YVActivityManager::sharedManager()->resetForTesting();
    }
    ~Hub() override { YVActivityManager::sharedManager()->resetForTesting(); }

    // Builds a new hub and a new stack on every call and makes them the window's root. Stored
    // defaults are left alone, so a second call within one test behaves like a restart of the app
    // with its settings kept.
    void open() {
        hub = std::make_shared<YVRemarkableViewController>();
        nav = std::make_shared<UINavigationController>(hub);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        settle(0.1);
    }
    // Asks the controller itself for the cell, so it need not be the one on screen. A test that
    // wants the displayed cell has to ask the table instead.
    std::shared_ptr<UITableViewCell> cell(int64_t section, int64_t row) {
        return hub->tableViewCellForRowAtIndexPath(hub->tableView.get(), NSIndexPath{section, row});
    }
    // Calls the selection handler directly, without a touch, then lets enough time pass for the
    // push to finish before the stack is looked at.
    void tapRow(int64_t section, int64_t row) {
        hub->tableViewDidSelectRowAtIndexPath(hub->tableView.get(), NSIndexPath{section, row});
        settle(0.5);
    }
    // Pops without animation, so the short wait is enough for the hub to be on top again.
    void backToHub() {
        nav->popToRootViewControllerAnimated(false);
        settle(0.1);
    }
    static bool hasMarker(UITableViewCell& c) {
        return c.viewWithTag(YVRemarkableViewController::kRiddleMarkerTag) != nullptr;
    }
};

// True when the screen is of the given type or derived from it, false for a null pointer. Being a
// template, each instance has an address, which lets the case tables below name the expected
// screen type as a plain function pointer.
template <class Screen>
bool is(const std::shared_ptr<UIViewController>& screen) {
    return std::dynamic_pointer_cast<Screen>(screen) != nullptr;
}

}  // namespace

TEST_F(Hub, BannerRowsAndInsetAsLaidOut) {
    open();
    EXPECT_EQ(hub->myScrollView->frame(), CGRectMake(0, 0, 320, 240));
    // The banner hangs above the table's origin: y = -240 with a height of 240 ends exactly where
    // the first row begins. The 240-point top inset checked below makes room for it, so the two
    // numbers have to change together.
    EXPECT_EQ(hub->bannerHolder->frame(), CGRectMake(0, -240, 320, 240));
    EXPECT_EQ(hub->bannerHolder->superview().get(), hub->tableView.get()) << "the banner scrolls with the rows";
    EXPECT_EQ(hub->tableView->frame(), CGRectMake(0, 0, 320, 568 - 49));
    EXPECT_EQ(hub->tableView->contentInset().top, 240);
    // 225 + 15 = 240, so the page dots sit on the banner's bottom edge.
    EXPECT_EQ(hub->myPageController->frame(), CGRectMake(0, 225, 320, 15));
    EXPECT_EQ(hub->myPageController->numberOfPages(), 2);
    EXPECT_FALSE(hub->myPageController->isHidden());
    ASSERT_EQ(hub->myScrollView->pages().size(), 2u);
    EXPECT_EQ(hub->myScrollView->pages()[0].picture, "riddle_remarkble_banner.jpg");
    EXPECT_EQ(hub->myScrollView->pages()[0].tag, "4");
    EXPECT_EQ(hub->myScrollView->pages()[1].picture, "acrosticBanner.jpg");
    EXPECT_EQ(hub->myScrollView->pages()[1].tag, "2");

    EXPECT_EQ(hub->tableViewHeightForHeaderInSection(hub->tableView.get(), 0), 0);
    // This header gives the position checked next: two 44-point rows and a gap of 20 put section 1
    // at y = 108. The 0.02 tolerance there absorbs the tiny footer.
    EXPECT_EQ(hub->tableViewHeightForHeaderInSection(hub->tableView.get(), 1), 20);
    // Section 0's footer has the smallest height the table takes.
    EXPECT_NEAR(hub->tableView->rectForRowAtIndexPath(NSIndexPath{1, 0}).origin.y, 2 * 44 + 20, 0.02);

    struct Expected {
        int64_t section, row;
        const char* text;
        bool lineTop, lineBottom, newIcon;
    };
    // Lines mark the outer edges of a group: the first row of section 1 has one on top and the
    // last row of each section one below. The first row of section 0 has none, as it touches the
    // banner.
    const Expected rows[] = {
        {0, 0, "悠维日刊", false, false, false}, {0, 1, "世界之最", false, true, false},
        {1, 0, "舞文弄墨", true, false, true},   {1, 1, "成语树下", false, false, false},
        {1, 2, "灯谜会", false, true, false},
    };
    for (const auto& e : rows) {
        SCOPED_TRACE(e.text);
        auto c = cell(e.section, e.row);
        EXPECT_EQ(c->textLabel()->text(), e.text);
        EXPECT_EQ(c->reuseIdentifier(), "firstIdentifer");
        EXPECT_EQ(c->frame().size.height, 44);
        ASSERT_TRUE(c->accessoryView());
        // -1 stands for "no such line", a position neither expected edge has. Lines are recognised
        // by their height of 0.5; one at y = 0 is the top line, and the bottom line of a 44-point
        // cell lies at 44 - 0.5 = 43.5.
        double top = -1, bottom = -1;
        for (auto& v : c->contentView()->subviews()) {
            if (v->frame().size.height != 0.5) continue;
            (v->frame().origin.y == 0 ? top : bottom) = v->frame().origin.y;
        }
        EXPECT_EQ(top == 0, e.lineTop);
        EXPECT_EQ(bottom == 43.5, e.lineBottom);
        auto icon = c->viewWithTag(YVRemarkableViewController::kNewIconTag);
        EXPECT_EQ(icon != nullptr, e.newIcon);
        if (icon) {
            // Not at the cell's middle − 26 (which covers the end of this title) but just after it.
            c->layoutIfNeeded();
            // The end of the title is worked out from the width its text needs, because the
            // label's frame may be wider than the text. The icon then has to begin 2 to 6 points
            // after that end.
            const CGRect title = c->textLabel()->frame();
            const double titleEnd = title.origin.x + c->textLabel()->sizeThatFits(CGSizeZero).width;
            EXPECT_EQ(icon->superview().get(), c.get());
            EXPECT_EQ(icon->center().y, 22);
            EXPECT_GE(icon->frame().origin.x, titleEnd + 2);
            EXPECT_LE(icon->frame().origin.x, titleEnd + 6);
            EXPECT_GE(icon->center().x, 160 - 26);
        }
    }
}

// Sections 0 and 1 count a click for each row, while section 2 opens its screens without counting.
// Rows log "(null)" as their extra value, where banners log their tag.
TEST_F(Hub, RowsOpenTheirScreensAndAreCounted) {
    open();
    struct Case {
        int64_t section, row;
        bool (*opened)(const std::shared_ptr<UIViewController>&);
        const char* click;  // nullptr: nothing counted
    };
    const Case cases[] = {
        {0, 0, &is<YVNewDailyViewController>, "dailyBtn"},
        {0, 1, &is<YVSTopWorldViewController>, "worldTop"},
        {1, 0, &is<YVAcrosticViewController>, "acrosticGameBtn"},
        {1, 1, &is<YVIdiomGameViewController>, "idiomGame"},
        {1, 2, &is<YVRiddleGameViewController>, "riddleGame"},
        {2, 0, &is<YVCategoryQuestionViewController>, nullptr},
        {2, 1, &is<YVAdeptQuestionViewController>, nullptr},
        {2, 2, &is<YVFestivalViewController>, nullptr},  // no campaign: the festival follows the channels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "." << c.row);
        // The log is removed before each tap, so what hubClicks() returns belongs to this case
        // alone.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        tapRow(c.section, c.row);
        auto top = nav->topViewController();
        EXPECT_TRUE(c.opened(top));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        // Two controllers mean the hub and one screen: a tap that pushed twice would show up here.
        EXPECT_EQ(nav->viewControllers().size(), 2u);
        if (c.click) {
            EXPECT_EQ(hubClicks(), std::vector<std::string>{std::string(c.click) + "@DailyViewController:(null)"});
        } else {
            EXPECT_TRUE(hubClicks().empty());
        }
        // Each case needs the hub alone on the stack again, or the count of two above would not
        // hold.
        backToHub();
    }
}

// The tag alone picks the screen. An unknown tag such as "9" leaves the hub on top, which is why
// its expected type is the hub's own, yet the click is still logged with that tag.
TEST_F(Hub, BannersOpenByTagAndAreAlwaysCounted) {
    open();
    struct Case {
        const char* tag;
        bool (*opened)(const std::shared_ptr<UIViewController>&);
    };
    const Case cases[] = {
        {"1", &is<YVIdiomGameViewController>},  {"2", &is<YVAcrosticViewController>},
        {"3", &is<YVSTopWorldViewController>},  {"4", &is<YVRiddleGameViewController>},
        {"9", &is<YVRemarkableViewController>},  // opens nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        // The page is made up here instead of taken from the carousel, whose two pages only carry
        // the tags "4" and "2". That way the remaining tags can be tried too.
        hub->imageCarouselDidTapPage(hub->myScrollView.get(), {"x.jpg", "PIC", true, c.tag});
        settle(0.5);
        EXPECT_TRUE(c.opened(nav->topViewController()));
        EXPECT_EQ(hubClicks(), std::vector<std::string>{std::string("bannerBtn@DailyViewController:") + c.tag});
        backToHub();
    }
}

// The marker depends on a stored flag that only a tap on the row sets. Opening the same screen
// through the banner must leave both the flag and the marker as they were.
TEST_F(Hub, TheRiddleMarkerGoesAfterOneTapOfItsRowOnly) {
    open();
    EXPECT_TRUE(hasMarker(*cell(1, 2))) << "a fresh installation";
    // The riddle banner leaves the marker.
    hub->imageCarouselDidTapPage(hub->myScrollView.get(), hub->myScrollView->pages()[0]);
    settle(0.5);
    ASSERT_TRUE(is<YVRiddleGameViewController>(nav->topViewController()));
    backToHub();
    EXPECT_TRUE(hasMarker(*cell(1, 2)));
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().boolForKey(YVRemarkableViewController::kRiddleFirstRunKey));

    // Taken from the table, because the tap has to strip the marker from the cell on display; a
    // cell made by cell() could be another object and prove nothing about it.
    auto shown = hub->tableView->cellForRowAtIndexPath(NSIndexPath{1, 2});
    ASSERT_TRUE(shown && hasMarker(*shown));
    tapRow(1, 2);
    EXPECT_FALSE(hasMarker(*shown)) << "taken from the tapped cell";
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(YVRemarkableViewController::kRiddleFirstRunKey));
    backToHub();
    // The new hub has no memory of the tap, so a missing marker here shows that the stored flag
    // was read.
    open();  // as after a restart
    EXPECT_FALSE(hasMarker(*cell(1, 2)));
}

// Repeated reloads make the table hand used cells back to other rows. A marker or line that was
// added but not removed would then turn up on a row where it does not belong.
TEST_F(Hub, ReusedCellsCarryNoOtherRowsMarks) {
    open();
    for (int round = 0; round < 3; ++round) {
        hub->tableView->reloadData();
        window->layoutIfNeeded();
    }
    for (auto& c : hub->tableView->visibleCells()) {
        auto path = hub->tableView->indexPathForCell(c.get());
        ASSERT_TRUE(path);
        SCOPED_TRACE(c->textLabel()->text());
        EXPECT_EQ(hasMarker(*c), path->section == 1 && path->row == 2);
        int lines = 0;
        for (auto& v : c->contentView()->subviews())
            if (v->frame().size.height == 0.5) ++lines;
        // No row expected in this suite has both a top and a bottom line, so a second one would be
        // left over from the cell's earlier row.
        EXPECT_LE(lines, 1);
    }
}

// The campaign row comes in before the festival row, which moves from index 2 to index 3. Code
// that addresses section 2 by a fixed row number has to allow for that shift.
TEST_F(Hub, TheCampaignRowFollowsTheActivityNotification) {
    open();
    auto texts = [this] {
        std::vector<std::string> out;
        for (auto* r : hub->rowsOfSection(2)) out.push_back(r->text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"分类频道", "我的擅长", "教师节"}));
    auto campaign = YVActivityManager::sharedManager();
    // The state is complete before the notification goes out, so a hub that reads it while
    // handling the notification finds the new values.
    campaign->bActivity = true;
    campaign->activityPeriod = "12.25~02.01";
    NSNotificationCenter::defaultCenter().postNotificationName(YVRemarkableViewController::kActivityNotification);
    EXPECT_EQ(texts(), (std::vector<std::string>{"分类频道", "我的擅长", "七周年红包", "教师节"}));
    // texts() asks the controller, so it says nothing about the table. The table's own row count
    // shows that it took up the fourth row.
    EXPECT_EQ(hub->tableView->numberOfRowsInSection(2), 4) << "the table was reloaded";
}

// Covers both branches of the link: with another screen open the stack is cut back to the hub
// before the writer is pushed, and with a writer already there nothing moves.
TEST_F(Hub, APoemLinkReturnsToTheHubUnlessTheWriterIsOnTheStack) {
    open();
    tapRow(0, 1);
    ASSERT_TRUE(is<YVSTopWorldViewController>(nav->topViewController()));
    hub->gotoAcrosticViewControllerFromAppDelegate();
    settle(0.5);
    // Still two controllers, so the writer replaced the opened screen and did not go on top of it;
    // three would mean it was only pushed.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers()[0], hub);
    auto writer = nav->topViewController();
    EXPECT_TRUE(is<YVAcrosticViewController>(writer));

    hub->gotoAcrosticViewControllerFromAppDelegate();
    settle(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController(), writer) << "a writer on the stack changes nothing";
}

// The waits are chosen around the three-second interval. open() has already used 0.1 s, so 3.1 s
// more passes the first turn at 3 s, and a further 3.0 s reaches 6.2 s, past the second.
TEST_F(Hub, TheCarouselTurnsEveryThreeSecondsWhileShownAndHoldsForADrag) {
    open();
    auto carousel = hub->myScrollView;
    EXPECT_EQ(carousel->currentPage(), 0);
    settle(3.1);
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_EQ(hub->myPageController->currentPage(), 1);
    settle(3.0);
    EXPECT_EQ(carousel->currentPage(), 0) << "wraps from the last page to the first";
    EXPECT_EQ(hub->myPageController->currentPage(), 0);

    // A finger on the banner holds it.
    auto scroll = carousel->scrollView();
    scroll->beginDragging();
    // Longer than one full interval, so a carousel that ignored the finger would have turned by
    // now.
    settle(4.0);
    EXPECT_EQ(carousel->currentPage(), 0);
    scroll->endDragging(CGPointMake(0, 0));
    // 2.5 s is short of an interval counted from the release, and the 0.8 s that follows brings it
    // to 3.3 s, just past one turn.
    settle(2.5);
    EXPECT_EQ(carousel->currentPage(), 0) << "the count starts again from the release";
    settle(0.8);
    EXPECT_EQ(carousel->currentPage(), 1);

    // Off screen it stops.
    tapRow(0, 0);
    // Read only after the push has settled, so a turn during the transition would not disturb the
    // comparison.
    const int64_t page = carousel->currentPage();
    settle(7.0);
    EXPECT_EQ(carousel->currentPage(), page);
    // With two pages an even number of turns ends on the same page, so the running state is
    // checked besides the page number.
    EXPECT_FALSE(carousel->isAutoScrolling());
}

// Sends a simulated touch through the view, where the tests above call the tap handler directly.
// After one turn the second page is showing, and its tag "2" leads to the acrostic writer.
TEST_F(Hub, ATapOnTheBannerOpensThePageShown) {
    open();
    settle(3.1);
    ASSERT_EQ(hub->myScrollView->currentPage(), 1);
    yv::UITouchSimulation::tapView(*hub->myScrollView);
    settle(0.5);
    EXPECT_TRUE(is<YVAcrosticViewController>(nav->topViewController()));
}
