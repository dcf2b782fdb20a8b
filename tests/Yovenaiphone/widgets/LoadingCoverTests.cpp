// The loading cover: its texts, one cover at a time, touches below the bar, its place by system
// version, the fading dismissal and the games' own covers.
#include <gtest/gtest.h>

#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/ShellUITestSupport.h"

namespace {
// Pairs a new key window with the manager that LoadingScreen also reaches through
// defaultManager(). The manager is shared, so a cover left up by one Cover can still be its
// current one when the next Cover is made; loops that build several dismiss their cover before the
// window goes.
struct Cover {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<YVLoadingCoverManager> manager = YVLoadingCoverManager::defaultManager();

    // Covers on the window now.
    int coversOnWindow() const {
        // Recognises a cover by shape, not identity: a direct child of the window at x 0, 320
        // wide, with at least one subview. A full-width view with children added by a test would
        // be counted too, while the narrower buttons used here are not.
        int n = 0;
        for (auto& v : window->subviews())
            if (v->frame().origin.x == 0 && v->frame().size.width == 320 && v->subviews().size() >= 1) ++n;
        return n;
    }
};

// Counts the actions it receives, so a test can tell a swallowed touch (count unchanged) from one
// delivered exactly once.
struct Tappable : NSObject {
    int taps = 0;
    void tapped() { ++taps; }
};
}  // namespace

TEST(LoadingCover, ShowsTheTextsTheScreensPass) {
    // The texts differ in their endings (nothing, the ellipsis character, three full stops), so
    // the label has to show the string byte for byte without normalising it.
    for (std::string text : {"加载中", "加载中…", "寻找答案中...", "请稍候…"}) {
        Cover c;
        c.manager->showLoadingWithContent(text);
        // Must stop the test here, because the next checks dereference the label.
        ASSERT_TRUE(c.manager->textLabel);
        EXPECT_EQ(c.manager->textLabel->text(), text);
        EXPECT_EQ(c.manager->textLabel->textColor()->hexString(), "#999999");
        EXPECT_EQ(c.manager->textLabel->font()->pointSize(), 14);
        EXPECT_EQ(c.manager->textLabel->textAlignment(), NSTextAlignment::Center);
        // Searching the window's dump shows that the label and both pictures really hang in the
        // view tree; the manager's fields alone would not prove that.
        std::string dump = c.window->recursiveDescription();
        EXPECT_NE(dump.find("text=\"" + text + "\""), std::string::npos) << dump;
        EXPECT_NE(dump.find("loading_big.png"), std::string::npos) << dump;
        EXPECT_NE(dump.find("loading_logo_big.png"), std::string::npos) << dump;
        // The next pass builds a new window, so the shared manager has to let go of this cover
        // first.
        c.manager->dismissLoading();
    }
}

TEST(LoadingCover, LaysOutLogoRingAndTextUnderTheBar) {
    Cover c;
    c.manager->showLoadingWithContent("加载中");
    auto cover = c.manager->loadingView;
    ASSERT_TRUE(cover);
    // The window is 320 by 568 and the bar takes the top 64 points, which leaves a cover 504
    // points high.
    EXPECT_EQ(cover->frame(), CGRectMake(0, 64, 320, 568 - 64));
    EXPECT_EQ(cover->superview(), c.window);
    // In the cover's own coordinates this is a third of the way down: 504 / 3 = 168, which is 168
    // + 64 = 232 in the window.
    const CGPoint middle = CGPointMake(160, (568 - 64) / 3.0);
    EXPECT_EQ(c.manager->indicatorBG->center(), middle);
    EXPECT_EQ(c.manager->indicatorCircle->center(), middle);
    // The label's centre depends on the ring's height, so a ring picture of another size moves the
    // text with it: 168 + height + 10.
    EXPECT_EQ(c.manager->textLabel->center().y, middle.y + c.manager->indicatorCircle->frame().size.height + 10);
    // Only the ring turns, 0.7 seconds a turn.
    auto spin = std::dynamic_pointer_cast<CABasicAnimation>(
        c.manager->indicatorCircle->layer()->animationForKey(YVLoadingCoverManager::kSpinAnimationKey));
    // The cast yields null both when no animation is stored under the key and when it is of
    // another kind, so this one check covers both before the pointer is used.
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    EXPECT_DOUBLE_EQ(spin->duration, 0.7);
    EXPECT_FALSE(c.manager->indicatorBG->layer()->hasAnimations());
}

