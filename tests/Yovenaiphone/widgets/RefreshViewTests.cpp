// Pull-to-refresh header and load-more footer driven by drags of a list: the thresholds, the
// loading guard, the footer firing at rest, the static footer, the last-update text, and the
// views on a scroll view whose delegate answers only what it must.
#include <gtest/gtest.h>

#include <cmath>

#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "Yovenaiphone/widgets/PTRRefreshTableHeaderView.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/ShellUITestSupport.h"

namespace {
// A list whose loads the test finishes by hand: `rows` rows of 100 points.
class HandList : public YVPullTableViewController {
public:
    int64_t rows = 0;
    double band = 0;  // the header height
    std::vector<int64_t> triggers;
    void viewDidLoad() override {
        YVPullTableViewController::viewDidLoad();
        tableView->rowHeight = 100;
        createHeaderWithHeight(band, 2);
    }
    void beginToReloadData(int64_t pos) override {
        YVPullTableViewController::beginToReloadData(pos);
        triggers.push_back(pos);
    }
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return rows; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, const NSIndexPath& p) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(p.row + 1) + "行");
        return cell;
    }
    // What a screen does when an answer with `count` rows arrives.
    void answer(int64_t count, bool more) {
        finishReloadingData();
        rows = currentRefreshPos == PTRRefreshHeader ? count : rows + count;
        tableView->reloadData();
        if (more) {
            setFooterViewWithArrowStyle(2);
        } else {
            removeFooterView();
            setFooterViewWithContent("已加载全部");
        }
    }
};

struct ListFixture {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<HandList> list = std::make_shared<HandList>();
    explicit ListFixture(double band = 0, int64_t firstPage = 10) {
        list->band = band;
        window->setRootViewController(list);
        window->layoutIfNeeded();
        // The first load shows the header loading, as the screens open it.
        list->setRefreshHeader(true, false);
        list->beginToReloadData(PTRRefreshHeader);
        list->answer(firstPage, true);
        shellui::advance(1);
        list->triggers.clear();
    }
    UITableView& table() { return *list->tableView; }
    double y() { return list->tableView->contentOffset().y; }
    // A finger pulling the content down by `finger` points (beyond the top it moves at half
    // speed), released without a flick.
    void pull(double finger) {
        table().beginDragging();
        table().dragBy(CGPointMake(0, finger));
    }
    void release(double velocity = 0) { table().endDragging(CGPointMake(0, velocity)); }
};
}  // namespace

TEST(RefreshHeader, ReleasingExactlyAtTheThresholdRefreshesOnce) {
    struct Case {
        double band;
        double finger;  // pulled by this much from the resting offset -band
        bool refreshes;
    } cases[] = {
        {0, 120, true},                       // y = -60: exactly the threshold
        {0, 119.8, false},                    // y = -59.9
        {0, 160, true},     {20, 120, true},  // y = -80 = -60 - u
        {20, 119.8, false},                   // y = -79.9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("band " + std::to_string(c.band) + " finger " + std::to_string(c.finger));
        ListFixture f(c.band);
        ASSERT_DOUBLE_EQ(f.y(), -c.band);
        f.pull(c.finger);
        EXPECT_NEAR(f.y(), -c.band - c.finger / 2, 1e-9);
        auto header = f.list->refreshHeaderView();
        EXPECT_EQ(header->state(), c.finger / 2 > 60 ? PTRRefreshPulling : PTRRefreshNormal);
        f.release();
        EXPECT_EQ(f.list->triggers, c.refreshes ? std::vector<int64_t>{PTRRefreshHeader} : std::vector<int64_t>{});
        EXPECT_EQ(header->state(), c.refreshes ? PTRRefreshLoading : PTRRefreshNormal);
        shellui::advance(1);
        if (c.refreshes) {
            // Held open above the first row while loading.
            EXPECT_DOUBLE_EQ(f.table().contentInset().top, c.band + 60);
            EXPECT_DOUBLE_EQ(f.y(), -c.band - 60);
            EXPECT_EQ(header->statusLabel()->text(), "加载中...");
            EXPECT_FALSE(header->activityView()->isHidden());
            EXPECT_TRUE(header->arrowLayer()->isHidden());
        } else {
            EXPECT_DOUBLE_EQ(f.y(), -c.band);
        }
    }
}

