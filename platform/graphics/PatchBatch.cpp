#include "platform/graphics/PatchBatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/graphics/CanvasBands.h"

namespace {
// A turned picture's pixel through its coverage mask costs some thirty times a plain composite's:
// the bilinear samples of a turned source, the mask, the blend (CanvasBands::worthSharing).
constexpr double kTurnedCostPerPixel = 32;
}  // namespace

void yv::PatchBatch::add(cairo_t* cr, const PatchPainter::Patch& patch) {
    const CGRect& dest = patch.dest;
    if (dest.size.width <= 0 || dest.size.height <= 0 || patch.width <= 0 || patch.height <= 0) return;
    Item item;
    item.patch = patch;
    item.patch.surface = cairo_surface_reference(patch.surface);
    cairo_get_matrix(cr, &item.ctm);
    item.antialias = cairo_get_antialias(cr);
    item.tolerance = cairo_get_tolerance(cr);
    // The device pixels it may touch: its destination rounded out (a pixel more, for the
    // filters' reach), within the clip's extents.
    const cairo_matrix_t& m = item.ctm;
    const PixelBox near = PixelBox::around(dest, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}).roundedOut();
    PixelBox clip;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clip.x0, &clip.y0, &clip.x1, &clip.y1);
    cairo_restore(cr);
    // (Nothing to go by, a destination out of reach: the whole clip.)
    item.box = near.empty() ? clip : PixelBox{near.x0 - 1, near.y0 - 1, near.x1 + 1, near.y1 + 1}.intersection(clip);
    if (item.box.empty()) {
        cairo_surface_destroy(item.patch.surface);
        return;
    }
    // Shared out where its path is ThroughCoverage.
    if (PatchPainter::sharable(patch.surface)) {
        PatchPainter::Place place;
        if (PatchPainter::choose(cr, patch, &place) == PatchPath::ThroughCoverage && place.coverage) {
            const auto& coverage = *place.coverage;
            item.coverage = coverage;
            item.box = {double(coverage.x), double(coverage.y), double(coverage.x + coverage.width),
                        double(coverage.y + coverage.height)};
        }
    }
    items_.push_back(item);
}

void yv::PatchBatch::paint(cairo_t* cr, PatchPainter::Counts* counts) {
    if (items_.empty()) return;
    std::vector<char> here(items_.size(), 1);
    std::vector<double> cuts;
    if (shareOut(cr, cuts, here)) {
        cairo_surface_t* target = cairo_get_group_target(cr);
        cairo_surface_flush(target);
        const auto part = [&](int i) { paintPart(target, cuts[i], cuts[i + 1], here); };
        yv::CanvasBands::forParts(static_cast<int>(cuts.size()) - 1, part);
        cairo_surface_mark_dirty(target);
        if (counts) {
            const auto shared = static_cast<uint64_t>(std::count(here.begin(), here.end(), 0));
            counts->sharedOut += shared;
            counts->painted[static_cast<size_t>(PatchPath::ThroughCoverage)] += shared;
        }
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!here[i]) continue;
        const Item& item = items_[i];
        cairo_save(cr);
        cairo_set_matrix(cr, &item.ctm);
        PatchPainter::paint(cr, item.patch, counts);
        cairo_restore(cr);
    }
    clear();
}

void yv::PatchBatch::clear() {
    for (auto& item : items_) cairo_surface_destroy(item.patch.surface);
    items_.clear();
}

