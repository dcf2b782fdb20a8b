// The window's fit: the phone's screen scaled to fit a window of any size, keeping its
// proportions, drawn at the window's density (2 × zoom canvas pixels per point), with the mouse
// mapped back through the same scale; and the window's frames drawn that way into a real SDL
// window surface (SDL's dummy video driver: no display needed), before and after a resize.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UISDLFrames.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindowInput.h"
#include "platform/uikit/WindowFit.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"

namespace {
const CGSize kScreen{320, 568};

TEST(WindowFit, ZoomsAndWindowsOfAnySize) {
    struct Case {
        const char* what;
        yv::WindowFit fit;
        double pixelsPerPoint;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"zoom 1: the phone's own pixels", yv::WindowFit::forZoom(1, kScreen, 2), 2, 0, 0, 640, 1136},
        {"zoom 1.5", yv::WindowFit::forZoom(1.5, kScreen, 2), 3, 0, 0, 960, 1704},
        {"zoom 2", yv::WindowFit::forZoom(2, kScreen, 2), 4, 0, 0, 1280, 2272},
        {"zoom 0.5", yv::WindowFit::forZoom(0.5, kScreen, 2), 1, 0, 0, 320, 568},
        {"a wide window: bars left and right", yv::WindowFit::forWindow(1000, 1136, kScreen), 2, 180, 0, 640, 1136},
        {"a tall window: bars above and below", yv::WindowFit::forWindow(640, 2000, kScreen), 2, 0, 432, 640, 1136},
        {"any size between", yv::WindowFit::forWindow(500, 700, kScreen), 700.0 / 568, 53, 0, 394, 700},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.fit.pixelsPerPoint, c.pixelsPerPoint) << c.what;
        EXPECT_EQ(c.fit.originX, c.x) << c.what;
        EXPECT_EQ(c.fit.originY, c.y) << c.what;
        EXPECT_EQ(c.fit.screenWidth, c.w) << c.what;
        EXPECT_EQ(c.fit.screenHeight, c.h) << c.what;
        // A window pixel and back.
        const CGPoint p = c.fit.toPoint(c.x + c.pixelsPerPoint * 100, c.y + c.pixelsPerPoint * 200);
        EXPECT_NEAR(p.x, 100, 1e-9) << c.what;
        EXPECT_NEAR(p.y, 200, 1e-9) << c.what;
    }
    // The first size: the largest zoom that fits the display's usable area and a title bar.
    EXPECT_DOUBLE_EQ(yv::WindowFit::largestZoomFitting(1920, 1080, 40, kScreen, 2), 0.91);
    EXPECT_DOUBLE_EQ(yv::WindowFit::largestZoomFitting(3840, 2160, 40, kScreen, 2), 1.86);
    EXPECT_DOUBLE_EQ(yv::WindowFit::largestZoomFitting(2560, 1600, 40, kScreen, 2), 1.37);
    EXPECT_DOUBLE_EQ(yv::WindowFit::largestZoomFitting(200, 200, 40, kScreen, 2), 0.25);
}

struct TapLog : NSObject {
    int taps = 0;
    void tapped(UIButton*) { ++taps; }
};

class WindowHits : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        window = testenv::keyWindow();
        button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(100, 200, 60, 30));
        log = std::make_shared<TapLog>();
        button->addTarget(log, &TapLog::tapped, UIControlEventTouchUpInside);
        window->addSubview(button);
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<TapLog> log;
};

TEST_P(WindowHits, ClicksAndTheWheelLandWhereTheyPoint) {
    testenv::SDLInput sdl(GetParam());
    const double k = sdl.state.fit.pixelsPerPoint;
    EXPECT_DOUBLE_EQ(k, 2 * GetParam());
    // Just inside the button's corner, and just outside it, in window pixels.
    auto clickPixel = [&](double x, double y) {
        const SDL_Point px{static_cast<int>(x * k), static_cast<int>(y * k)};
        sdl.pressPixel(px);
        sdl.releasePixel(px);
        testenv::settle(0.5);
    };
    clickPixel(100.6, 200.6);
    EXPECT_EQ(log->taps, 1);
    clickPixel(159.4, 229.4);
    EXPECT_EQ(log->taps, 2);
    clickPixel(99.4, 215);
    clickPixel(130, 230.6);
    EXPECT_EQ(log->taps, 2);

    // The wheel scrolls the view under the pointer's pixel.
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 300, 320, 200));
    scroll->setContentSize(CGSizeMake(320, 1000));
    window->addSubview(scroll);
    EXPECT_FALSE(yv::WindowInput::scrollWheel(sdl.state.fit.toPoint(160 * k, 290 * k), {0, -1}));
    sdl.wheel({160, 310}, -1);
    testenv::settle(0.5);
    EXPECT_EQ(scroll->contentOffset().y, yv::WindowInput::kWheelPointsPerNotch);
}

