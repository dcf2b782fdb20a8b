/*
 * Puts small controls, a toolbar and a collection view into the test key window, drives them with
 * simulated touches and checks their state, their geometry and the callbacks they send. Events and
 * GridSource are the receiving end: controls and bar items append to one log, while the grid pulls
 * cells and headers from its source and reports selections back to it. Views join the window
 * before they are tapped, and the toolbar and the grid are laid out before their item views are
 * read.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

namespace {
// One object receives the actions of several controls, so the log also proves the order in which
// they fired.
struct Events : NSObject {
    std::vector<std::string> log;
    void changed(UIControl* c) {
        // The value is read from the control when the action arrives, so an entry such as "on"
        // shows that the state was updated before the action was sent.
        if (auto s = dynamic_cast<UISwitch*>(c)) log.push_back(s->isOn() ? "on" : "off");
        if (auto s = dynamic_cast<UISegmentedControl*>(c))
            log.push_back("segment " + std::to_string(s->selectedSegmentIndex()));
        if (auto p = dynamic_cast<UIPageControl*>(c)) log.push_back("page " + std::to_string(p->currentPage()));
    }
    void item(UIBarButtonItem* i) { log.push_back("item " + i->title()); }
};
}  // namespace

TEST(SmallControls, TapsChangeValuesAndSendValueChanged) {
    auto window = testenv::keyWindow();
    auto events = std::make_shared<Events>();

    auto sw = std::make_shared<UISwitch>(CGRectMake(10, 10, 100, 100));
    // The size passed in is not used: 100 × 100 becomes 51 × 31 and the origin is kept.
    EXPECT_EQ(sw->frame(), CGRectMake(10, 10, 51, 31));
    sw->addTarget(events, &Events::changed, UIControlEventValueChanged);
    window->addSubview(sw);
    yv::UITouchSimulation::tapView(*sw);
    yv::UITouchSimulation::tapView(*sw);
    // The two taps left the switch off. Turning it on from code must send no action, so the log
    // has no second "on" although isOn() is true at the end.
    sw->setOn(true);

    auto seg = std::make_shared<UISegmentedControl>(std::vector<std::string>{"最新", "最热", "关注"});
    seg->setFrame(CGRectMake(10, 60, 300, 29));
    seg->setSelectedSegmentIndex(0);
    seg->addTarget(events, &Events::changed, UIControlEventValueChanged);
    window->addSubview(seg);
    // The 300 points from x = 10 hold three segments of 100, so x = 260 falls in the third (210 to
    // 310) and the index goes from 0 to 2.
    yv::UITouchSimulation::tap({260, 70});
    yv::UITouchSimulation::tap({260, 70});  // the selected segment again: no change
    seg->setEnabledForSegmentAtIndex(false, 1);
    // x = 160 lies in the middle segment, now disabled, so the tap neither moves the selection nor
    // adds to the log.
    yv::UITouchSimulation::tap({160, 70});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);

    auto pages = std::make_shared<UIPageControl>(CGRectMake(0, 100, 320, 37));
    pages->setNumberOfPages(3);
    pages->addTarget(events, &Events::changed, UIControlEventValueChanged);
    window->addSubview(pages);
    // A tap near the right end goes one page forward and one near the left end goes one back: 0,
    // 1, 2, still 2, then 1.
    yv::UITouchSimulation::tap({300, 118});
    yv::UITouchSimulation::tap({300, 118});
    yv::UITouchSimulation::tap({300, 118});  // already on the last page
    yv::UITouchSimulation::tap({10, 118});
    // A page past the end is clamped to the last one, 3 - 1 = 2, and no action is sent.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 2);

    EXPECT_EQ(events->log, (std::vector<std::string>{"on", "off", "segment 2", "page 1", "page 2", "page 1"}));
    EXPECT_TRUE(sw->isOn());
}

TEST(SmallControls, SpinnerProgressAndToolbar) {
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, (CGSize{37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // With this off, stopping no longer hides the spinner. The start that follows is needed
    // because the last stop left it hidden.
    spinner->setHidesWhenStopped(false);
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());

    auto progress = std::make_shared<UIProgressView>(UIProgressViewStyle::Default);
    progress->setProgress(1.5);
    EXPECT_EQ(progress->progress(), 1);

    auto window = testenv::keyWindow();
    auto events = std::make_shared<Events>();
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 524, 320, 44));
    auto left = std::make_shared<UIBarButtonItem>("全标已读", UIBarButtonItemStyle::Plain, events, &Events::item);
    auto right = std::make_shared<UIBarButtonItem>("删除", UIBarButtonItemStyle::Plain, events, &Events::item);
    auto fixed = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FixedSpace);
    fixed->setWidth(30);
    toolbar->setItems({left, std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace), right, fixed});
    window->addSubview(toolbar);
    window->layoutIfNeeded();
    auto lv = toolbar->viewForItem(left.get()), rv = toolbar->viewForItem(right.get());
    ASSERT_TRUE(lv && rv);
    EXPECT_EQ(lv->frame().origin.x, UIToolbar::kMargin);
    // Counted from the right end of the bar: the margin, the 30 points of the fixed item, then one
    // gap before the button.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(rv->frame()), 320 - UIToolbar::kMargin - 30 - UIToolbar::kSpacing)
        << "the flexible space takes what the others leave";
    yv::UITouchSimulation::tapView(*rv);
    EXPECT_EQ(events->log, (std::vector<std::string>{"item 删除"}));

    // The application's drawing replaces every toolbar's own.
    int drawn = 0;
    UIToolbar::setDrawRectOverride([&](UIToolbar& bar, yv::Canvas&, const CGRect& rect) {
        ++drawn;
        EXPECT_EQ(rect, bar.bounds());
    });
    yv::UIRender::renderScreen(1);
    EXPECT_EQ(drawn, 1);
}

namespace {
// A grid source: `counts` items per section, a header per section when asked.
struct GridSource : NSObject, UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
    // One entry per section; the size of the vector is the section count, so it is filled before
    // the grid is laid out.
    std::vector<int64_t> counts;
    int made = 0;
    std::vector<NSIndexPath> selected;
    int64_t collectionViewNumberOfItemsInSection(UICollectionView*, int64_t s) override {
        return counts[static_cast<size_t>(s)];
    }
    int64_t numberOfSectionsInCollectionView(UICollectionView*) override { return static_cast<int64_t>(counts.size()); }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                               const NSIndexPath& p) override {
        auto cell = cv->dequeueReusableCellWithReuseIdentifier("grid", p);
        // A tag of 0 marks a cell handed out for the first time. Reused cells keep their number,
        // so `made` counts distinct cells, not requests.
        if (cell && cell->tag() == 0) cell->setTag(++made);
        return cell;
    }
    std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        UICollectionView* cv, const std::string& kind, const NSIndexPath& p) override {
        return cv->dequeueReusableSupplementaryViewOfKindWithReuseIdentifier(kind, "head", p);
    }
    CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView*, UICollectionViewLayout*,
                                                               int64_t section) override {
        // Only section 0 has a header, so section 1 begins directly with its inset.
        return {0, section == 0 ? 30.0 : 0.0};
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView*, const NSIndexPath& p) override {
        selected.push_back(p);
    }
};
}  // namespace

TEST(CollectionView, FlowLayoutPlacesAGridAndRealisesOnlyVisibleItems) {
    auto window = testenv::keyWindow();
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->itemSize = {90, 90};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 12;
    layout->sectionInset = {10, 10, 10, 10};
    auto grid = std::make_shared<UICollectionView>(CGRectMake(0, 0, 320, 568), layout);
    // The names registered here must match those GridSource dequeues with, and must be known
    // before the first layout asks for cells.
    grid->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("grid");
    grid->registerClassForSupplementaryViewOfKindWithReuseIdentifier<UICollectionReusableView>(
        UICollectionElementKindSectionHeader, "head");
    auto source = std::make_shared<GridSource>();
    source->counts = {300, 4};
    grid->setDataSource(source);
    grid->setDelegate(source);
    window->addSubview(grid);
    window->layoutIfNeeded();

    // Three columns: 10 + 90 + 15 + 90 + 15 + 90 + 10 (the spare width shared by the gaps).
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({0, 0})->frame, CGRectMake(10, 40, 90, 90));
    // The insets leave 300 points. Three items with the minimum gaps need 290, a fourth would need
    // 390; the second column starts at 10 + 90 + 15 = 115.
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({0, 1})->frame, CGRectMake(115, 40, 90, 90));
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({0, 5})->frame, CGRectMake(220, 40 + 102, 90, 90));
    // 300 items make 100 lines with 99 gaps between them, so the section is 10238 points high.
    double section0 = 30 + 10 + 100 * 90 + 99 * 12 + 10;
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({1, 3})->frame, CGRectMake(10, section0 + 10 + 102, 90, 90))
        << "the fourth item of a three-column section starts the second line";
    EXPECT_EQ(grid->contentSize().height, section0 + 10 + 90 + 12 + 90 + 10);

    size_t most = 0;
    // A step of 250 is less than the 568 points in view, so neighbouring positions overlap and
    // some cells stay while others are recycled.
    for (double y = 0; y < grid->maximumContentOffset().y; y += 250) {
        grid->setContentOffset({0, y});
        window->layoutIfNeeded();
        most = std::max(most, grid->visibleCells().size());
        for (auto& p : grid->indexPathsForVisibleItems())
            ASSERT_EQ(grid->cellForItemAtIndexPath(p)->frame(), grid->layoutAttributesForItemAtIndexPath(p)->frame);
    }
    // Lines repeat every 102 points, so at most 7 of them touch a height of 568, which makes 21
    // cells.
    EXPECT_LE(most, 21u);
    EXPECT_LE(source->made, 30) << "cells are reused";

    // Item 4 must be back in view, since the tap needs its realised cell.
    grid->setContentOffset({0, 0});
    window->layoutIfNeeded();
    yv::UITouchSimulation::tapView(*grid->cellForItemAtIndexPath({0, 4}));
    EXPECT_EQ(source->selected, (std::vector<NSIndexPath>{{0, 4}}));
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 4})->isSelected());
}
