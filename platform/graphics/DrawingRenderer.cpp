#include "platform/graphics/DrawingRenderer.h"

#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/foundation/WorkerQueue.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/PictureDecoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"

namespace {
namespace renderer = yv::DrawingRenderer;

// Two threads: a screen's first frame at a new zoom asks for all its pictures at once, a few
// milliseconds each.
constexpr int kRendererThreads = 2;
// Renderings asked for and not begun, newest first; beyond this many the oldest are dropped (a
// window dragged through many sizes asks for every picture at each).
constexpr size_t kMostWaiting = 128;
// Past this many bytes the disk cache is trimmed to half, the least recently used first (once a
// process, as it first writes).
constexpr uintmax_t kDiskCacheBytes = 64u << 20;
// A picture shrinks without loss when shown at less than this share of its pixels along a side.
constexpr double kClearlySmaller = 0.75;

struct RenderJob {
    yv::PictureKey key;
    std::shared_ptr<const yv::VectorDrawing> drawing;
    std::weak_ptr<const yv::PicturePixels> picture;  // a rendering of a picture gone is not kept
    std::string name;
    std::string folder;  // the disk cache's, as it was when asked (empty: none)
    // A picture of pixels to scale (requestScaled) instead of a drawing to render.
    std::function<cairo_surface_t*(const yv::PicturePixels&)> scale;
};

// What is known of one picture (by its pixels' id), forgotten with it.
struct PictureRenderings {
    std::map<std::pair<int, int>, bool> built;  // whether the build rendered it at that size
    std::set<std::pair<int, int>> failed;       // sizes that could not be rendered
    std::pair<int, int> latest{0, 0};           // the size of the latest rendering made
    int uniform = 0;                            // 1: every row is one colour, 2: every column is (4: looked at)
};

struct RendererState {
    std::unordered_set<yv::PictureKey, yv::PictureKeyHash> pending;  // waiting or being made
    std::unordered_map<uint64_t, PictureRenderings> pictures;
    uint64_t requested = 0, made = 0;
    bool diskTrimmed = false;
    std::shared_ptr<const std::function<void(const renderer::Request&)>> observer;
};

yv::Locked<RendererState>& rendererState() {
    static auto* state = new yv::Locked<RendererState>();  // lives for the whole process
    return *state;
}

void stopRenderingAtExit();

// The renderer's threads: what they make shows in a later frame, so the thread that draws this one
// comes first (on a busy machine a window's first frame at a new zoom otherwise waits for the
// renderings it asked for).
yv::WorkerQueue& renderers() {
    static auto* queue = [] {
        auto* q = new yv::WorkerQueue({.threads = kRendererThreads,
                                       .niceness = 10,
                                       .newestFirst = true,
                                       .mostWaiting = kMostWaiting});  // lives for the whole process
        // The process's end waits for a rendering in progress and starts none: the renderer's
        // libraries (librsvg, libxml2, cairo) tear their state down after the exit handlers
        // have run.
        std::atexit(stopRenderingAtExit);
        return q;
    }();
    return *queue;
}

void stopRenderingAtExit() { renderers().stop(); }

bool renderableSize(int w, int h) {
    return w > 0 && h > 0 && w <= yv::VectorPictures::kMaxSide && h <= yv::VectorPictures::kMaxSide &&
           int64_t(w) * h <= yv::VectorPictures::kMaxPixels;
}

cairo_surface_t* surfaceWithPixels(const uint32_t* px, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int row = 0; row < h; ++row) std::memcpy(data + size_t(row) * stride, px + size_t(row) * w, size_t(w) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

// Bit 1: every row of the picture is one colour; bit 2: every column is.
int uniformSides(const UIImage& image) {
    const uint64_t id = image.pixelsId();
    if (const int known = rendererState().withLocked([&](RendererState& s) {
            auto it = s.pictures.find(id);
            return it == s.pictures.end() ? 0 : it->second.uniform;
        }))
        return known & 3;
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const auto& px = image.pixels();
    bool rows = w > 0 && h > 0 && px.size() >= size_t(w) * h, columns = rows;
    for (int y = 0; y < h && (rows || columns); ++y)
        for (int x = 0; x < w; ++x) {
            rows = rows && px[size_t(y) * w + x] == px[size_t(y) * w];
            columns = columns && px[size_t(y) * w + x] == px[x];
        }
    const int sides = (rows ? 1 : 0) | (columns ? 2 : 0);
    rendererState().withLocked([&](RendererState& s) { s.pictures[id].uniform = sides | 4; });
    return sides;
}

// Whether the picture's own pixels, scaled, show it at w × h pixels as well as a rendering would.
bool ownPixelsServe(const UIImage& image, int w, int h) {
    const int W = image.pixelWidth(), H = image.pixelHeight();
    const auto side = [](int shown, int own) { return shown == own || shown < own * kClearlySmaller; };
    const bool alongX = side(w, W), alongY = side(h, H);
    if (alongX && alongY) return true;
    const int uniform = uniformSides(image);
    return (alongX || (uniform & 1)) && (alongY || (uniform & 2));
}

// The build's rendering of the picture at w × h pixels, kept; null when the build has none.
cairo_surface_t* builtRendering(const UIImage& image, int w, int h) {
    const uint64_t id = image.pixelsId();
    const int known = rendererState().withLocked([&](RendererState& s) {
        auto picture = s.pictures.find(id);
        if (picture == s.pictures.end()) return -1;
        auto it = picture->second.built.find({w, h});
        return it == picture->second.built.end() ? -1 : it->second ? 1 : 0;
    });
    if (known == 0) return nullptr;
    const std::string file = yv::VectorPictures::renderedFileFor(image.vectorDrawing()->path, w, h);
    auto picture = file.empty() ? nullptr : UIImage::imageWithContentsOfFile(file);
    cairo_surface_t* surface = picture && picture->pixelWidth() == w && picture->pixelHeight() == h &&
                                       picture->imageOrientation() == UIImageOrientation::Up
                                   ? surfaceWithPixels(picture->pixels().data(), w, h)
                                   : nullptr;
    rendererState().withLocked([&](RendererState& s) { s.pictures[id].built[{w, h}] = surface != nullptr; });
    return surface ? yv::PictureCache::shared().keep(yv::PictureKey::rendered(id, w, h), surface) : nullptr;
}

// The file's stem, made of letters, digits, "-", "_" and "." only, at most 64 of them.
std::string safeStem(const std::string& path, const std::string& name) {
    std::string stem = std::filesystem::path(path.empty() ? name : path).stem().string();
    if (stem.empty()) stem = "picture";
    if (stem.size() > 64) stem.resize(64);
    for (char& c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
    return stem;
}

// Trims the disk cache to half its bytes when it holds more than kDiskCacheBytes, the least
// recently used (written or read) first; removes what interrupted writes left.
void trimDiskCache(const std::string& folder) {
    namespace fs = std::filesystem;
    yv::Files::removeInterruptedWrites(folder);
    struct Kept {
        fs::path path;
        fs::file_time_type time;
        uintmax_t bytes;
    };
    std::vector<Kept> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        Kept k{it->path(), it->last_write_time(fileError), it->file_size(fileError)};
        if (fileError) continue;
        total += k.bytes;
        files.push_back(std::move(k));
    }
    if (total <= kDiskCacheBytes) return;
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.time < b.time; });
    for (const Kept& k : files) {
        if (total <= kDiskCacheBytes / 2) break;
        if (fs::remove(k.path, ec)) total -= k.bytes;
    }
}

