#pragma once
// The patches CairoCanvas::drawImages draws (internal to platform/graphics), kept until they are
// all known and then painted (`paint`) with the pixels and in the order of painting each as it
// came (PatchPainter::paint). Those whose path is ThroughCoverage (each writes only its box of
// whole pixels) are shared out by bands of rows, each band painting in order those lying within
// its rows, on the band painters' threads; the rest (another path, or a box across two bands) are
// painted here afterwards, in order, together with every later one that shares a pixel with one of
// them. Two patches sharing a pixel are so always painted in their order, and each the way it
// would be alone.
#include <cairo.h>

#include <optional>
#include <vector>

#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/PatchPainter.h"

namespace yv {

class PatchBatch {
public:
    // Shared out as `bands` allows (the canvas's own, as its patches carry it).
    explicit PatchBatch(const CanvasBands::Sharing& bands) : bands_(bands) {}
    PatchBatch(const PatchBatch&) = delete;
    PatchBatch& operator=(const PatchBatch&) = delete;
    ~PatchBatch() { clear(); }

    // Keeps a patch painted as PatchPainter::paint would paint it under the context as it is now
    // (its matrix; the clip and the rest stay as they are until `paint`). A patch wholly outside
    // the clip paints nothing and is not kept.
    void add(cairo_t* cr, const PatchPainter::Patch& patch);
    // Paints what was kept, into the context's target, counting in `counts` when given, and
    // forgets it.
    void paint(cairo_t* cr, PatchPainter::Counts* counts = nullptr);

private:
    struct Item {
        PatchPainter::Patch patch;  // its surface a reference of our own
        cairo_matrix_t ctm{};
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
        double tolerance = 0.1;
        PixelBox box;                                       // device pixels it may touch
        std::optional<PatchPainter::CoverageBox> coverage;  // painted through its coverage there
    };
    CanvasBands::Sharing bands_;
    std::vector<Item> items_;

    void clear();
    // Whether the batch is shared out, and how: the rows where its bands meet (`cuts`, first and
    // last included), and which items are painted here after them (`here`).
    bool shareOut(cairo_t* cr, std::vector<double>& cuts, std::vector<char>& here) const;
    // Paints, on this thread, the items shared out that lie within the rows [top, bottom), in
    // their order, through a context of its own over the target's pixels (the same device space).
    void paintPart(cairo_surface_t* target, double top, double bottom, const std::vector<char>& here) const;
};

}  // namespace yv