bool yv::PatchBatch::shareOut(cairo_t* cr, std::vector<double>& cuts, std::vector<char>& here) const {
    double pixels = 0, top = HUGE_VAL, bottom = -HUGE_VAL;
    size_t turned = 0;
    for (const auto& item : items_) {
        if (!item.coverage) continue;
        ++turned;
        pixels += double(item.coverage->width) * item.coverage->height;
        top = std::min(top, item.box.y0), bottom = std::max(bottom, item.box.y1);
    }
    if (turned < 4 || !yv::CanvasBands::worthSharing(bands_, pixels * kTurnedCostPerPixel)) return false;
    // (At least two patches a band: a few large ones are cut across less.)
    const int parts = std::min<int>(
        {yv::CanvasBands::partsWorthMaking(), static_cast<int>(turned / 2), static_cast<int>((bottom - top) / 16)});
    if (parts < 2) return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(target, &sx, &sy);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || sx != 1 || sy != 1)
        return false;
    // Each row's work (the pixels composited in it) and how many boxes a cut above it would
    // split: the cuts go near even shares of the work, where they split the fewest boxes.
    const long first = std::lround(top), rows = std::lround(bottom) - first;
    std::vector<double> work(rows + 1, 0);
    std::vector<int> across(rows + 1, 0);
    for (const auto& item : items_) {
        if (!item.coverage) continue;
        const long y0 = std::lround(item.box.y0) - first, y1 = std::lround(item.box.y1) - first;
        work[y0] += item.coverage->width, work[y1] -= item.coverage->width;
        if (y1 - y0 > 1) ++across[y0 + 1], --across[y1];
    }
    for (long r = 1; r <= rows; ++r) work[r] += work[r - 1], across[r] += across[r - 1];
    cuts.assign(1, double(first));
    double done = 0;
    long r = 0;
    const long reach = std::max<long>(8, rows / (4 * parts));
    for (int k = 1; k < parts; ++k) {
        const double share = pixels * k / parts;
        while (r < rows && done + work[r] < share) done += work[r++];
        long best = -1;
        for (long c = std::max<long>(r - reach, std::lround(cuts.back()) - first + 1);
             c <= std::min<long>(r + reach, rows - 1); ++c)
            if (best < 0 || across[c] < across[best] ||
                (across[c] == across[best] && std::labs(c - r) < std::labs(best - r)))
                best = c;
        if (best > 0) cuts.push_back(double(first + best));
    }
    cuts.push_back(double(first + rows));
    if (cuts.size() < 3) return false;
    // Painted here: what is not painted through its coverage, what a cut splits, and every
    // later item sharing a pixel with one of those (it must be painted after it).
    std::vector<size_t> later;
    std::vector<char> after(items_.size(), 1);
    size_t shared = 0;
    double sharedPixels = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const auto band = std::upper_bound(cuts.begin(), cuts.end(), item.box.y0) - cuts.begin();
        bool mine = item.coverage && band > 0 && band < static_cast<long>(cuts.size()) && item.box.y1 <= cuts[band];
        for (size_t j = 0; mine && j < later.size(); ++j) mine = !items_[later[j]].box.intersects(item.box);
        if (!mine) {
            later.push_back(i);
            continue;
        }
        after[i] = 0;
        ++shared;
        sharedPixels += double(item.coverage->width) * item.coverage->height;
    }
    if (shared < 4 || !yv::CanvasBands::worthSharing(bands_, sharedPixels * kTurnedCostPerPixel)) return false;
    here = std::move(after);
    return true;
}

void yv::PatchBatch::paintPart(cairo_surface_t* target, double top, double bottom,
                               const std::vector<char>& here) const {
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_t* pixels = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(target), CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target),
        cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target));
    cairo_surface_set_device_offset(pixels, ox, oy);
    cairo_t* c = cairo_create(pixels);
    // Each source once, as a surface of this thread's own over its pixels.
    std::vector<std::pair<cairo_surface_t*, cairo_surface_t*>> own;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (here[i] || item.box.y0 < top || item.box.y0 >= bottom) continue;
        cairo_surface_t* src = item.patch.surface;
        auto found = std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == src; });
        if (found == own.end()) found = own.insert(own.end(), {src, PatchPainter::sameSource(src)});
        cairo_save(c);
        const cairo_rectangle_t& clip = item.coverage->clip;
        cairo_rectangle(c, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(c);
        cairo_set_matrix(c, &item.ctm);
        cairo_set_antialias(c, item.antialias);
        cairo_set_tolerance(c, item.tolerance);
        PatchPainter::paintThroughCoverage(c, item.patch, found->second, *item.coverage);
        cairo_restore(c);
    }
    for (auto& o : own) cairo_surface_destroy(o.second);
    cairo_destroy(c);
    cairo_surface_destroy(pixels);
}
