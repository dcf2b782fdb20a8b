// The screens' own navigation bar: title clipping, the item stack, the back arrow and its
// delegate, the world-records look, the application-wide appearance and the bar height.
#include <gtest/gtest.h>

#include "Yovenaiphone/widgets/Contans.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/ShellUITestSupport.h"

namespace {
// Lists the titles from the bottom of the stack to the top, so the last one belongs to the item on
// show.
std::vector<std::string> titles(const YVNavigationBar& bar) {
    std::vector<std::string> t;
    for (auto& item : bar.items()) t.push_back(item->title());
    return t;
}

// The first view of a class in a tree, depth first.
std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& cls) {
    // Compares the exact class name, so subclasses do not match. The root itself is tested before
    // its children, and null comes back when nothing matches.
    if (root->className() == cls) return root;
    for (auto& v : root->subviews())
        if (auto found = findView(v, cls)) return found;
    return nullptr;
}

// A screen as the application builds them: its own bar with a back arrow, itself the delegate;
// on a tap of the arrow it pops itself, animated, and lets the bar pop its item.
class BarScreen : public UIViewController, public UINavigationBarDelegate {
public:
    std::shared_ptr<YVNavigationBar> bar;
    int popAsks = 0;
    void viewDidLoad() override {
        // The bar takes its width from the view as loaded and its height from the system version,
        // so the version has to be set before the view loads.
        bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, view()->bounds().size.width, YVTopBarHeight()));
        bar->setLeftArrowBackItemWithWord("返回", "问题详情", self<BarScreen>());
        view()->addSubview(bar);
    }
    bool navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) override {
        // Counted before popping, so a test can tell that the bar asked exactly once.
        ++popAsks;
        // Outside a navigation stack there is nothing to pop, yet the answer stays true and the
        // bar still drops its back item.
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return true;
    }
};

// A bar delegate that is not a view controller.
class PlainDelegate : public NSObject, public UINavigationBarDelegate {};

// A navigation stack of two screens, the top one a BarScreen, in a key window; the tab's
// navigation controller keeps its own bar hidden.
struct Stack {
    // Members are initialised in the order declared: nav is built from root, so root has to stay
    // above it.
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(root);
    std::shared_ptr<BarScreen> screen = std::make_shared<BarScreen>();
    Stack() {
        // Hidden before the push, so that the screen's own bar is the one in view.
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Without animation, so each test starts with no transition running.
        nav->pushViewController(screen, false);
        // Lays out the bar inside the screen, so that its back button can be found and tapped.
        window->layoutIfNeeded();
    }
};
}  // namespace

TEST(NavigationBar, TitlesAreClippedToTenCharacters) {
    // The limit counts characters, not bytes: ten Chinese characters are 30 bytes in UTF-8 and
    // still pass whole. The eleventh cuts the title to nine and an ellipsis, ten characters again.
    struct Case {
        std::string given, shown;
    } cases[] = {
        {"一二三四五六七八九十", "一二三四五六七八九十"},   // 10: whole
        {"一二三四五六七八九十壹", "一二三四五六七八九…"},  // 11: 9 and the ellipsis
        {"", ""},                                           // empty stays empty
        {"abcdefghij", "abcdefghij"},
        {"abcdefghijk", "abcdefghi…"},
    };
    for (const auto& c : cases) {
        auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
        bar->setTitle(c.given);
        EXPECT_EQ(bar->customItem->title(), c.shown) << c.given;
        // Setting a title changes the bar's own item and must not push another one.
        EXPECT_EQ(bar->topItem(), bar->customItem);
    }
}

TEST(NavigationBar, FreshBarHoldsOnlyItsOwnItem) {
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    // Stops the test if the stack is empty, since the next line takes its first item.
    ASSERT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->items()[0], bar->customItem);
    EXPECT_EQ(bar->customItem->title(), "");

    auto right = std::make_shared<UIBarButtonItem>("完成", UIBarButtonItemStyle::Plain);
    auto left = std::make_shared<UIBarButtonItem>("取消", UIBarButtonItemStyle::Plain);
    bar->setRightItem(right);
    bar->setLeftItem(left);
    // Both buttons land on the bar's own item, the same one that carries the title.
    EXPECT_EQ(bar->customItem->rightBarButtonItem(), right);
    EXPECT_EQ(bar->customItem->leftBarButtonItem(), left);
}