// Writes the rendering into the disk cache (its folder is made when the caches folder holds it).
void keepOnDisk(const std::string& folder, const std::string& file, cairo_surface_t* surface) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    const bool trim = rendererState().withLocked([](RendererState& s) { return !std::exchange(s.diskTrimmed, true); });
    if (trim) trimDiskCache(folder);
    std::string png;
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, append, &png) == CAIRO_STATUS_SUCCESS && !png.empty())
        yv::Files::writeAtomically(file, png);
}

// The rendering the job asks for: from the disk cache, else rendered (and put there); null when
// the document cannot be rendered.
cairo_surface_t* makeRendering(const RenderJob& job) {
    const int w = job.key.w, h = job.key.h;
    const std::string file =
        job.folder.empty() ? std::string() : renderer::diskFile(job.folder, job.name, *job.drawing, w, h);
    if (!file.empty()) {
        if (cairo_surface_t* kept = renderer::readKept(file, w, h)) {
            std::error_code ec;
            std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
            return kept;
        }
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    const bool ok = yv::VectorPictures::render(job.drawing->document, w, h,
                                               reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                                               cairo_image_surface_get_stride(s));
    cairo_surface_mark_dirty(s);
    if (!ok) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (!file.empty()) keepOnDisk(job.folder, file, s);
    return s;
}

// Makes the rendering (or the scaled picture) a job asks for on a renderer thread, keeps it, and
// wakes the main loop so that its next frame draws it.
void makeAndKeep(const RenderJob& job) {
    cairo_surface_t* made = nullptr;
    if (job.scale) {
        // Held while it is scaled; if that was the last hold, the picture's going (below) takes
        // what was kept of it.
        if (const auto pixels = job.picture.lock()) made = job.scale(*pixels);
    } else if (!job.picture.expired()) {
        made = makeRendering(job);
    }
    // Looked at here, off the drawing thread: an opaque one is painted as a copy.
    if (made) yv::PictureCache::lookIfOpaque(made);
    // Kept before it stops being pending, so a frame finds one or the other.
    if (made) cairo_surface_destroy(yv::PictureCache::shared().keep(job.key, made));
    // A picture that went meanwhile took what was kept of it, or takes it now. (Once gone, it
    // is gone before its pixels forget what was kept of them.)
    if (made && job.picture.expired()) yv::PictureCache::shared().forgetPixels(job.key.pixels);
    rendererState().withLocked([&](RendererState& s) {
        s.pending.erase(job.key);
        if (job.picture.expired()) {
            s.pictures.erase(job.key.pixels);
        } else if (job.scale) {
            // (Not a rendering: nothing is known of the drawing by it.)
        } else if (made) {
            s.pictures[job.key.pixels].latest = {job.key.w, job.key.h};
            ++s.made;
        } else {
            s.pictures[job.key.pixels].failed.insert({job.key.w, job.key.h});
        }
    });
    // The main loop runs it, and a window draws a whole frame after running anything.
    if (made) yv::RunLoop::main().post([] {});
}
}  // namespace