TEST(RefreshHeader, StatesFollowTheDragAcrossTheThreshold) {
    ListFixture f;
    auto header = f.list->refreshHeaderView();
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新...");
    EXPECT_TRUE(header->lastUpdatedLabel()->isHidden());
    EXPECT_NEAR(CATransform3DGetAffineTransform(header->arrowLayer()->transform()).a, -1, 1e-9);  // half a turn

    f.pull(130);  // y = -65
    EXPECT_EQ(header->state(), PTRRefreshPulling);
    EXPECT_EQ(header->statusLabel()->text(), "松开即可刷新...");
    EXPECT_NEAR(CATransform3DGetAffineTransform(header->arrowLayer()->transform()).a, 1, 1e-9);
    ASSERT_TRUE(header->arrowLayer()->animationForKey("flip"));
    EXPECT_DOUBLE_EQ(header->arrowLayer()->animationForKey("flip")->duration, 0.18);

    f.table().dragBy(CGPointMake(0, -40));  // back to y = -45
    EXPECT_EQ(header->state(), PTRRefreshNormal);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新...");
    EXPECT_NEAR(CATransform3DGetAffineTransform(header->arrowLayer()->transform()).a, -1, 1e-9);
    f.release();
    EXPECT_TRUE(f.list->triggers.empty());
}

TEST(RefreshHeader, NoSecondTriggerWhileLoading) {
    ListFixture f;
    f.pull(140);
    f.release();
    ASSERT_EQ(f.list->triggers.size(), 1u);
    shellui::advance(1);

    // A second pull past the threshold while the load runs changes nothing.
    auto header = f.list->refreshHeaderView();
    f.pull(200);
    EXPECT_EQ(header->state(), PTRRefreshLoading);
    EXPECT_EQ(header->statusLabel()->text(), "加载中...");
    f.release();
    shellui::advance(1);
    EXPECT_EQ(f.list->triggers.size(), 1u);
    EXPECT_EQ(header->state(), PTRRefreshLoading);

    // The load ends: the header rests again and a new pull refreshes.
    f.list->answer(10, true);
    EXPECT_EQ(header->state(), PTRRefreshNormal);
    shellui::advance(1);
    EXPECT_DOUBLE_EQ(f.y(), 0);
    f.pull(140);
    f.release();
    EXPECT_EQ(f.list->triggers.size(), 2u);
}

TEST(RefreshHeader, LastUpdateReadsNeverBeforeAnyRefresh) {
    ListFixture f;
    auto header = f.list->refreshHeaderView();
    // The fixture's first load already finished once; a new list on a fresh defaults file:
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kPTRRefreshTableViewLastRefreshKey);
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "上次更新: 从未");
    EXPECT_TRUE(header->lastUpdatedLabel()->isHidden());  // shown only while loading
    // The call stored the time: the next one shows it (manual clock: 2026-01-01 08:00 in Shanghai).
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults().dateForKey(kPTRRefreshTableViewLastRefreshKey));
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "上次更新: 01-01 08:00");
    header->setState(PTRRefreshLoading);
    EXPECT_FALSE(header->lastUpdatedLabel()->isHidden());
    EXPECT_EQ(header->statusLabel()->frame().origin.y, header->frame().size.height - 38 - 9);
    header->setState(PTRRefreshNormal);
    EXPECT_EQ(header->statusLabel()->frame().origin.y, header->frame().size.height - 38);
}

TEST(RefreshHeader, NewListShowsNeverThenTheStoredTime) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto list = std::make_shared<HandList>();
    window->setRootViewController(list);
    window->layoutIfNeeded();
    EXPECT_EQ(list->refreshHeaderView()->lastUpdatedLabel()->text(), "上次更新: 从未");
    shellui::advance(90);
    list->beginToReloadData(PTRRefreshHeader);
    list->answer(3, false);
    // The finished refresh shows the time stored when the header was made.
    EXPECT_EQ(list->refreshHeaderView()->lastUpdatedLabel()->text(), "上次更新: 01-01 08:00");
}

TEST(RefreshHeader, TouchesPassThroughTheHeader) {
    ListFixture f(20);
    auto header = f.list->refreshHeaderView();
    EXPECT_FALSE(header->pointInside(CGPointMake(10, header->bounds().size.height - 5), nullptr));
    // The band above the first row belongs to the header's frame but hits the table.
    CGPoint inBand = f.table().convertPointToView(CGPointMake(100, -10), nullptr);
    auto hit = f.window->hitTest(inBand, nullptr);
    EXPECT_EQ(hit.get(), f.list->tableView.get());
}

