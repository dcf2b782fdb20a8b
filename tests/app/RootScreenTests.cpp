// The root tab screen: its tabs and pictures, the launch cover, tab selection, the login overlay
// and the binding toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/answertab/YVDadaBasicViewController.h"
#include "Yovenaiphone/answertab/YVRemarkableViewController.h"
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "app/tour/TourDriver.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/ImageComparison.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/TestServer.h"

namespace {
using apptest::settle;

class RootScreen : public ::testing::Test {
protected:
    void launch() {
        server.on("/front/checkupdate", testenv::TestServer::Reply::text(apptest::CheckUpdate{}.xml()));
        apptest::launch(server.baseURL());
        root = apptest::rootScreen();
        ASSERT_TRUE(root);
    }
    std::shared_ptr<UINavigationController> tab(int64_t i) const {
        return std::dynamic_pointer_cast<UINavigationController>(root->tabBarController->viewControllers().at(i));
    }
    std::string imageName(int64_t tag) const {
        auto view = std::dynamic_pointer_cast<UIImageView>(root->tabBarController->tabBar()->viewWithTag(tag));
        return view && view->image() ? view->image()->name() : "(none)";
    }
    testenv::TestServer server;
    std::shared_ptr<YVNewMainViewController> root;
    yv::tour::Driver driver;
};

TEST_F(RootScreen, FourTabsWithTheirScreensAndPictures) {
    launch();
    settle(1);
    auto& tabs = root->tabBarController->viewControllers();
    ASSERT_EQ(tabs.size(), 4u);
    const char* titles[] = {"悠维", "答答", "精彩", "我的"};
    for (int64_t i = 0; i < 4; ++i) {
        auto nav = tab(i);
        ASSERT_TRUE(nav);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_EQ(nav->title(), titles[i]);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<YVSHomepageViewController>(tab(0)->topViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<YVDadaBasicViewController>(tab(1)->topViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<YVRemarkableViewController>(tab(2)->topViewController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<YVMyInfoViewController>(tab(3)->topViewController()));
    EXPECT_EQ(root->tabBarController->delegate(), root);
    ASSERT_TRUE(root->view()->backgroundColor());
    EXPECT_NEAR(root->view()->backgroundColor()->red, 0xf1 / 255.0, 1e-6);
    // The pictures lie above the bar's own items (the background and four buttons), which the bar
    // clips; the highlights tab carries the first-run red point.
    EXPECT_EQ(root->maxIndex, 5);
    EXPECT_TRUE(root->tabBarController->tabBar()->clipsToBounds());
    EXPECT_EQ(root->tabBarController->tabBar()->recursiveDescription(),
              "UITabBar frame={{0, 519}, {320, 49}}\n"
              "  UIImageView frame={{0, 0}, {320, 49}}\n"
              "  UITabBarButton frame={{0, 0}, {80, 49}} title=\"悠维\" selected\n"
              "  UITabBarButton frame={{80, 0}, {80, 49}} title=\"答答\"\n"
              "  UITabBarButton frame={{160, 0}, {80, 49}} title=\"精彩\"\n"
              "  UITabBarButton frame={{240, 0}, {80, 49}} title=\"我的\"\n"
              "  UIImageView tag=500 frame={{0, 0}, {80, 50}} image=\"newTabBar0H.png\"\n"
              "  UIImageView tag=501 frame={{80, 0}, {80, 50}} image=\"newTabBar1.png\"\n"
              "  UIImageView tag=502 frame={{160, 0}, {80, 50}} image=\"newTabBar2.png\"\n"
              "    UIImageView tag=112 frame={{49, 4}, {10, 10}} image=\"iconRedPoint.png\"\n"
              "  UIImageView tag=503 frame={{240, 0}, {80, 50}} image=\"newTabBar3.png\"\n");
}

TEST_F(RootScreen, GoldenWithItsTabBar) {
    launch();
    apptest::skipFirstTimeLogin();
    settle(1);
    auto canvas = yv::UIRender::renderScreen(2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "app", "root-screen", 12, 0.004), "");
}

// A window at zoom 2 draws the screen at 4 pixels a point. Its first frame renders none of the
// home screen's pictures on the thread that draws it: each is drawn from its pixels meanwhile
// and asked for; the renderer's threads render them, and the next frame draws them, asking for
// nothing more.
TEST_F(RootScreen, AFirstFrameAtAnotherZoomRendersNoPictureOnItsThread) {
    launch();
    apptest::skipFirstTimeLogin();
    settle(1);
    const uint64_t rendersHere = yv::VectorPictures::rendersOnThisThread(), asked = yv::DrawingRenderer::requested();
    auto first = yv::UIRender::renderScreen(4);
    ASSERT_TRUE(first);
    EXPECT_EQ(yv::VectorPictures::rendersOnThisThread(), rendersHere);
    const uint64_t askedFirst = yv::DrawingRenderer::requested() - asked;
    EXPECT_GE(askedFirst, 5u) << "the home screen and its tab bar show pictures";
    yv::DrawingRenderer::waitUntilIdle();
    yv::RunLoop::main().runUntilIdle();
    auto next = yv::UIRender::renderScreen(4);
    ASSERT_TRUE(next);
    EXPECT_EQ(yv::DrawingRenderer::requested() - asked, askedFirst);
    EXPECT_EQ(yv::VectorPictures::rendersOnThisThread(), rendersHere);
    EXPECT_GT(yv::compareImages(*next->snapshot(), *first->snapshot()).badFraction, 0) << "sharper now";
}

TEST_F(RootScreen, TappedTabsShowTheirPicturesAndDismissTheLoadingCover) {
    launch();
    apptest::skipFirstTimeLogin();
    // The answer tab's one-time guide would lie over the window and take the next tap.
    NSUserDefaults::standardUserDefaults().setBool(true, "dadaGuideViewEverShow");
    settle(1);
    driver.tapTab(1);
    settle(0.5);
    EXPECT_TRUE(driver.failures.empty());
    EXPECT_EQ(root->tabBarController->selectedIndex(), 1);
    EXPECT_EQ(imageName(500), "newTabBar0.png");
    EXPECT_EQ(imageName(501), "newTabBar1H.png");
    EXPECT_EQ(root->lastSelectedTabIndex, 1);
    // Opening the highlights tab marks the first run seen: its red point goes for good.
    ASSERT_TRUE(root->tabBarController->tabBar()->viewWithTag(502)->viewWithTag(112));
    driver.tapTab(2);
    settle(0.5);
    EXPECT_FALSE(root->tabBarController->tabBar()->viewWithTag(502)->viewWithTag(112));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey("remarkableFirstRun"));
    root->addRemarkableIndicator(1);
    EXPECT_FALSE(root->tabBarController->tabBar()->viewWithTag(502)->viewWithTag(112));
    // The same tab again logs nothing and keeps the state.
    root->configBottomBarImage(2);
    EXPECT_EQ(root->lastSelectedTabIndex, 2);
    // A chosen tab dismisses the loading cover (which covers the tab bar, so the choice comes
    // from code that selects as the user would).
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("加载中...");
    ASSERT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);
    root->tabBarController->setSelectedIndex(3);
    root->tabBarControllerDidSelectViewController(root->tabBarController.get(), nullptr);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    EXPECT_EQ(imageName(503), "newTabBar3H.png");
    EXPECT_EQ(root->lastSelectedTabIndex, 3);
}

// Each tab a user chooses is logged under its page name; choosing the tab already shown, or an
// index beyond the four, logs none.
TEST_F(RootScreen, ChosenTabsAreLoggedByTheirPageNames) {
    launch();
    apptest::skipFirstTimeLogin();
    NSUserDefaults::standardUserDefaults().setBool(true, "dadaGuideViewEverShow");
    settle(1);
    const std::string logPath = yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName;
    // The pages logged since the log was last emptied, in order.
    auto pagesLogged = [&] {
        const std::string log = yv::Files::read(logPath).value_or("");
        std::vector<std::string> pages;
        for (size_t pos = log.find("page;page:"); pos != std::string::npos; pos = log.find("page;page:", pos + 1)) {
            const size_t from = pos + 10;
            pages.push_back(log.substr(from, log.find(';', from) - from));
        }
        std::filesystem::remove(logPath);
        return pages;
    };
    auto has = [](const std::vector<std::string>& pages, const std::string& page) {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    };
    const char* names[] = {"AnswerViewController", "dadaBasicViewController", "dailyViewController",
                           "MyInfoViewController"};
    pagesLogged();
    for (int64_t tab : {1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        driver.tapTab(tab);
        settle(0.5);
        ASSERT_EQ(root->tabBarController->selectedIndex(), tab);
        const auto pages = pagesLogged();
        for (int64_t other = 0; other < 4; ++other) EXPECT_EQ(has(pages, names[other]), other == tab) << names[other];
    }
    EXPECT_TRUE(driver.failures.empty());
    root->configBottomBarImage(0);  // the tab already shown
    root->configBottomBarImage(4);  // no such tab
    settle(0.1);
    const auto pages = pagesLogged();
    for (const char* name : names) EXPECT_FALSE(has(pages, name)) << name;
}

TEST_F(RootScreen, LaunchCoverForHalfASecond) {
    struct Case {
        double screenHeight;
        std::string systemVersion;
        const char* picture;
        double y;
    };
    const Case cases[] = {
        {568, "8.1", "Default-568h.png", 0}, {480, "8.1", "Default.png", 0}, {568, "6.1", "Default-568h.png", -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture + std::string(" ") + c.systemVersion);
        UIApplication::resetForTesting();
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        yv::DeviceProfile::current().systemVersion = c.systemVersion;
        launch();
        auto cover = root->loadingImgView;
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->superviewPointer(), root->tabBarController->view().get());
        EXPECT_EQ(root->tabBarController->view()->subviews().back(), cover);
        ASSERT_TRUE(cover->image());
        EXPECT_EQ(cover->image()->name(), c.picture);
        EXPECT_EQ(cover->frame(), CGRectMake(0, c.y, 320, c.screenHeight));
        settle(0.45);
        EXPECT_TRUE(cover->superviewPointer());
        settle(0.1);
        EXPECT_FALSE(cover->superviewPointer());
        EXPECT_FALSE(root->loadingImgView);  // nothing keeps the full-screen picture for it
    }
}

TEST_F(RootScreen, PoemGameLinkOpensTheAcrosticWriterOnTheHighlightsRoot) {
    launch();
    settle(1);
    tab(2)->pushViewController(std::make_shared<UIViewController>(), false);
    UIApplication::sharedApplication()->simulateOpenURL("yovena://poemgame", "com.apple.mobilesafari");
    settle(0.5);
    EXPECT_EQ(root->tabBarController->selectedIndex(), 2);
    ASSERT_EQ(tab(2)->viewControllers().size(), 2u);
    auto writer = std::dynamic_pointer_cast<YVAcrosticViewController>(tab(2)->topViewController());
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->hidesBottomBarWhenPushed());
    EXPECT_EQ(imageName(502), "newTabBar2H.png");
}

