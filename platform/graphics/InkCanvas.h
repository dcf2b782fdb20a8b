#pragma once
// A canvas that paints nothing and measures where drawing would land: the box, in device pixels
// (the transform of the canvas it starts from, the canvas's scale included), of each drawing
// and of all of them, within the clip. The view renderer draws a layer into one first to size
// the off-screen group of a layer below full opacity to what the layer draws, or to find that
// the layer can be drawn with a plain alpha instead.
//
// Boxes are conservative (never smaller than the pixels touched; a text's box is its glyphs'
// ink, antialiasing included) and rounded out to whole pixels.
#include <vector>

#include "platform/graphics/Canvas.h"

namespace yv {

// A box in device pixels; empty when x1 <= x0 or y1 <= y0.
struct PixelBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    bool intersects(const PixelBox& o) const;
    PixelBox intersection(const PixelBox& o) const;
    void unite(const PixelBox& o);
    // Whole pixels covering the box.
    PixelBox roundedOut() const;
    CGRect rect() const { return {{x0, y0}, {x1 - x0, y1 - y0}}; }
    static PixelBox of(const CGRect& r);
    // The box around `r` (user space) under the transform `m`.
    static PixelBox around(const CGRect& r, const CGAffineTransform& m);
    static PixelBox unlimited();
};

class InkCanvas : public Canvas {
public:
    // Starts with the device transform and the clip box of `from` (a canvas about to draw the
    // same thing).
    explicit InkCanvas(const Canvas& from);
    // `followsClips` false: clips are left out, every drawing counts whole (ink tracking).
    InkCanvas(const CGAffineTransform& deviceTransform, const PixelBox& clip, bool followsClips = true);
    // Starts again as the constructor of the same arguments would, keeping the room its lists
    // took (ink tracking starts one every frame).
    void restart(const CGAffineTransform& deviceTransform, const PixelBox& clip, bool followsClips = true);

    // One drawing: its pixels, and whether drawing it with its alpha multiplied by an opacity
    // gives what an off-screen group at that opacity would (one fill, stroke, plain picture or
    // group; not text, whose colours are part of its layout, nor a picture made of parts).
    struct Mark {
        PixelBox box;
        bool plainAlpha = true;
    };
    const std::vector<Mark>& marks() const { return marks_; }
    bool empty() const { return marks_.empty(); }
    // Every pixel drawn (rounded out), or an empty box.
    PixelBox bounds() const;
    // True when every drawing can take a plain alpha and no two share a pixel: drawing each
    // with its alpha multiplied then gives exactly the group's pixels.
    bool drawsApartWithPlainAlpha() const;
    // Counts `box` (device pixels) as one drawing, within the clip (not one of plain alpha).
    void markDevicePixels(const PixelBox& box) { mark(box, false); }
    // Pictures drawn are also prepared as a Cairo canvas with this transform would draw them
    // (CairoCanvas::preparePicture): for drawing off screen what a coming frame will show.
    void setPreparesPictures(bool prepares) { preparesPictures_ = prepares; }

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void concat(const CGAffineTransform& t) override;
    void clipToRect(const CGRect& r, double cornerRadius = 0) override;
    void beginGroup() override;
    void beginGroupWithin(const CGRect& devicePixels) override;
    void endGroup(double alpha) override;
    void endGroupWithShadow(const UIColor& c, CGSize offset, double radius) override;
    void beginOpacity(double alpha) override {}
    void endOpacity() override {}
    void fillRect(const CGRect& r, const UIColor& c, double cornerRadius = 0) override;
    void strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius = 0) override;
    void fillEllipse(const CGRect& r, const UIColor& c) override;
    void drawLine(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) override;
    void fillPolygon(const std::vector<CGPoint>& points, const UIColor& c) override;
    void strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double lineWidth) override;
    void clipToPolygon(const std::vector<CGPoint>& points) override;
    void drawImage(const UIImage& image, const CGRect& dest, double alpha = 1) override;
    void drawText(const AttributedText& text, const CGRect& r, const TextStyle& style) override;
    void drawLaidText(const AttributedText& text, const CGRect& r, const TextStyle& style,
                      const LaidText& laid) override;
    void drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double cornerRadius) override;
    CGAffineTransform deviceTransform() const override { return state_.m; }
    CGRect deviceClipBounds() const override { return state_.clip.rect(); }

private:
    struct State {
        CGAffineTransform m;
        PixelBox clip;
        bool hidden = false;
    };
    struct Group {
        size_t firstMark;
        State state;  // restored when the group ends
    };
    void mark(const PixelBox& box, bool plainAlpha);
    void markUser(const CGRect& userRect, double outset, bool plainAlpha);
    bool followsClips_ = true;
    bool preparesPictures_ = false;
    State state_;
    std::vector<State> saved_;
    std::vector<Group> groups_;
    std::vector<Mark> marks_;
};

}  // namespace yv
