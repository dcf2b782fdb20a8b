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
