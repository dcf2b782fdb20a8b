// The window's frames (yv::ScreenFrames) and the drawing of layers below full opacity: partial
// frames draw exactly the pixels of a whole frame, only where something moves, and nothing at
// rest; groups cut to what a layer draws, and plain alphas, give the pixels of a group the size
// of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "tests/platform/uikit/UIKitTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
std::shared_ptr<yv::CairoCanvas> screenCanvas() {
    const CGSize s = UIScreen::mainScreen()->bounds().size;
    return std::make_shared<yv::CairoCanvas>(s.width, s.height, UIScreen::mainScreen()->scale());
}

// The screen as a whole frame draws it now, in a canvas of its own.
std::shared_ptr<yv::CairoCanvas> wholeFrameNow() {
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    frames.drawWhole(yv::RunLoop::main().now());
    return canvas;
}

// Pixels of two canvases of one size that differ.
size_t differingPixels(const yv::CairoCanvas& a, const yv::CairoCanvas& b) {
    size_t n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        const auto* ra =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(a.pixelData()) + y * a.pixelStride());
        const auto* rb =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(b.pixelData()) + y * b.pixelStride());
        for (int x = 0; x < a.pixelWidth(); ++x) n += ra[x] != rb[x];
    }
    return n;
}

// When a screen at rest is drawn next: as the status bar's minute turns.
double atRest(double now) { return (std::floor(now / 60) + 1) * 60; }

double area(const std::vector<CGRect>& boxes) {
    double sum = 0;
    for (auto& b : boxes) sum += b.size.width * b.size.height;
    return sum;
}

// A screen at rest: a white window with a label, a picture and a card.
std::shared_ptr<UIWindow> stillScreen() {
    auto window = testenv::keyWindow(uitest::kWindowTag, UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(20, 100, 280, 30));
    label->setText("悠维 问答");
    label->setFont(UIFont::systemFontOfSize(20));
    window->addSubview(label);
    auto card = uitest::view(CGRectMake(20, 200, 280, 120));
    card->setBackgroundColor(UIColor::colorWithRed(0.2, 0.5, 0.85));
    card->layer()->setCornerRadius(10);
    card->layer()->setShadowOpacity(0.4);
    window->addSubview(card);
    auto picture = std::make_shared<UIImageView>(CGRectMake(30, 400, 60, 60));
    picture->setImage(UIImage::imageWithPixels(8, 8, std::vector<uint32_t>(64, 0xFF208040), 1));
    window->addSubview(picture);
    window->layoutIfNeeded();
    return window;
}

// A pulsing dot as the home screen has: a disc growing and fading for ever.
std::shared_ptr<UIView> pulsingDot(UIView& parent, CGPoint centre) {
    auto dot = uitest::view(CGRectMake(centre.x - 2.5, centre.y - 2.5, 5, 5));
    dot->setBackgroundColor(UIColor::blackColor());
    dot->layer()->setCornerRadius(2.5);
    parent.addSubview(dot);
    auto scale = CABasicAnimation::animationWithKeyPath("transform.scale");
    scale->fromValue = 1.0;
    scale->toValue = 4.0;
    scale->duration = 1.5;
    scale->repeatCount = HUGE_VALF;
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->fromValue = 0.7;
    fade->toValue = 0.0;
    fade->duration = 1.5;
    fade->repeatCount = HUGE_VALF;
    dot->layer()->addAnimation(scale, "scale");
    dot->layer()->addAnimation(fade, "fade");
    return dot;
}
}  // namespace

// Until the status bar's minute turns (StatusBarTests).
TEST(ScreenFrames, AScreenAtRestAsksForNoFrame) {
    auto window = stillScreen();
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    const double minute = atRest(loop.now());
    frames.drawWhole(loop.now());
    EXPECT_EQ(frames.nextChangeTime(loop.now()), minute);
    loop.fastForwardBy(std::min(10.0, (minute - loop.now()) / 2));
    EXPECT_EQ(frames.nextChangeTime(loop.now()), minute);
    EXPECT_TRUE(frames.drawChanges(loop.now()).empty());
    EXPECT_EQ(frames.wholeFrames(), 1u);
    EXPECT_EQ(frames.partialFrames(), 0u);
}

