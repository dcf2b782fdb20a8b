#include "platform/graphics/CanvasBands.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/WorkerQueue.h"

namespace {
// The calling thread paints one band and these threads the others. Four bands of a full screen
// at zoom 2 are well past what waking a thread costs; more share the memory's bandwidth, which
// large composites are bound by, with little gain.
constexpr int kHelperThreads = 3;

void stopBandsAtExit();

yv::WorkerQueue& painters() {
    static auto* queue = [] {
        auto* q = new yv::WorkerQueue({.threads = kHelperThreads});  // lives for the whole process
        // No band is painted while the libraries tear their state down after the exit handlers.
        std::atexit(stopBandsAtExit);
        return q;
    }();
    return *queue;
}

void stopBandsAtExit() { painters().stop(); }

struct Band {
    long top = 0, bottom = 0;  // device rows
};

// Bands of whole rows for [first, last): as many as share the work out well (partsWorthMaking),
// of 32 rows or more.
int bandsFor(long first, long last) {
    return static_cast<int>(std::clamp<long>((last - first) / 32, 0, yv::CanvasBands::partsWorthMaking()));
}
}  // namespace

namespace {
// Paints (or fills, `fills`) in bands: CanvasBands::paint and fill.
bool inBands(cairo_t* cr, const yv::CanvasBands::Sharing& sharing, bool fills, double alpha, double x0, double y0,
             double x1, double y1, yv::FunctionRef<void(cairo_t*)> setUp, double costPerPixel) {
    if (!sharing.on || !(x1 > x0) || !(y1 > y0)) return false;
    const cairo_operator_t op = cairo_get_operator(cr);
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0) return false;
    // The settings a fill's edges depend on, as the context has them.
    const cairo_antialias_t antialias = cairo_get_antialias(cr);
    const cairo_fill_rule_t fillRule = cairo_get_fill_rule(cr);
    const double tolerance = cairo_get_tolerance(cr);
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    // A device pixel (x, y) is the target's pixel (x + ox, y + oy).
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (ox != std::round(ox) || oy != std::round(oy)) return false;
    const long tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const double left = std::max(x0, -ox), right = std::min(x1, tw - ox);
    const double top = std::max(y0, -oy), bottom = std::min(y1, th - oy);
    if (!(right > left) || !(bottom > top)) return false;
    // (The box within the target bounds what the clip leaves: most composites end here, before
    // anything is made for them.)
    const double least = sharing.leastPixels / std::max(1.0, costPerPixel);
    if ((right - left) * (bottom - top) < least) return false;

    cairo_rectangle_list_t* clip = yv::CanvasBands::clipRectangles(cr);
    if (!clip) return false;
    // The clip's rectangles within the box, and the pixels they cover there.
    std::vector<cairo_rectangle_t> boxes;
    double pixels = 0, first = bottom, last = top;
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        const double bx0 = std::max(r.x, std::floor(left)), bx1 = std::min(r.x + r.width, std::ceil(right));
        const double by0 = std::max(r.y, std::floor(top)), by1 = std::min(r.y + r.height, std::ceil(bottom));
        if (bx1 <= bx0 || by1 <= by0) continue;
        boxes.push_back({bx0, by0, bx1 - bx0, by1 - by0});
        pixels += (bx1 - bx0) * (by1 - by0);
        first = std::min(first, by0), last = std::max(last, by1);
    }
    cairo_rectangle_list_destroy(clip);
    if (pixels < least) return false;

    const long firstRow = std::lround(first), lastRow = std::lround(last);
    if (bandsFor(firstRow, lastRow) < 2) return false;

    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const auto paintBand = [&](const Band& band) {
        // The band's rows of the target, as a surface of its own placed where they lie.
        cairo_surface_t* rows = cairo_image_surface_create_for_data(
            data + static_cast<size_t>(band.top + std::lround(oy)) * stride, CAIRO_FORMAT_ARGB32, static_cast<int>(tw),
            static_cast<int>(band.bottom - band.top), stride);
        cairo_surface_set_device_offset(rows, ox, static_cast<double>(-band.top));
        cairo_t* c = cairo_create(rows);
        bool any = false;
        for (const auto& b : boxes) {
            const double b0 = std::max<double>(b.y, band.top), b1 = std::min<double>(b.y + b.height, band.bottom);
            if (b1 <= b0) continue;
            cairo_rectangle(c, b.x, b0, b.width, b1 - b0);
            any = true;
        }
        if (any) {
            cairo_clip(c);
            cairo_set_matrix(c, &ctm);
            cairo_set_operator(c, op);
            cairo_set_antialias(c, antialias);
            cairo_set_fill_rule(c, fillRule);
            cairo_set_tolerance(c, tolerance);
            setUp(c);
            if (fills)
                cairo_fill(c);
            else
                cairo_paint_with_alpha(c, alpha);
        }
        cairo_destroy(c);
        cairo_surface_destroy(rows);
    };
    const auto paintRows = [&](long from, long to) { paintBand({from, to}); };
    yv::CanvasBands::forRows(firstRow, lastRow, paintRows);
    cairo_surface_mark_dirty(target);
    if (sharing.shared) ++*sharing.shared;
    return true;
}
}  // namespace

