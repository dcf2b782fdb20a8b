/*
 * Follows drawing calls without painting and records the device pixels each would touch. The
 * current transform, clip and hidden flag live in one state, which save and restore push and pop.
 * Shapes check their arguments, reduce themselves to a rectangle in user space and go through
 * markUser, which applies the transform, then mark, which clips and appends to the list of marks.
 * A group remembers where its marks begin and on ending replaces them with a single one. The list
 * then answers bounds and drawsApartWithPlainAlpha.
 */
#include "platform/graphics/InkCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextDrawing.h"

namespace {
// Antialiasing reaches at most one pixel past a shape's exact outline.
constexpr double kInkAntialiasPixels = 1;

bool inkFinite(double v) { return std::isfinite(v); }
bool inkFiniteRect(const CGRect& r) {
    return inkFinite(r.origin.x) && inkFinite(r.origin.y) && inkFinite(r.size.width) && inkFinite(r.size.height);
}

// Turns negative sizes round without moving the area covered: x 10 with width -4 becomes x 6 with
// width 4.
CGRect inkStandardRect(CGRect r) {
    if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
    if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
    return r;
}

// Reads the first point unconditionally, so callers must rule out an empty list first.
CGRect inkPointsRect(const std::vector<CGPoint>& points) {
    double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const CGPoint& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool inkFinitePoints(const std::vector<CGPoint>& points) {
    return std::all_of(points.begin(), points.end(), [](CGPoint p) { return inkFinite(p.x) && inkFinite(p.y); });
}
}  // namespace

// ---- boxes ----

bool yv::PixelBox::intersects(const PixelBox& o) const { return !intersection(o).empty(); }

// Boxes that do not meet come out inverted, which empty() reports: 0..5 and 8..9 give 8..5. Boxes
// that only touch at an edge are empty too.
yv::PixelBox yv::PixelBox::intersection(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Empty boxes are skipped, as the corners of a default one, all 0, would stretch the union to the
// origin.
void yv::PixelBox::unite(const PixelBox& o) {
    if (o.empty()) return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
}

yv::PixelBox yv::PixelBox::roundedOut() const {
    if (empty()) return {};
    return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)};
}

yv::PixelBox yv::PixelBox::of(const CGRect& r) {
    if (CGRectIsNull(r) || !inkFiniteRect(r)) return {};
    CGRect s = inkStandardRect(r);
    return {s.origin.x, s.origin.y, s.origin.x + s.size.width, s.origin.y + s.size.height};
}

// All four corners are transformed, since under a rotation or skew any of them can be the
// outermost. A quarter turn (a 0, b 1, c -1, d 0) takes a 10 by 4 rectangle at the origin to x
// -4..0, y 0..10.
yv::PixelBox yv::PixelBox::around(const CGRect& r, const CGAffineTransform& m) {
    if (CGRectIsNull(r) || !inkFiniteRect(r)) return {};
    CGRect s = inkStandardRect(r);
    const double xs[2] = {s.origin.x, s.origin.x + s.size.width}, ys[2] = {s.origin.y, s.origin.y + s.size.height};
    // Starts inside out, so that the first corner sets all four sides.
    PixelBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (double x : xs)
        for (double y : ys) {
            const double dx = m.a * x + m.c * y + m.tx, dy = m.b * x + m.d * y + m.ty;
            b.x0 = std::min(b.x0, dx), b.y0 = std::min(b.y0, dy);
            b.x1 = std::max(b.x1, dx), b.y1 = std::max(b.y1, dy);
        }
    // A rectangle of no width still paints its antialiased edge.
    if (b.x1 == b.x0) b.x1 += 1e-6;
    if (b.y1 == b.y0) b.y1 += 1e-6;
    return b;
}

// Large but finite: a box with infinite sides would not survive the way through rect() and of(),
// which makes anything not finite empty.
yv::PixelBox yv::PixelBox::unlimited() { return {-1e9, -1e9, 1e9, 1e9}; }

// ---- the measuring canvas ----

yv::InkCanvas::InkCanvas(const Canvas& from)
    : InkCanvas(from.deviceTransform(), PixelBox::of(from.deviceClipBounds())) {}

yv::InkCanvas::InkCanvas(const CGAffineTransform& deviceTransform, const PixelBox& clip, bool followsClips)
    : followsClips_(followsClips) {
    state_.m = deviceTransform;
    state_.clip = clip;
}

// Picture preparation is switched off as well, so a caller that wants it must ask again after each
// restart.
void yv::InkCanvas::restart(const CGAffineTransform& deviceTransform, const PixelBox& clip, bool followsClips) {
    followsClips_ = followsClips;
    preparesPictures_ = false;
    state_ = State{};
    state_.m = deviceTransform;
    state_.clip = clip;
    saved_.clear();
    groups_.clear();
    marks_.clear();
}

yv::PixelBox yv::InkCanvas::bounds() const {
    PixelBox all;
    for (const Mark& m : marks_) all.unite(m.box);
    return all;
}

