#pragma once
// What the tour checks on each screen besides the screen's class: what a user would see missing
// or cut off.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIImage;
class UIView;
class UIViewController;

namespace yv::tour {

// The views on screen that clip their subviews, with the rectangle each clips to (its bounds, in
// window coordinates), taken just before the screen is drawn: a view clips its subviews to the
// bounds it had when its drawing began, even when drawing them changes its size.
struct ClipsAtFrameStart {
    std::map<const UIView*, std::pair<std::weak_ptr<UIView>, CGRect>> clips;
};
ClipsAtFrameStart clipsBeforeDrawing();

// Texts on screen that a view clipping its subviews cuts: a label (a button's title included)
// whose drawn text lies partly outside what a visible ancestor clips to (its bounds now, or, when
// drawing changed its size in place, the smaller of its bounds before and after). An ancestor
// that scrolls (a scroll, table or text view)
// does not count, nor any ancestor above it: text half scrolled out of sight is not cut. One line
// per text: the text, its class and the clipping view.
std::vector<std::string> clippedTexts(const ClipsAtFrameStart& atFrameStart);

// Texts hidden in part by a view laid over them: a label whose drawn text lies partly under a
// navigation bar, tab bar or toolbar painted after it, or under the whole width of another view
// with a background of its own painted after it (a card laid over a list; not a panel beside
// it, a passing message, an alert or a sheet), while the rest of it is seen and no scroll view
// around it can bring it out (one at the top of its content under a cover above the text, at
// its end under one below it, or no scroll view at all). Text a user scrolled under a bar is not
// hidden. One line per text: the text, its class and the view over it.
std::vector<std::string> textsPartlyHidden();

// Two texts on screen drawn over each other: labels (a button's title included) in different
// branches of the view tree whose drawn texts, as far as they are seen, overlap, neither of them
// covered by a view laid later. One line per pair.
std::vector<std::string> overlappingTexts();

// How well the status bar reads over what is behind it, as the screen is drawn now: for each of
// its signal dots, time and battery, the contrast ratio (yv::contrastRatio) of its ink with the
// pixels its glyphs cover. The ink is read from the screen's picture where the glyphs cover a
// pixel whole; what is behind is the picture without the status bar, the mean relative luminance
// of the pixels under the glyphs, each weighted by how much of it they cover. So a glyph over a
// busy picture is judged by what its strokes lie on, and ink that vanishes into a bar (black on
// black) measures 1:1. All zero while the bar is hidden.
struct StatusBarContrast {
    bool shown = false;
    // The screen in front asks for its style (UIViewController::preferredStatusBarStyle) instead
    // of leaving the ink to the platform: its design chose the look.
    bool styleAsked = false;
    double signal = 0, time = 0, battery = 0;
    // The glyphs that read under yv::kReadableContrast (4.5:1), one line each ("the time at
    // 1.4:1 (under 4.5:1)").
    std::vector<std::string> unreadable() const;
};
StatusBarContrast statusBarContrast();

// Texts and controls drawn in the status bar's band while it shows, under its glyphs: a label's
// text (a button's title too), a button's picture or a field of any window seen in the screen's
// top yv::StatusBar::kHeight points (by more than a point), not hidden by a view laid over it,
// where no scroll view around it can bring it down. Backgrounds and pictures laid under the bar
// do not count, nor a button's box beyond its picture. One line each.
std::vector<std::string> textsInStatusBarBand();

// Rows of a list with an empty body: a table or collection cell seen at least 30 points high, not
// hidden, with an avatar (a picture shown round, by its view's corners or those of the view
// holding it, or a picture named as an avatar) that has no word on its line: no seen text of the
// row (a label's inked text, a button's title, a field, a text view) shares more than two points
// of its height. A bare avatar: whose it is and what they said are missing. One line per row:
// its class and place, and the avatar's place.
std::vector<std::string> rowsWithEmptyBody();

// Spinners drawn over a text: a view turning for ever (a loading ring) or a spinning activity
// indicator, seen and not hidden, whose box meets a label's seen text (not one inside it) by more
// than two points each way. One line per spinner and text.
std::vector<std::string> spinnersOverTexts();

// Messages shown to the user in another language than Chinese: the texts of toasts, alerts,
// action sheets and the loading cover that hold Latin letters and no Chinese character. One line
// per text.
std::vector<std::string> messagesNotInChinese();
// Whether a message reads as Chinese: it holds a Chinese character, or no letter at all.
bool readsAsChinese(const std::string& text);

// The part of a view a user sees, in its window's coordinates: inside the window and every
// ancestor that clips; empty when none of it is. (Whether it is shown at all, hidden or
// transparent, is the caller's to check.)
CGRect seenRect(const UIView& view);
// A view laid later than the view or one of its ancestors, or a window above the view's own,
// paints over the view's middle (a screen laid over another, the keyboard).
bool hiddenFromUser(const UIView& view);
// The view is part of what lies over a screen for a moment (a toast, the loading cover, the
// system's notice, an alert or an action sheet, or their dimming).
bool insideMessageOrSheet(const UIView& view);
// The view is a navigation bar, tab bar or toolbar, or lies in one.
bool insideBar(const UIView& view);
// A scroll view around the view can move its content down (`down`: to bring out what a view at
// the top hides) or up (what a view at the bottom hides).
bool canScrollOut(const UIView& view, bool down);
// Words of failure messages, failure footers and empty views ("加载失败.", "网络不给力", "暂无数据").
bool saysFailure(const std::string& text);

// What the screen on top shows a user, judged from the views on screen:
// - Failure: a failure message anywhere on screen: a toast or the loading cover's text with
//   some text, or a visible text that says a load failed or that there is nothing to show
//   (failure footers and empty views: "加载失败.", "网络不给力", "暂无数据", ...), none of them
//   covered at its centre by a view laid later (a screen laid over the one that failed);
// - Content: otherwise, something in the screen's own views outside its bars: a text, or a
//   picture of some size that is not the background;
// - Nothing: neither, an empty window (also when no screen is on top).
enum class ScreenShows { Nothing, Content, Failure };
// The failure message on screen now (see Failure above), or the empty text; with `passing`,
// only one that goes by itself (a toast, the loading cover's text).
std::string failureMessageOnScreen(bool passing = false);
const char* screenShowsName(ScreenShows shows);
// `what` (when given) is set to the failure message or the first content found.
ScreenShows whatScreenShows(UIViewController* screen, std::string* what = nullptr);

// Hard-edged art: a picture whose edges step straight from one colour to another, with no pixel
// partly covered between them (drawn without anti-aliasing), shows stairs along every curve and
// slant. Counted over the picture's pixels (premultiplied, alpha included): a hard step is two
// neighbours differing by half the range or more in a channel, with neither of them a blend of
// the colours around it; a jagged step is a hard step whose edge goes on one pixel row or column
// further shifted sideways by one to three pixels between the same two colours (a stair), which a
// straight edge or a rectangle's corner never does. A drawing with anti-aliasing has its odd stair
// where an edge happens to fall on a pixel's border, among a great many blended pixels (pixels
// between two neighbours that differ, apart from both): hard-edged art has stairs in numbers
// near its blended pixels, or more.
struct PictureEdges {
    int hardSteps = 0;
    int jaggedSteps = 0;
    int blendedPixels = 0;
    // Enough stairs to be seen (at least kJaggedStepsSeen), and at least one for every four
    // blended pixels.
    bool hardEdged() const;
};
constexpr int kJaggedStepsSeen = 24;
PictureEdges pictureEdges(const UIImage& picture);

}  // namespace yv::tour