TEST(NavigationBar, BackArrowPutsAWordItemBelowTheBarsOwnItem) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    window->addSubview(bar);
    auto delegate = std::make_shared<PlainDelegate>();

    // An empty title: the arrow with its word and no title.
    bar->setLeftArrowBackItemWithWord("返回", "", delegate);
    ASSERT_EQ(bar->items().size(), 2u);
    // The word item goes beneath the bar's own item. A navigation bar draws the back arrow from
    // the title of the item below the top one, which is how the word comes to stand beside the
    // arrow.
    EXPECT_EQ(bar->items()[1], bar->customItem);
    EXPECT_EQ(bar->topItem(), bar->customItem);
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"返回", ""}));
    EXPECT_EQ(bar->delegate(), delegate);

    // A later title lands (clipped) on the same top item, beside the arrow.
    bar->setTitle("这是一个非常长的问题标题啊");
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"返回", "这是一个非常长的问…"}));
    auto right = std::make_shared<UIBarButtonItem>("分享", UIBarButtonItemStyle::Plain);
    bar->setRightItem(right);
    // The bar's button views have to be laid out before the dump can show them.
    window->layoutIfNeeded();
    std::string dump = bar->recursiveDescription();
    // The star in the dump follows the title of the top item.
    EXPECT_NE(dump.find("items=[\"返回\", \"这是一个非常长的问…\"*]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("UINavigationBackButton"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"返回\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"分享\""), std::string::npos) << dump;

    // The title given with the arrow is not clipped.
    auto other = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    other->setLeftArrowBackItemWithWord("返回", "一二三四五六七八九十壹", delegate);
    // Eleven characters arrive whole here, whereas setTitle would have cut them to nine and an
    // ellipsis.
    EXPECT_EQ(other->customItem->title(), "一二三四五六七八九十壹");
}

TEST(NavigationBar, TappingTheArrowAsksTheScreenWhichPopsItself) {
    Stack s;
    ASSERT_EQ(s.nav->viewControllers().size(), 2u);
    // Found by class name, because the bar creates this button itself and offers no field for it.
    auto back = findView(s.screen->bar, "UINavigationBackButton");
    ASSERT_TRUE(back) << s.screen->bar->recursiveDescription();
    // The tap makes the bar ask its delegate; the screen pops itself and answers true, and the bar
    // then pops its own back item. Each of these steps is checked below.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*back));
    EXPECT_EQ(s.screen->popAsks, 1);
    // The stack shrinks as soon as the pop starts; the animation is still running at this point.
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
    EXPECT_EQ(s.screen->bar->items().size(), 1u);  // the bar let its back item go
    shellui::advance(1);
    EXPECT_EQ(s.nav->topViewController(), s.root);
}

TEST(NavigationBar, BackClickPopsOnlyForAControllerDelegate) {
    Stack s;
    // A delegate that is not a view controller: nothing happens.
    auto plain = std::make_shared<PlainDelegate>();
    // Replaces the screen, which had made itself the delegate when its view loaded.
    s.screen->bar->setDelegate(plain);
    s.screen->bar->backClick();
    // Gives a wrongly started pop time to finish, so that it would show in the count.
    shellui::advance(1);
    EXPECT_EQ(s.nav->viewControllers().size(), 2u);

    // No delegate at all: nothing either.
    s.screen->bar->setDelegate(nullptr);
    s.screen->bar->backClick();
    EXPECT_EQ(s.nav->viewControllers().size(), 2u);

    // The screen as delegate: its navigation controller pops it, animated.
    s.screen->bar->setDelegate(s.screen);
    s.screen->bar->backClick();
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
    // Together with the check a second later this shows that the pop was animated and came to an
    // end.
    EXPECT_TRUE(s.nav->isTransitioning());
    shellui::advance(1);
    EXPECT_FALSE(s.nav->isTransitioning());
}

TEST(NavigationBar, WorldRecordsLookHasItsOwnBackButton) {
    Stack s;
    auto bar = s.screen->bar;
    // The bar's delegate is still the screen, set when its view loaded, and the tap at the end
    // depends on that.
    bar->setTopWorldStyle();
    auto left = bar->customItem->leftBarButtonItem();
    ASSERT_TRUE(left);
    // The button sits inside the bar item as a custom view; the cast gives null if it is some
    // other view.
    auto button = std::dynamic_pointer_cast<UIButton>(left->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size.width, 30);
    EXPECT_EQ(button->frame().size.height, 30);
    ASSERT_TRUE(button->backgroundImageForState(UIControlStateNormal));
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->name(), "topWorldBackBG.png");
    ASSERT_TRUE(bar->titleTextAttributes().font);
    EXPECT_TRUE(bar->titleTextAttributes().font->isBold());
    EXPECT_EQ(bar->titleTextAttributes().font->pointSize(), 20);
    EXPECT_TRUE(sameColor(bar->titleTextAttributes().textColor, UIColor::whiteColor()));
    // The background has no accessor here, so it is looked for by picture name among the bar's
    // direct subviews.
    bool hasBackground = false;
    for (auto& v : bar->subviews())
        if (auto iv = std::dynamic_pointer_cast<UIImageView>(v))
            if (iv->image() && iv->image()->name() == "topWorldNavBarBG.png") {
                hasBackground = true;
                EXPECT_EQ(iv->frame().origin.x, 0);
                // The picture keeps its own width and is not stretched to the bar's.
                EXPECT_EQ(iv->frame().size.width, iv->image()->size().width);
            }
    EXPECT_TRUE(hasBackground);

    // Its button runs backClick: the screen goes.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Sending the button's action runs the same path as a direct backClick, so the stack shrinks
    // at once.
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