// Compares each mark with those before it, so the cost grows with the square of their number. The
// boxes are whole pixels, so neighbours at 0..10 and 10..20 do not count as sharing one. No marks
// at all gives true.
bool yv::InkCanvas::drawsApartWithPlainAlpha() const {
    for (size_t i = 0; i < marks_.size(); ++i) {
        if (!marks_[i].plainAlpha) return false;
        for (size_t j = 0; j < i; ++j)
            if (marks_[i].box.intersects(marks_[j].box)) return false;
    }
    return true;
}

// Takes a box already in device pixels. The clip is applied before rounding out, so a mark under a
// clip ending at 10.5 can end at 11.
void yv::InkCanvas::mark(const PixelBox& box, bool plainAlpha) {
    if (state_.hidden) return;
    PixelBox b = box.intersection(state_.clip);
    if (b.empty()) return;
    marks_.push_back({b.roundedOut(), plainAlpha});
}

// The outset is in user units and grows with the transform, while the antialiasing margin is added
// afterwards in device pixels. At a scale of 2, a side 0..10 with outset 1 becomes -2..22, then
// -3..23.
void yv::InkCanvas::markUser(const CGRect& userRect, double outset, bool plainAlpha) {
    PixelBox b = PixelBox::around(CGRectInset(inkStandardRect(userRect), -outset, -outset), state_.m);
    if (b.empty()) return;
    b.x0 -= kInkAntialiasPixels, b.y0 -= kInkAntialiasPixels;
    b.x1 += kInkAntialiasPixels, b.y1 += kInkAntialiasPixels;
    mark(b, plainAlpha);
}

void yv::InkCanvas::save() { saved_.push_back(state_); }

