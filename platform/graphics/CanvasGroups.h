#pragma once
// The Cairo canvas's large groups (internal to platform/graphics). Cairo makes a group's pixels
// with the C library's allocator: a group the size of half the screen or more (a layer below full
// opacity, a screen fading in) is a block of its own, mapped in anew in every frame that draws it,
// one page fault per 4 kB (at 4 pixels a point, a thousand for the acrostic screens' groups;
// microseconds each, many more in a virtual machine). Such a group is drawn here through a context
// of its own on pixels from PixelMemory (2 MB pages where the system allows them), kept for the
// next such group. It is what cairo_push_group makes: a surface the size of the clip's extents,
// placed by its device offset, drawn with the same clip, transform and settings; so it is only
// taken when the clip is a region of whole pixels (as good as every group of a frame), which can
// be carried over exactly.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace yv {

class CanvasGroups {
public:
    // A box of whole device pixels.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // `makesOwn` false: every group is left to Cairo (push does nothing; tests compare the two).
    explicit CanvasGroups(bool makesOwn = true) : makesOwn_(makesOwn) {}
    CanvasGroups(const CanvasGroups&) = delete;
    CanvasGroups& operator=(const CanvasGroups&) = delete;
    // Gives the spare pixels back; groups still open must have been dropped (`drop`).
    ~CanvasGroups();

    // Begins a group of our own on `cr`, a context over a canvas of width × height pixels, when
    // it is large (2 MB of pixels or more) and its clip a region of whole pixels: `cr` becomes the
    // group's context, true. `drawn`, when given: everything the group draws lies within those
    // boxes (device pixels), and only they may be cleared and composited. Else false, nothing
    // done: Cairo's own group serves.
    bool push(cairo_t*& cr, int width, int height, const std::vector<CGRect>* drawn = nullptr);
    // Ends the innermost group: `cr` goes back to its parent's context, and the pattern returned
    // shows the group's pixels where they were drawn, as cairo_pop_group's does. The pixels stay
    // until `finish`, to be called once the pattern has been used and destroyed.
    cairo_pattern_t* pop(cairo_t*& cr);
    void finish();
    // Where the group popped last drew, when only those of its pixels were cleared; else null (it
    // is transparent wherever it did not draw). Between `pop` and `finish`.
    const std::vector<Box>* poppedDrawn() const;
    // Clears the rest of the popped group's pixels (a shadow that blurs reads every one of them).
    void clearAroundPoppedDrawn();
    // Every group still open (a frame left unfinished): its context and pixels go, `cr` back to the
    // outermost parent's.
    void drop(cairo_t*& cr);
    // At a frame's start: spare pixels no group took during the last frame go.
    void frameStarts();
    // How many this canvas has made.
    uint64_t made() const { return made_; }

    // Narrows the clip to the boxes moved by (dx, dy) device pixels; the transform is kept.
    static void clipToBoxes(cairo_t* cr, const std::vector<Box>& boxes, int dx, int dy);

private:
    struct OwnGroup {
        cairo_t* parent = nullptr;  // the context drawing goes back to
        cairo_surface_t* surface = nullptr;
        void* pixels = nullptr;
        size_t bytes = 0;
        int x = 0, y = 0, width = 0, height = 0, stride = 0;  // its box in device pixels
        // Where it draws, in device pixels, when that is a small part of its box (see
        // drawnTiles); empty: anywhere in it. Only those pixels are cleared and composited.
        std::vector<Box> drawn;
    };
    std::vector<OwnGroup> groups_;
    // The pixels of groups that ended, for the next ones that fit (nested groups take one each);
    // those no group took during a whole frame are given back.
    struct Spare {
        void* pixels = nullptr;
        size_t bytes = 0;
        bool used = false;  // since the last frame started
    };
    std::vector<Spare> spares_;
    uint64_t made_ = 0;
    bool makesOwn_ = true;
};

}  // namespace yv