// What a "logout" does to the login overlay.
TEST_F(RootScreen, LoginOverlayOnLogout) {
    launch();
    apptest::skipFirstTimeLogin();
    settle(1);
    auto overlayScreen = [this]() -> std::shared_ptr<YVQQLoginViewController> {
        if (!root->loginNav || !root->loginNav->view()->superviewPointer()) return nullptr;
        return std::dynamic_pointer_cast<YVQQLoginViewController>(root->loginNav->topViewController());
    };
    auto post = [](const nlohmann::json& info) {
        NSNotificationCenter::defaultCenter().postNotificationName("logout", nullptr, info);
        settle(0.5);
    };
    auto dismissals = apptest::NotificationLog::observing({"dismissLoginViewControllerFromNoti"});

    // The user's own logout shows nothing; the poll stops all the same.
    post({{"bClickLogOut", "true"}});
    EXPECT_FALSE(overlayScreen());
    EXPECT_FALSE(root->loopTimer);

    // Signed out by the service: the first-time login screen over everything, once.
    post(nullptr);
    auto first = overlayScreen();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->bfirstTime);
    EXPECT_FALSE(first->forWeixinJump);
    EXPECT_EQ(root->loginNav->view()->superviewPointer(), root->tabBarController->view().get());
    EXPECT_TRUE(root->loginNav->isNavigationBarHidden());
    post(nullptr);
    EXPECT_EQ(overlayScreen(), first) << "no second overlay";
    auto firstOverlay = root->loginNav;

    // A WeChat link: a fresh login screen replaces the overlay; other login screens close.
    post({{"loginType", "WeixinJumpLogin"}, {"jumpUrl", "qid=1&aid=2&openid=o"}});
    auto jump = overlayScreen();
    ASSERT_TRUE(jump);
    EXPECT_NE(jump, first);
    EXPECT_FALSE(firstOverlay->view()->superviewPointer());
    EXPECT_TRUE(jump->forWeixinJump);
    EXPECT_FALSE(jump->changeAccount);
    EXPECT_EQ(jump->weixinUrl, "qid=1&aid=2&openid=o");
    EXPECT_EQ(dismissals->entries.size(), 1u);

    // Another account's link: replaced again, without closing others.
    post({{"loginType", "WeixinJumpChangeAccountLogin"}, {"photo", "http://p/a.png"}, {"jumpUrl", "q"}});
    auto change = overlayScreen();
    ASSERT_TRUE(change);
    EXPECT_NE(change, jump);
    EXPECT_TRUE(change->changeAccount);
    EXPECT_EQ(change->weixinPhoto, "http://p/a.png");
    EXPECT_EQ(dismissals->entries.size(), 1u);
    EXPECT_EQ(root->tabBarController->view()->subviews().size(), 3u) << "one overlay over the tabs";

    // The overlay closes itself; a user still signed in gets none.
    change->ignoreLogin();
    EXPECT_FALSE(overlayScreen());
    apptest::signIn("10001", YVLoginManager::kLoginTypeQQ);
    post(nullptr);
    EXPECT_FALSE(overlayScreen());
}