// A restore without a save is ignored. Groups keep their own copy of the state and leave this
// stack alone, so saves made inside a group must be restored before it ends.
void yv::InkCanvas::restore() {
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

// The offset passes through the linear part of the transform: at a scale of 2, moving by 5 adds 10
// device pixels.
void yv::InkCanvas::translate(double dx, double dy) {
    if (!inkFinite(dx) || !inkFinite(dy)) return;
    state_.m.tx += state_.m.a * dx + state_.m.c * dy;
    state_.m.ty += state_.m.b * dx + state_.m.d * dy;
}

// A determinant near zero would flatten everything to a line or a point, so such a transform hides
// what follows, like one that is not finite. Otherwise the new transform applies first and the
// existing one after it.
void yv::InkCanvas::concat(const CGAffineTransform& t) {
    const double det = t.a * t.d - t.b * t.c;
    const bool usable = inkFinite(t.a) && inkFinite(t.b) && inkFinite(t.c) && inkFinite(t.d) && inkFinite(t.tx) &&
                        inkFinite(t.ty) && std::fabs(det) > 1e-12;
    if (!usable) {
        state_.hidden = true;  // as the Cairo canvas: nothing shows until the state is restored
        return;
    }
    state_.m = CGAffineTransformConcat(t, state_.m);
}

// The corner radius is ignored: the full rectangle contains the rounded one, so the box is never
// too small. A rectangle that is not finite leaves the clip as it was.
void yv::InkCanvas::clipToRect(const CGRect& r, double) {
    if (!followsClips_ || !inkFiniteRect(r)) return;
    state_.clip = state_.clip.intersection(PixelBox::around(r, state_.m));
}

// Here unusable points empty the clip, so nothing is marked until an earlier state comes back.
void yv::InkCanvas::clipToPolygon(const std::vector<CGPoint>& points) {
    if (!followsClips_) return;
    if (points.size() < 3 || !inkFinitePoints(points)) {
        state_.clip = {};
        return;
    }
    state_.clip = state_.clip.intersection(PixelBox::around(inkPointsRect(points), state_.m));
}

// Keeps the index the next mark will get and the whole state, so that ending the group can find
// its marks and undo transforms and clips set inside it.
void yv::InkCanvas::beginGroup() { groups_.push_back({marks_.size(), state_}); }

void yv::InkCanvas::beginGroupWithin(const CGRect& devicePixels) {
    beginGroup();
    if (followsClips_) state_.clip = state_.clip.intersection(PixelBox::of(devicePixels));
}

void yv::InkCanvas::endGroup(double alpha) {
    if (groups_.empty()) return;
    Group g = groups_.back();
    groups_.pop_back();
    state_ = g.state;
    // The group reaches the target as one painting.
    PixelBox all;
    for (size_t i = g.firstMark; i < marks_.size(); ++i) all.unite(marks_[i].box);
    marks_.resize(g.firstMark);
    if (!all.empty() && inkFinite(alpha) && alpha > 0) mark(all, true);
}

void yv::InkCanvas::endGroupWithShadow(const UIColor& c, CGSize offset, double radius) {
    if (groups_.empty()) return;
    Group g = groups_.back();
    groups_.pop_back();
    state_ = g.state;
    PixelBox all;
    for (size_t i = g.firstMark; i < marks_.size(); ++i) all.unite(marks_[i].box);
    marks_.resize(g.firstMark);
    if (all.empty()) return;
    // The shadow and the content are two paintings that overlap.
    PixelBox shadow = all;
    if (c.alpha > 0 && inkFinite(offset.width) && inkFinite(offset.height)) {
        double ox = offset.width, oy = offset.height;
        const CGAffineTransform& m = state_.m;
        // An offset is a displacement, so only the linear part of the transform applies, not its
        // translation.
        const double dx = m.a * ox + m.c * oy, dy = m.b * ox + m.d * oy;
        double rx = inkFinite(radius) ? std::max(0.0, radius) : 0;
        // The radius in device pixels times one and a half, rounded up, plus 2: a radius of 4 at a
        // scale of 2 gives 12 + 2 = 14.
        const double reach = std::ceil(std::hypot(m.a * rx + m.c * 0, m.b * rx + m.d * 0) / 2 * 3) + 2;
        shadow = {all.x0 + dx - reach, all.y0 + dy - reach, all.x1 + dx + reach, all.y1 + dy + reach};
        shadow.unite(all);
    }
    // The state's clip applies to the shadow as to anything else.
    PixelBox clipped = shadow.intersection(state_.clip);
    if (!clipped.empty() && !state_.hidden) marks_.push_back({clipped.roundedOut(), false});
}

// The colour is not looked at, so even a fully transparent fill leaves a mark.
void yv::InkCanvas::fillRect(const CGRect& r, const UIColor&, double) {
    if (inkFiniteRect(r)) markUser(r, 0, true);
}

// Half the line lies outside the rectangle's edge, hence the outset. Writing the test as
// !(lineWidth > 0) also turns away NaN.
void yv::InkCanvas::strokeRect(const CGRect& r, const UIColor&, double lineWidth, double) {
    if (!inkFiniteRect(r) || !(lineWidth > 0) || !inkFinite(lineWidth)) return;
    markUser(r, lineWidth / 2, true);
}

void yv::InkCanvas::fillEllipse(const CGRect& r, const UIColor&) {
    if (!inkFiniteRect(r) || r.size.width == 0 || r.size.height == 0) return;
    markUser(r, 0, true);
}

// A level line has a box of no height until the outset widens it: from x 10 to 20 at y 5, width 2,
// gives 9..21 by 4..6 before the antialiasing margin.
void yv::InkCanvas::drawLine(CGPoint from, CGPoint to, const UIColor&, double lineWidth) {
    if (!(lineWidth > 0) || !inkFinite(lineWidth) || !inkFinite(from.x) || !inkFinite(from.y) || !inkFinite(to.x) ||
        !inkFinite(to.y))
        return;
    markUser(inkPointsRect({from, to}), lineWidth / 2, true);
}

void yv::InkCanvas::fillPolygon(const std::vector<CGPoint>& points, const UIColor&) {
    if (points.size() < 3 || !inkFinitePoints(points)) return;
    markUser(inkPointsRect(points), 0, true);
}

void yv::InkCanvas::strokePolygon(const std::vector<CGPoint>& points, const UIColor&, double lineWidth) {
    if (points.size() < 3 || !inkFinitePoints(points) || !(lineWidth > 0) || !inkFinite(lineWidth)) return;
    // Mitred corners reach up to the miter limit (10) times half the line width.
    markUser(inkPointsRect(points), lineWidth * 5, true);
}

void yv::InkCanvas::drawImage(const UIImage& image, const CGRect& dest, double alpha) {
    if (!inkFiniteRect(dest) || !inkFinite(alpha) || alpha <= 0 || dest.size.width == 0 || dest.size.height == 0)
        return;
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return;
    // A picture is painted within its destination; a resizable one in parts whose shared
    // edges would be covered twice.
    markUser(dest, 0, !image.isResizable());
    // Runs even when the clip left no mark, as only the hidden flag is asked.
    if (preparesPictures_ && !state_.hidden) yv::CairoCanvas::preparePicture(image, dest, state_.m);
}

void yv::InkCanvas::drawText(const AttributedText& text, const CGRect& r, const TextStyle& style) {
    if (!inkFiniteRect(r)) return;
    CGRect ink = yv::TextDrawing::inkBounds(text, r, style);
    if (CGRectIsNull(ink)) return;
    // The ink rectangle is in user space and needs no outset; markUser transforms it and adds the
    // antialiasing margin.
    markUser(ink, 0, false);
}

void yv::InkCanvas::drawLaidText(const AttributedText&, const CGRect& r, const TextStyle& style, const LaidText& laid) {
    if (!inkFiniteRect(r)) return;
    // The box comes from the finished layout; the text argument is not read.
    CGRect ink = yv::TextDrawing::inkBounds(laid, r, style);
    if (CGRectIsNull(ink)) return;
    markUser(ink, 0, false);
}

// The offset and reach are in user units here and are scaled by markUser: a radius of 5 reaches
// ceil(7.5) = 8 units on each side. A radius that is not finite counts as 0.
void yv::InkCanvas::drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double) {
    if (!inkFiniteRect(r) || !inkFinite(offset.width) || !inkFinite(offset.height) || c.alpha <= 0) return;
    radius = inkFinite(radius) ? std::max(0.0, radius) : 0;
    CGRect at{{r.origin.x + offset.width, r.origin.y + offset.height}, r.size};
    markUser(at, radius > 0 ? std::ceil(radius * 1.5) : 0, true);
}