bool yv::CanvasBands::paint(cairo_t* cr, const Sharing& sharing, double alpha, double x0, double y0, double x1,
                            double y1, FunctionRef<void(cairo_t*)> setUp, double costPerPixel) {
    return inBands(cr, sharing, false, alpha, x0, y0, x1, y1, setUp, costPerPixel);
}

bool yv::CanvasBands::fill(cairo_t* cr, const Sharing& sharing, double x0, double y0, double x1, double y1,
                           FunctionRef<void(cairo_t*)> setUp) {
    return inBands(cr, sharing, true, 1, x0, y0, x1, y1, setUp, 1);
}

cairo_rectangle_list_t* yv::CanvasBands::clipRectangles(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    if (clip->status == CAIRO_STATUS_SUCCESS) return clip;
    cairo_rectangle_list_destroy(clip);
    return nullptr;
}

bool yv::CanvasBands::worthSharing(const Sharing& sharing, double pixels) {
    return sharing.on && pixels >= sharing.leastPixels;
}

void yv::CanvasBands::forRows(long first, long last, FunctionRef<void(long, long)> rows) {
    const int count = bandsFor(first, last);
    if (count < 2) {
        if (last > first) rows(first, last);
        return;
    }
    const auto bandAt = [&](int i) {
        rows(first + (last - first) * i / count, first + (last - first) * (i + 1) / count);
    };
    forParts(count, bandAt);
}

int yv::CanvasBands::partsWorthMaking() { return 2 * (kHelperThreads + 1); }

void yv::CanvasBands::forParts(int count, FunctionRef<void(int)> part) {
    if (count < 2) {
        if (count == 1) part(0);
        return;
    }
    // Each thread, this one included, takes the next part no one has taken, until none is left;
    // this one then waits only for the parts others are doing. On a busy machine a helper that is
    // not running yet takes none, and this thread does them all.
    struct Taken {
        std::atomic<int> next{0}, done{0};
    };
    const auto taken = std::make_shared<Taken>();
    const auto takeParts = [count](Taken& t, const FunctionRef<void(int)>* each) {
        for (int i; (i = t.next.fetch_add(1)) < count;) {
            // (Reached only while the caller waits for this part: `each` is still there.)
            (*each)(i);
            t.done.fetch_add(1);
            t.done.notify_all();
        }
    };
    for (int i = 1; i < std::min(count, kHelperThreads + 1); ++i)
        painters().post([taken, takeParts, each = &part] { takeParts(*taken, each); });
    takeParts(*taken, &part);
    for (int done; (done = taken->done.load()) < count;) taken->done.wait(done);
}
