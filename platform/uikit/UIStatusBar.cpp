#include "platform/uikit/UIStatusBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/FontSystem.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

namespace {
// The glyphs' measures, in points: as the phone draws them, 6 points in from the screen's edges.
constexpr double kStatusEdge = 6;
constexpr int kSignalDots = 5;
constexpr double kSignalDot = 5.5, kSignalPitch = 6.5;
constexpr double kBatteryWidth = 22.5, kBatteryHeight = 10, kBatteryNub = 1.5;
constexpr double kStatusTimeSize = 12;
// What the ink is measured against: the glyphs' boxes grown by this much, in points.
constexpr double kBackdropMargin = 1;

// What the bar's time is drawn with, kept from the frame before: the bar is drawn in every frame,
// and formatting the time, making its font, colour and runs anew each time allocated a dozen
// times a frame. The text is the same within a whole second of the clock on one formatter (a
// zone's offset is whole seconds), so it is formatted again only when either changes.
struct ShownTime {
    const yv::DateFormatter* formatter = nullptr;
    double second = NAN;
    yv::AttributedText runs{yv::TextRun{}};
    yv::TextStyle style;
    // The text's size, measured once for each text and font: the ink, which the style carries,
    // is chosen after the glyphs are placed and does not change it.
    std::optional<CGSize> size;
};

ShownTime& shownTime(double now) {
    thread_local ShownTime shown;
    const auto formatter = yv::DateFormatter::shared("HH:mm");
    const double second = std::floor(now);
    if (formatter.get() != shown.formatter || second != shown.second) {
        shown.runs.front().text = formatter->format(NSDateFromSeconds(now));
        shown.formatter = formatter.get();
        shown.second = second;
        shown.size.reset();
    }
    if (!shown.style.font ||
        std::strcmp(shown.style.font->familyName().c_str(), yv::FontSystem::bundledFamily()) != 0) {
        shown.style.font = UIFont::boldSystemFontOfSize(kStatusTimeSize);
        shown.size.reset();
    }
    shown.style.numberOfLines = 1;
    if (!shown.size) shown.size = yv::TextLayout::measure(shown.runs, shown.style, CGSizeZero);
    return shown;
}

double screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// The mean relative luminance of the canvas's pixels in `box` (points, under the canvas's
// transform); negative when the box holds none of its pixels.
double meanLuminance(const yv::CairoCanvas& canvas, const CGRect& box) {
    const yv::PixelBox within{0, 0, double(canvas.pixelWidth()), double(canvas.pixelHeight())};
    const yv::PixelBox pixels = yv::PixelBox::around(box, canvas.deviceTransform()).roundedOut().intersection(within);
    if (pixels.empty()) return -1;
    const uint32_t* data = canvas.pixelData();
    const size_t stride = static_cast<size_t>(canvas.pixelStride()) / sizeof(uint32_t);
    double sum = 0;
    size_t count = 0;
    for (auto y = static_cast<size_t>(pixels.y0); y < static_cast<size_t>(pixels.y1); ++y)
        for (auto x = static_cast<size_t>(pixels.x0); x < static_cast<size_t>(pixels.x1); ++x, ++count)
            sum += yv::pixelLuminance(data[y * stride + x]);
    return sum / static_cast<double>(count);
}
}  // namespace