TEST(ScreenFrames, FramesAreDrawnIntoTheSamePixels) {
    auto window = stillScreen();
    auto canvas = screenCanvas();
    const uint32_t* pixels = canvas->pixelData();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    for (int i = 0; i < 3; ++i) {
        frames.drawWhole(loop.now());
        loop.fastForwardBy(1.0 / 60);
    }
    EXPECT_EQ(canvas->pixelData(), pixels);
    EXPECT_EQ(differingPixels(*canvas, *wholeFrameNow()), 0u);

    // The screen drawn for a picture reuses its pixels once the last one was let go.
    const yv::CairoCanvas* first = yv::UIRender::renderScreen().get();
    const yv::CairoCanvas* second = yv::UIRender::renderScreen().get();
    EXPECT_EQ(first, second);
    auto kept = yv::UIRender::renderScreen();
    auto other = yv::UIRender::renderScreen();
    EXPECT_NE(kept.get(), other.get()) << "a screen still held is not drawn over";
}

// While the dot pulses, each partial frame draws the dot's box only (and, as the box of the big
// disc reaches the battery's ink area, the status bar's ink areas: StatusBarTests), and the screen
// comes out exactly as a whole frame at that time would draw it.
TEST(ScreenFrames, APulsingDotIsDrawnAloneAndExactly) {
    auto window = stillScreen();
    auto dot = pulsingDot(*window, {300, 30});
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    // Just before the pulse starts again small: partial frames must clear the big disc.
    loop.fastForwardBy(1.4);
    frames.drawWhole(loop.now());
    const double screenArea = canvas->pixelWidth() * double(canvas->pixelHeight());
    std::vector<CGRect> inkAreas;
    double inkArea = 0;
    for (const CGRect& a : yv::StatusBar::inkAreas(loop.now())) {
        const double scale = canvas->scale();
        inkAreas.push_back(CGRectInset(
            CGRectMake(a.origin.x * scale, a.origin.y * scale, a.size.width * scale, a.size.height * scale), -2, -2));
        inkArea += inkAreas.back().size.width * inkAreas.back().size.height;
    }
    for (int i = 0; i < 12; ++i) {
        const double due = frames.nextChangeTime(loop.now());
        ASSERT_NEAR(due - loop.now(), yv::ScreenFrames::kFrameInterval, 1e-6);
        loop.fastForwardBy(due - loop.now());
        const auto boxes = frames.drawChanges(loop.now());
        ASSERT_FALSE(boxes.empty());
        EXPECT_LT(area(boxes), screenArea / 100 + inkArea) << "frame " << i;
        for (const CGRect& b : boxes)
            EXPECT_TRUE(CGRectIntersectsRect(b, CGRectMake(520, 0, 120, 120)) ||
                        std::any_of(inkAreas.begin(), inkAreas.end(),
                                    [&](const CGRect& a) { return CGRectContainsRect(a, b); }));
        EXPECT_EQ(differingPixels(*canvas, *wholeFrameNow()), 0u) << "frame " << i;
    }
    EXPECT_EQ(frames.wholeFrames(), 1u);
    EXPECT_EQ(frames.partialFrames(), 12u);

    // Hidden, it asks for nothing.
    dot->setHidden(true);
    frames.drawWhole(loop.now());
    EXPECT_EQ(frames.nextChangeTime(loop.now()), atRest(loop.now()));
}

// Views whose look changes with the clock alone ask for their frames: a spinning indicator is
// drawn again when its lit spoke moves on, in its own box.
TEST(ScreenFrames, ASpinningIndicatorAsksForItsNextStep) {
    auto window = stillScreen();
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    spinner->setCenter({160, 300});
    window->addSubview(spinner);
    spinner->startAnimating();
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    frames.drawWhole(loop.now());
    const double start = loop.now();
    const double due = frames.nextChangeTime(start);
    EXPECT_GT(due, start);
    EXPECT_LE(due, start + 1.0 / 12 + 1e-9);
    loop.fastForwardBy(due - start);
    const auto boxes = frames.drawChanges(loop.now());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(CGRectContainsRect(CGRectInset(boxes[0], -2, -2), CGRectMake(300, 580, 40, 40)));
    EXPECT_LT(area(boxes), 60.0 * 60);
    EXPECT_EQ(differingPixels(*canvas, *wholeFrameNow()), 0u);
    spinner->stopAnimating();
    frames.drawWhole(loop.now());
    EXPECT_EQ(frames.nextChangeTime(loop.now()), atRest(loop.now()));
}

