#include "platform/uikit/UIStatusBar.h"

#include <cmath>
#include <cstring>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/FontSystem.h"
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

// What the bar's time is drawn with, kept from the frame before: the bar is drawn in every frame,
// and formatting the time, making its font, colour and runs anew each time allocated a dozen
// times a frame. The text is the same within a whole second of the clock on one formatter (a
// zone's offset is whole seconds), so it is formatted again only when either changes.
struct ShownTime {
    const yv::DateFormatter* formatter = nullptr;
    double second = NAN;
    yv::AttributedText runs{yv::TextRun{}};
    yv::TextStyle style;
};

const ShownTime& shownTime(double now, const UIColor& ink) {
    thread_local ShownTime shown;
    const auto formatter = yv::DateFormatter::shared("HH:mm");
    const double second = std::floor(now);
    if (formatter.get() != shown.formatter || second != shown.second) {
        shown.runs.front().text = formatter->format(NSDateFromSeconds(now));
        shown.formatter = formatter.get();
        shown.second = second;
    }
    if (!shown.style.font || std::strcmp(shown.style.font->familyName().c_str(), yv::FontSystem::bundledFamily()) != 0)
        shown.style.font = UIFont::boldSystemFontOfSize(kStatusTimeSize);
    if (!shown.style.color || *shown.style.color != ink) shown.style.color = std::make_shared<UIColor>(ink);
    shown.style.numberOfLines = 1;
    return shown;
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

void draw(yv::Canvas& canvas, double now) {
    if (!isShown()) return;
    const UIColor ink = style() == UIStatusBarStyle::LightContent ? UIColor(1, 1, 1, 1) : UIColor(0, 0, 0, 1);
    const double width = UIScreen::mainScreen()->bounds().size.width;
    const double middle = kHeight / 2;

    // Signal: five dots, all full.
    for (int i = 0; i < kSignalDots; ++i)
        canvas.fillEllipse(CGRectMake(kStatusEdge + i * kSignalPitch, middle - kSignalDot / 2, kSignalDot, kSignalDot),
                           ink);

    // The time, in the middle.
    const ShownTime& time = shownTime(now, ink);
    const CGSize size = yv::TextLayout::measure(time.runs, time.style, CGSizeZero);
    canvas.drawText(time.runs,
                    CGRectMake((width - size.width) / 2, (kHeight - size.height) / 2, size.width, size.height),
                    time.style);

    // The battery, full: an outline, its charge inside and the nub of its terminal.
    const double right = width - kStatusEdge;
    const CGRect body =
        CGRectMake(right - kBatteryNub - kBatteryWidth, middle - kBatteryHeight / 2, kBatteryWidth, kBatteryHeight);
    canvas.strokeRect(CGRectInset(body, 0.5, 0.5), ink, 1, 2.5);
    canvas.fillRect(CGRectInset(body, 2, 2), ink, 1);
    canvas.fillRect(CGRectMake(right - kBatteryNub, middle - 2, kBatteryNub, 4), ink, 0.75);

    // Drawn again when the minute turns.
    const double nextMinute = (std::floor(now / 60) + 1) * 60;
    yv::ScreenUpdates::redrawAt(canvas, CGRectMake(0, 0, width, kHeight), nextMinute);
}

}  // namespace yv::StatusBar
