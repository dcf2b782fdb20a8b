/*
 * Turns the canvas calls of one screen into a flat list of operations and plays that list back, in
 * order, on a Cairo context. The recorder tracks the transform itself, so that it can measure in
 * device pixels what each group draws and write that box back into the operation that opened the
 * group. Playback uses the box to keep the off-screen surface small. Recording and playback must
 * use the same scale, because the boxes are stored at the recorder's scale. The operations share
 * ownership of the converted pictures, so the list can outlive the recorder.
 */
#pragma once
// The baseline of the side-by-side benchmarks that draw whole application screens: a screen
// drawn once through the views into a recording canvas, whose drawings are then drawn again
// each frame with Cairo and Pango directly, as a program drawing that screen by hand would: the
// same fills, strokes, pictures (decoded once, as a program keeps them), texts (laid out with
// Pango every frame, as in bench/DirectDrawing.h) and shadows (blurred every frame), clips and
// transforms; a layer below full opacity is an off-screen group cut to what it draws. No views,
// no canvas, no caches of the project.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSystem.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace benchreplay {

// A picture as a direct program keeps it: a Cairo surface of its pixels as shown.
struct Picture {
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    double scale = 1;
    // Pixels per point; drawImage uses it to turn the caps, which are in points, into picture
    // pixels.
    bool resizable = false;
    UIEdgeInsets caps{};
    explicit Picture(const UIImage& image) {
        // The call also sets width and height, so it must come before the surface is created. The
        // surface is at least one pixel on each side, while width and height keep the real size.
        std::vector<uint32_t> px = image.orientedPixels(&width, &height);
        scale = image.scale();
        resizable = image.isResizable();
        caps = image.capInsets();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Rows are copied one by one because Cairo chooses the stride, which may be larger than
        // width * 4, while the source rows are packed.
        for (int y = 0; y < height; ++y)
            std::memcpy(data + static_cast<size_t>(y) * stride, &px[static_cast<size_t>(y) * width], width * 4u);
        cairo_surface_mark_dirty(surface);
    }
    ~Picture() { cairo_surface_destroy(surface); }
    // The destructor destroys the surface, so a copy would destroy it a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

struct Save {};
struct Restore {};
struct Transform {
    CGAffineTransform t;
};
struct ClipRect {
    CGRect r;
    double radius;
};
struct ClipPolygon {
    std::vector<CGPoint> points;
};
struct BeginGroup {
    yv::PixelBox box;  // device pixels, filled in when the group ends
};
struct EndGroup {
    double alpha;
};
struct EndGroupShadow {
    UIColor color;
    CGSize offset;
    double radius;
};
struct Fill {
    CGRect r;
    UIColor color;
    double radius;
};
struct Stroke {
    CGRect r;
    UIColor color;
    double width, radius;
};
struct Ellipse {
    CGRect r;
    UIColor color;
};
struct Line {
    CGPoint from, to;
    UIColor color;
    double width;
};
struct Polygon {
    std::vector<CGPoint> points;
    UIColor color;
    double width;  // 0: filled
};
struct Image {
    // Drawings of the same image share one Picture, which lives as long as an operation refers to
    // it.
    std::shared_ptr<Picture> picture;
    CGRect dest;
    double alpha;
};
struct Text {
    yv::AttributedText text;
    CGRect r;
    yv::TextStyle style;
};
struct Shadow {
    CGRect r;
    UIColor color;
    CGSize offset;
    double radius, cornerRadius;
};
using Op = std::variant<Save, Restore, Transform, ClipRect, ClipPolygon, BeginGroup, EndGroup, EndGroupShadow, Fill,
                        Stroke, Ellipse, Line, Polygon, Image, Text, Shadow>;

// Records what the views draw. Drawings under a degenerate transform (which show nothing) are
// left out, as a program would not draw them.
class Recorder : public yv::Canvas {
public:
    // The scale is only put into the tracked transform and not recorded as an operation, because
    // replay applies it itself.
    explicit Recorder(double scale) { m_ = CGAffineTransformMakeScale(scale, scale); }
    std::vector<Op> ops;