// What an opaque view covers rests: under a screen laid over the window (an opaque view over
// all of it, drawn after them) a pulsing dot and a spinning indicator ask for no frame, and they
// ask again once the cover goes. A view that lets anything through is no cover: below full
// opacity, of a clear or see-through background, rounded, turned, moving, smaller than what is
// under it, clipped to less by its superview, or drawn before what it would cover.
struct OcclusionCase {
    const char* name;
    bool hides;
    // Sets the cover up (the opaque view of the screen's size, already in the window).
    void (*shape)(UIView& cover, UIWindow& window);
};

void PrintTo(const OcclusionCase& c, std::ostream* out) { *out << c.name; }

// Makes the cover clear and fills it with a picture view whose first pixel is `firstPixel`, the
// others opaque.
void showPicture(UIView& cover, uint32_t firstPixel) {
    cover.setBackgroundColor(UIColor::clearColor());
    std::vector<uint32_t> px(16, 0xFF204080u);
    px[0] = firstPixel;
    auto picture = std::make_shared<UIImageView>(cover.bounds());
    picture->setImage(UIImage::imageWithPixels(4, 4, px, 1));
    cover.addSubview(picture);
}

class CoveredScreen : public testing::TestWithParam<OcclusionCase> {};

TEST_P(CoveredScreen, WhatIsCoveredRestsUntilItShows) {
    auto window = stillScreen();
    auto dot = pulsingDot(*window, {300, 30});
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    spinner->setCenter({160, 300});
    window->addSubview(spinner);
    spinner->startAnimating();
    auto cover = uitest::view(UIScreen::mainScreen()->bounds());
    cover->setBackgroundColor(UIColor::colorWithRed(0.1, 0.3, 0.8));
    window->addSubview(cover);
    GetParam().shape(*cover, *window);
    window->layoutIfNeeded();

    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    auto& loop = yv::RunLoop::main();
    frames.drawWhole(loop.now());
    const double now = loop.now();
    if (GetParam().hides) {
        EXPECT_EQ(frames.nextChangeTime(now), atRest(now));
        loop.fastForwardBy(0.5);
        EXPECT_TRUE(frames.drawChanges(loop.now()).empty());
    } else {
        EXPECT_LE(frames.nextChangeTime(now), now + 1.0 / 12 + 1e-9);
    }
    // The cover goes (code ran: a whole frame): the dot and the spinner move again, exactly.
    cover->removeFromSuperview();
    frames.drawWhole(loop.now());
    const double due = frames.nextChangeTime(loop.now());
    ASSERT_NEAR(due - loop.now(), yv::ScreenFrames::kFrameInterval, 1e-6);
    loop.fastForwardBy(due - loop.now());
    EXPECT_FALSE(frames.drawChanges(loop.now()).empty());
    EXPECT_EQ(differingPixels(*canvas, *wholeFrameNow()), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenFrames, CoveredScreen,
    testing::Values(
        OcclusionCase{"opaque_over_all", true, [](UIView&, UIWindow&) {}},
        OcclusionCase{"inside_an_opaque_screen", true,
                      [](UIView& cover, UIWindow& window) {
                          // A screen's view without a background, whose own opaque view fills it.
                          auto screen = uitest::view(UIScreen::mainScreen()->bounds());
                          window.addSubview(screen);
                          cover.removeFromSuperview();
                          screen->addSubview(cover.self<UIView>());
                      }},
        OcclusionCase{"opaque_picture", true, [](UIView& cover, UIWindow&) { showPicture(cover, 0xFF204080u); }},
        OcclusionCase{"picture_with_a_clear_pixel", false,
                      [](UIView& cover, UIWindow&) { showPicture(cover, 0x00000000u); }},
        OcclusionCase{"below_full_opacity", false, [](UIView& cover, UIWindow&) { cover.setAlpha(0.95); }},
        OcclusionCase{"clear_background", false,
                      [](UIView& cover, UIWindow&) { cover.setBackgroundColor(UIColor::clearColor()); }},
        OcclusionCase{"see_through_background", false,
                      [](UIView& cover, UIWindow&) { cover.setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.5)); }},
        OcclusionCase{"rounded", false, [](UIView& cover, UIWindow&) { cover.layer()->setCornerRadius(8); }},
        OcclusionCase{"turned", false,
                      [](UIView& cover, UIWindow&) { cover.setTransform(CGAffineTransformMakeRotation(0.01)); }},
        OcclusionCase{"moving", false,
                      [](UIView& cover, UIWindow&) {
                          UIView::animateWithDuration(30, [c = cover.self<UIView>()] { c->setCenter({161, 284}); });
                      }},
        OcclusionCase{"smaller", false, [](UIView& cover, UIWindow&) { cover.setFrame(CGRectMake(0, 64, 320, 504)); }},
        OcclusionCase{"clipped_by_its_superview", false,
                      [](UIView& cover, UIWindow& window) {
                          auto holder = uitest::view(CGRectMake(0, 100, 320, 468));
                          holder->setClipsToBounds(true);
                          window.addSubview(holder);
                          cover.removeFromSuperview();
                          cover.setFrame(CGRectMake(0, -100, 320, 568));
                          holder->addSubview(cover.self<UIView>());
                      }},
        OcclusionCase{"drawn_before", false,
                      [](UIView& cover, UIWindow& window) { window.sendSubviewToBack(&cover); }}),
    [](const testing::TestParamInfo<OcclusionCase>& info) { return std::string(info.param.name); });