TEST(LoadingCover, OneCoverAtATime) {
    Cover c;
    c.manager->showLoadingWithContent("第一次");
    // Holding the first cover keeps it alive after the manager replaces it, so its missing
    // superview can still be checked.
    auto first = c.manager->loadingView;
    c.manager->showLoadingWithContent("第二次");
    EXPECT_FALSE(first->superview());
    // The second call has to remove the old cover in the same step, since no time is advanced
    // between the calls.
    EXPECT_EQ(c.coversOnWindow(), 1);
    std::string dump = c.window->recursiveDescription();
    EXPECT_EQ(dump.find("第一次"), std::string::npos);
    EXPECT_NE(dump.find("第二次"), std::string::npos);

    // Without a text: logo and ring, no label.
    c.manager->showLoading();
    EXPECT_FALSE(c.manager->textLabel);
    // Logo and ring make two; a leftover label from the previous cover would make three.
    EXPECT_EQ(c.manager->loadingView->subviews().size(), 2u);
    EXPECT_EQ(c.coversOnWindow(), 1);

    // Dismissing leaves nothing; doing it again changes nothing.
    c.manager->dismissLoading();
    EXPECT_FALSE(c.manager->loadingView);
    // This window has no root view controller, so once the cover is gone its list of subviews must
    // be completely empty.
    EXPECT_EQ(c.window->subviews().size(), 0u);
    c.manager->dismissLoading();
    EXPECT_EQ(c.window->subviews().size(), 0u);
}

TEST(LoadingCover, SwallowsTouchesBelowTheBarOnly) {
    Cover c;
    auto target = std::make_shared<Tappable>();
    // Spans 200 to 244 from the top, well inside the area that a cover starting at 64 takes over.
    auto button = std::make_shared<UIButton>(CGRectMake(20, 200, 120, 44));
    button->addTarget(target, &Tappable::tapped, UIControlEventTouchUpInside);
    c.window->addSubview(button);
    auto barTarget = std::make_shared<Tappable>();
    // Ends at 20 + 44 = 64, exactly where the cover begins, so a cover starting higher would
    // overlap it and could take its taps.
    auto barButton = std::make_shared<UIButton>(CGRectMake(0, 20, 60, 44));  // where the back arrow is
    barButton->addTarget(barTarget, &Tappable::tapped, UIControlEventTouchUpInside);
    c.window->addSubview(barButton);

    c.manager->showLoadingWithContent("加载中");
    // The cover was added after both buttons and so lies in front of them; the tap has to stop
    // there instead of reaching the target behind.
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(target->taps, 0);
    yv::UITouchSimulation::tapView(*barButton);
    EXPECT_EQ(barTarget->taps, 1);

    c.manager->dismissLoading();
    // The same tap on the same button now arrives, which shows that the cover alone had held it
    // back.
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(target->taps, 1);
}

TEST(LoadingCover, StartsUnderTheBarOfTheSystemVersion) {
    struct Case {
        std::string version;
        double top;
    } cases[] = {{"6.1", 44}, {"7.0", 64}, {"8.1", 64}};
    for (const auto& k : cases) {
        // Set before the cover is laid, because its top edge is chosen from the system version: 44
        // for 6.1, and 64 for 7.0 and 8.1.
        yv::DeviceProfile::current().systemVersion = k.version;
        Cover c;
        c.manager->showLoading();
        EXPECT_EQ(c.manager->loadingView->frame().origin.y, k.top) << k.version;
        c.manager->showIdiomLoading();
        // The idiom spinner sits 73 points from the top of the window either way.
        CGRect f =
            c.manager->idiomIndicatorCircle->convertRectToView(c.manager->idiomIndicatorCircle->bounds(), nullptr);
        // Converting to a null view gives window coordinates, so the expected 73 holds whether the
        // bar ends at 44 or at 64.
        EXPECT_EQ(f.origin.y, 73) << k.version;
        c.manager->dismissIdiomLoading();
    }
}