    // The hidden flag is kept with the matrix, so a degenerate transform stops hiding drawings
    // once its save is restored.
    void save() override {
        saved_.push_back({m_, hidden_});
        ops.push_back(Save{});
    }
    void restore() override {
        // A restore with nothing saved is dropped from the list as well, so playback doesn't
        // restore more than it saved.
        if (saved_.empty()) return;
        m_ = saved_.back().m;
        hidden_ = saved_.back().hidden;
        saved_.pop_back();
        ops.push_back(Restore{});
    }
    void translate(double dx, double dy) override { concat(CGAffineTransformMakeTranslation(dx, dy)); }
    void concat(const CGAffineTransform& t) override {
        // The test is on the determinant: scaling an axis by 0 gives 0 and hides what follows,
        // while scaling both by 0.001 gives 1e-6 and is recorded. The transform itself must stay
        // out of the list, because a matrix that can't be inverted puts a Cairo context into a
        // lasting error state.
        if (std::fabs(t.a * t.d - t.b * t.c) <= 1e-12) {
            hidden_ = true;
            return;
        }
        // The new transform applies first and the older ones after it, as in cairo_transform: at
        // scale 2, a translation by 10 moves the origin by 20 device pixels.
        m_ = CGAffineTransformConcat(t, m_);
        ops.push_back(Transform{t});
    }
    // Clips don't narrow the box of an open group, so a box may cover more than the clip lets
    // through.
    void clipToRect(const CGRect& r, double radius) override { ops.push_back(ClipRect{r, radius}); }
    void clipToPolygon(const std::vector<CGPoint>& points) override { ops.push_back(ClipPolygon{points}); }
    void beginGroup() override {
        // The position in the list is kept rather than a pointer, since later operations can make
        // the vector move its elements. The state is saved too, matching the cairo_save that
        // playback makes for a group.
        groups_.push_back({ops.size(), {}});
        saved_.push_back({m_, hidden_});
        ops.push_back(BeginGroup{});
    }
    // The given bounds are not used, since the box is measured from what the group draws.
    void beginGroupWithin(const CGRect&) override { beginGroup(); }
    void endGroup(double alpha) override { closeGroup(EndGroup{alpha * opacity_}, 0); }
    void endGroupWithShadow(const UIColor& c, CGSize offset, double radius) override {
        closeGroup(EndGroupShadow{c, offset, radius}, std::ceil(radius * 3) + 4);
    }
    // A program drawing a fading shape sets its colour's alpha.
    void beginOpacity(double alpha) override {
        // The former value is stacked instead of being divided out at the end, which would fail
        // after an alpha of 0. Nested calls multiply: 0.5 inside 0.5 draws at 0.25.
        opacities_.push_back(opacity_);
        opacity_ *= alpha;
    }
    void endOpacity() override {
        if (opacities_.empty()) return;
        opacity_ = opacities_.back();
        opacities_.pop_back();
    }
    void fillRect(const CGRect& r, const UIColor& c, double radius) override { add(Fill{r, faded(c), radius}, r, 1); }
    void strokeRect(const CGRect& r, const UIColor& c, double w, double radius) override {
        // Half the width lies outside the rectangle, so a margin of the full width plus one covers
        // the stroke.
        add(Stroke{r, faded(c), w, radius}, r, w + 1);
    }
    void fillEllipse(const CGRect& r, const UIColor& c) override { add(Ellipse{r, faded(c)}, r, 1); }
    void drawLine(CGPoint a, CGPoint b, const UIColor& c, double w) override {
        add(Line{a, b, faded(c), w}, boxOf({a, b}), w + 1);
    }
    void fillPolygon(const std::vector<CGPoint>& p, const UIColor& c) override {
        // With fewer than three points nothing is recorded. boxOf and replay rely on this when
        // they read the first point without a check.
        if (p.size() >= 3) add(Polygon{p, faded(c), 0}, boxOf(p), 1);
    }
    void strokePolygon(const std::vector<CGPoint>& p, const UIColor& c, double w) override {
        // Sharp corners reach further than half the width: under Cairo's default mitre limit of 10
        // a tip can lie up to five line widths from its corner. A width of 2 gives a margin of 11.
        if (p.size() >= 3) add(Polygon{p, faded(c), w}, boxOf(p), w * 5 + 1);
    }
    void drawImage(const UIImage& image, const CGRect& dest, double alpha) override {
        // This comes before the lookup, so an image that shows nothing isn't converted.
        if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || alpha <= 0) return;
        // The key is the image's address, so images must stay alive while recording goes on. A
        // first lookup yields an empty pointer, which the next line fills through the reference.
        auto& picture = pictures_[&image];
        if (!picture) picture = std::make_shared<Picture>(image);
        add(Image{picture, dest, alpha * opacity_}, dest, 1);
    }
    void drawText(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) override {
        CGRect ink = yv::TextDrawing::inkBounds(text, r, style);
        // Text without ink is left out, along with the group it might have needed.
        if (CGRectIsNull(ink)) return;
        const double opacity = opacity_;
        // The runs carry their own colours, so faded text is drawn at full strength into a group
        // that is faded as a whole. The group is closed directly because endGroup would multiply
        // by the current opacity once more, turning 0.5 into 0.25.
        if (opacity < 1) beginGroup();
        add(Text{text, r, style}, ink, 2);
        if (opacity < 1) closeGroup(EndGroup{opacity}, 0);
    }
    void drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double cornerRadius) override {
        // The margin is the padding that the free drawShadow gives its mask, plus one: a radius of
        // 4 gives 7.
        add(Shadow{r, faded(c), offset, radius, cornerRadius}, CGRectOffset(r, offset.width, offset.height),
            std::ceil(radius * 1.5) + 1);
    }
    bool paintsPixels() const override { return true; }  // the views draw as for a real canvas
    CGAffineTransform deviceTransform() const override { return m_; }