// Work views ask to have done before the coming frames (a table's next rows) runs when the
// frames say, once per owner, and only while frames are drawn; what it draws off screen asks
// for no frame.
TEST(ScreenFrames, PreparationsRunOncePerOwnerAfterTheFrameAndAskForNoFrame) {
    auto window = stillScreen();
    auto& loop = yv::RunLoop::main();
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    yv::ScreenUpdates::prepareAhead(&ownerA, [&] { ++a; });  // no frames drawn: dropped
    {
        yv::ScreenFrames frames(screenCanvas(), UIColor(0, 0, 0, 1));
        EXPECT_EQ(frames.prepareAhead(), 0u);
        frames.drawWhole(loop.now());
        yv::ScreenUpdates::prepareAhead(&ownerA, [&] { ++a; });
        yv::ScreenUpdates::prepareAhead(&ownerA, [&] { a += 100; });  // asked again before it ran
        yv::ScreenUpdates::prepareAhead(&ownerB, [&] {
            ++b;
            // Asked again while preparing: waits for the next call. Drawing off screen asks for
            // no frame.
            yv::ScreenUpdates::prepareAhead(&ownerB, [&] { ++b; });
            yv::InkCanvas offScreen(CGAffineTransformIdentity, yv::PixelBox::unlimited(), false);
            yv::ScreenUpdates::redrawAt(offScreen, CGRectMake(0, 0, 10, 10), loop.now() + 0.1);
        });
        EXPECT_EQ(frames.prepareAhead(), 2u);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);
        EXPECT_EQ(frames.nextChangeTime(loop.now()), atRest(loop.now()));
        EXPECT_EQ(frames.prepareAhead(), 1u);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(frames.prepareAhead(), 0u);
        yv::ScreenUpdates::prepareAhead(&ownerA, [&] { ++a; });
    }
    // Frames that end drop what was asked of them.
    yv::ScreenFrames later(screenCanvas(), UIColor(0, 0, 0, 1));
    EXPECT_EQ(later.prepareAhead(), 0u);
    EXPECT_EQ(a, 1);
}