TEST(LoadMoreFooter, FiresOnlyWhenScrollingComesToRestPastTheEnd) {
    ListFixture f;  // 10 rows of 100 in a table 504 high: the end rests at 1000 + 40 - 504
    const double maxY = 1000 + 40 - f.table().bounds().size.height;
    auto footer = f.list->refreshFooterView();
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->judgeStatic);
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 1000);

    // A fling that comes to rest inside the list: nothing.
    f.table().beginDragging();
    f.table().dragBy(CGPointMake(0, -100));
    f.release(-50);
    shellui::advance(3);
    EXPECT_LT(f.y() + f.table().bounds().size.height, 1000);
    EXPECT_TRUE(f.list->triggers.empty());

    // Dragged beyond the end: "release" shows, but the release itself fires nothing...
    f.table().beginDragging();
    f.table().dragBy(CGPointMake(0, -2000));
    EXPECT_GT(f.y(), maxY);
    EXPECT_EQ(footer->state(), PTRRefreshPulling);
    f.release();
    EXPECT_TRUE(f.list->triggers.empty());
    EXPECT_TRUE(f.table().isDecelerating());
    // ...coming to rest at the end does.
    shellui::advance(2);
    EXPECT_FALSE(f.table().isDecelerating());
    EXPECT_DOUBLE_EQ(f.y(), maxY);
    EXPECT_EQ(f.list->triggers, std::vector<int64_t>{PTRRefreshFooter});
    EXPECT_EQ(footer->state(), PTRRefreshLoading);
    EXPECT_EQ(footer->statusLabel()->text(), "加载中...");
    EXPECT_TRUE(footer->activityView()->isAnimating());

    // While it loads, another stop at the end asks for nothing more.
    f.table().beginDragging();
    f.table().dragBy(CGPointMake(0, -300));
    f.release();
    shellui::advance(2);
    EXPECT_EQ(f.list->triggers.size(), 1u);

    // The next page arrives: the footer moves under it and rests.
    f.list->answer(10, true);
    EXPECT_EQ(footer->state(), PTRRefreshNormal);
    EXPECT_EQ(footer->statusLabel()->text(), "");
    EXPECT_FALSE(footer->activityView()->isAnimating());
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 2000);
}

TEST(LoadMoreFooter, AFlingThatStopsAtTheEndFiresToo) {
    ListFixture f;
    f.table().beginDragging();
    f.table().dragBy(CGPointMake(0, -100));
    f.release(20000);  // a strong flick up: decelerates into the end
    shellui::advance(4);
    EXPECT_EQ(f.list->triggers, std::vector<int64_t>{PTRRefreshFooter});
}

TEST(LoadMoreFooter, StaticFooterIgnoresEverything) {
    ListFixture f(0, 3);
    f.list->removeFooterView();
    f.list->setFooterViewWithContent("已加载全部");
    auto footer = f.list->refreshFooterView();
    ASSERT_TRUE(footer->judgeStatic);
    EXPECT_EQ(footer->statusLabel()->text(), "已加载全部");
    EXPECT_FALSE(footer->activityView());

    UIScrollView& table = f.table();
    footer->ptrRefreshScrollViewDidScroll(&table);
    footer->ptrRefreshScrollViewDidEndDragging(&table);
    footer->ptrRefreshScrollViewDataSourceDidFinishedLoading(&table);
    f.table().beginDragging();
    f.table().dragBy(CGPointMake(0, -900));
    f.release();
    shellui::advance(2);
    EXPECT_TRUE(f.list->triggers.empty());
    EXPECT_EQ(footer->statusLabel()->text(), "已加载全部");
    EXPECT_EQ(footer->state(), PTRRefreshNormal);
}

namespace {
// A delegate that answers only the required operations: no date, no inset of its own.
class BareDelegate : public NSObject, public PTRRefreshTableDelegate, public UIScrollViewDelegate {
public:
    std::shared_ptr<PTRRefreshTableHeaderView> header;
    std::vector<int64_t> triggers;
    bool loading = false;
    void ptrRefreshTableDidTriggerRefresh(int64_t pos) override {
        triggers.push_back(pos);
        loading = true;
    }
    bool ptrRefreshTableDataSourceIsLoading(UIView*) override { return loading; }
    void scrollViewDidScroll(UIScrollView* s) override { header->ptrRefreshScrollViewDidScroll(s); }
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* s, bool) override {
        header->ptrRefreshScrollViewDidEndDragging(s);
    }
};
}  // namespace