private:
    struct State {
        CGAffineTransform m;
        bool hidden;
    };
    // A group that has not ended yet: where its BeginGroup stands in the list, and the box of what
    // it has drawn so far.
    struct Open {
        size_t at;
        yv::PixelBox box;
    };
    UIColor faded(UIColor c) const {
        c.alpha *= opacity_;
        return c;
    }
    // The smallest rectangle around the points, of which there must be at least one.
    static CGRect boxOf(const std::vector<CGPoint>& p) {
        double x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
        for (auto q : p) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    void add(Op op, const CGRect& user, double outset) {
        if (hidden_) return;
        // Only the innermost group grows here; the groups around it grow when it closes. The
        // margin is in user units and is scaled with the shape: at scale 2, a span from 10 to 20
        // with a margin of 1 covers device pixels 18 to 42.
        if (!groups_.empty()) groups_.back().box.unite(yv::PixelBox::around(CGRectInset(user, -outset, -outset), m_));
        ops.push_back(std::move(op));
    }
    // Ends the innermost group, or does nothing if none is open. Saves made inside the group must
    // have been restored by now, because the top of saved_ is taken as the group's own entry. The
    // reach is in device pixels and widens only the box of the enclosing group.
    void closeGroup(Op end, double reach) {
        if (groups_.empty()) return;
        Open g = groups_.back();
        groups_.pop_back();
        m_ = saved_.back().m;
        hidden_ = saved_.back().hidden;
        saved_.pop_back();
        yv::PixelBox box = g.box.roundedOut();
        // Playback needs the box before it draws the group, but it is known only now, so it is
        // written back into the earlier operation.
        std::get<BeginGroup>(ops[g.at]).box = box;
        // An empty group must add nothing: widening its box by the reach would make an area out of
        // no drawing.
        if (!groups_.empty() && !box.empty())
            groups_.back().box.unite({box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach});
        ops.push_back(std::move(end));
    }
    CGAffineTransform m_;
    bool hidden_ = false;
    // The product of the opacities now open. It is independent of save and restore.
    double opacity_ = 1;
    std::vector<double> opacities_;
    // Holds the entries of both save and beginGroup, so the two must be nested properly.
    std::vector<State> saved_;
    std::vector<Open> groups_;
    struct PictureMap {
        std::vector<std::pair<const UIImage*, std::shared_ptr<Picture>>> items;
        // Finds the entry by a linear search, or adds an empty one. The reference is good only
        // until the next new key, which may move the items.
        std::shared_ptr<Picture>& operator[](const UIImage* key) {
            for (auto& [k, v] : items)
                if (k == key) return v;
            items.push_back({key, nullptr});
            return items.back().second;
        }
    } pictures_;
};