// A layer below full opacity is drawn as one layer, whatever way is taken: overlapping children
// and one sticking out of the parent (through a group cut to what it draws), text, and a lone
// disc (a plain alpha) all come out as a group the size of the whole canvas gives them.
TEST(OpacityGroups, CutGroupsAndPlainAlphasDrawWhatAWholeGroupDraws) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIView>()> make;
    };
    const std::vector<Case> cases = {
        {"overlapping children",
         [] {
             auto parent = uitest::view(CGRectMake(40, 40, 100, 80));
             parent->setBackgroundColor(UIColor::colorWithRed(0.1, 0.6, 0.3));
             auto child = uitest::view(CGRectMake(60, 50, 80, 80));  // sticks out of the parent
             child->setBackgroundColor(UIColor::redColor());
             child->layer()->setCornerRadius(12);
             parent->addSubview(child);
             auto label = std::make_shared<UILabel>(CGRectMake(5, 5, 90, 20));
             label->setText("悠维 Yovena");
             parent->addSubview(label);
             return parent;
         }},
        {"a lone disc",
         [] {
             auto disc = uitest::view(CGRectMake(50, 50, 20, 20));
             disc->setBackgroundColor(UIColor::blackColor());
             disc->layer()->setCornerRadius(10);
             disc->setTransform(CGAffineTransformMakeScale(2.5, 2.5));
             return disc;
         }},
        {"a shadowed label",
         [] {
             auto label = std::make_shared<UILabel>(CGRectMake(30, 60, 200, 30));
             label->setText("有问题，问大家");
             label->setFont(UIFont::boldSystemFontOfSize(22));
             label->layer()->setShadowOpacity(0.8);
             label->layer()->setShadowRadius(2);
             return std::static_pointer_cast<UIView>(label);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = uitest::view(CGRectMake(0, 0, 240, 160));
        root->setBackgroundColor(UIColor::colorWithRed(0.9, 0.85, 0.6));
        auto faded = c.make();
        root->addSubview(faded);
        faded->setAlpha(0.45);
        auto drawn = yv::UIRender::renderView(*root, 2);

        // The reference: the layer drawn fully opaque inside a group over the whole canvas.
        yv::CairoCanvas expected(240, 160, 2);
        faded->setHidden(true);
        yv::UIRender::drawViewTree(*root, expected);
        faded->setHidden(false);
        faded->setAlpha(1);
        expected.beginGroup();
        yv::UIRender::drawViewTree(*faded, expected);
        expected.endGroup(0.45);
        faded->setAlpha(0.45);

        ASSERT_EQ(drawn->pixelWidth(), expected.pixelWidth());
        EXPECT_EQ(differingPixels(*drawn, expected), 0u);
    }
}

// A whole frame leaves a background out where opaque views drawn after it paint over it (a
// screen's background under its panels, a list under the keyboard's window), and draws what
// filling every background whole draws. Each screen is drawn over a frame of another screen's
// pixels, so that a pixel left out and never painted shows: through a screen's frames
// (UIRender) and a window's (ScreenFrames). Views that only look like covers when the frame
// starts (a mask or a see-through holder clips or fades them; a superview's drawRect rounds one's
// corners or hides it as it draws) draw the same pixels too.
namespace {
// A view whose drawRect changes a subview as it draws, as some screens' headers do.
class ChangingSubviewAsItDraws : public UIView {
public:
    explicit ChangingSubviewAsItDraws(const CGRect& frame) : UIView(frame) { shown().push_back(this); }
    ~ChangingSubviewAsItDraws() override { std::erase(shown(), this); }
    // The change, and its undoing (for the next frame to meet it as the first did).
    void (*change)(UIView& subview, bool done) = nullptr;
    std::shared_ptr<UIView> subview;
    void drawRect(const CGRect& rect) override {
        UIView::drawRect(rect);
        if (change && subview) change(*subview, true);
    }
    static void undoAll() {
        for (auto* v : shown())
            if (v->change && v->subview) v->change(*v->subview, false);
    }

private:
    static std::vector<ChangingSubviewAsItDraws*>& shown() {
        static std::vector<ChangingSubviewAsItDraws*> views;
        return views;
    }
};

struct BackgroundCase {
    const char* name;
    bool leavesOut;  // some background is left out
    // Builds the screen in the window; returns what else it shows (another window), if anything.
    std::shared_ptr<UIView> (*build)(UIWindow& window);
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

std::shared_ptr<UIView> opaquePanel(const CGRect& frame, double shade) {
    auto panel = uitest::view(frame);
    panel->setBackgroundColor(UIColor::colorWithRed(shade, 0.5, 1 - shade));
    return panel;
}

// A see-through picture with a band of opaque rows [first, end), its pixels of every colour.
std::shared_ptr<UIImage> bandedPicture(int width, int height, int first, int end) {
    std::vector<uint32_t> px(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = uint32_t(x * 7 + y * 13);
            const uint32_t a = y < first ? 0x60 : y < end ? 0xFF : (x + y) % 2 ? 0 : 0x20;
            const auto channel = [&](uint32_t v) { return std::min(a, v & 0xFF); };
            px[size_t(y) * width + x] = a << 24 | channel(c) << 16 | channel(c >> 3) << 8 | channel(c >> 6);
        }
    return UIImage::imageWithPixels(width, height, std::move(px), 1);
}

// The screen's frame, with every background filled whole, in a canvas of its own.
std::shared_ptr<yv::CairoCanvas> everyBackgroundWhole() {
    auto canvas = screenCanvas();
    for (auto& w : UIApplication::sharedApplication()->windows()) yv::UIRender::drawViewTree(*w, *canvas);
    return canvas;
}

class BackgroundsLeftOut : public testing::TestWithParam<BackgroundCase> {};
}  // namespace

TEST_P(BackgroundsLeftOut, UnderOpaqueViewsDrawWhatWholeFillsDraw) {
    // Another screen first: its pixels are what a background left out would leave.
    auto before = testenv::keyWindow(uitest::kWindowTag, UIColor::redColor());
    before->layoutIfNeeded();
    // The screen below is drawn over this one's canvas, which counts what it leaves out (in a first
    // pass as in one drawn again whole).
    const yv::CairoCanvas* screen = nullptr;
    uint64_t leftOut = 0;
    {
        const auto last = yv::UIRender::renderScreenWithoutStatusBar();
        screen = last.get();
        leftOut = last->pixelsLeftOut();
    }
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    frames.drawWhole(yv::RunLoop::main().now());
    before->setHidden(true);

    auto window = testenv::keyWindow(uitest::kWindowTag, UIColor::whiteColor());
    auto card = uitest::view(CGRectMake(10, 80, 300, 400));
    card->setBackgroundColor(UIColor::colorWithRed(0.9, 0.9, 0.92));
    card->layer()->setCornerRadius(6);
    window->addSubview(card);
    const auto alsoShown = GetParam().build(*window);
    window->layoutIfNeeded();

    auto shown = yv::UIRender::renderScreenWithoutStatusBar();
    ASSERT_EQ(shown.get(), screen) << "drawn over the last screen's pixels";
    EXPECT_EQ(GetParam().leavesOut, shown->pixelsLeftOut() > leftOut);
    auto whole = everyBackgroundWhole();
    EXPECT_EQ(differingPixels(*shown, *whole), 0u);
    ChangingSubviewAsItDraws::undoAll();
    frames.drawWhole(yv::RunLoop::main().now());
    EXPECT_EQ(differingPixels(*canvas, *wholeFrameNow()), 0u);
    if (alsoShown) alsoShown->setHidden(true);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenFrames, BackgroundsLeftOut,
    testing::Values(BackgroundCase{"under_a_panel", true,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       window.addSubview(opaquePanel(CGRectMake(0, 200, 320, 200), 0.2));
                                       return nullptr;
                                   }},
                    BackgroundCase{"under_a_picture_opaque_in_a_band_of_rows", true,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       // Stretched: the rows at the band's edges are blended with
                                       // the see-through ones next to them.
                                       auto picture = std::make_shared<UIImageView>(CGRectMake(0, 150, 320, 300));
                                       picture->setContentMode(UIViewContentMode::ScaleToFill);
                                       picture->allowsEnlargedPicture = true;
                                       picture->setImage(bandedPicture(300, 280, 60, 200));
                                       window.addSubview(picture);
                                       return nullptr;
                                   }},
                    BackgroundCase{"under_a_see_through_picture", false,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       auto picture = std::make_shared<UIImageView>(CGRectMake(0, 150, 320, 300));
                                       picture->setContentMode(UIViewContentMode::ScaleToFill);
                                       picture->allowsEnlargedPicture = true;
                                       picture->setImage(bandedPicture(300, 280, 0, 0));
                                       window.addSubview(picture);
                                       return nullptr;
                                   }},
                    BackgroundCase{"under_a_window_drawn_after", true,
                                   [](UIWindow&) -> std::shared_ptr<UIView> {
                                       auto keys = std::make_shared<UIWindow>(CGRectMake(0, 352, 320, 216));
                                       keys->setBackgroundColor(UIColor::colorWithRed(0.8, 0.82, 0.85));
                                       keys->setHidden(false);
                                       return keys;
                                   }},
                    BackgroundCase{"under_a_masked_holder", false,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       auto holder = uitest::view(CGRectMake(0, 200, 320, 200));
                                       auto mask = std::make_shared<CAShapeLayer>();
                                       mask->path = {{0, 0}, {320, 0}, {160, 200}};
                                       holder->layer()->setMask(mask);
                                       holder->addSubview(opaquePanel(holder->bounds(), 0.3));
                                       window.addSubview(holder);
                                       return nullptr;
                                   }},
                    BackgroundCase{"under_a_see_through_holder", false,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       auto holder = uitest::view(CGRectMake(0, 200, 320, 200));
                                       holder->setAlpha(0.6);
                                       holder->addSubview(opaquePanel(holder->bounds(), 0.4));
                                       window.addSubview(holder);
                                       return nullptr;
                                   }},
                    BackgroundCase{"in_a_shadow_cast_from_its_content", true,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       // The shadow follows the holder's content (it has no background of its
                                       // own): the content's background is all drawn, under the panel too.
                                       auto holder = uitest::view(CGRectMake(20, 150, 200, 200));
                                       holder->layer()->setShadowOpacity(0.8);
                                       holder->layer()->setShadowRadius(6);
                                       holder->layer()->setShadowOffset({8, 8});
                                       holder->addSubview(opaquePanel(holder->bounds(), 0.1));
                                       window.addSubview(holder);
                                       window.addSubview(opaquePanel(CGRectMake(100, 100, 200, 300), 0.9));
                                       return nullptr;
                                   }},
                    BackgroundCase{"corners_rounded_as_the_superview_draws", true,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       auto header =
                                           std::make_shared<ChangingSubviewAsItDraws>(CGRectMake(0, 100, 320, 150));
                                       header->subview = opaquePanel(CGRectMake(20, 20, 80, 80), 0.6);
                                       header->change = [](UIView& v, bool done) {
                                           v.layer()->setCornerRadius(done ? 40 : 0);
                                       };
                                       header->addSubview(header->subview);
                                       window.addSubview(header);
                                       return nullptr;
                                   }},
                    BackgroundCase{"hidden_as_the_superview_draws", true,
                                   [](UIWindow& window) -> std::shared_ptr<UIView> {
                                       auto header =
                                           std::make_shared<ChangingSubviewAsItDraws>(CGRectMake(0, 100, 320, 150));
                                       header->subview = opaquePanel(CGRectMake(0, 0, 320, 150), 0.7);
                                       header->change = [](UIView& v, bool done) { v.setHidden(done); };
                                       header->addSubview(header->subview);
                                       window.addSubview(header);
                                       return nullptr;
                                   }}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.name); });