// The message shows on a fresh cover whose spinner keeps turning until, after 1.5 seconds, ring
// and logo fade out together over a second; the text stays until the cover goes at 2.5 seconds.
TEST(LoadingCover, DismissWithTextFadesTheSpinnerThenGoes) {
    Cover c;
    c.manager->showLoading();
    c.manager->dismissLoadingWithContent("加载失败");
    // Read after the dismissing call, because the message goes on a new cover and the one from
    // showLoading is no longer current.
    auto cover = c.manager->loadingView;
    ASSERT_TRUE(cover);
    // Ring and label are held locally so that the checks below keep following the same views while
    // the manager works through its delayed steps.
    auto ring = c.manager->indicatorCircle;
    auto label = c.manager->textLabel;
    EXPECT_EQ(label->text(), "加载失败");
    EXPECT_FALSE(ring->isHidden());
    EXPECT_TRUE(ring->layer()->animationForKey(YVLoadingCoverManager::kSpinAnimationKey)) << "the ring turns";

    shellui::advance(1.4);
    // At 1.4 seconds the fade, due at 1.5, has not begun, so logo and ring are still drawn fully
    // opaque.
    for (auto* part : {c.manager->indicatorBG.get(), ring.get()}) EXPECT_GT(shellui::drawnAlpha(*part), 0.99);
    EXPECT_TRUE(ring->layer()->animationForKey(YVLoadingCoverManager::kSpinAnimationKey)) << "still turning";
    shellui::advance(0.6);  // 2.0: half faded
    // The fade runs from 1.5 to 2.5, so at 1.4 + 0.6 = 2.0 the alpha is 1 - 0.5 / 1 = 0.5. The
    // tolerance leaves room for the step of the simulated clock.
    for (auto* part : {c.manager->indicatorBG.get(), ring.get()}) EXPECT_NEAR(shellui::drawnAlpha(*part), 0.5, 0.05);
    EXPECT_GT(shellui::drawnAlpha(*label), 0.99);
    EXPECT_TRUE(cover->superview());
    shellui::advance(0.45);  // 2.45: the text still shows
    // Together with the check at 2.55 this brackets the removal within a tenth of a second around
    // 2.5.
    EXPECT_TRUE(cover->superview());
    shellui::advance(0.1);  // 2.55: gone
    EXPECT_FALSE(cover->superview());
    EXPECT_FALSE(c.manager->loadingView);
}

TEST(LoadingCover, ACoverShownMeanwhileStays) {
    Cover c;
    c.manager->dismissLoadingWithContent("没有找到");
    // Lands inside the fade from 1.5 to 2.5, while the first cover's removal is still pending.
    shellui::advance(1.8);
    c.manager->showLoadingWithContent("加载中...");  // another request
    auto second = c.manager->loadingView;
    // Runs far past the moment when the first message was due to go. The delayed removal must act
    // on its own cover and not on whichever is current by then.
    shellui::advance(5);
    EXPECT_EQ(c.manager->loadingView, second);
    EXPECT_TRUE(second->superview());
    // The new ring must not inherit the fade that was under way on the old one.
    EXPECT_GT(shellui::drawnAlpha(*c.manager->indicatorCircle), 0.99);
}

