// The pullable table kit: pulled-view texts by style and status, the header and footer thresholds
// driven by drags, the loads and their insets, refused status changes, and enabling or disabling
// a pull.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMBasicPulledView.h"
#include "TMCommon/TMUI/TMPullableTableView.h"
#include "TMCommon/TMUI/TMPullableTableViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/TMCommon/LogCapture.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The lambda runs during static initialisation, so the reset is registered before any test starts.
// The constant's value is not used; it exists to make that call happen.
const bool pullableTableResets = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

// A table screen of `rows` rows of 44 points that counts the loads it is asked for.
class CountingList : public TMPullableTableViewController {
public:
    int64_t rows = 20;
    int downs = 0, ups = 0;
    // Both overrides only count. Neither ends the load, so the table keeps its loading status
    // until a test calls setPulledStatus(0) itself.
    void pulledDown() override { ++downs; }
    void pulledUp() override { ++ups; }
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return rows; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const NSIndexPath& p) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText("行 " + std::to_string(p.row));
        return cell;
    }
};

struct ListFixture {
    std::shared_ptr<UIWindow> window = testenv::keyWindow();
    std::shared_ptr<CountingList> list = std::make_shared<CountingList>();
    // The row count is set before the controller becomes the root, because the layout that follows
    // asks the list for its rows. That layout also gives the table its real frame and content
    // height, on which the drag thresholds depend.
    explicit ListFixture(int64_t rows = 20) {
        list->rows = rows;
        window->setRootViewController(list);
        window->layoutIfNeeded();
    }
    TMPullableTableView& table() { return *list->pullableTableView; }
    // The cast is unchecked, so header() and footer() hold only while the table's pulled views are
    // TMBasicPulledView objects. Another view class there would make these reads undefined.
    std::string header() {
        return std::static_pointer_cast<TMBasicPulledView>(table().pulledHeaderView)->pullStatusLabel->text();
    }
    std::string footer() {
        return std::static_pointer_cast<TMBasicPulledView>(table().pulledFooterView)->pullStatusLabel->text();
    }
    // A finger pulling down by `finger` points (beyond the top the content moves half as far).
    void pull(double finger) {
        // The finger stays down when pull() returns, so a test can go on with further dragBy
        // calls. Those are steps, not positions: 98, then 2, makes 100 points of finger travel and
        // 50 of content.
        table().beginDragging();
        table().dragBy(CGPointMake(0, finger));
    }
    void release() {
        // The finger lifts with no velocity, so what happens next comes from the pull itself and
        // not from a fling. The second of settling lets the movement finish before offsets are
        // read.
        table().endDragging(CGPointZero);
        testenv::settle(1);
    }
};
}  // namespace

TEST(PulledView, TextsFollowStyleAndStatus) {
    struct Case {
        int32_t style;
        int32_t status;
        const char* text;
    } cases[] = {
        {0, 0, "下拉可以刷新"},  {0, 1, "松开即可刷新"},  {0, 2, "加载中"},  {0, 3, ""},
        {16, 0, "上拉加载更多"}, {16, 1, "松开加载更多"}, {16, 2, "加载中"}, {16, 3, ""},
        {17, 0, "更多.."},       {17, 1, "更多.."},       {17, 2, "加载中"}, {17, 3, ""},
    };
    for (const auto& c : cases) {
        // A fresh view for each case keeps a text left by the case before from passing as the
        // expected one.
        TMBasicPulledView view(CGRectMake(0, 0, 320, 50));
        view.setPulledViewStyle(c.style);
        view.setPulledViewStatus(c.status);
        EXPECT_EQ(view.pullStatusLabel->text(), c.text) << c.style << "/" << c.status;
        EXPECT_EQ(view.pulledViewStatus(), c.status);
    }
    // A new style applies to the status shown.
    TMBasicPulledView footer(CGRectMake(0, 0, 320, 50));
    footer.setPulledViewStyle(16);
    EXPECT_EQ(footer.pullStatusLabel->text(), "上拉加载更多");
    // No status is set between the two styles, so the label has to be rewritten by the style
    // change alone, from the stored status 0.
    footer.setPulledViewStyle(17);
    EXPECT_EQ(footer.pullStatusLabel->text(), "更多..");
    // The label fills the view.
    footer.setFrame(CGRectMake(0, 0, 200, 40));
    // The label's frame is read only after a layout pass, since setFrame by itself need not have
    // laid out the subviews yet.
    footer.layoutIfNeeded();
    EXPECT_EQ(footer.pullStatusLabel->frame(), CGRectMake(0, 0, 200, 40));
}