TEST(NavigationBar, ChangeLeftItemReplacesTheArrowByAPlainButton) {
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    auto delegate = std::make_shared<PlainDelegate>();
    bar->setLeftArrowBackItemWithWord("返回", "设置", delegate);
    // Stands in for a screen with a close action; the count shows that the new button calls the
    // given target.
    struct Target : NSObject {
        int taps = 0;
        void close() { ++taps; }
    };
    auto target = std::make_shared<Target>();
    bar->changeLeftItemWithTitle("关闭", target, &Target::close);
    // The item with the back word is gone and the bar's own item is left with its title, so no
    // arrow is drawn any more.
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"设置"}));
    auto left = bar->customItem->leftBarButtonItem();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->title(), "关闭");
    EXPECT_EQ(left->style(), UIBarButtonItemStyle::Bordered);
    // Fires the item's action directly, without a window or a touch.
    left->sendAction();
    EXPECT_EQ(target->taps, 1);

    // With one item there is nothing to drop: the item stays and gets the button.
    bar->changeLeftItemWithTitle("完成", target, &Target::close);
    // A second call must not drop the last item, or the bar would lose its title and the place for
    // its button.
    EXPECT_EQ(titles(*bar), (std::vector<std::string>{"设置"}));
    EXPECT_EQ(bar->customItem->leftBarButtonItem()->title(), "完成");
}

TEST(NavigationBar, BackButtonForAControllersOwnItem) {
    Stack s;
    // The screen below lends its title to the back button of the one above.
    s.root->setTitle("首页");
    // The placeholder title has to be overwritten by the call.
    auto item = std::make_shared<UIBarButtonItem>("x", UIBarButtonItemStyle::Plain);
    YVNavigationBar::setLeftButtonItemForController(item, s.screen);
    EXPECT_EQ(item->title(), "首页");  // the controller below the top
    EXPECT_EQ(s.screen->navigationItem()->leftBarButtonItem(), item);
    // Without this, the navigation controller's own back button could appear beside the custom
    // one.
    EXPECT_TRUE(s.screen->navigationItem()->hidesBackButton());
    auto normal = item->backgroundImageForState(UIControlStateNormal, UIBarMetrics::Default);
    ASSERT_TRUE(normal);
    EXPECT_TRUE(normal->isResizable());
    // The caps of 14 on the left and 10 on the right keep their size while the middle stretches to
    // fit the title.
    EXPECT_EQ(normal->capInsets().left, 14);
    EXPECT_EQ(normal->capInsets().right, 10);
    ASSERT_TRUE(item->backgroundImageForState(UIControlStateHighlighted, UIBarMetrics::Default));

    // A controller outside a navigation stack: "返回".
    auto alone = std::make_shared<UIViewController>();
    auto other = std::make_shared<UIBarButtonItem>("x", UIBarButtonItemStyle::Plain);
    // With no controller below, there is no title to borrow and the fixed word is used.
    YVNavigationBar::setLeftButtonItemForController(other, alone);
    EXPECT_EQ(other->title(), "返回");
}

TEST(NavigationBar, InfoButtonFormPointsTheBarAtTheController) {
    Stack s;
    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    s.screen->view()->addSubview(bar);
    // No item is passed in; the bar makes its own info button and puts it on its own item.
    bar->setLeftButtonItemTitleForController(nullptr, "帮助", s.screen);
    // The screen has two base classes, so it is cast to the delegate type to compare pointers of
    // the same kind.
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<UINavigationBarDelegate>(s.screen));
    EXPECT_EQ(bar->customItem->title(), "帮助");
    auto left = bar->customItem->leftBarButtonItem();
    ASSERT_TRUE(left);
    auto button = std::dynamic_pointer_cast<UIButton>(left->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), UIButtonType::InfoDark);
    // The tap reaches the screen through the delegate set by the call, and that screen is popped.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

