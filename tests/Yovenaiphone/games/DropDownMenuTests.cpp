// The drop-down menu of the idiom chain: folded and expanded places by type and rotate, the
// staggered start of each item's move after a toggle, reloading from an unshifted base, taps
// reported as select or deselect, and the confirmed take-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Yovenaiphone/games/DDMDropDownMenu.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertView.h"
#include "tests/support/KeyWindow.h"

namespace {
// Frames compare to a thousandth of a point: folding spins the items ten whole turns, which
// leaves their transforms a rounding away from the identity.
void expectNear(const CGRect& actual, const CGRect& expected, int index) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3) << index;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3) << index;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << index;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << index;
}

class Recorder : public DDMDropDownMenuDelegate {
public:
    void selectedItemAtIndexUpdateMethod(int64_t index, bool update) override { selections.push_back({index, update}); }
    void idiomDeselectedAtIndex(int64_t index) override { takeBacks.push_back(index); }
    std::vector<std::pair<int64_t, bool>> selections;
    std::vector<int64_t> takeBacks;
};

class DropDownMenu : public ::testing::Test {
protected:
    void SetUp() override { window = testenv::keyWindow(0, UIColor::whiteColor()); }
    void TearDown() override { yv::RunLoop::main().runUntilIdle(); }

