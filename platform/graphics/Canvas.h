#pragma once
// What views draw on. The null canvas (default) draws nothing; the Cairo canvas paints into a
// pixel buffer at a scale (2 for the device's screen) and writes PNG files.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

namespace yv {

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void save() {}
    virtual void restore() {}
    virtual void translate(double dx, double dy) {}
    virtual void concat(const CGAffineTransform& t) {}
    virtual void clipToRect(const CGRect& r, double cornerRadius = 0) {}
    // Everything drawn between beginGroup and endGroup is composited with the given opacity.
    virtual void beginGroup() {}
    // A group holding only what falls inside the box, in device pixels (deviceTransform's
    // space): the off-screen pixels are those of the box, not of the whole clip. Drawing
    // outside the box is lost, so the box must hold everything the group draws (InkCanvas
    // measures it). Ended by endGroup or endGroupWithShadow; the shadow is not cut to the box.
    virtual void beginGroupWithin(const CGRect& devicePixels) { beginGroup(); }
    // As beginGroupWithin, where everything the group draws lies within the boxes `drawn` (device
    // pixels, as InkCanvas marks each drawing): a canvas may clear and composite those alone.
    virtual void beginGroupWithinDrawn(const CGRect& devicePixels, const std::vector<CGRect>& drawn) {
        beginGroupWithin(devicePixels);
    }
    virtual void endGroup(double alpha) {}
    // Ends a group like endGroup(1), first painting beneath it a shadow of what the group drew:
    // its alpha in the colour c, moved by offset and blurred like drawShadow (a layer's shadow
    // follows its glyphs and opaque pixels, not its bounds).
    virtual void endGroupWithShadow(const UIColor& c, CGSize offset, double radius) { endGroup(1); }
    virtual void fillRect(const CGRect& r, const UIColor& c, double cornerRadius = 0) {}
    // Fills as fillRect does, and may leave out the device pixels of `paintedLater`: boxes of whole
    // pixels the caller paints opaquely later in the frame, over whatever this leaves there (a
    // screen's background under the views that cover it).
    virtual void fillRectBeneath(const CGRect& r, const UIColor& c, double cornerRadius,
                                 const std::vector<CGRect>& paintedLater) {
        fillRect(r, c, cornerRadius);
    }
    // The line is centred on the rectangle's edge.
    virtual void strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius = 0) {}
    virtual void fillEllipse(const CGRect& r, const UIColor& c) {}
    virtual void drawLine(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) {}
    // Closed polygons through the points (the paths that views draw by hand): filled (non-zero
    // winding), stroked with the line centred on the edges, or intersected with the clip.
    // Fewer than three points make no polygon: nothing is drawn and the clip becomes empty.
    virtual void fillPolygon(const std::vector<CGPoint>& points, const UIColor& c) {}
    virtual void strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double lineWidth) {}
    virtual void clipToPolygon(const std::vector<CGPoint>& points) {}
    // The image as shown (orientation applied) scaled to dest. Resizable images keep their caps
    // and stretch or tile their middle (caps shrink in proportion when dest is too small).
    virtual void drawImage(const UIImage& image, const CGRect& dest, double alpha = 1) {}
    // A picture placed by a transform of its own within the current one (a layer's particle).
    struct PlacedPicture {
        const UIImage* image = nullptr;
        CGAffineTransform transform = CGAffineTransformIdentity;
        CGRect dest = CGRectZero;
        double alpha = 1;
    };
    // Draws each picture in order as save(); concat(transform); drawImage(*image, dest, alpha);
    // restore() would (null images left out), with the same pixels; a canvas may paint at once
    // those that share no pixel.
    virtual void drawImages(const std::vector<PlacedPicture>& pictures);
    // Laid out exactly as TextLayout::measure(text, style, r.size) and drawn from the top-left
    // corner of r (a label centres its text vertically itself); the clipping mode clips at the
    // sides of r.
    virtual void drawText(const AttributedText& text, const CGRect& r, const TextStyle& style) {}
    // The same text laid out already within r's size (TextLayout::layOut(text, style, ...), as a
    // label keeps it): a canvas that can draws `laid` without looking the text up again; by
    // default, drawText.
    virtual void drawLaidText(const AttributedText& text, const CGRect& r, const TextStyle& style,
                              const LaidText& laid) {
        drawText(text, r, style);
    }
    // A blurred shadow of the given rectangle (layer shadows).
    virtual void drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double cornerRadius) {}

    // Everything drawn until the matching endOpacity has its alpha multiplied by `alpha`
    // (nested scopes multiply). For drawings that share no pixel this paints what a group at
    // that opacity paints, without the off-screen pixels.
    virtual void beginOpacity(double alpha) {}
    virtual void endOpacity() {}
    // Between these, pictures drawn larger than their pixels are not reported (see
    // CairoCanvas::setEnlargedPictureObserver): a user's own photo zoomed in on purpose.
    virtual void beginEnlargingAllowed() {}
    virtual void endEnlargingAllowed() {}
    // Between these, pictures drawn turned or at another size than their pixels are sampled
    // linearly (from the four nearest pixels) however much smaller they are shown, as a layer
    // whose minification filter is linear: an emitter's particles.
    virtual void beginSampledLinearly() {}
    virtual void endSampledLinearly() {}
    // True for a canvas that puts pixels somewhere (the Cairo canvas); the null canvas and the
    // measuring canvas paint nothing.
    virtual bool paintsPixels() const { return false; }
    // The current transform from user space to device pixels (the canvas's scale included),
    // and the clip's bounding box in device pixels (unlimited: a huge box).
    virtual CGAffineTransform deviceTransform() const { return CGAffineTransformIdentity; }
    virtual CGRect deviceClipBounds() const { return {{-1e9, -1e9}, {2e9, 2e9}}; }
    // Whether the clip is whole device pixels, each in or out (no shape, no partly covered edge).
    virtual bool clipsWholePixels() const { return false; }
    // While the canvas tracks ink (CairoCanvas::setTracksInk): the box in device pixels of
    // everything drawn between beginInk and the matching endInk, clips left out (what would
    // show if no clip cut it); CGRectNull when nothing was drawn or nothing is tracked.
    virtual void beginInk() {}
    virtual CGRect endInk() { return CGRectNull; }
    // While the canvas tracks ink: counts `devicePixels` as drawn, for what was left out of the
    // drawing where something drawn later paints over it.
    virtual void noteInk(const CGRect& devicePixels) {}
};