yv::DrawingRenderer::Choice yv::DrawingRenderer::choose(const UIImage& image, int width, int height) {
    if (!image.vectorDrawing() || width <= 0 || height <= 0) return {};
    if (width == image.pixelWidth() && height == image.pixelHeight()) return {};
    const PictureKey key = PictureKey::rendered(image.pixelsId(), width, height);
    if (cairo_surface_t* kept = PictureCache::shared().find(key)) return {kept, width, height, true};
    if (cairo_surface_t* built = builtRendering(image, width, height)) return {built, width, height, true};
    if (ownPixelsServe(image, width, height)) return {};
    request(image, width, height);
    const auto latest = rendererState().withLocked([&](const RendererState& s) {
        auto it = s.pictures.find(image.pixelsId());
        return it == s.pictures.end() ? std::pair<int, int>{0, 0} : it->second.latest;
    });
    if (latest.first > 0)
        if (cairo_surface_t* last =
                PictureCache::shared().find(PictureKey::rendered(image.pixelsId(), latest.first, latest.second)))
            return {last, latest.first, latest.second, false};
    return {nullptr, 0, 0, false, true};
}

namespace {
// Asks the renderer's threads for `job`, first among those waiting; false when its key is waiting
// or being made already. A job pushed out by newer ones is forgotten, so it can be asked again.
bool enqueue(RenderJob&& job) {
    const yv::PictureKey key = job.key;
    const bool asked = rendererState().withLocked([&](RendererState& s) { return s.pending.insert(key).second; });
    if (!asked) return false;
    renderers().post([job = std::move(job)] { makeAndKeep(job); },
                     [key] { rendererState().withLocked([&](RendererState& s) { s.pending.erase(key); }); });
    return true;
}
}  // namespace