inline void setColor(cairo_t* cr, const UIColor& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// Adds the outline to the current path without clearing it, so callers that need a fresh path
// start one first.
inline void roundedRect(cairo_t* cr, CGRect r, double radius) {
    r = CGRectStandardize(r);
    // A radius can't exceed half of either side: 50 on a 30 × 20 rectangle becomes 10.
    radius = std::min({std::max(0.0, radius), r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // Without a new sub-path, Cairo would join the first arc to the current point with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Three box blurs of an A8 surface's alpha.
inline void blur(cairo_surface_t* s, double sigma) {
    if (sigma < 0.5) return;
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    // Three boxes of width 2r + 1 have a combined variance of r(r + 1). Setting that equal to
    // sigma squared and solving for r gives this formula: a sigma of 4 gives 3.53, rounded to 4,
    // so the window is 9 pixels wide.
    const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<unsigned char> tmp(std::max(w, h));
    // Blurs one line of n bytes that lie `step` apart: 1 along a row, the stride down a column.
    // Bytes beyond the ends count as 0, so a shape needs padding around it to fade out fully.
    auto pass = [&](unsigned char* base, int n, int step) {
        int sum = 0, win = 2 * r + 1;
        auto at = [&](int i) { return i < 0 || i >= n ? 0 : base[static_cast<size_t>(i) * step]; };
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            // The result goes to tmp first, because the running sum still has to subtract original
            // values that the window has passed.
            tmp[i] = static_cast<unsigned char>(sum / win);
            sum += at(i + r + 1) - at(i - r);
        }
        for (int i = 0; i < n; ++i) base[static_cast<size_t>(i) * step] = tmp[i];
    };
    for (int k = 0; k < 3; ++k) {
        for (int y = 0; y < h; ++y) pass(d + static_cast<size_t>(y) * stride, w, 1);
        for (int x = 0; x < w; ++x) pass(d + x, h, stride);
    }
    cairo_surface_mark_dirty(s);
}

inline void drawText(cairo_t* cr, const Text& t) {
    // The lock is held to the end because the layout works on the font system's shared context.
    std::lock_guard lk(yv::FontSystem::lock());
    PangoLayout* layout = pango_layout_new(yv::FontSystem::context());
    std::string joined;
    // The runs are joined so that Pango wraps and shapes them as one text; their fonts and colours
    // are then attached as ranges.
    for (auto& run : t.text) joined += run.text;
    pango_layout_set_text(layout, joined.c_str(), static_cast<int>(joined.size()));
    PangoFontDescription* base = yv::FontSystem::describe(t.style.font.get());
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);
    PangoAttrList* attrs = pango_attr_list_new();
    guint at = 0;
    const UIColor baseColor = t.style.color ? *t.style.color : UIColor(0, 0, 0, 1);
    for (auto& run : t.text) {
        // Pango counts attribute ranges in bytes, not characters: after a run "né" the next one
        // starts at 3.
        const guint end = at + static_cast<guint>(run.text.size());
        if (run.font) {
            PangoFontDescription* d = yv::FontSystem::describe(run.font.get());
            PangoAttribute* a = pango_attr_font_desc_new(d);
            pango_font_description_free(d);
            a->start_index = at, a->end_index = end;
            // The list takes ownership of the attribute, so it isn't freed here.
            pango_attr_list_insert(attrs, a);
        }
        const UIColor c = run.color ? *run.color : baseColor;
        auto ch = [](double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
        PangoAttribute* a = pango_attr_foreground_new(ch(c.red), ch(c.green), ch(c.blue));
        a->start_index = at, a->end_index = end;
        pango_attr_list_insert(attrs, a);
        // Pango takes an alpha of 0 as not set, so a fully transparent run gets 1 out of 65535
        // instead.
        a = pango_attr_foreground_alpha_new(std::max<guint16>(1, ch(c.alpha)));
        a->start_index = at, a->end_index = end;
        pango_attr_list_insert(attrs, a);
        at = end;
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // A width of 0 or less, or of 1e7 and more, means no limit: lines don't wrap, and truncation
    // and clipping are skipped.
    const bool limitedWidth = t.r.size.width > 0 && t.r.size.width < 1e7;
    if (limitedWidth) pango_layout_set_width(layout, static_cast<int>(t.r.size.width * PANGO_SCALE));
    pango_layout_set_wrap(
        layout, t.style.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (t.style.alignment == NSTextAlignment::Center) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    if (t.style.alignment == NSTextAlignment::Right) pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    if (t.style.lineSpacing > 0) pango_layout_set_spacing(layout, static_cast<int>(t.style.lineSpacing * PANGO_SCALE));
    if (limitedWidth) {
        if (t.style.lineBreakMode == NSLineBreakMode::ByTruncatingTail)
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (t.style.lineBreakMode == NSLineBreakMode::ByTruncatingHead)
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
        if (t.style.lineBreakMode == NSLineBreakMode::ByTruncatingMiddle)
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    }
    // Pango reads a negative height as a number of lines per paragraph, so -2 allows two, and a
    // positive one as a size. Either takes effect only together with a width and an ellipsis mode.
    if (t.style.numberOfLines > 0)
        pango_layout_set_height(layout, -t.style.numberOfLines);
    else if (t.r.size.height > 0 && t.r.size.height < 1e7)
        pango_layout_set_height(layout, static_cast<int>(t.r.size.height * PANGO_SCALE));
    cairo_save(cr);
    if (t.style.lineBreakMode == NSLineBreakMode::ByClipping && limitedWidth) {
        // Only the sides are meant to cut the text, so the clip extends 10000 units above the
        // rectangle's top and as far below it.
        cairo_rectangle(cr, t.r.origin.x, t.r.origin.y - 1e4, t.r.size.width, 2e4);
        cairo_clip(cr);
    }
    cairo_move_to(cr, t.r.origin.x, t.r.origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

inline void drawImage(cairo_t* cr, const Image& im) {
    const Picture& p = *im.picture;
    CGRect d = CGRectStandardize(im.dest);
    if (d.size.width <= 0 || d.size.height <= 0) return;
    auto paintPart = [&](double sx, double sy, double sw, double sh, CGRect to) {
        // Empty parts are skipped, since their scale would be zero or a division by zero.
        if (sw <= 0 || sh <= 0 || to.size.width <= 1e-9 || to.size.height <= 1e-9) return;
        cairo_save(cr);
        cairo_rectangle(cr, to.origin.x, to.origin.y, to.size.width, to.size.height);
        cairo_clip(cr);
        cairo_translate(cr, to.origin.x, to.origin.y);
        cairo_scale(cr, to.size.width / sw, to.size.height / sh);
        // The offset is in picture pixels because the scale is already set; it brings the part's
        // first pixel to the corner of `to`.
        cairo_set_source_surface(cr, p.surface, -sx, -sy);
        // Repeating the edge pixels keeps a scaled picture's border from blending with the
        // transparency outside it. The setting belongs to the source pattern, so it must follow
        // the call that sets the source.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, std::min(1.0, im.alpha));
        cairo_restore(cr);
    };
    if (!p.resizable) {
        paintPart(0, 0, p.width, p.height, d);
        return;
    }
    // Caps in pixels within the picture; caps wider than the destination shrink in proportion,
    // as the platform draws them (an image whose caps cover it is drawn whole, scaled down).
    auto side = [&](double total, double lo, double hi, double pixels, double src[4], double out[4]) {
        // For caps of 10 points at scale 2 in a 60-pixel picture, the source cuts are 0, 20, 40
        // and 60. Into 15 points the caps shrink by 0.75 to 7.5 each, so the middle is empty and
        // paintPart skips it. Limiting the second cap to the pixels left over keeps the two from
        // overlapping.
        const double loPx = std::clamp(std::round(lo * p.scale), 0.0, pixels),
                     hiPx = std::clamp(std::round(hi * p.scale), 0.0, pixels - loPx);
        double loPt = loPx / p.scale, hiPt = hiPx / p.scale;
        if (loPt + hiPt > total && loPt + hiPt > 0) {
            const double f = total / (loPt + hiPt);
            loPt *= f;
            hiPt *= f;
        }
        src[0] = 0, src[1] = loPx, src[2] = pixels - hiPx, src[3] = pixels;
        out[0] = 0, out[1] = loPt, out[2] = total - hiPt, out[3] = total;
    };
    double sx[4], sy[4], dx[4], dy[4];
    side(d.size.width, p.caps.left, p.caps.right, p.width, sx, dx);
    side(d.size.height, p.caps.top, p.caps.bottom, p.height, sy, dy);
    // Corners keep their cap sizes, edges stretch along one axis, and the centre stretches along
    // both.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            paintPart(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j],
                      {{d.origin.x + dx[i], d.origin.y + dy[j]}, {dx[i + 1] - dx[i], dy[j + 1] - dy[j]}});
}

inline void drawShadow(cairo_t* cr, const Shadow& s) {
    CGRect at = CGRectStandardize(CGRectOffset(s.r, s.offset.width, s.offset.height));
    if (s.radius <= 0) {
        roundedRect(cr, at, s.cornerRadius);
        setColor(cr, s.color);
        cairo_fill(cr);
        return;
    }
    // A unit vector passed through the current transform gives the device pixels per user unit, so
    // the mask is blurred at the resolution it is shown at.
    double sx = 1, sy = 0;
    cairo_user_to_device_distance(cr, &sx, &sy);
    // The blur's sigma is half the radius, so this padding is three sigmas. With radius 4 at scale
    // 2, a 20-unit width needs (20 + 12) * 2 = 64 pixels and a sigma of 4 pixels.
    const double scale = std::hypot(sx, sy), pad = std::ceil(s.radius * 1.5);
    const int w = static_cast<int>(std::ceil((at.size.width + 2 * pad) * scale)),
              h = static_cast<int>(std::ceil((at.size.height + 2 * pad) * scale));
    if (w <= 0 || h <= 0) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_scale(m, scale, scale);
    roundedRect(m, {{pad, pad}, at.size}, s.cornerRadius);
    cairo_fill(m);
    cairo_destroy(m);
    blur(mask, s.radius / 2 * scale);
    // This lets the mask be placed in user units again. It must come after the shape is drawn, or
    // the scale would apply to the shape twice.
    cairo_surface_set_device_scale(mask, scale, scale);
    setColor(cr, s.color);
    cairo_mask_surface(cr, mask, at.origin.x - pad, at.origin.y - pad);
    cairo_surface_destroy(mask);
}

// The shadow of a popped group: its alpha, blurred, in the colour, moved by the offset.
inline void drawGroupShadow(cairo_t* cr, cairo_pattern_t* group, const EndGroupShadow& e) {
    cairo_surface_t* src = nullptr;
    // The surface still belongs to the pattern, so it isn't destroyed here.
    if (cairo_pattern_get_surface(group, &src) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(src);
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    if (w <= 0 || h <= 0) return;
    double rx = e.radius, ry = 0;
    cairo_user_to_device_distance(cr, &rx, &ry);
    const double sigma = std::hypot(rx, ry) / 2;
    const int pad = static_cast<int>(std::ceil(sigma * 3));
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w + 2 * pad, h + 2 * pad);
    cairo_t* m = cairo_create(mask);
    // Painting into an alpha-only surface drops the colours and keeps the group's coverage.
    cairo_set_source_surface(m, src, pad, pad);
    cairo_paint(m);
    cairo_destroy(m);
    blur(mask, sigma);
    double ox = e.offset.width, oy = e.offset.height, dx = 0, dy = 0;
    cairo_user_to_device_distance(cr, &ox, &oy);
    // A group's surface carries a device offset that says where it lies: one starting at pixel
    // (30, 40) has (-30, -40). Subtracting it below puts the mask back over the group.
    cairo_surface_get_device_offset(src, &dx, &dy);
    cairo_save(cr);
    // The mask, its padding and the converted offset are all in device pixels, so the current
    // transform must not apply again.
    cairo_identity_matrix(cr);
    setColor(cr, e.color);
    cairo_mask_surface(cr, mask, -pad - dx + ox, -pad - dy + oy);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// Draws the recorded screen into `cr` (a context at identity on a surface of the screen's
// pixels), after clearing it.
inline void replay(cairo_t* cr, const std::vector<Op>& ops, double scale) {
    // The clear operator is confined to this save, so the drawings that follow blend normally over
    // an empty surface.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    for (const Op& op : ops) {
        std::visit(
            [&](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, Save>) {
                    cairo_save(cr);
                } else if constexpr (std::is_same_v<T, Restore>) {
                    cairo_restore(cr);
                } else if constexpr (std::is_same_v<T, Transform>) {
                    cairo_matrix_t m;
                    cairo_matrix_init(&m, o.t.a, o.t.b, o.t.c, o.t.d, o.t.tx, o.t.ty);
                    cairo_transform(cr, &m);
                } else if constexpr (std::is_same_v<T, ClipRect>) {
                    cairo_new_path(cr);
                    roundedRect(cr, o.r, o.radius);
                    cairo_clip(cr);
                } else if constexpr (std::is_same_v<T, ClipPolygon>) {
                    cairo_new_path(cr);
                    if (o.points.size() >= 3) {
                        cairo_move_to(cr, o.points[0].x, o.points[0].y);
                        for (auto& q : o.points) cairo_line_to(cr, q.x, q.y);
                        cairo_close_path(cr);
                    } else {
                        // A clip with fewer than three points encloses nothing, so an empty
                        // rectangle hides what follows until the matching restore.
                        cairo_rectangle(cr, 0, 0, 0, 0);
                    }
                    cairo_clip(cr);
                } else if constexpr (std::is_same_v<T, BeginGroup>) {
                    // The outer save lasts until the group ends and confines the clip to it. The
                    // inner one only covers the switch to device pixels for the box: Cairo's path
                    // isn't part of the saved state, so it survives the restore and can be clipped
                    // to afterwards.
                    cairo_save(cr);
                    cairo_save(cr);
                    cairo_identity_matrix(cr);
                    cairo_new_path(cr);
                    cairo_rectangle(cr, o.box.x0, o.box.y0, std::max(0.0, o.box.x1 - o.box.x0),
                                    std::max(0.0, o.box.y1 - o.box.y0));
                    cairo_restore(cr);
                    cairo_clip(cr);
                    // Cairo makes the group's surface only as large as the current clip, which is
                    // why the box is clipped to first.
                    cairo_push_group(cr);
                } else if constexpr (std::is_same_v<T, EndGroup>) {
                    cairo_pattern_t* g = cairo_pop_group(cr);
                    cairo_restore(cr);
                    cairo_set_source(cr, g);
                    cairo_paint_with_alpha(cr, std::clamp(o.alpha, 0.0, 1.0));
                    cairo_pattern_destroy(g);
                } else if constexpr (std::is_same_v<T, EndGroupShadow>) {
                    cairo_pattern_t* g = cairo_pop_group(cr);
                    // The group's clip must be lifted before the shadow is drawn, or the shadow
                    // would be cut to the group's box. The shadow comes first so that the group
                    // covers it.
                    cairo_restore(cr);
                    drawGroupShadow(cr, g, o);
                    cairo_set_source(cr, g);
                    cairo_paint(cr);
                    cairo_pattern_destroy(g);
                } else if constexpr (std::is_same_v<T, Fill>) {
                    cairo_new_path(cr);
                    roundedRect(cr, o.r, o.radius);
                    setColor(cr, o.color);
                    cairo_fill(cr);
                } else if constexpr (std::is_same_v<T, Stroke>) {
                    cairo_new_path(cr);
                    roundedRect(cr, o.r, o.radius);
                    setColor(cr, o.color);
                    cairo_set_line_width(cr, o.width);
                    cairo_stroke(cr);
                } else if constexpr (std::is_same_v<T, Ellipse>) {
                    cairo_new_path(cr);
                    // The ellipse is a unit circle under a temporary scale: 40 × 20 uses factors
                    // 20 and 10. The path is kept when the transform is restored.
                    cairo_save(cr);
                    cairo_translate(cr, o.r.origin.x + o.r.size.width / 2, o.r.origin.y + o.r.size.height / 2);
                    cairo_scale(cr, std::fabs(o.r.size.width) / 2, std::fabs(o.r.size.height) / 2);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(cr);
                    setColor(cr, o.color);
                    cairo_fill(cr);
                } else if constexpr (std::is_same_v<T, Line>) {
                    cairo_new_path(cr);
                    cairo_move_to(cr, o.from.x, o.from.y);
                    cairo_line_to(cr, o.to.x, o.to.y);
                    setColor(cr, o.color);
                    cairo_set_line_width(cr, o.width);
                    cairo_stroke(cr);
                } else if constexpr (std::is_same_v<T, Polygon>) {
                    cairo_new_path(cr);
                    cairo_move_to(cr, o.points[0].x, o.points[0].y);
                    for (auto& q : o.points) cairo_line_to(cr, q.x, q.y);
                    cairo_close_path(cr);
                    setColor(cr, o.color);
                    if (o.width > 0) {
                        cairo_set_line_width(cr, o.width);
                        cairo_stroke(cr);
                    } else {
                        cairo_fill(cr);
                    }
                } else if constexpr (std::is_same_v<T, Image>) {
                    drawImage(cr, o);
                } else if constexpr (std::is_same_v<T, Text>) {
                    drawText(cr, o);
                } else if constexpr (std::is_same_v<T, Shadow>) {
                    drawShadow(cr, o);
                }
            },
            op);
    }
    // Leaves the context as it was given, so the next frame can be played on it again.
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

}  // namespace benchreplay
