#pragma once
// Pictures as the canvas paints them, kept between frames (internal to platform/graphics; every
// canvas, every thread): a picture shown smaller than its pixels, scaled once to the pixels it
// covers (downscaling with Cairo's good filter reads every source pixel, every frame: a list of
// photo thumbnails spent most of its frames there); a turned picture, turned once; the parts of a
// resizable picture, cut once, and a stretched part shown smaller than its pixels, scaled once
// (the publish bar's picture thumbnails are resizable pictures whose caps cover them: scaled every
// frame, they cost 5 ms); a picture drawn from a document, rendered at the pixels it covers.
// Keyed by the picture's pixels (UIImage::pixelsId); the least recently used go first once the
// kept pixels pass the cache's bytes, and what is kept of a picture's pixels goes with them. A
// picture shown at a multiple of its pixels, kept enlarged (four times its pixels or more, a
// full screen's 11.6 MB at zoom 2), has bytes of its own, so that it never pushes out the
// smaller pictures and renderings a screen draws with it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Locked.h"

typedef struct _cairo_surface cairo_surface_t;

namespace yv {

struct PictureKey {
    enum Kind : int { Turned = 0, Scaled = 1, Part = 2, PartScaled = 3, Rendered = 4, Enlarged = 5 };
    uint64_t pixels = 0;  // UIImage::pixelsId
    int kind = Turned;
    int orientation = 0, x = 0, y = 0, w = 0, h = 0;
    int shownW = 0, shownH = 0;  // a part scaled: the pixels it is scaled to
    // A part of a drawing rendered at renderedW × renderedH pixels (0: of the picture's pixels).
    int renderedW = 0, renderedH = 0;
    bool operator==(const PictureKey&) const = default;
    // A drawing rendered at w × h pixels.
    static PictureKey rendered(uint64_t pixels, int w, int h) { return {pixels, Rendered, 0, 0, 0, w, h}; }
};

struct PictureKeyHash {
    size_t operator()(const PictureKey& k) const;
};

class PictureCache {
public:
    static constexpr size_t kDefaultBytes = 48u << 20;
    // For the Enlarged kind, besides: one full screen at zoom 2 and a little more.
    static constexpr size_t kDefaultEnlargedBytes = 16u << 20;
    // The cache every canvas shares (lives for the whole process).
    static PictureCache& shared();

    explicit PictureCache(size_t maxBytes = kDefaultBytes, size_t maxEnlargedBytes = kDefaultEnlargedBytes);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A new reference to the kept surface (now the most recently used), or null.
    cairo_surface_t* find(const PictureKey& key);
    // Keeps `surface` (taking its reference) and returns a new reference to what is kept under the
    // key: `surface`, or the one kept there already (then `surface` is released). The least
    // recently used of its kind (enlarged or not) go until the kept pixels of that kind fit its
    // bytes again; the newest always stays.
    cairo_surface_t* keep(const PictureKey& key, cairo_surface_t* surface);
    // Surfaces kept so far (tests and benchmarks count the pictures prepared).
    uint64_t made() const;
    // What is kept now: surfaces and the bytes of their pixels (enlarged ones included).
    size_t count() const;
    size_t bytes() const;
    // Drops what is kept of the pixels `pixels` (UIImage::pixelsId): the last picture holding them
    // went.
    void forgetPixels(uint64_t pixels);
    // Drops everything kept (tests).
    void clear();

    // Whether every pixel of an ARGB32 surface has full alpha, looked at once where the surface is
    // made (a rendering, on the renderer's threads) and remembered with it: painted at full alpha
    // it replaces what lies under it, which Cairo does as a copy.
    static bool lookIfOpaque(cairo_surface_t* surface);
    static bool markedOpaque(cairo_surface_t* surface);

private:
    using Entry = std::pair<PictureKey, cairo_surface_t*>;
    struct State {
        size_t maxBytes = kDefaultBytes, maxEnlargedBytes = kDefaultEnlargedBytes;
        std::list<Entry> order;  // most recently used first
        std::unordered_map<PictureKey, std::list<Entry>::iterator, PictureKeyHash> index;
        size_t bytes = 0, enlargedBytes = 0;  // all kept, and the Enlarged kind's part of it
        uint64_t made = 0;
        std::unordered_map<uint64_t, size_t> perPixels;  // entries kept of each picture's pixels
    };
    Locked<State> state_;
};

}  // namespace yv
