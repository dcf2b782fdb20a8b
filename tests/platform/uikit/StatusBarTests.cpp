// The status bar the platform draws over the top 20 points of the screen: its time from the run
// loop's clock, its style and visibility from the screen in front, its ink chosen from what is
// behind it where no screen asks for a style, its glyphs in the screen's renderings, and the
// window's frames drawing it again (and only it) when the minute turns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIView.h"
#include "tests/platform/uikit/UIKitTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {
using testenv::pixelAt;

class StyledScreen : public UIViewController {
public:
    UIStatusBarStyle barStyle = UIStatusBarStyle::Default;
    bool hidesBar = false;
    UIStatusBarStyle preferredStatusBarStyle() const override { return barStyle; }
    bool prefersStatusBarHidden() const override { return hidesBar; }
};

// A screen in a navigation controller without a bar, the root of a key window (kept in `window`).
std::shared_ptr<StyledScreen> screenOn(UIColorRef background, std::shared_ptr<UINavigationController>& nav,
                                       std::shared_ptr<UIWindow>& window) {
    auto screen = std::make_shared<StyledScreen>();
    screen->view()->setBackgroundColor(background);
    nav = std::make_shared<UINavigationController>(screen);
    nav->setNavigationBarHidden(true);
    window = testenv::keyWindow(nav, background);
    window->layoutIfNeeded();
    return screen;
}

// The brightness (0-255) of a pixel of the screen, at a point.
int brightnessAt(const yv::CairoCanvas& c, double x, double y) {
    const uint32_t p = pixelAt(c, static_cast<int>(x * c.scale()), static_cast<int>(y * c.scale()));
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
}

// A point inside the battery's charge, and one between the signal dots and the time.
constexpr double kBatteryX = 320 - 6 - 1.5 - 11, kBandY = 10;
constexpr double kEmptyX = 80;
}  // namespace

TEST(StatusBar, ShowsTheRunLoopsTimeInTheDevicesZone) {
    // The manual clock of the tests starts on 2026-01-01 00:00 UTC: 08:00 in Shanghai.
    const double start = 1767225600.0;
    EXPECT_EQ(yv::StatusBar::timeText(start), "08:00");
    EXPECT_EQ(yv::StatusBar::timeText(start + 3599), "08:59");
    EXPECT_EQ(yv::StatusBar::timeText(start + 14 * 3600 + 5 * 60), "22:05");
}

// Where nobody asks for a style, the ink is the one that reads better over what the screen puts
// behind the glyphs: black on light bars, white on dark ones (and on a mid red, where white
// reads at 4.7:1 and black at 4.5:1); a screen that asks gets its ink whatever is behind it.
TEST(StatusBar, TakesTheInkThatReadsOverWhatIsBehindItUnlessTheScreenAsks) {
    struct Case {
        const char* name;
        UIColorRef background;
        UIStatusBarStyle style;
        bool darkInk;
    } cases[] = {
        {"white", UIColor::whiteColor(), UIStatusBarStyle::Automatic, true},
        {"pale blue", UIColor::colorWithRed(0x30 / 255.0, 0xA0 / 255.0, 0xD7 / 255.0), UIStatusBarStyle::Automatic,
         true},
        {"mid red", UIColor::colorWithRed(0xC0 / 255.0, 0x50 / 255.0, 0x4D / 255.0), UIStatusBarStyle::Automatic,
         false},
        {"dark navy", UIColor::colorWithRed(0x1E / 255.0, 0x2A / 255.0, 0x4A / 255.0), UIStatusBarStyle::Automatic,
         false},
        {"black", UIColor::blackColor(), UIStatusBarStyle::Automatic, false},
        {"light content asked on white", UIColor::whiteColor(), UIStatusBarStyle::LightContent, false},
        {"default asked on black", UIColor::blackColor(), UIStatusBarStyle::Default, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<UINavigationController> nav;
        std::shared_ptr<UIWindow> window;
        auto screen = screenOn(c.background, nav, window);
        screen->barStyle = c.style;
        EXPECT_EQ(yv::StatusBar::style(), c.style);
        auto shot = yv::UIRender::renderScreen();
        EXPECT_EQ(brightnessAt(*shot, kBatteryX, kBandY), c.darkInk ? 0 : 255);
    }
}

// With no screen in front the application's kept style counts, and nobody asks until it is set.
TEST(StatusBar, WithNoScreenInFrontTheApplicationsStyleCounts) {
    auto window = testenv::keyWindow(0, UIColor::blackColor());
    window->layoutIfNeeded();
    auto app = UIApplication::sharedApplication();
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyle::Automatic);
    EXPECT_EQ(brightnessAt(*yv::UIRender::renderScreen(), kBatteryX, kBandY), 255);
    app->setStatusBarStyle(UIStatusBarStyle::Default);
    EXPECT_EQ(brightnessAt(*yv::UIRender::renderScreen(), kBatteryX, kBandY), 0);
}