class NullCanvas : public Canvas {};

class PatchBatch;                // the Cairo canvas's own
enum class PatchPath : uint8_t;  // PatchPainter.h

// The shortcuts a Cairo canvas takes, each on by default. Each paints the pixels painting without
// it paints (the band painters' enlargements in a window's frames aside: CanvasBands.h and
// PatchPainter.h say by how much), and tests make a canvas without one to compare the two.
struct CanvasOptions {
    // A patch of a picture whose every pixel is opaque may be painted as a copy
    // (PatchPath::RowsRepeated and the Copy paths); off: every patch is painted as if it had a
    // see-through pixel.
    bool copiesOpaquePictures = true;
    // Groups of 2 MB of pixels or more are drawn on pixel memory the canvas keeps (CanvasGroups);
    // off: every group is Cairo's own.
    bool makesLargeGroups = true;
    // Large composites are painted by bands of rows on the band painters' threads (CanvasBands);
    // off: everything on the drawing thread.
    bool paintsInBands = true;
    // The fewest pixels within the clip a composite is shared out over; 0: the band painters' own
    // (a million). Tests make small canvases share.
    double leastPixelsInBands = 0;
};

// Paints with Cairo into an ARGB32 surface of (width × scale) × (height × scale) pixels, starting
// transparent. Unbalanced restore/endGroup calls are ignored; a degenerate transform hides what
// is drawn until the state is restored.
class CairoCanvas : public Canvas {
public:
    CairoCanvas(double widthPoints, double heightPoints, double scale = 2, const CanvasOptions& options = {});
    // Paints into pixels it does not own (a window's surface), premultiplied ARGB32 rows of
    // `strideBytes`; they must outlive the canvas. The alpha byte is kept as painted.
    CairoCanvas(uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes, double scale,
                const CanvasOptions& options = {});
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    // Starts a new frame on the same pixels, with nothing allocated: the state goes back to
    // the start (no transform but the scale, no clip, no open save or group); then, when
    // `devicePixels` holds boxes, the clip becomes those boxes (whole pixels), and what the
    // clip holds is set to `background` (transparent: cleared). Drawing stays within that clip
    // until the next beginFrame. A whole frame (no boxes) is cleared as it starts drawing, and
    // not at all when its first drawing is an opaque fill over all of it; reading the pixels
    // (pixelData, snapshot, writePNG) or endFrame finishes the clearing.
    void beginFrame(const std::vector<CGRect>& devicePixels, const UIColor& background);
    // Ends the frame begun: every pixel is as it was drawn (for pixels read by others, as a
    // window's surface is).
    void endFrame();
    // Tracking of ink for beginInk/endInk (off by default: it costs a little on every drawing).
    void setTracksInk(bool on);
    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void concat(const CGAffineTransform& t) override;
    void clipToRect(const CGRect& r, double cornerRadius = 0) override;
    void beginGroup() override;
    void endGroup(double alpha) override;
    void endGroupWithShadow(const UIColor& c, CGSize offset, double radius) override;
    void fillRect(const CGRect& r, const UIColor& c, double cornerRadius = 0) override;
    void fillRectBeneath(const CGRect& r, const UIColor& c, double cornerRadius,
                         const std::vector<CGRect>& paintedLater) override;
    // Pixels fillRectBeneath has left out on this canvas so far, in every frame (tests).
    uint64_t pixelsLeftOut() const;
    void strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius = 0) override;
    void fillEllipse(const CGRect& r, const UIColor& c) override;
    void drawLine(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) override;
    void fillPolygon(const std::vector<CGPoint>& points, const UIColor& c) override;
    void strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double lineWidth) override;
    void clipToPolygon(const std::vector<CGPoint>& points) override;
    void drawImage(const UIImage& image, const CGRect& dest, double alpha = 1) override;
    // Pictures turned through their coverage (as particles are) are painted by bands of rows on the
    // band painters' threads (CanvasBands), when there is work enough to share.
    void drawImages(const std::vector<PlacedPicture>& pictures) override;
    void drawText(const AttributedText& text, const CGRect& r, const TextStyle& style) override;
    void drawLaidText(const AttributedText& text, const CGRect& r, const TextStyle& style,
                      const LaidText& laid) override;
    void drawShadow(const CGRect& r, const UIColor& c, CGSize offset, double radius, double cornerRadius) override;
    void beginGroupWithin(const CGRect& devicePixels) override;
    void beginGroupWithinDrawn(const CGRect& devicePixels, const std::vector<CGRect>& drawn) override;
    void beginOpacity(double alpha) override;
    void endOpacity() override;
    bool paintsPixels() const override { return true; }
    CGAffineTransform deviceTransform() const override;
    CGRect deviceClipBounds() const override;
    bool clipsWholePixels() const override;
    void beginInk() override;
    CGRect endInk() override;
    void noteInk(const CGRect& devicePixels) override;
    void beginEnlargingAllowed() override;
    void endEnlargingAllowed() override;
    void beginSampledLinearly() override;
    void endSampledLinearly() override;

    bool writePNG(const std::string& path) const;
    std::shared_ptr<UIImage> snapshot() const;  // the pixels as an image at the canvas's scale
    int pixelWidth() const;
    int pixelHeight() const;
    const uint32_t* pixelData() const;  // premultiplied ARGB32, rows of pixelStride() bytes
    int pixelStride() const;            // bytes a row (pixelWidth() * 4 unless the pixels are not its own)
    double scale() const;
    // Pictures prepared for drawing so far, in every canvas: scaled to the size they are shown
    // at, turned, or cut into the parts of a resizable picture; each is kept and reused by
    // later frames (tests and benchmarks).
    static uint64_t picturesPrepared();
    // Whether a large picture (some 130,000 pixels, or as many covered) shown at another size
    // than its pixels is scaled, the first time it is drawn at that size, on the renderer's
    // threads (DrawingRenderer::requestScaled) while the frame draws its own pixels with a cheap
    // filter and a later frame its copy; else as it is drawn (the default: tests, the tour and
    // screenshots draw the same pixels however fast the machine is). A window's frames turn it on.
    static void setScalesLargePicturesAhead(bool ahead);
    // Prepares `image` as drawImage would draw it over `dest` (user space) under
    // `deviceTransform`: turned, and scaled to the pixels it covers when it is shown at fewer
    // than it has, each kept. For readying off screen what a coming frame will show.
    static void preparePicture(const UIImage& image, const CGRect& dest, const CGAffineTransform& deviceTransform);

    // A picture drawn larger than its pixels (more than a pixel wider or taller on the canvas,
    // along a side where its rows or columns are not one colour; the caps of a resizable
    // picture when the canvas's density passes the picture's, its stretched middle aside).
    // Pictures drawn from documents are rendered at the pixels they cover and never are.
    struct EnlargedPicture {
        std::string name;  // the picture's name, empty for one not loaded by name
        int pixelWidth = 0, pixelHeight = 0;
        double shownWidth = 0, shownHeight = 0;  // in device pixels
    };
    // Hears each such drawing, in every canvas, on the drawing thread (the tour lists them).
    // Null: none.
    static void setEnlargedPictureObserver(std::function<void(const EnlargedPicture&)> observer);

    // Groups of 2 MB of pixels or more whose clip is a region of whole pixels are drawn on
    // pixel memory this canvas keeps for the next such group (a group Cairo makes is a block of
    // its own, mapped in anew for each frame); the pixels are those Cairo's own group gives
    // (CanvasGroups; CanvasOptions::makesLargeGroups). Tests: how many this canvas made so far.
    uint64_t largeGroupsMade() const;
    // How many patches of pictures this canvas has painted by each path (PatchPainter::choose says
    // which, PatchPainter.h what each is), and how many of those drawImages painted through their
    // coverage on the band painters' threads (tests and benchmarks).
    uint64_t patchesPainted(PatchPath path) const;
    uint64_t patchesSharedOut() const;
    // How many composites (pictures, fills, groups, clearings) this canvas has painted by bands of
    // rows on the band painters' threads (CanvasOptions::paintsInBands; tests).
    uint64_t compositesShared() const;

private:
    // drawImage, keeping the patches in `batch` to be painted later when there is one.
    void drawImageInto(const UIImage& image, const CGRect& dest, double alpha, PatchBatch* batch);
    // beginGroupWithin, with what the group draws when it is known.
    void beginBoxedGroup(const CGRect& devicePixels, const std::vector<CGRect>* drawn);
    // Text under an opacity scope: through a group the size of its glyphs.
    void drawTextAtOpacity(const AttributedText& text, const CGRect& r, const TextStyle& style, const LaidText* laid);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace yv