TEST(NavigationBar, HeightAndClippingFollowTheSystemVersion) {
    // For 7.0 and 7.0.6 the two heights differ, 64 against 44, so neither can stand in for the
    // other.
    struct Case {
        std::string version;
        double topBar;         // what the screens give their bar
        bool clips;            // the bar clips its contents before 7.0
        double contansHeight;  // the measuring helper counts 7.0 itself as before
    } cases[] = {
        {"6.1", 44, true, 44},    {"6.1.3", 44, true, 44}, {"7.0", 64, false, 44},
        {"7.0.6", 64, false, 44}, {"7.1", 64, false, 64},  {"8.1.2", 64, false, 64},
    };
    for (const auto& c : cases) {
        // Has to come before the bar is built, as clipping is decided for the version in force at
        // that time.
        yv::DeviceProfile::current().systemVersion = c.version;
        EXPECT_EQ(YVTopBarHeight(), c.topBar) << c.version;
        YVNavigationBar bar(CGRectMake(0, 0, 320, YVTopBarHeight()));
        EXPECT_EQ(bar.clipsToBounds(), c.clips) << c.version;
        EXPECT_EQ(Contans().navigationBarHeight(), c.contansHeight) << c.version;
    }
}

TEST(NavigationBar, SetupGlobalStylesBarsMadeAfterwards) {
    // Returns a word for a missing colour, so that a failed comparison prints something readable
    // instead of dereferencing null.
    auto hex = [](const UIColorRef& c) { return c ? c->hexString() : std::string("none"); };
    // System 7 and later.
    YVNavigationBar::setupGlobal();
    {
        // Built after setupGlobal, because the appearance is taken up by bars made from then on.
        YVNavigationBar bar(CGRectMake(0, 0, 320, 64));
        EXPECT_EQ(hex(bar.tintColor()), "#0C82DA");
        const auto& title = bar.titleTextAttributes();
        EXPECT_EQ(hex(title.textColor), "#222222");
        EXPECT_EQ(hex(title.textShadowColor), "#FFFFFF");
        ASSERT_TRUE(title.textShadowOffset);
        EXPECT_EQ(title.textShadowOffset->height, 1);
        ASSERT_TRUE(title.font);
        EXPECT_EQ(title.font->pointSize(), 20);
        EXPECT_FALSE(title.font->isBold());
        EXPECT_EQ(bar.barStyle(), UIBarStyle::Default);
        const auto& look = UIBarButtonItem::appearance();
        EXPECT_EQ(look.backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics::Default), UIOffsetMake(-1, 0));
        // From system 7 on no picture is set behind the back button, in contrast to the older look
        // checked below.
        EXPECT_FALSE(look.backButtonBackgroundImageForState(UIControlStateNormal, UIBarMetrics::Default));
        for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted}) {
            auto it = look.titleTextAttributes.find(state);
            // The iterator is used in the next lines, so a state without an entry must stop the
            // test here.
            ASSERT_NE(it, look.titleTextAttributes.end());
            EXPECT_EQ(hex(it->second.textColor), "#0C82DA");
            EXPECT_EQ(it->second.font->pointSize(), 17);
        }
    }
    // Before system 7.
    UIApplication::resetForTesting();
    // Changed before setupGlobal runs, since that call picks the look by version.
    yv::DeviceProfile::current().systemVersion = "6.1";
    YVNavigationBar::setupGlobal();
    {
        YVNavigationBar bar(CGRectMake(0, 0, 320, 44));
        EXPECT_EQ(hex(bar.tintColor()), "#F0F2F4");
        EXPECT_EQ(hex(bar.titleTextAttributes().textColor), "#222222");
        EXPECT_EQ(bar.barStyle(), UIBarStyle::Black);
        const auto& look = UIBarButtonItem::appearance();
        // The older look moves the back title by (5, 1), where the newer one uses (-1, 0).
        EXPECT_EQ(look.backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics::Default), UIOffsetMake(5, 1));
        for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted}) {
            auto image = look.backButtonBackgroundImageForState(state, UIBarMetrics::Default);
            ASSERT_TRUE(image);
            EXPECT_TRUE(image->isResizable());
            EXPECT_EQ(image->capInsets().left, 12);
            // Both states use the same picture, so a pressed back button gets no separate image.
            EXPECT_EQ(image->name(), "navLeft.png");
        }
    }
}