namespace {
// The frames a window would draw in `seconds` of the manual clock, in steps of an animation frame:
// a whole frame where code ran (a timer or task fell due), else a partial one where something
// seen moves (yv::ScreenFrames).
struct FramesDrawn {
    uint64_t whole = 0, partial = 0;
};
FramesDrawn framesIn(yv::ScreenFrames& frames, double seconds) {
    auto& loop = yv::RunLoop::main();
    const uint64_t whole = frames.wholeFrames(), partial = frames.partialFrames();
    const int steps = static_cast<int>(std::lround(seconds / yv::ScreenFrames::kFrameInterval));
    for (int i = 0; i < steps; ++i) {
        const bool codeRuns = loop.nextWakeTime() <= loop.now() + yv::ScreenFrames::kFrameInterval;
        settle(yv::ScreenFrames::kFrameInterval);
        if (codeRuns)
            frames.drawWhole(loop.now());
        else if (frames.nextChangeTime(loop.now()) <= loop.now())
            frames.drawChanges(loop.now());
    }
    return {frames.wholeFrames() - whole, frames.partialFrames() - partial};
}
}  // namespace

// The first-time login screen lies over the tabs, and under it the home screen's dot pulses for
// ever: the window draws nothing while nothing seen moves, and draws the dot's frames again once
// the login screen goes.
TEST_F(RootScreen, AWindowUnderTheFirstTimeLoginRests) {
    launch();
    settle(1);
    ASSERT_TRUE(root->loginNav && root->loginNav->view()->superviewPointer());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    yv::ScreenFrames frames(std::make_shared<yv::CairoCanvas>(screen.width, screen.height, 2), UIColor(0, 0, 0, 1));
    frames.drawWhole(yv::RunLoop::main().now());
    const FramesDrawn covered = framesIn(frames, 20);
    EXPECT_LE(covered.partial, 1u) << "the status bar's minute at most";
    EXPECT_LE(covered.whole, 4u) << "the message poll's timers at most";

    apptest::skipFirstTimeLogin();
    frames.drawWhole(yv::RunLoop::main().now());
    const FramesDrawn shown = framesIn(frames, 5);
    EXPECT_GT(shown.partial, 200u) << "the dot pulses";
    std::printf("frames in 20 s under the login screen: %llu whole, %llu partial; in 5 s without it: %llu, %llu\n",
                static_cast<unsigned long long>(covered.whole), static_cast<unsigned long long>(covered.partial),
                static_cast<unsigned long long>(shown.whole), static_cast<unsigned long long>(shown.partial));
}

TEST_F(RootScreen, BindingToastUnlessOnThePublicAccountPage) {
    launch();
    settle(1);
    auto toasts = TMMessageCenter::defaultCenter();
    YVLoginManager::sharedLoginManager()->bOnPublicInfoPage = true;
    NSNotificationCenter::defaultCenter().postNotificationName("kYVPublicInfoSignedSuccess");
    EXPECT_FALSE(toasts->isShowing());
    YVLoginManager::sharedLoginManager()->bOnPublicInfoPage = false;
    NSNotificationCenter::defaultCenter().postNotificationName("kYVPublicInfoSignedSuccess");
    EXPECT_TRUE(toasts->isShowing());
    EXPECT_EQ(toasts->msgView()->msgText(), "恭喜您已成功关注微信公众账号");
}

}  // namespace