namespace yv::StatusBar {

bool isShown() {
    auto app = UIApplication::sharedApplication();
    if (app->isStatusBarHidden()) return false;
    UIViewController* front = app->frontmostScreen();
    return !front || !front->prefersStatusBarHidden();
}

UIStatusBarStyle style() {
    auto app = UIApplication::sharedApplication();
    UIViewController* front = app->frontmostScreen();
    return front ? front->preferredStatusBarStyle() : app->statusBarStyle();
}

std::string timeText(double now) { return yv::DateFormatter::shared("HH:mm")->format(NSDateFromSeconds(now)); }

GlyphBoxes glyphBoxes(double now) {
    const double width = screenWidth();
    const double middle = kHeight / 2;
    const CGSize size = *shownTime(now).size;
    const double right = width - kStatusEdge;
    return {
        CGRectMake(kStatusEdge, middle - kSignalDot / 2, (kSignalDots - 1) * kSignalPitch + kSignalDot, kSignalDot),
        CGRectMake((width - size.width) / 2, (kHeight - size.height) / 2, size.width, size.height),
        CGRectMake(right - kBatteryNub - kBatteryWidth, middle - kBatteryHeight / 2, kBatteryWidth + kBatteryNub,
                   kBatteryHeight),
    };
}

std::array<CGRect, 3> inkAreas(double now) {
    const GlyphBoxes boxes = glyphBoxes(now);
    std::array<CGRect, 3> areas;
    size_t i = 0;
    for (const CGRect& box : {boxes.signal, boxes.time, boxes.battery})
        areas[i++] = CGRectInset(box, -kBackdropMargin, -kBackdropMargin);
    return areas;
}

UIColor inkOver(const yv::Canvas& canvas, double now) {
    const UIColor black(0, 0, 0, 1), white(1, 1, 1, 1);
    switch (style()) {
        case UIStatusBarStyle::Default:
            return black;
        case UIStatusBarStyle::LightContent:
            return white;
        case UIStatusBarStyle::Automatic:
            break;
    }
    const auto* pixels = dynamic_cast<const yv::CairoCanvas*>(&canvas);
    if (!pixels) return black;
    double worstOnBlack = INFINITY, worstOnWhite = INFINITY;
    for (const CGRect& area : inkAreas(now)) {
        const double behind = meanLuminance(*pixels, area);
        if (behind < 0) continue;
        worstOnBlack = std::min(worstOnBlack, yv::contrastRatio(0, behind));
        worstOnWhite = std::min(worstOnWhite, yv::contrastRatio(1, behind));
    }
    return worstOnWhite > worstOnBlack ? white : black;
}

void drawGlyphs(yv::Canvas& canvas, double now, const UIColor& ink) {
    const GlyphBoxes boxes = glyphBoxes(now);

    // Signal: five dots, all full.
    for (int i = 0; i < kSignalDots; ++i)
        canvas.fillEllipse(
            CGRectMake(boxes.signal.origin.x + i * kSignalPitch, boxes.signal.origin.y, kSignalDot, kSignalDot), ink);

    // The time, in the middle.
    ShownTime& time = shownTime(now);
    if (!time.style.color || *time.style.color != ink) time.style.color = std::make_shared<UIColor>(ink);
    canvas.drawText(time.runs, boxes.time, time.style);

    // The battery, full: an outline, its charge inside and the nub of its terminal.
    const CGRect body = CGRectMake(boxes.battery.origin.x, boxes.battery.origin.y, kBatteryWidth, kBatteryHeight);
    canvas.strokeRect(CGRectInset(body, 0.5, 0.5), ink, 1, 2.5);
    canvas.fillRect(CGRectInset(body, 2, 2), ink, 1);
    canvas.fillRect(CGRectMake(CGRectGetMaxX(body), kHeight / 2 - 2, kBatteryNub, 4), ink, 0.75);
}

void draw(yv::Canvas& canvas, double now) {
    if (!isShown()) return;
    // Only where the clip lets it show: a frame drawing elsewhere measures nothing.
    const PixelBox clip = PixelBox::of(canvas.deviceClipBounds());
    const auto areas = inkAreas(now);
    if (std::any_of(areas.begin(), areas.end(), [&](const CGRect& area) {
            return clip.intersects(PixelBox::around(area, canvas.deviceTransform()));
        }))
        drawGlyphs(canvas, now, inkOver(canvas, now));

    // Drawn again when the minute turns.
    const CGRect band = CGRectMake(0, 0, screenWidth(), kHeight);
    const double nextMinute = (std::floor(now / 60) + 1) * 60;
    yv::ScreenUpdates::redrawAt(canvas, band, nextMinute);
}

}  // namespace yv::StatusBar
