/*
 * Keeps Cairo image surfaces by key in a list ordered by last use, with an index of iterators into
 * that list for lookup. `keep` hands a surface over and evicts old ones, `find` hands one out;
 * both move the entry to the front and return a reference the caller must destroy. List, index,
 * byte totals and per-`pixels` counts change together under one lock. Separately, a scan can mark
 * a surface as opaque, so asking again costs a user data lookup instead of another scan.
 */
#include "platform/graphics/PictureCache.h"

#include <cairo.h>

#include <iterator>
#include <vector>

namespace {
// Stride rather than width, so row padding counts towards the limits too.
size_t surfaceBytes(cairo_surface_t* s) {
    return static_cast<size_t>(cairo_image_surface_get_stride(s)) *
           static_cast<size_t>(cairo_image_surface_get_height(s));
}
bool enlarged(const yv::PictureKey& k) { return k.kind == yv::PictureKey::Enlarged; }

// Its address is the key of the mark a surface carries.
const cairo_user_data_key_t opaqueMark{};
}  // namespace

// The mark is set only after every row has passed. Nothing here takes it off again, so it
// describes the pixels as they were when scanned.
bool yv::PictureCache::lookIfOpaque(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || w <= 0 || h <= 0) return false;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        // ANDing a row keeps the top byte at 0xFF only if every alpha is 0xFF: a single 0xFE
        // leaves 0xFE, and the scan ends at that row.
        uint32_t least = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) least &= row[x];
        if ((least >> 24) != 0xFF) return false;
    }
    // Any non-null value serves as the mark; with nothing to free, there is no destroy function.
    cairo_surface_set_user_data(surface, &opaqueMark, reinterpret_cast<void*>(1), nullptr);
    return true;
}

bool yv::PictureCache::markedOpaque(cairo_surface_t* surface) {
    return surface && cairo_surface_get_user_data(surface, &opaqueMark) != nullptr;
}

// Multiplying before each XOR makes position count, so swapping w and h normally gives another
// hash.
size_t yv::PictureKeyHash::operator()(const PictureKey& k) const {
    size_t h = std::hash<uint64_t>{}(k.pixels);
    for (int v : {k.kind, k.orientation, k.x, k.y, k.w, k.h, k.shownW, k.shownH, k.renderedW, k.renderedH})
        h = h * 1000003u ^ std::hash<int>{}(v);
    return h;
}

yv::PictureCache& yv::PictureCache::shared() {
    static auto* cache = new PictureCache();  // lives for the whole process
    return *cache;
}

yv::PictureCache::PictureCache(size_t maxBytes, size_t maxEnlargedBytes) {
    state_.withLocked([&](State& s) {
        s.maxBytes = maxBytes;
        s.maxEnlargedBytes = maxEnlargedBytes;
    });
}

yv::PictureCache::~PictureCache() { clear(); }

cairo_surface_t* yv::PictureCache::find(const PictureKey& key) {
    return state_.withLocked([&](State& s) -> cairo_surface_t* {
        auto it = s.index.find(key);
        if (it == s.index.end()) return nullptr;
        // Splicing relinks the node without invalidating iterators, so the index stays right. The
        // reference is taken under the lock, before another thread could evict the entry.
        s.order.splice(s.order.begin(), s.order, it->second);
        return cairo_surface_reference(it->second->second);
    });
}

// Takes over the caller's reference to `surface`. If the key is already present, the passed
// surface is released and the earlier one returned, so callers must go on with the result.
cairo_surface_t* yv::PictureCache::keep(const PictureKey& key, cairo_surface_t* surface) {
    if (!surface) return nullptr;
    // Surfaces dropped here are released after the lock is let go.
    std::vector<cairo_surface_t*> dropped;
    cairo_surface_t* kept = state_.withLocked([&](State& s) {
        if (auto it = s.index.find(key); it != s.index.end()) {
            dropped.push_back(surface);
            s.order.splice(s.order.begin(), s.order, it->second);
            return cairo_surface_reference(it->second->second);
        }
        s.order.emplace_front(key, surface);
        s.index[key] = s.order.begin();
        const size_t added = surfaceBytes(surface);
        s.bytes += added;
        if (enlarged(key)) s.enlargedBytes += added;
        ++s.perPixels[key.pixels];
        ++s.made;
        // Only the kind kept now can have passed its bytes: its least recently used go, never the
        // newest (at the front).
        const bool ofEnlarged = enlarged(key);
        // `bytes` covers both kinds: with 100 in total and 30 enlarged, 70 are held against
        // `maxBytes`.
        const auto over = [&] {
            return ofEnlarged ? s.enlargedBytes > s.maxEnlargedBytes : s.bytes - s.enlargedBytes > s.maxBytes;
        };
        // Walks from the back and stops before the front entry, so a surface larger than its whole
        // limit still stays. `erase` returns the following entry, from which the next `--it`
        // reaches the one before.
        for (auto it = s.order.end(); over() && it != std::next(s.order.begin());) {
            --it;
            if (enlarged(it->first) != ofEnlarged) continue;
            const size_t gone = surfaceBytes(it->second);
            s.bytes -= gone;
            if (ofEnlarged) s.enlargedBytes -= gone;
            s.index.erase(it->first);
            if (--s.perPixels[it->first.pixels] == 0) s.perPixels.erase(it->first.pixels);
            dropped.push_back(it->second);
            it = s.order.erase(it);
        }
        // The cache keeps the reference passed in; this second one is the caller's.
        return cairo_surface_reference(surface);
    });
    for (cairo_surface_t* d : dropped) cairo_surface_destroy(d);
    return kept;
}

uint64_t yv::PictureCache::made() const {
    return state_.withLocked([](const State& s) { return s.made; });
}

size_t yv::PictureCache::count() const {
    return state_.withLocked([](const State& s) { return s.order.size(); });
}

size_t yv::PictureCache::bytes() const {
    return state_.withLocked([](const State& s) { return s.bytes; });
}

void yv::PictureCache::forgetPixels(uint64_t pixels) {
    std::vector<cairo_surface_t*> dropped;
    state_.withLocked([&](State& s) {
        // The count spares walking the list when no entry has these pixels.
        auto count = s.perPixels.find(pixels);
        if (count == s.perPixels.end()) return;
        s.perPixels.erase(count);
        for (auto it = s.order.begin(); it != s.order.end();) {
            if (it->first.pixels != pixels) {
                ++it;
                continue;
            }
            const size_t gone = surfaceBytes(it->second);
            s.bytes -= gone;
            // Both totals must drop, or the difference `keep` checks would be wrong.
            if (enlarged(it->first)) s.enlargedBytes -= gone;
            s.index.erase(it->first);
            dropped.push_back(it->second);
            it = s.order.erase(it);
        }
    });
    for (cairo_surface_t* d : dropped) cairo_surface_destroy(d);
}

void yv::PictureCache::clear() {
    std::list<Entry> all = state_.withLocked([](State& s) {
        s.index.clear();
        s.perPixels.clear();
        s.bytes = 0;
        s.enlargedBytes = 0;
        // Empties the list under the lock, leaving the surfaces to be released after it; limits
        // and `made` stay.
        return std::exchange(s.order, {});
    });
    for (auto& e : all) cairo_surface_destroy(e.second);
}