TEST(PulledView, UnknownStylesAndStatusesKeepTheTextAndStoreTheStatus) {
    LogCapture log;
    TMBasicPulledView view(CGRectMake(0, 0, 320, 50));
    view.setPulledViewStatus(1);
    // Status 1 comes first to leave a text that can be recognised. Status 7 then has no text of
    // its own: the label keeps the one for 1 while the getter already reports 7.
    view.setPulledViewStatus(7);
    EXPECT_EQ(view.pullStatusLabel->text(), "松开即可刷新");
    EXPECT_EQ(view.pulledViewStatus(), 7);
    EXPECT_TRUE(log.contains("WARN Unknown status 7.")) << ::testing::PrintToString(log.lines());
    // Going back to 0 shows that the view recovers from an unknown status, and gives the unknown
    // style 5 a known text to keep.
    view.setPulledViewStatus(0);
    view.setPulledViewStyle(5);
    EXPECT_EQ(view.pullStatusLabel->text(), "下拉可以刷新");
    EXPECT_EQ(view.pulledViewStyle(), 5);
    EXPECT_TRUE(log.contains("WARN Unknown style 5."));
}

TEST(PullableTable, BuildsWithAHeaderAboveAndAFooterBelowTheContent) {
    ListFixture f;
    auto& table = f.table();
    EXPECT_EQ(table.pulledHeaderHeight, 50);
    EXPECT_EQ(table.pulledFooterHeight, 50);
    EXPECT_TRUE(table.pullDownEnabled());
    EXPECT_TRUE(table.pullUpEnabled());
    EXPECT_EQ(table.pulledStatus(), 0);
    EXPECT_EQ(f.list->tableViewStyleTemp, static_cast<int64_t>(UITableViewStyle::Plain));
    EXPECT_EQ(table.pullDelegate(), f.list);
    std::string outline;
    std::istringstream lines(table.recursiveDescription());
    for (std::string line; std::getline(lines, line);)
        if (line.find("TMBasicPulledView") != std::string::npos) outline += line + "\n";
    // The footer starts at 880, which is 20 rows of 44 points, and the header at -50, its own
    // height above the content. The comparison is exact, so it also fixes the indentation and the
    // order of the two views.
    EXPECT_EQ(outline,
              "  TMBasicPulledView frame={{0, 880}, {320, 50}}\n"
              "  TMBasicPulledView frame={{0, -50}, {320, 50}}\n");
    EXPECT_EQ(f.header(), "下拉可以刷新");
    EXPECT_EQ(f.footer(), "上拉加载更多");
}

TEST(PullableTable, PullingDownPastTheThresholdRefreshesOnceWithTheHeaderHeldOpen) {
    ListFixture f;
    auto& table = f.table();
    f.pull(98);  // the content moves 49 points: not far enough
    EXPECT_DOUBLE_EQ(table.contentOffset().y, -49);
    EXPECT_EQ(f.header(), "下拉可以刷新");
    // The finger has now moved 100 points and the content 50, exactly the header's height. The
    // threshold is inclusive: 50 turns the text, 49 does not.
    table.dragBy(CGPointMake(0, 2));  // 50 points: released now, it would refresh
    EXPECT_EQ(f.header(), "松开即可刷新");
    table.dragBy(CGPointMake(0, -4));  // back to 48
    EXPECT_EQ(f.header(), "下拉可以刷新");
    table.dragBy(CGPointMake(0, 24));  // 60
    EXPECT_EQ(f.header(), "松开即可刷新");
    // The load starts within this call, not after an animation: the count, the status and the
    // header text are checked before any time passes.
    table.endDragging(CGPointZero);
    EXPECT_EQ(f.list->downs, 1);
    EXPECT_EQ(f.list->ups, 0);
    EXPECT_EQ(table.pulledStatus(), 2);
    EXPECT_EQ(f.header(), "加载中");
    testenv::settle(0.3);
    // The inset is what keeps the header in view once the finger is gone. It is in place after 0.3
    // seconds, while the offset is checked a second later, when the table has come to rest at -50.
    EXPECT_DOUBLE_EQ(table.contentInset().top, 50);
    testenv::settle(1);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, -50);

    // While it runs, dragging changes nothing and releasing starts nothing.
    f.pull(200);
    EXPECT_EQ(f.header(), "加载中");
    f.release();
    EXPECT_EQ(f.list->downs, 1);

    // The owner ends it: the inset goes back and the header reads as at rest.
    table.setPulledStatus(0);
    testenv::settle(1);
    EXPECT_EQ(table.pulledStatus(), 0);
    EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
    EXPECT_EQ(f.header(), "下拉可以刷新");
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 0);
}