void yv::DrawingRenderer::request(const UIImage& image, int width, int height) {
    if (!image.vectorDrawing() || !renderableSize(width, height)) return;
    const PictureKey key = PictureKey::rendered(image.pixelsId(), width, height);
    if (cairo_surface_t* kept = PictureCache::shared().find(key)) {
        cairo_surface_destroy(kept);
        return;
    }
    const bool failedBefore = rendererState().withLocked([&](const RendererState& s) {
        auto picture = s.pictures.find(key.pixels);
        return picture != s.pictures.end() && picture->second.failed.contains({width, height});
    });
    RenderJob job;
    job.key = key;
    job.drawing = image.vectorDrawing();
    job.picture = image.sharedPixels();
    job.name = image.name();
    job.folder = diskFolder();
    if (failedBefore || !enqueue(std::move(job))) return;
    const auto observer = rendererState().withLocked([](RendererState& s) {
        ++s.requested;
        return s.observer;
    });
    if (observer && *observer) (*observer)({image.name(), width, height, image.pixelWidth(), image.pixelHeight()});
}

void yv::DrawingRenderer::requestScaled(const UIImage& image, const PictureKey& key,
                                        std::function<cairo_surface_t*(const PicturePixels&)> scale) {
    if (!scale || !image.sharedPixels()) return;
    if (cairo_surface_t* kept = PictureCache::shared().find(key)) {
        cairo_surface_destroy(kept);
        return;
    }
    RenderJob job;
    job.key = key;
    job.picture = image.sharedPixels();
    job.name = image.name();
    job.scale = std::move(scale);
    enqueue(std::move(job));
}

void yv::DrawingRenderer::forget(uint64_t pixels) {
    rendererState().withLocked([&](RendererState& s) { s.pictures.erase(pixels); });
}

void yv::DrawingRenderer::setRequestObserver(std::function<void(const Request&)> observer) {
    auto shared = observer ? std::make_shared<const std::function<void(const Request&)>>(std::move(observer)) : nullptr;
    rendererState().withLocked([&](RendererState& s) { s.observer = std::move(shared); });
}

void yv::DrawingRenderer::waitUntilIdle() { renderers().waitUntilIdle(); }

uint64_t yv::DrawingRenderer::requested() {
    return rendererState().withLocked([](const RendererState& s) { return s.requested; });
}

uint64_t yv::DrawingRenderer::made() {
    return rendererState().withLocked([](const RendererState& s) { return s.made; });
}

std::string yv::DrawingRenderer::diskFolder() {
    const std::string caches = Sandbox::caches();
    return caches.empty() ? std::string() : caches + "/RenderedPictures";
}

std::string yv::DrawingRenderer::diskFile(const std::string& folder, const std::string& name,
                                          const VectorDrawing& drawing, int width, int height) {
    return folder + "/" + safeStem(drawing.path, name) + "@" + std::to_string(width) + "x" + std::to_string(height) +
           "-" + Digest::md5Hex(drawing.document) + ".png";
}

cairo_surface_t* yv::DrawingRenderer::readKept(const std::string& path, int width, int height) {
    if (!renderableSize(width, height)) return nullptr;
    // A PNG of our own is smaller than its pixels; far beyond that it is not ours.
    bool tooLarge = false;
    const auto bytes = Files::read(path, size_t(width) * height * 4 + 65536, &tooLarge);
    if (!bytes) {
        std::error_code ec;
        if (tooLarge) std::filesystem::remove(path, ec);
        return nullptr;
    }
    const auto picture = PictureDecoding::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!picture || picture->width != width || picture->height != height || picture->sourceWidth != width ||
        picture->sourceHeight != height || picture->orientation != UIImageOrientation::Up ||
        picture->pixels.size() != size_t(width) * height) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return nullptr;
    }
    return surfaceWithPixels(picture->pixels.data(), width, height);
}
