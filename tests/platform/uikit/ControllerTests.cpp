/*
 * Checks the order in which view controllers load, appear and disappear when they are shown by a
 * window, a navigation stack, a modal presentation or a tab bar, and how the bars look and react
 * to taps. Logging controllers write into one shared list, so events of several controllers can be
 * compared as a single sequence. Animated changes start at once but finish on the main run loop's
 * clock, which the tests move by hand. The last test uses the same clock to time the heap release
 * after a screen has gone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/HeapRelease.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

using uitest::LoggingController;
using Log = std::vector<std::string>;

namespace {
// Gives a test one key window and one log for all controllers it makes, so their events are
// interleaved as they happened.
struct Fixture {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<UIWindow> window = testenv::keyWindow(uitest::kWindowTag);
    std::shared_ptr<LoggingController> make(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
    // The window shows `root`; the log starts empty.
    void show(const std::shared_ptr<UIViewController>& root) {
        // The root appears while it is being set, and clearing afterwards removes those entries.
        // Expected logs therefore start with the first action of the test and do not show the root
        // loading.
        window->setRootViewController(root);
        log->clear();
    }
};

// Searches depth first, the view itself before its subviews, and returns the first match, or null
// when the tree has no back button. Callers that dereference the result rely on the bar having a
// second item.
std::shared_ptr<UIView> findBackButton(UIView& v) {
    if (v.className() == "UINavigationBackButton") return v.self<UIView>();
    for (auto& s : v.subviews())
        if (auto b = findBackButton(*s)) return b;
    return nullptr;
}
}  // namespace

TEST(ViewControllerAppearance, RootOfAWindowAndChildren) {
    auto log = std::make_shared<Log>();
    auto root = std::make_shared<LoggingController>("root", log);
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    // Setting the root does not even load its view; viewDidLoad comes only when the window is
    // shown.
    EXPECT_TRUE(log->empty()) << "a hidden window shows nothing yet";
    window->makeKeyAndVisible();
    EXPECT_EQ(*log, (Log{"root.viewDidLoad", "root.viewWillAppear", "root.viewDidAppear"}));
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), window);

    // A child added to a visible parent appears; removing its view makes it disappear.
    log->clear();
    auto child = std::make_shared<LoggingController>("child", log);
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root.get());
    child->view()->removeFromSuperview();
    // Joining and the didMove call leave no entries; the events follow the view entering and
    // leaving the visible tree.
    EXPECT_EQ(*log, (Log{"child.viewDidLoad", "child.viewWillAppear", "child.viewDidAppear", "child.viewWillDisappear",
                         "child.viewDidDisappear"}));

    // Replacing the root makes the old one disappear; children in its view go along.
    root->view()->addSubview(child->view());
    // Cleared after the child is put back, so its second appearance is not part of the comparison
    // below.
    log->clear();
    auto other = std::make_shared<LoggingController>("other", log);
    window->setRootViewController(other);
    // Each phase runs through parent and child before the next one begins, and the new root is
    // loaded only after the old one has fully gone.
    EXPECT_EQ(*log,
              (Log{"root.viewWillDisappear", "child.viewWillDisappear", "root.viewDidDisappear",
                   "child.viewDidDisappear", "other.viewDidLoad", "other.viewWillAppear", "other.viewDidAppear"}));
}

TEST(NavigationController, PushAndPopWithoutAnimation) {
    Fixture f;
    auto a = f.make("A"), b = f.make("B");
    auto nav = std::make_shared<UINavigationController>(a);
    f.show(nav);
    nav->pushViewController(b, false);
    // The new view is loaded first, then both controllers get their "will" calls, then both their
    // "did" calls, with the leaving one ahead each time. Pop keeps the same order without the
    // loading.
    EXPECT_EQ(*f.log, (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                           "B.viewDidAppear"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{a, b}));
    EXPECT_EQ(b->navigationController(), nav);
    // One container view lies between the navigation controller's view and the content.
    EXPECT_EQ(b->view()->superview()->superview(), nav->view());
    // A covered controller stays in the stack, but its view is taken out of the tree.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(nav->navigationBar()->items().size(), 2u);

    f.log->clear();
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);
    EXPECT_EQ(*f.log, (Log{"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST(NavigationController, AnimatedTransitionsRunOnTheClock) {
    Fixture f;
    auto a = f.make("A"), b = f.make("B"), c = f.make("C");
    auto nav = std::make_shared<UINavigationController>(a);
    f.show(nav);
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->topViewController(), b) << "the stack changes at once";
    EXPECT_EQ(*f.log, (Log{"B.viewDidLoad", "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)"}));
    EXPECT_NE(a->view()->superview(), nullptr) << "both views show during the slide";
    // Stops just before the end and then steps 0.02 across it, so the check pins down the moment
    // without depending on exact equality of times.
    yv::RunLoop::main().fastForwardBy(UINavigationController::kTransitionDuration - 0.01);
    EXPECT_EQ(f.log->size(), 3u);
    yv::RunLoop::main().fastForwardBy(0.02);
    EXPECT_EQ(*f.log, (Log{"B.viewDidLoad", "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)",
                           "A.viewDidDisappear(animated)", "B.viewDidAppear(animated)"}));
    EXPECT_EQ(a->view()->superview(), nullptr);

    // A push during a running transition completes that one first.
    nav->popViewControllerAnimated(true);
    // Drops the "will" entries of the pop, which leaves only what the next push causes.
    f.log->clear();
    nav->pushViewController(c, true);
    // The first two entries finish the interrupted pop; only then does C load and the new
    // transition begin with A as the leaving controller.
    EXPECT_EQ(*f.log, (Log{"B.viewDidDisappear(animated)", "A.viewDidAppear(animated)", "C.viewDidLoad",
                           "A.viewWillDisappear(animated)", "C.viewWillAppear(animated)"}));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{a, c}));
    // B was removed by the pop, and finishing that pop early also cut its link to the parent.
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(c->appearState(), UIViewController::AppearState::Appeared);
}

TEST(NavigationController, PopToRootSkipsTheMiddleAndTheBackButtonPops) {
    Fixture f;
    auto a = f.make("A"), b = f.make("B"), c = f.make("C");
    a->setTitle("首页");
    auto nav = std::make_shared<UINavigationController>(a);
    f.show(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    f.log->clear();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The removed controllers come back in stack order, lowest first. B leaves no log entry
    // because it was covered by C and so was not visible.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{b, c}));
    EXPECT_EQ(*f.log, (Log{"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}));
    // A target that is not in the stack changes nothing and gives an empty list.
    EXPECT_EQ(nav->popToViewController(f.make("stranger"), false).size(), 0u);

    // The bar's back button (titled with the previous title) pops the top controller.
    nav->pushViewController(b, false);
    // Lets the bar lay itself out before its button is searched for and tapped.
    nav->view()->layoutIfNeeded();
    auto back = findBackButton(*nav->navigationBar());
    ASSERT_NE(back, nullptr);
    EXPECT_NE(nav->navigationBar()->recursiveDescription().find("title=\"首页\""), std::string::npos);
    f.log->clear();
    yv::UITouchSimulation::tapView(*back);
    // A tap on the back button pops with animation, so the clock has to run before A counts as
    // appeared.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(f.log->back(), "A.viewDidAppear(animated)");

    // With the bar hidden the content fills the view and the bar takes no taps.
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(a->view()->frame(), nav->view()->bounds());
}

namespace {
class BarDelegate : public UINavigationBarDelegate {
public:
    // The answer to every question about popping; the test flips it between two taps.
    bool allow = true;
    std::vector<std::string> asked;
    bool navigationBarShouldPopItem(UINavigationBar*, UINavigationItem* item) override {
        asked.push_back(item->title());
        return allow;
    }
};
}  // namespace

TEST(NavigationBar, StandaloneBarAsksItsDelegateBeforePopping) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 64));
    window->addSubview(bar);
    auto custom = std::make_shared<UINavigationItem>();
    bar->pushNavigationItem(custom, false);
    auto delegate = std::make_shared<BarDelegate>();
    bar->setDelegate(delegate);
    custom->setTitle("问题详情");
    // A back button needs an item below the top one, so the bar is given two. The custom item was
    // already in the bar and got its title there; it is now reused as the top item.
    bar->setItems({std::make_shared<UINavigationItem>("返回"), custom});
    auto right = std::make_shared<UIBarButtonItem>("分享", UIBarButtonItemStyle::Plain);
    custom->setRightBarButtonItem(right);
    std::string dump = bar->recursiveDescription();
    EXPECT_NE(dump.find("UINavigationBackButton"), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"问题详情\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("title=\"分享\""), std::string::npos) << dump;

    delegate->allow = false;
    yv::UITouchSimulation::tapView(*findBackButton(*bar));
    // The delegate is asked about the item that would leave, not the one that would be revealed.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"问题详情"}));
    EXPECT_EQ(bar->items().size(), 2u);
    delegate->allow = true;
    bar->layoutIfNeeded();
    // The button is looked up again after the layout instead of reusing the earlier one, so the
    // tap goes to the button now in the bar.
    yv::UITouchSimulation::tapView(*findBackButton(*bar));
    EXPECT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(bar->topItem()->title(), "返回");
    // An item that was popped no longer points to its bar.
    EXPECT_EQ(custom->bar(), nullptr);
}

TEST(ModalPresentation, PresentAndDismissInOrderWithCompletions) {
    Fixture f;
    auto root = f.make("root"), modal = f.make("modal");
    f.show(root);
    std::vector<std::string> done;
    root->presentViewController(modal, true, [&] { done.push_back("presented"); });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(*f.log, (Log{"modal.viewDidLoad", "root.viewWillDisappear(animated)", "modal.viewWillAppear(animated)"}));
    EXPECT_TRUE(done.empty());
    // Moving the clock by exactly the transition time is enough to finish; the completion has run
    // by then too.
    yv::RunLoop::main().fastForwardBy(UIViewController::kModalTransitionDuration);
    EXPECT_EQ(*f.log, (Log{"modal.viewDidLoad", "root.viewWillDisappear(animated)", "modal.viewWillAppear(animated)",
                           "root.viewDidDisappear(animated)", "modal.viewDidAppear(animated)"}));
    EXPECT_EQ(done, (std::vector<std::string>{"presented"}));
    EXPECT_EQ(root->view()->window(), nullptr) << "a full-screen presentation covers the presenter";
    EXPECT_EQ(modal->view()->frame(), f.window->bounds());

    // Presenting again, or from a controller that is not on screen, is refused.
    auto extra = f.make("extra");
    // A refused presentation drops its completion, so "wrong" must not show up and the count stays
    // at 1.
    root->presentViewController(extra, false, [&] { done.push_back("wrong"); });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(done.size(), 1u);

    f.log->clear();
    modal->dismissViewControllerAnimated(true, [&] { done.push_back("dismissed"); });
    // The presenter starts to reappear as soon as the dismissal begins, while both completions
    // wait for the end of their transition.
    EXPECT_EQ(*f.log, (Log{"modal.viewWillDisappear(animated)", "root.viewWillAppear(animated)"}));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(*f.log, (Log{"modal.viewWillDisappear(animated)", "root.viewWillAppear(animated)",
                           "modal.viewDidDisappear(animated)", "root.viewDidAppear(animated)"}));
    EXPECT_EQ(done, (std::vector<std::string>{"presented", "dismissed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(root->view()->window(), f.window);
}

TEST(ModalPresentation, AControllerInsideAPresentedNavigationDismissesIt) {
    Fixture f;
    auto root = f.make("root"), login = f.make("login");
    f.show(root);
    auto nav = std::make_shared<UINavigationController>(login);
    nav->setNavigationBarHidden(true);
    root->presentViewController(nav, false);
    // The navigation controller is what was presented; its child finds the presenter through it.
    EXPECT_EQ(login->presentingViewController(), root);
    EXPECT_EQ(login->appearState(), UIViewController::AppearState::Appeared);
    bool completed = false;
    // The call travels the same way: the child was not presented itself, so the navigation
    // controller around it is dismissed, and without animation the completion runs before the call
    // returns.
    login->dismissViewControllerAnimated(false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(login->appearState(), UIViewController::AppearState::Disappeared);
    EXPECT_EQ(root->appearState(), UIViewController::AppearState::Appeared);
    // Nothing presented: nothing happens.
    root->dismissViewControllerAnimated(false, [&] { completed = false; });
    // The second completion would have set the flag to false, so true shows that it was not
    // called.
    EXPECT_TRUE(completed);
}

namespace {
class TabDelegate : public UITabBarControllerDelegate {
public:
    std::vector<std::string> log;
    bool allow = true;
    bool tabBarControllerShouldSelectViewController(UITabBarController*, UIViewController* vc) override {
        log.push_back("should:" + vc->title());
        return allow;
    }
    void tabBarControllerDidSelectViewController(UITabBarController* tbc, UIViewController* vc) override {
        // The index is read during the callback, so the entry also proves that the selection had
        // changed before the delegate was told.
        log.push_back("did:" + vc->title() + "@" + std::to_string(tbc->selectedIndex()));
    }
};
}  // namespace

TEST(TabBarController, TapsCallTheDelegateCodeDoesNot) {
    Fixture f;
    std::vector<std::shared_ptr<UIViewController>> tabs;
    std::vector<std::shared_ptr<LoggingController>> roots;
    // Each tab is a navigation controller around a logging root, both with the same title. The
    // delegate log takes its names from the outer one, the appearance log from the inner one.
    for (const char* name : {"悠维", "答答", "精彩", "我的"}) {
        auto root = f.make(name);
        root->setTitle(name);
        auto nav = std::make_shared<UINavigationController>(root);
        nav->setNavigationBarHidden(true);
        nav->setTitle(name);
        roots.push_back(root);
        tabs.push_back(nav);
    }
    auto tbc = std::make_shared<UITabBarController>();
    auto delegate = std::make_shared<TabDelegate>();
    tbc->setDelegate(delegate);
    tbc->setViewControllers(tabs);
    EXPECT_EQ(tbc->selectedIndex(), 0);
    f.show(tbc);
    EXPECT_EQ(tbc->view()->subviews().size(), 2u);
    // The bar is the last subview and so lies above the content.
    EXPECT_EQ(tbc->view()->subviews()[1], tbc->tabBar());
    // The bar is 49 high and sits at the bottom of a 568 point screen, from y = 519 down.
    EXPECT_EQ(tbc->tabBar()->frame(), CGRectMake(0, 568 - 49, 320, 49));
    EXPECT_EQ(tbc->tabBar()->itemButtons().size(), 4u);

    // A tap on the third tab.
    yv::UITouchSimulation::tap({200, 540});
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should:精彩", "did:精彩@2"}));
    EXPECT_EQ(tbc->selectedIndex(), 2);
    // A tab's view is loaded when the tab is first selected, which is why loading opens the
    // sequence.
    EXPECT_EQ(*f.log, (Log{"精彩.viewDidLoad", "悠维.viewWillDisappear", "精彩.viewWillAppear", "悠维.viewDidDisappear",
                           "精彩.viewDidAppear"}));
    EXPECT_TRUE(tbc->tabBar()->itemButtons()[2]->isSelected());

    // Selecting in code does not ask the delegate; a refusing delegate keeps the selection.
    delegate->log.clear();
    tbc->setSelectedIndex(3);
    EXPECT_TRUE(delegate->log.empty());
    delegate->allow = false;
    yv::UITouchSimulation::tap({40, 540});
    // There is no "did" entry after a refusal, so the delegate hears of a selection only when it
    // takes place.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should:悠维"}));
    EXPECT_EQ(tbc->selectedIndex(), 3);

    // Pushing a controller that hides the bottom bar hides the tab bar; a tap on the selected
    // tab takes its navigation controller back to the root.
    delegate->allow = true;
    auto detail = f.make("detail");
    detail->setHidesBottomBarWhenPushed(true);
    auto nav = std::static_pointer_cast<UINavigationController>(tabs[3]);
    nav->pushViewController(detail, false);
    EXPECT_TRUE(tbc->tabBar()->isHidden());
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tbc->tabBar()->isHidden());
    // This controller leaves the bar visible, which the following tap needs.
    nav->pushViewController(f.make("plain"), false);
    yv::UITouchSimulation::tap({300, 540});
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Tapping the tab that is already selected still tells the delegate, besides popping the stack
    // to its root.
    EXPECT_EQ(delegate->log.back(), "did:我的@3");
}

namespace {
// Returns the first view of type T that passes the match, parents before children, or null. T has
// to be named by the caller because it cannot be deduced from a lambda.
template <class T>
std::shared_ptr<T> findView(UIView& v, const std::function<bool(T&)>& match) {
    // The match runs only on views that really are a T. The template keyword is needed because t's
    // type depends on T; without it the angle bracket would be read as less-than.
    if (auto t = dynamic_cast<T*>(&v); t && match(*t)) return t->template self<T>();
    for (auto& s : v.subviews())
        if (auto found = findView<T>(*s, match)) return found;
    return nullptr;
}
}  // namespace

TEST(NavigationBar, AppearanceAppliesToBarsMadeLater) {
    // Made before any appearance is set, to show later that such bars are not changed afterwards.
    auto early = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44));
    auto blue = UIColor::colorWithRed(0x0C / 255.0, 0x82 / 255.0, 0xDA / 255.0);
    UITextAttributes title;
    title.textColor = UIColor::colorWithRed(0x22 / 255.0, 0x22 / 255.0, 0x22 / 255.0);
    title.textShadowColor = UIColor::whiteColor();
    title.textShadowOffset = CGSize{0, 1};
    title.font = UIFont::systemFontOfSize(20);
    UINavigationBar::appearance().setTitleTextAttributes(title);
    UINavigationBar::appearance().setTintColor(blue);
    UITextAttributes item;
    item.textColor = blue;
    item.font = UIFont::systemFontOfSize(17);
    // Set for the normal state only; the last check reads another state and gets the same font.
    UIBarButtonItem::appearance().setTitleTextAttributes(item, UIControlStateNormal);
    auto navLeft = UIImage::imageWithPixels(30, 30, std::vector<uint32_t>(900, 0xFF808080))
                       ->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 12, 0, 0));
    UIBarButtonItem::appearance().setBackButtonBackgroundImage(navLeft, UIControlStateNormal, UIBarMetrics::Default);
    UIBarButtonItem::appearance().setBackButtonTitlePositionAdjustment({5, 1}, UIBarMetrics::Default);

    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 64));
    auto top = std::make_shared<UINavigationItem>("详情");
    top->setRightBarButtonItem(std::make_shared<UIBarButtonItem>("分享", UIBarButtonItemStyle::Bordered));
    // The first item supplies the title of the back button, the second the title label and the
    // share button.
    bar->setItems({std::make_shared<UINavigationItem>("首页"), top});
    bar->layoutIfNeeded();
    // Title and buttons are found by their text, so the test does not depend on how the bar nests
    // its views.
    auto label = findView<UILabel>(*bar, [](UILabel& l) { return l.text() == "详情"; });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font()->pointSize(), 20);
    EXPECT_TRUE(sameColor(label->textColor(), title.textColor));
    EXPECT_TRUE(sameColor(label->shadowColor(), UIColor::whiteColor()));
    EXPECT_TRUE(sameColor(bar->tintColor(), blue));
    auto share = findView<UIButton>(*bar, [](UIButton& b) { return b.currentTitle() == "分享"; });
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(sameColor(share->currentTitleColor(), blue));
    EXPECT_EQ(share->titleLabel()->font()->pointSize(), 17);
    auto back = findView<UIButton>(*bar, [](UIButton& b) { return b.currentTitle() == "首页"; });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->currentBackgroundImage(), navLeft);
    // The adjustment {5, 1} becomes opposite insets, left 5 with right -5 and top 1 with bottom
    // -1. This shifts the title by 5 and 1 without changing the room it has.
    EXPECT_EQ(back->titleEdgeInsets(), UIEdgeInsetsMake(1, 5, -1, -5));
    EXPECT_EQ(early->titleTextAttributes().font, nullptr) << "bars made before keep their look";
    EXPECT_EQ(std::make_shared<UIBarButtonItem>("x", UIBarButtonItemStyle::Plain)
                  ->titleTextAttributesForState(UIControlStateHighlighted)
                  .font,
              item.font)
        << "a state without attributes shows the normal ones";
}

TEST(ViewControllerAppearance, AScreenThatWentAwayGivesTheHeapsFreePagesBackOnceCalm) {
    using Controller = std::shared_ptr<UIViewController>;
    struct Case {
        const char* how;
        // The release is timed from the end of the transition, and popping and dismissing have
        // their own durations.
        double transition;
        // Shows `b` over `a` at once and returns what makes `b` leave, animated.
        std::function<std::function<void()>(Fixture&, Controller a, Controller b)> show;
    };
    const Case cases[] = {
        {"popped", UINavigationController::kTransitionDuration,
         [](Fixture& f, Controller a, Controller b) -> std::function<void()> {
             auto nav = std::make_shared<UINavigationController>(a);
             f.show(nav);
             nav->pushViewController(b, false);
             // The returned function holds the navigation controller by value, so it can still be
             // used after show has returned.
             return [nav] { nav->popViewControllerAnimated(true); };
         }},
        {"dismissed", UIViewController::kModalTransitionDuration,
         [](Fixture& f, Controller a, Controller b) -> std::function<void()> {
             f.show(a);
             a->presentViewController(b, false);
             return [b] { b->dismissViewControllerAnimated(true); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Fixture f;
        size_t released = 0;
        // Puts a counter in place of the release action, so the test sees when and how often it
        // would run.
        yv::HeapRelease::resetForTesting([&] { ++released; });
        auto leave = c.show(f, f.make("A"), f.make("B"));
        yv::RunLoop::main().fastForwardBy(60);  // what showing B asked for is done
        // Showing B may have caused releases of its own; from here only those caused by leaving
        // count.
        released = 0;
        leave();
        // The wait is the transition plus the calm delay. Stopping 0.01 short of it must give
        // none, and 0.02 more must give exactly one.
        yv::RunLoop::main().fastForwardBy(c.transition + yv::HeapRelease::kCalmDelay - 0.01);
        EXPECT_EQ(released, 0u) << "not while the screen leaves, nor right after";
        yv::RunLoop::main().fastForwardBy(0.02);
        EXPECT_EQ(released, 1u);
        // A long quiet time adds no further release: one departure gives one.
        yv::RunLoop::main().fastForwardBy(60);
        EXPECT_EQ(released, 1u);
        // The installed block refers to the local counter, so it has to be replaced before the
        // counter goes out of scope at the end of this pass.
        yv::HeapRelease::resetForTesting();
    }
}