INSTANTIATE_TEST_SUITE_P(Zoom, WindowHits, testing::Values(1.0, 1.5, 2.0));

TEST_F(WindowHits, ALetterboxedWindowTouchesNothingOnItsBars) {
    testenv::SDLInput sdl;
    sdl.state.fit = yv::WindowFit::forWindow(1000, 1136, kScreen);  // 180 pixels of bar at each side
    sdl.pressPixel({180 + 2 * 110, 2 * 210});
    sdl.releasePixel({180 + 2 * 110, 2 * 210});
    EXPECT_EQ(log->taps, 1);
    testenv::settle(0.5);
    // On the left bar, at the height of the button: outside the screen, nothing.
    sdl.pressPixel({90, 2 * 210});
    sdl.releasePixel({90, 2 * 210});
    EXPECT_EQ(log->taps, 1);
    EXPECT_EQ(sdl.state.touch, 0);
}

// A window of SDL's dummy video driver, and SDL_SetWindowSize, which the platform layer does not
// call (its windows are resized by the desktop), from the library the layer loaded.
class DummyWindow : public testing::Test {
protected:
    void SetUp() override {
        yv::uisdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (yv::uisdl().SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << yv::uisdl().SDL_GetError();
        handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        setWindowSize = reinterpret_cast<decltype(&SDL_SetWindowSize)>(dlsym(handle, "SDL_SetWindowSize"));
        ASSERT_NE(setWindowSize, nullptr);
        window = yv::uisdl().SDL_CreateWindow("test", 0, 0, 960, 1704, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << yv::uisdl().SDL_GetError();
    }
    void TearDown() override {
        if (window) yv::uisdl().SDL_DestroyWindow(window);
        if (handle) dlclose(handle);
        yv::uisdl().SDL_Quit();
    }
    uint32_t pixel(int x, int y) {
        SDL_Surface* s = yv::uisdl().SDL_GetWindowSurface(window);
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
    }
    void* handle = nullptr;
    decltype(&SDL_SetWindowSize) setWindowSize = nullptr;
    SDL_Window* window = nullptr;
};

TEST_F(DummyWindow, FramesAreDrawnAtTheWindowsDensityAndRefitOnResize) {
    // The probes lie in the status bar's band: it is hidden here (StatusBarTests draw it).
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    auto screen = testenv::keyWindow(0, UIColor::whiteColor());
    auto red = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    red->setBackgroundColor(UIColor::redColor());
    screen->addSubview(red);
    UISDLFrames frames(window, 0);
    EXPECT_DOUBLE_EQ(frames.fit().pixelsPerPoint, 3);
    EXPECT_DOUBLE_EQ(frames.canvasScale(), 3);
    frames.runAndDraw({});
    EXPECT_EQ(pixel(59, 59), 0xFF0000u) << "20 points are 60 pixels at zoom 1.5";
    EXPECT_EQ(pixel(61, 61), 0xFFFFFFu);

    // Wider: the screen keeps its size, centred between grey bars.
    setWindowSize(window, 1200, 1704);
    SDL_Event e;
    while (frames.nextEvent(e)) {
    }
    EXPECT_EQ(frames.fit().originX, 120);
    EXPECT_DOUBLE_EQ(frames.canvasScale(), 3);
    frames.runAndDraw({});
    const uint32_t grey = 0x333333u;
    EXPECT_EQ(pixel(10, 10), grey);
    EXPECT_EQ(pixel(1190, 1000), grey);
    EXPECT_EQ(pixel(120 + 30, 30), 0xFF0000u);
    EXPECT_EQ(pixel(120 + 61, 61), 0xFFFFFFu);

    // Smaller: drawn at the new density, not scaled from the old one.
    setWindowSize(window, 480, 852);
    while (frames.nextEvent(e)) {
    }
    EXPECT_DOUBLE_EQ(frames.canvasScale(), 1.5);
    frames.runAndDraw({});
    EXPECT_EQ(pixel(29, 29), 0xFF0000u);
    EXPECT_EQ(pixel(31, 31), 0xFFFFFFu);
}
}  // namespace