    // The chain's configuration with n items of 320 x 64.
    std::shared_ptr<DDMDropDownMenu> chainMenu(int n, uint64_t rotate = 3, uint64_t type = 1) {
        auto menu = DDMDropDownMenu::make();
        for (int i = 0; i < n; ++i) {
            auto item = DDMDropDownItem::make(CGRectMake(0, 0, 320, 64), i + 1, i + 1 == n);
            item->setText("成语" + std::to_string(i));
            menu->dropDownItems.push_back(item);
        }
        menu->menuText = "";
        menu->paddingLeft = 15;
        menu->itemOrginY = 320;
        menu->setFrame(CGRectMake(0, -300, 320, 64));
        menu->setDelegate(recorder);
        menu->type = type;
        menu->gutterY = 0;
        menu->itemAnimationDelay = 0.1;
        menu->rotate = rotate;
        menu->reloadView();
        window->addSubview(menu);
        return menu;
    }
    // When the item's move starts, on the run loop's clock.
    static double moveStart(const DDMDropDownItem& item) {
        double start = INFINITY;
        for (auto& key : item.layer()->animationKeys())
            if (auto a = item.layer()->animationForKey(key)) start = std::min(start, a->startTime);
        return start;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

TEST_F(DropDownMenu, FoldedPlacesByType) {
    const double w = 320, h = 64, s = w / 3;
    struct Case {
        uint64_t type;
        std::vector<CGRect> frames;
    } cases[] = {
        // Three stacked cards; the rest under the third.
        {1, {{{0, 3}, {w, h}}, {{2, 6}, {w - 4, h}}, {{4, 9}, {w - 8, h}}, {{4, 9}, {w - 8, h}}, {{4, 9}, {w - 8, h}}}},
        {2,
         {{{s, h}, {w, h}}, {{-s, 2 * h}, {w, h}}, {{s, 3 * h}, {w, h}}, {{-s, 4 * h}, {w, h}}, {{s, 5 * h}, {w, h}}}},
        {3,
         {{{-s, h}, {w, h}},
          {{-s, 2 * h}, {w, h}},
          {{-s, 3 * h}, {w, h}},
          {{-s, 4 * h}, {w, h}},
          {{-s, 5 * h}, {w, h}}}},
        {0, {{{0, 0}, {w, h}}, {{0, 0}, {w, h}}, {{0, 0}, {w, h}}, {{0, 0}, {w, h}}, {{0, 0}, {w, h}}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto menu = chainMenu(5, 3, c.type);
        for (size_t i = 0; i < 5; ++i) expectNear(menu->dropDownItems[i]->frame(), c.frames[i], static_cast<int>(i));
        // Item 0 lies on top; the hidden head item is last.
        auto& views = menu->subviews();
        ASSERT_EQ(views.size(), 6u);
        EXPECT_EQ(views[4], menu->dropDownItems[0]);
        EXPECT_TRUE(views[5]->isHidden());
        // Folded, the menu is the head item's size.
        EXPECT_EQ(menu->frame(), CGRectMake(0, -300, 320, 64));
        menu->removeFromSuperview();
    }
}

TEST_F(DropDownMenu, AnAnimatedToggleStartsTheLastItemFirst) {
    auto menu = chainMenu(5);
    const double t0 = yv::RunLoop::main().now();
    menu->toggleView(true);
    EXPECT_TRUE(menu->isExpanding());
    // Nothing moves for 0.2 seconds.
    yv::RunLoop::main().fastForwardBy(0.19);
    EXPECT_EQ(menu->dropDownItems[0]->frame().origin.y, 3);
    yv::RunLoop::main().fastForwardBy(0.02);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu->dropDownItems[i]->frame(), CGRectMake(0, 320 + 64 * i, 320, 64)) << i;
        EXPECT_NEAR(moveStart(*menu->dropDownItems[i]), t0 + 0.2 + 0.1 * (4 - i), 1e-9) << i;
    }
    yv::RunLoop::main().fastForwardBy(1);
    // Expanded, the menu reaches the last item's bottom edge, so every row takes touches.
    EXPECT_EQ(menu->frame(), CGRectMake(0, -300, 320, 320 + 64 * 5));

    // Folding starts item 0 first.
    const double t1 = yv::RunLoop::main().now();
    menu->toggleView(true);
    yv::RunLoop::main().fastForwardBy(0.21);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(moveStart(*menu->dropDownItems[i]), t1 + 0.2 + 0.1 * i, 1e-9) << i;
    yv::RunLoop::main().fastForwardBy(1);
    expectNear(menu->dropDownItems[1]->frame(), CGRectMake(2, 6, 316, 64), 1);
    EXPECT_EQ(menu->frame(), CGRectMake(0, -300, 320, 64));
}

TEST_F(DropDownMenu, TwoQuickTogglesBothLayOutTheFinalState) {
    auto menu = chainMenu(3);
    menu->toggleView(true);
    yv::RunLoop::main().fastForwardBy(0.1);
    menu->toggleView(true);
    EXPECT_FALSE(menu->isExpanding());
    yv::RunLoop::main().fastForwardBy(2);
    for (int i = 0; i < 3; ++i) expectNear(menu->dropDownItems[i]->frame(), menu->frameOnFoldForItemAtIndex(i), i);
    EXPECT_EQ(menu->frame().size, CGSizeMake(320, 64));
}

TEST_F(DropDownMenu, RotateOneBendsTheColumnAndReloadingDoesNotShiftTwice) {
    auto menu = chainMenu(3, 1, 0);
    const double offset = 3.0 * 3.0 * 64 / 28;
    EXPECT_NEAR(menu->offsetX, offset, 1e-9);
    EXPECT_NEAR(menu->frame().origin.x, -offset, 1e-9);
    menu->toggleView(false);
    const double xs[] = {offset, offset - 3.2, offset - 12.8};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(menu->dropDownItems[i]->frame().origin.x, xs[i], 1e-9) << i;

    // Reloading, folded or expanded, lays out from the frame the owner gave.
    for (bool expanded : {true, false}) {
        SCOPED_TRACE(expanded);
        if (menu->isExpanding() != expanded) menu->toggleView(false);
        menu->reloadView();
        menu->reloadView();
        EXPECT_NEAR(menu->frame().origin.x, -offset, 1e-9);
        EXPECT_EQ(menu->itemSize, CGSizeMake(320, 64));
    }
    // A frame the owner sets afterwards is the new base.
    menu->setFrame(CGRectMake(10, 0, 200, 50));
    menu->reloadView();
    EXPECT_NEAR(menu->frame().origin.x, 10 - 3.0 * 3.0 * 50 / 28, 1e-9);
    EXPECT_EQ(menu->itemSize, CGSizeMake(200, 50));
}

TEST_F(DropDownMenu, TapsAskToSelectOrDeselect) {
    auto menu = chainMenu(3);
    menu->dropDownItems[2]->setIdiomSelected(true);
    menu->toggleView(false);
    for (int i : {0, 2}) menu->dropDownItems[i]->solitaireBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->selections, (std::vector<std::pair<int64_t, bool>>{{0, true}, {2, false}}));
    EXPECT_EQ(menu->selectedIndex, 2);
    // The menu neither folds nor changes the item.
    EXPECT_TRUE(menu->isExpanding());
    EXPECT_TRUE(menu->dropDownItems[2]->idiomSelected());
}

TEST_F(DropDownMenu, ATakeBackIsConfirmedFirst) {
    auto menu = chainMenu(3);
    menu->dropDownItems[1]->setIdiomSelected(true);
    // Only the chosen row's check button is enabled.
    EXPECT_FALSE(menu->dropDownItems[0]->closeBtn->isEnabled());
    ASSERT_TRUE(menu->dropDownItems[1]->closeBtn->isEnabled());
    struct Case {
        int64_t button;
        bool chosenAfter;
        std::vector<int64_t> takeBacks;
    } cases[] = {{0, true, {}}, {1, false, {1}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        menu->dropDownItems[1]->closeBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "确定要删除成语吗？");
        EXPECT_EQ(alert->message(), "删除后面所有成语");
        EXPECT_EQ(alert->buttonTitleAtIndex(c.button), c.button == 0 ? "取消" : "确定");
        ASSERT_TRUE(alert->tapButtonAtIndex(c.button));
        yv::RunLoop::main().fastForwardBy(0.5);
        EXPECT_EQ(menu->dropDownItems[1]->idiomSelected(), c.chosenAfter);
        EXPECT_EQ(recorder->takeBacks, c.takeBacks);
    }
}

TEST_F(DropDownMenu, AnEmptyMenuHasOnlyItsHiddenHead) {
    auto menu = chainMenu(0);
    ASSERT_EQ(menu->subviews().size(), 1u);
    EXPECT_TRUE(menu->subviews()[0]->isHidden());
    menu->toggleView(true);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(menu->frame(), CGRectMake(0, -300, 320, 64));
}
