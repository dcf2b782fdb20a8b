#include "app/tour/TourChecks.h"

#include <algorithm>
#include <cstdio>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"

namespace yv::tour {
namespace {
// Text is measured and placed to fractions of a point: a text must reach more than this into a
// clipped area, and be seen by more than this, to count as cut.
constexpr double kClipTolerance = 1.0;

bool showsOnScreen(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Where a label draws its text within its bounds: the lines that fit, centred vertically, placed
// by the alignment.
CGRect drawnTextRect(UILabel& label) {
    const CGRect bounds = label.bounds();
    const CGRect used = label.textRectForBounds(bounds, label.numberOfLines());
    double x = bounds.origin.x;
    if (label.textAlignment() == NSTextAlignment::Center)
        x += (bounds.size.width - used.size.width) / 2;
    else if (label.textAlignment() == NSTextAlignment::Right)
        x += bounds.size.width - used.size.width;
    return {{x, bounds.origin.y + (bounds.size.height - used.size.height) / 2}, used.size};
}

double overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// Seen in part and cut in part.
bool partlyOutside(const CGRect& r, const CGRect& clip) {
    const double x0 = r.origin.x, x1 = x0 + r.size.width, y0 = r.origin.y, y1 = y0 + r.size.height;
    const double c0 = clip.origin.x, c1 = c0 + clip.size.width, d0 = clip.origin.y, d1 = d0 + clip.size.height;
    const bool seen = overlap(x0, x1, c0, c1) > kClipTolerance && overlap(y0, y1, d0, d1) > kClipTolerance;
    const bool cut =
        x0 < c0 - kClipTolerance || y0 < d0 - kClipTolerance || x1 > c1 + kClipTolerance || y1 > d1 + kClipTolerance;
    return seen && cut;
}

std::string describeRect(const CGRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

void checkLabel(UILabel& label, const ClipsAtFrameStart& atFrameStart, std::vector<std::string>& found) {
    if (label.text().empty()) return;
    const CGRect text = drawnTextRect(label);
    if (text.size.width <= 0 || text.size.height <= 0) return;
    const CGRect textOnScreen = label.convertRectToView(text, nullptr);
    for (UIView* ancestor = label.superviewPointer(); ancestor; ancestor = ancestor->superviewPointer()) {
        if (dynamic_cast<UIScrollView*>(ancestor)) return;
        if (!ancestor->clipsToBounds()) continue;
        CGRect clip = ancestor->convertRectToView(ancestor->bounds(), nullptr);
        // A view that changed its size in place while the picture was drawn (a view that sizes
        // itself as it draws) may have clipped with either size; one that moved was drawn after
        // the change, where it is now.
        auto before = atFrameStart.clips.find(ancestor);
        if (before != atFrameStart.clips.end() && before->second.first.lock().get() == ancestor &&
            before->second.second.origin.x == clip.origin.x && before->second.second.origin.y == clip.origin.y)
            clip = CGRectIntersection(clip, before->second.second);
        if (!partlyOutside(textOnScreen, clip)) continue;
        found.push_back("\"" + label.text() + "\" (" + label.className() + " at " + describeRect(textOnScreen) +
                        ") is cut by " + ancestor->className() + " " + describeRect(clip));
        return;
    }
}

void walkLabels(UIView& view, const ClipsAtFrameStart& atFrameStart, std::vector<std::string>& found) {
    if (!showsOnScreen(view)) return;
    if (auto* label = dynamic_cast<UILabel*>(&view)) checkLabel(*label, atFrameStart, found);
    for (auto& child : view.subviews()) walkLabels(*child, atFrameStart, found);
}

void walkClips(UIView& view, ClipsAtFrameStart& out) {
    if (!showsOnScreen(view)) return;
    if (view.clipsToBounds()) out.clips[&view] = {view.self<UIView>(), view.convertRectToView(view.bounds(), nullptr)};
    for (auto& child : view.subviews()) walkClips(*child, out);
}
}  // namespace

ClipsAtFrameStart clipsBeforeDrawing() {
    ClipsAtFrameStart clips;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        window->layoutIfNeeded();
        walkClips(*window, clips);
    }
    return clips;
}

std::vector<std::string> clippedTexts(const ClipsAtFrameStart& atFrameStart) {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkLabels(*window, atFrameStart, found);
    return found;
}

}  // namespace yv::tour