// A cover belongs to the screen on top when it shows and goes as that screen goes (pushed over,
// popped, its tab left by code), of whatever kind; the cover an incoming screen lays as its view
// loads is that screen's.
TEST(LoadingCover, GoesWithTheScreenItCovers) {
    // Lays its cover from viewDidLoad, which runs while the push is being carried out, so the
    // cover is already there as the previous screen leaves.
    struct LoadingScreen : UIViewController {
        void viewDidLoad() override { YVLoadingCoverManager::defaultManager()->showLoadingWithContent("加载中..."); }
    };
    Cover c;
    auto first = std::make_shared<UIViewController>();
    auto nav = std::make_shared<UINavigationController>(first);
    auto other = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, other});
    c.window->setRootViewController(tabs);
    // Lets the tab and navigation controllers settle, so that a screen is on top before the first
    // cover is laid over it.
    shellui::advance(0.1);

    c.manager->dismissLoadingWithContent("问题不存在或已被删除");
    auto message = c.manager->loadingView;
    // Well before the message's own end at 2.5 seconds, so its removal below can only come from
    // the push.
    shellui::advance(0.5);
    nav->pushViewController(std::make_shared<UIViewController>(), true);
    EXPECT_FALSE(c.manager->loadingView) << "a brief message does not stay over the next screen";
    EXPECT_FALSE(message->superview());
    // Lets the animated push finish before the next one starts.
    shellui::advance(1);

    auto loading = std::make_shared<LoadingScreen>();
    nav->pushViewController(loading, true);
    shellui::advance(1);
    ASSERT_TRUE(c.manager->loadingView) << "the incoming screen's own cover stays";
    nav->popViewControllerAnimated(true);
    // Checked without advancing time: the cover goes as the pop begins, not when its animation
    // ends.
    EXPECT_FALSE(c.manager->loadingView);
    shellui::advance(1);

    c.manager->showRiddleLoading();
    auto riddleCover = c.manager->loadingView;
    shellui::advance(0.1);
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(c.manager->loadingView);
    // The riddle spinner has a field of its own, which must be cleared along with the cover when
    // the tab changes.
    EXPECT_FALSE(c.manager->riddleIndicatorCircle);
    EXPECT_FALSE(riddleCover->superview());

    // Without a screen under it, a cover stays until it is dismissed.
    c.window->setRootViewController(nullptr);
    c.manager->showLoading();
    shellui::advance(0.1);
    EXPECT_TRUE(c.manager->loadingView);
}

TEST(LoadingCover, FestivalCoverUsesItsPicturesAndRed) {
    Cover c;
    c.manager->showAcrosticFestivalLoadingWithContent("加载中");
    EXPECT_EQ(c.manager->indicatorBG->image()->name(), "acrostic_festeval_loading_logo_big.png");
    EXPECT_EQ(c.manager->indicatorCircle->image()->name(), "acrostic_festeval_loading_big.png");
    EXPECT_EQ(c.manager->textLabel->textColor()->hexString(), "#9C221A");
    // A screen may move the cover.
    c.manager->loadingView->setFrame(CGRectMake(0, 100, 320, 300));
    // The dismissal follows a frame change made from outside, so it must not rely on the cover
    // still being where it was laid.
    c.manager->dismissLoading();
    EXPECT_EQ(c.window->subviews().size(), 0u);
}