TEST(PullableTable, AShortTableLoadsMoreWhenPulledUpFromTheTop) {
    // The threshold is the content's excess over the bounds, plus the bottom inset, plus the
    // footer's 50 points. Twenty rows give 880 - 568 + 0 + 50 = 362. Three rows are shorter than
    // the bounds, so the excess counts as 0 and not as a negative number, which leaves 0 + 20 + 50
    // = 70 with the inset.
    struct Case {
        int64_t rows;
        double bottomInset;
        double threshold;  // content offset at which the footer turns
    } cases[] = {
        {3, 0, 50},               // content 132 shorter than the bounds: 0 + 0 + 50
        {3, 20, 70},              // with a bottom inset
        {20, 0, 880 - 568 + 50},  // content taller than the bounds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        ListFixture f(c.rows);
        auto& table = f.table();
        table.setContentInset(UIEdgeInsetsMake(0, 0, c.bottomInset, 0));
        // Offsets are set directly and the scroll callbacks called by hand, which allows exact
        // values around the threshold, such as 49.5 and 50, without the halving that a finger
        // meets beyond the edge.
        table.setContentOffset(CGPointMake(0, c.threshold - 10));
        f.table().beginDragging();
        table.setContentOffset(CGPointMake(0, c.threshold - 0.5));
        table.refreshScrollViewDidScroll(&table);
        EXPECT_EQ(f.footer(), "上拉加载更多");
        table.setContentOffset(CGPointMake(0, c.threshold));
        table.refreshScrollViewDidScroll(&table);
        EXPECT_EQ(f.footer(), "松开加载更多");
        table.refreshScrollViewDidEndDraggingWillDecelerate(&table, false);
        EXPECT_EQ(f.list->ups, 1);
        EXPECT_EQ(f.list->downs, 0);
        EXPECT_EQ(table.pulledStatus(), 1);
        EXPECT_EQ(f.footer(), "加载中");
        testenv::settle(0.3);
        // The footer's 50 points are added to the inset the owner had set, 20 becoming 70, and
        // taken off again afterwards. Writing a plain 50 or 0 would lose the owner's inset.
        EXPECT_DOUBLE_EQ(table.contentInset().bottom, c.bottomInset + 50);
        table.setPulledStatus(0);
        testenv::settle(0.3);
        EXPECT_DOUBLE_EQ(table.contentInset().bottom, c.bottomInset);
        EXPECT_EQ(f.footer(), "上拉加载更多");
        // Closes the drag opened by beginDragging. The load itself was started by the end callback
        // called by hand above.
        f.table().endDragging(CGPointZero);
        testenv::settle(1);
    }
}

TEST(PullableTable, StatusChangesDuringALoadAreRefused) {
    LogCapture log;
    ListFixture f;
    auto& table = f.table();
    // Setting the status from code starts the load just as a pull does, with no drag needed.
    table.setPulledStatus(2);
    EXPECT_EQ(f.list->downs, 1);
    // One load cannot turn into the other directly. The change from 2 to 1 is dropped, so the
    // status stays 2 and pulledUp is not called; status 0 has to come between.
    table.setPulledStatus(1);
    EXPECT_EQ(table.pulledStatus(), 2);
    EXPECT_EQ(f.list->ups, 0);
    EXPECT_TRUE(log.contains("WARN Invalid pulled status setting. Ignored. 2=>1"))
        << ::testing::PrintToString(log.lines());
    // The same status again runs nothing.
    table.setPulledStatus(2);
    EXPECT_EQ(f.list->downs, 1);
    testenv::settle(1);
    EXPECT_DOUBLE_EQ(table.contentInset().top, 50);
    table.setPulledStatus(0);
    testenv::settle(1);
    EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
    table.setPulledStatus(1);
    table.setPulledStatus(2);
    EXPECT_TRUE(log.contains("WARN Invalid pulled status setting. Ignored. 1=>2"));
    EXPECT_EQ(table.pulledStatus(), 1);
}

TEST(PullableTable, ADisabledPullShowsNothingAndNeverTriggers) {
    LogCapture log;
    ListFixture f;
    auto& table = f.table();
    table.setPullDownEnabled(false);
    EXPECT_EQ(f.header(), "");
    // 300 points of finger move the content about 150, three times the threshold, so only the
    // disabled state can be what stops the load.
    f.pull(300);
    EXPECT_EQ(f.header(), "");
    f.release();
    EXPECT_EQ(f.list->downs, 0);
    EXPECT_EQ(table.pulledStatus(), 0);
    table.setPullDownEnabled(true);
    EXPECT_EQ(f.header(), "下拉可以刷新");
    EXPECT_TRUE(log.lines().empty());

    // Changing it during its own load warns and goes on.
    table.setPulledStatus(2);
    table.setPullDownEnabled(false);
    EXPECT_TRUE(log.contains("WARN Enable or disable pull down when pulled down."));
    EXPECT_EQ(f.header(), "");
    // The way from 2 to 1 leads through 0, as a direct change would be refused and the footer's
    // warning below never reached.
    table.setPulledStatus(0);
    table.setPulledStatus(1);
    table.setPullUpEnabled(false);
    EXPECT_TRUE(log.contains("WARN Enable or disable pull up when pulled up."));
    EXPECT_EQ(f.footer(), "");
    // An unchanged value does nothing.
    log.clear();
    // The upward load is still running, so a real change would warn here. An empty log therefore
    // shows that the equal value was caught before the warning.
    table.setPullUpEnabled(false);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PullableTableController, IsPortraitOnly) {
    auto list = std::make_shared<CountingList>();
    EXPECT_TRUE(list->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::PortraitUpsideDown));
    // Asking for the view builds the table without a window. viewDidUnload must then drop the
    // controller's reference to it.
    list->view();
    ASSERT_TRUE(list->pullableTableView);
    list->viewDidUnload();
    EXPECT_FALSE(list->pullableTableView);
}