// On a mid grey both inks read alike and black is taken; a dark card sliding in under the time
// alone turns the ink white in a partial frame. The frame draws all the ink areas anew, so the
// signal and the battery, which the card does not reach, take the new ink too, and the screen
// comes out as a whole frame draws it.
TEST(StatusBar, AChangeUnderOneGlyphRedrawsThemAllInTheNewInk) {
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
    auto screen = screenOn(UIColor::colorWithWhite(0x76 / 255.0), nav, window);
    screen->barStyle = UIStatusBarStyle::Automatic;
    auto card = std::make_shared<UIView>(CGRectMake(130, -20, 60, 20));
    card->setBackgroundColor(UIColor::blackColor());
    screen->view()->addSubview(card);
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    auto canvas = std::make_shared<yv::CairoCanvas>(size.width, size.height, UIScreen::mainScreen()->scale());
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    frames.drawWhole(loop.now());
    EXPECT_EQ(brightnessAt(*canvas, kBatteryX, kBandY), 0);
    UIView::animateWithDuration(0.5, [&] { card->setFrame(CGRectMake(130, 0, 60, 20)); });
    // Frame by frame, as the window draws them, until the slide has ended.
    for (int i = 0; i < 40; ++i) {
        loop.fastForwardBy(yv::ScreenFrames::kFrameInterval);
        frames.drawChanges(loop.now());
    }
    EXPECT_EQ(frames.wholeFrames(), 1u);
    EXPECT_GT(frames.partialFrames(), 0u);
    EXPECT_EQ(brightnessAt(*canvas, kBatteryX, kBandY), 255);
    auto whole = yv::UIRender::renderScreen();
    size_t differing = 0;
    for (int y = 0; y < canvas->pixelHeight(); ++y)
        for (int x = 0; x < canvas->pixelWidth(); ++x) differing += pixelAt(*canvas, x, y) != pixelAt(*whole, x, y);
    EXPECT_EQ(differing, 0u);
}

TEST(StatusBar, FollowsTheScreenInFront) {
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
    auto first = screenOn(UIColor::whiteColor(), nav, window);
    first->barStyle = UIStatusBarStyle::LightContent;
    EXPECT_TRUE(yv::StatusBar::isShown());
    EXPECT_EQ(yv::StatusBar::style(), UIStatusBarStyle::LightContent);
    EXPECT_EQ(UIApplication::sharedApplication()->frontmostScreen(), first.get());

    auto second = std::make_shared<StyledScreen>();
    nav->pushViewController(second, false);
    EXPECT_EQ(UIApplication::sharedApplication()->frontmostScreen(), second.get());
    EXPECT_EQ(yv::StatusBar::style(), UIStatusBarStyle::Default);
    second->hidesBar = true;
    EXPECT_FALSE(yv::StatusBar::isShown());
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(yv::StatusBar::isShown());
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    EXPECT_FALSE(yv::StatusBar::isShown());
    UIApplication::sharedApplication()->setStatusBarHidden(false);
}

TEST(StatusBar, IsDrawnOverTheScreenInItsStyle) {
    struct Case {
        const char* name;
        UIColorRef background;
        UIStatusBarStyle style;
        bool hidden;
        bool darkInk;
    } cases[] = {
        {"dark on white", UIColor::whiteColor(), UIStatusBarStyle::Default, false, true},
        {"white on black", UIColor::blackColor(), UIStatusBarStyle::LightContent, false, false},
        {"hidden", UIColor::whiteColor(), UIStatusBarStyle::Default, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<UINavigationController> nav;
        std::shared_ptr<UIWindow> window;
        auto screen = screenOn(c.background, nav, window);
        screen->barStyle = c.style;
        screen->hidesBar = c.hidden;
        auto shot = yv::UIRender::renderScreen();
        const int background = c.background->red > 0.5 ? 255 : 0;
        EXPECT_EQ(brightnessAt(*shot, kEmptyX, kBandY), background) << "the band is the screen's own";
        EXPECT_EQ(brightnessAt(*shot, 160, 100), background);
        const int battery = brightnessAt(*shot, kBatteryX, kBandY);
        if (c.hidden)
            EXPECT_EQ(battery, background);
        else
            EXPECT_EQ(battery, c.darkInk ? 0 : 255);
        // The time in the middle leaves ink there.
        bool inked = false;
        for (double x = 145; x < 175 && !inked; x += 0.5)
            for (double y = 5; y < 15 && !inked; y += 0.5) inked = brightnessAt(*shot, x, y) != background;
        EXPECT_EQ(inked, !c.hidden);
    }
}

// At rest, a window's frames draw again when the minute turns, the status bar's band alone, and
// the screen comes out as a whole frame draws it.
TEST(StatusBar, TheWindowDrawsItAgainWhenTheMinuteTurns) {
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
    screenOn(UIColor::whiteColor(), nav, window);
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    const double scale = UIScreen::mainScreen()->scale();
    auto canvas = std::make_shared<yv::CairoCanvas>(size.width, size.height, scale);
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    const double start = loop.now();
    frames.drawWhole(start);
    const double minute = (std::floor(start / 60) + 1) * 60;
    EXPECT_EQ(frames.nextChangeTime(start), minute);
    EXPECT_TRUE(frames.drawChanges(start).empty());
    loop.fastForwardBy(minute - start);
    const auto boxes = frames.drawChanges(loop.now());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LE(boxes[0].origin.y + boxes[0].size.height, (yv::StatusBar::kHeight + 1) * scale);
    auto whole = yv::UIRender::renderScreen();
    ASSERT_EQ(whole->pixelWidth(), canvas->pixelWidth());
    size_t differing = 0;
    for (int y = 0; y < canvas->pixelHeight(); ++y)
        for (int x = 0; x < canvas->pixelWidth(); ++x) differing += pixelAt(*canvas, x, y) != pixelAt(*whole, x, y);
    EXPECT_EQ(differing, 0u);
}