TEST(LoadingCover, RiddleCoverBoxLabelAndSpinner) {
    Cover c;
    c.manager->showRiddleLoading();
    auto cover = c.manager->loadingView;
    ASSERT_TRUE(cover);
    // The order matters below: box first, then label, so that both are drawn over the box. The
    // third is the spinner.
    ASSERT_EQ(cover->subviews().size(), 3u);
    auto box = cover->subviews()[0];
    // A box of 74 by 55 centred on (160, 275), which puts its corner at (123, 247.5).
    EXPECT_EQ(box->frame(), CGRectMake(160 - 37, 275 - 27.5, 74, 55));
    // The last two digits are the alpha: 0x99 is 153, and 153 / 255 = 0.6, a translucent black.
    EXPECT_EQ(box->backgroundColor()->hexString(), "#00000099");
    EXPECT_EQ(box->layer()->cornerRadius(), 10);
    auto label = std::dynamic_pointer_cast<UILabel>(cover->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "加载中");
    EXPECT_EQ(label->textColor()->hexString(), "#EFCB97");
    // Measured from the box's top edge: 247.5 + 42 = 289.5. The spinner's top follows the same way
    // at 257.5.
    EXPECT_EQ(label->center(), CGPointMake(160, box->frame().origin.y + 42));
    auto spinner = c.manager->riddleIndicatorCircle;
    EXPECT_EQ(spinner->frame().origin.y, box->frame().origin.y + 10);
    EXPECT_EQ(spinner->center().x, 160);
    EXPECT_TRUE(spinner->layer()->animationForKey(YVLoadingCoverManager::kSpinAnimationKey));

    // Any dismissal removes whatever cover is current.
    c.manager->dismissLoading();
    EXPECT_FALSE(cover->superview());
    c.manager->showRiddleLoading();
    c.manager->dismissRiddleLoading();
    EXPECT_FALSE(c.manager->riddleIndicatorCircle);
    EXPECT_EQ(c.window->subviews().size(), 0u);
}

TEST(LoadingCover, AGameCoversDismissalLeavesACoverLaidSinceByAnotherScreen) {
    using Step = void (YVLoadingCoverManager::*)();
    // Each row names a show and dismiss pair as member pointers, so one body runs both games, with
    // and without a plain cover laid in between.
    struct Case {
        const char* what;
        Step showGame, dismissGame;
        bool plainAfterwards;  // another screen lays its cover between the two
    } cases[] = {
        {"riddle, then a plain cover", &YVLoadingCoverManager::showRiddleLoading,
         &YVLoadingCoverManager::dismissRiddleLoading, true},
        {"idiom, then a plain cover", &YVLoadingCoverManager::showIdiomLoading,
         &YVLoadingCoverManager::dismissIdiomLoading, true},
        {"riddle alone", &YVLoadingCoverManager::showRiddleLoading, &YVLoadingCoverManager::dismissRiddleLoading,
         false},
        {"idiom alone", &YVLoadingCoverManager::showIdiomLoading, &YVLoadingCoverManager::dismissIdiomLoading, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cover c;
        (c.manager.get()->*k.showGame)();
        if (k.plainAfterwards) c.manager->showLoadingWithContent("加载中");
        // Either the plain cover or the game's own, depending on the row; only in the first case
        // must it survive the dismissal.
        auto current = c.manager->loadingView;
        (c.manager.get()->*k.dismissGame)();
        // Both spinner fields are checked for both games, so neither may be left pointing into a
        // cover that has gone.
        EXPECT_FALSE(c.manager->riddleIndicatorCircle);
        EXPECT_FALSE(c.manager->idiomIndicatorCircle);
        if (k.plainAfterwards) {
            // The game's late dismissal has to notice that its cover is no longer the current one
            // and leave the newer one attached.
            EXPECT_EQ(c.manager->loadingView, current);
            ASSERT_TRUE(current);
            EXPECT_TRUE(current->superview());
            EXPECT_EQ(c.coversOnWindow(), 1);
        } else {
            EXPECT_FALSE(c.manager->loadingView);
            EXPECT_EQ(c.window->subviews().size(), 0u);
        }
        // Ends the surviving plain cover, so that the next row starts with nothing current in the
        // shared manager; for the rows without one it is a harmless repeat.
        c.manager->dismissLoading();
        EXPECT_EQ(c.window->subviews().size(), 0u);
    }
}

TEST(LoadingCover, AGameCoverReplacesAPlainOne) {
    Cover c;
    c.manager->showLoadingWithContent("加载中");
    c.manager->showRiddleLoading();
    // The replacement works in this direction too: laying the game's cover takes the plain one
    // away at once.
    EXPECT_EQ(c.coversOnWindow(), 1);
    c.manager->dismissRiddleLoading();
    EXPECT_EQ(c.window->subviews().size(), 0u);
}