TEST(RefreshHeader, ADelegateWithoutInsetsGetsThemOnTheScrollView) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 64, 320, 504));
    scroll->alwaysBounceVertical = true;
    scroll->setContentSize(CGSizeMake(320, 300));
    window->addSubview(scroll);
    auto delegate = std::make_shared<BareDelegate>();
    delegate->header = std::make_shared<PTRRefreshTableHeaderView>(CGRectMake(0, -504, 320, 504), 0);
    delegate->header->setDelegate(delegate);
    scroll->addSubview(delegate->header);
    scroll->setDelegate(delegate);

    // Without the optional date the label stays empty and nothing is stored.
    delegate->header->refreshLastUpdatedDate();
    EXPECT_EQ(delegate->header->lastUpdatedLabel()->text(), "");
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().dateForKey(kPTRRefreshTableViewLastRefreshKey));

    yv::UITouchSimulation::drag(CGPointMake(160, 100), CGPointMake(160, 400), 10);
    ASSERT_EQ(delegate->triggers, std::vector<int64_t>{PTRRefreshHeader});
    shellui::advance(1);
    EXPECT_EQ(scroll->contentInset(), UIEdgeInsetsMake(60, 0, 40, 0));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -60);

    delegate->loading = false;
    delegate->header->ptrRefreshScrollViewDataSourceDidFinishedLoading(scroll.get());
    shellui::advance(1);
    EXPECT_EQ(scroll->contentInset(), UIEdgeInsetsMake(0, 0, 40, 0));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(delegate->header->state(), PTRRefreshNormal);
}

TEST(RefreshHeader, StylesPickArrowColourAndIndicator) {
    struct Case {
        int64_t style;
        const char* arrow;
        const char* colour;
        int64_t indicator;
        const char* logo;
    } cases[] = {
        {0, "blackArrow.png", "#000000", 2, "loading_logo.png"},
        {1, "blueArrow.png", "#768DB0", 2, "loading_logo.png"},
        {2, "smallArrowGray.png", "#808080", 2, "loading_logo.png"},
        {3, "whiteArrow.png", "#FFFFFF", 1, "loading_logo_white.png"},
        {4, "smallArrowGray.png", "#808080", 2, "loading_logo.png"},
        {5, "smallArrowWhite.png", "#FFFFFF", 1, "loading_logo_white.png"},
        {9, "whiteArrow.png", "#FFFFFF", 1, "loading_logo_white.png"},
    };
    for (const auto& c : cases) {
        PTRRefreshTableHeaderView header(CGRectMake(0, -500, 320, 500), 0, c.style);
        ASSERT_TRUE(header.arrowLayer()->contents()) << c.style;
        EXPECT_EQ(header.arrowLayer()->contents()->name(), c.arrow) << c.style;
        EXPECT_EQ(header.statusLabel()->textColor()->hexString(), c.colour) << c.style;
        EXPECT_EQ(header.indicatorStyle(), c.indicator) << c.style;
        EXPECT_EQ(header.activityView()->logoImgView->image()->name(), c.logo) << c.style;
        EXPECT_TRUE(header.activityView()->isHidden());
    }
    PTRRefreshTableFooterView gray(CGRectMake(0, 0, 320, 500), 0, 2);
    EXPECT_EQ(gray.activityView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::Gray);
    PTRRefreshTableFooterView white(CGRectMake(0, 0, 320, 500), 0);
    EXPECT_EQ(white.activityView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::White);
    EXPECT_EQ(white.statusLabel()->textColor()->hexString(), "#FFFFFF");
}

TEST(RefreshIndicator, TurnsTheRingOnly) {
    YVRefreshIndicator indicator(CGRectMake(0, 0, 30, 30), 2);
    EXPECT_TRUE(indicator.isHidden());
    indicator.startAnimating();
    EXPECT_FALSE(indicator.isHidden());
    auto spin = std::dynamic_pointer_cast<CABasicAnimation>(
        indicator.circleImgView->layer()->animationForKey(YVRefreshIndicator::kRotationAnimationKey));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    EXPECT_DOUBLE_EQ(spin->duration, 0.7);
    EXPECT_TRUE(spin->cumulative);
    EXPECT_FALSE(indicator.logoImgView->layer()->hasAnimations());
    indicator.stopAnimating();
    EXPECT_TRUE(indicator.isHidden());
}