// A whole frame leaves out a view's subtree where all it would paint lies under an opaque view
// drawn after it, and draws it where anything of it would show: every pixel is the same as with
// everything drawn.
namespace {
// A label that counts the times it paints pixels (drawn into a canvas that paints).
class PaintCountingLabel : public UILabel {
public:
    using UILabel::UILabel;
    int painted = 0;
    void drawRect(const CGRect& rect) override {
        if (auto* c = UIGraphicsGetCurrentContext(); c && c->paintsPixels()) ++painted;
        UILabel::drawRect(rect);
    }
};

struct SubtreeCase {
    const char* name;
    bool leftOut;  // the card's label paints nothing
    // Adds the card (given, a row of a list with its label) and what may cover it to the window.
    void (*build)(UIWindow& window, const std::shared_ptr<UIView>& card);
};

void PrintTo(const SubtreeCase& c, std::ostream* out) { *out << c.name; }

class SubtreesLeftOut : public testing::TestWithParam<SubtreeCase> {};
}  // namespace

TEST_P(SubtreesLeftOut, UnderOpaqueViewsDrawWhatTheWholeTreeDraws) {
    auto window = testenv::keyWindow(uitest::kWindowTag, UIColor::whiteColor());
    // A row at (20, 200) to (300, 260) in window points.
    auto card = uitest::view(CGRectMake(20, 200, 280, 60));
    card->setBackgroundColor(UIColor::colorWithRed(0.95, 0.9, 0.85));
    auto label = std::make_shared<PaintCountingLabel>(CGRectMake(10, 10, 260, 40));
    label->setText("列表里的一行文字");
    label->setFont(UIFont::systemFontOfSize(18));
    card->addSubview(label);
    GetParam().build(*window, card);
    window->layoutIfNeeded();

    auto shown = yv::UIRender::renderScreenWithoutStatusBar();
    EXPECT_EQ(label->painted == 0, GetParam().leftOut);
    EXPECT_EQ(differingPixels(*shown, *everyBackgroundWhole()), 0u);
    // A window's whole frame too.
    label->painted = 0;
    auto canvas = screenCanvas();
    yv::ScreenFrames frames(canvas, UIColor(0, 0, 0, 1));
    frames.drawWhole(yv::RunLoop::main().now());
    EXPECT_EQ(label->painted == 0, GetParam().leftOut);
    auto whole = everyBackgroundWhole();
    yv::StatusBar::draw(*whole, yv::RunLoop::main().now());
    EXPECT_EQ(differingPixels(*canvas, *whole), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenFrames, SubtreesLeftOut,
    testing::Values(SubtreeCase{"under_a_panel_drawn_after", true,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    window.addSubview(card);
                                    window.addSubview(opaquePanel(CGRectMake(0, 150, 320, 200), 0.2));
                                }},
                    SubtreeCase{"under_a_picture_opaque_in_a_band_of_rows", true,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    // The guide over a list: see-through above and below, opaque between.
                                    window.addSubview(card);
                                    auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 480));
                                    picture->setContentMode(UIViewContentMode::ScaleToFill);
                                    picture->allowsEnlargedPicture = true;
                                    picture->setImage(bandedPicture(320, 480, 120, 360));
                                    window.addSubview(picture);
                                }},
                    SubtreeCase{"under_a_picture_opaque_in_a_band_of_rows_shown_smaller", true,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    // Shown at 0.4 of its pixels: each pixel of the screen blends several rows.
                                    window.addSubview(card);
                                    auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 480));
                                    picture->setContentMode(UIViewContentMode::ScaleToFill);
                                    picture->setImage(bandedPicture(800, 1200, 480, 680));
                                    window.addSubview(picture);
                                }},
                    SubtreeCase{"drawn_after_the_panel", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    window.addSubview(opaquePanel(CGRectMake(0, 150, 320, 200), 0.2));
                                    window.addSubview(card);
                                }},
                    SubtreeCase{"with_a_shadow_past_the_panel", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    card->layer()->setShadowOpacity(0.6);
                                    card->layer()->setShadowRadius(4);
                                    card->layer()->setShadowOffset({0, 6});
                                    window.addSubview(card);
                                    // The panel ends 4 points under the card: the shadow reaches past it.
                                    window.addSubview(opaquePanel(CGRectMake(0, 150, 320, 114), 0.2));
                                }},
                    SubtreeCase{"with_a_subview_past_the_panel", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    auto tail = opaquePanel(CGRectMake(240, 50, 30, 30), 0.8);
                                    card->addSubview(tail);
                                    window.addSubview(card);
                                    window.addSubview(opaquePanel(CGRectMake(0, 150, 320, 120), 0.2));
                                }},
                    SubtreeCase{"with_its_text_past_its_bounds_and_the_panel", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    // The label is 20 points high (220 to 240 in the window), its line of
                                    // 36-point text taller: the panel holds the label's bounds, not its glyphs.
                                    auto* label = static_cast<UILabel*>(card->subviews().front().get());
                                    label->setFrame(CGRectMake(10, 20, 260, 20));
                                    label->setFont(UIFont::systemFontOfSize(36));
                                    window.addSubview(card);
                                    window.addSubview(opaquePanel(CGRectMake(0, 216, 320, 28), 0.2));
                                }},
                    SubtreeCase{"under_a_panel_in_a_see_through_holder", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    window.addSubview(card);
                                    auto holder = uitest::view(CGRectMake(0, 150, 320, 200));
                                    holder->setAlpha(0.6);
                                    holder->addSubview(opaquePanel(holder->bounds(), 0.4));
                                    window.addSubview(holder);
                                }},
                    SubtreeCase{"in_a_shadow_cast_from_its_content", false,
                                [](UIWindow& window, const std::shared_ptr<UIView>& card) {
                                    // The holder's shadow is cast from what it draws, the card under the
                                    // panel included.
                                    auto holder = uitest::view(CGRectMake(0, 0, 320, 480));
                                    holder->layer()->setShadowOpacity(0.8);
                                    holder->layer()->setShadowRadius(6);
                                    holder->layer()->setShadowOffset({0, 40});
                                    holder->addSubview(card);
                                    window.addSubview(holder);
                                    window.addSubview(opaquePanel(CGRectMake(0, 150, 320, 130), 0.2));
                                }}),
    [](const testing::TestParamInfo<SubtreeCase>& info) { return std::string(info.param.name); });
