#include "platform/graphics/UIImage.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/PictureDecoding.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/VectorDrawing.h"

namespace {
// ---------- PNG (written through Cairo; PictureDecoding reads it) ----------

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
    return CAIRO_STATUS_SUCCESS;
}

// ---------- JPEG (libjpeg-turbo) ----------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// Decoded within the pixel budget (PictureDecoding.h). A picture decoded scaled down keeps its
// size in points: its scale says how many of its pixels were kept.
std::shared_ptr<UIImage> decode(const uint8_t* bytes, size_t size, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    auto picture = yv::PictureDecoding::decode(bytes, size);
    if (!picture) return nullptr;  // HTML error pages, truncated downloads, other formats, refused sizes
    if (picture->width != picture->sourceWidth) scale = scale * picture->width / std::max(1, picture->sourceWidth);
    try {
        return std::make_shared<UIImage>(picture->width, picture->height, std::move(picture->pixels), scale,
                                         picture->orientation);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The scale a file name asks for: "name@2x.png" is 2, "name@3x.png" 3, anything else 1.
double scaleOfFileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.rfind('.');
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char d = stem[stem.size() - 2];
        if (d >= '1' && d <= '9') return d - '0';
    }
    return 1;
}

// The pictures imageNamed loaded, held weakly: a picture no view or
// screen holds any longer goes with its pixels, as the phone's cache lets them go. The most
// recently asked for are held besides, within kRecentNamedBytes of pixels, so that a picture shown
// now and again is not read again each time. (Held for ever, the tour's pictures took 63 MB.)
constexpr size_t kRecentNamedBytes = 8u << 20;
class NamedPictures {
public:
    // The picture loaded under the name, while something holds it; now the most recent.
    std::shared_ptr<UIImage> find(const std::string& name) {
        auto it = all_.find(name);
        if (it == all_.end()) return nullptr;
        auto img = it->second.lock();
        if (!img) {
            all_.erase(it);
            return nullptr;
        }
        hold(name, img);
        return img;
    }
    bool contains(const std::string& name) { return find(name) != nullptr; }
    // The picture under the name: the one kept already, else `img`, now kept.
    std::shared_ptr<UIImage> keep(const std::string& name, std::shared_ptr<UIImage> img) {
        if (auto kept = find(name)) return kept;
        all_[name] = img;
        hold(name, img);
        // Names whose pictures went are dropped now and then, so the index stays the size of what lives.
        if (all_.size() > 2 * liveAtLastSweep_ + 64) {
            std::erase_if(all_, [](const auto& entry) { return entry.second.expired(); });
            liveAtLastSweep_ = all_.size();
        }
        return img;
    }
    void clear() {
        all_.clear();
        recent_.clear();
        recentBytes_ = 0;
        liveAtLastSweep_ = 0;
    }

private:
    static size_t bytesOf(const UIImage& img) { return img.pixels().size() * sizeof(uint32_t); }
    void hold(const std::string& name, const std::shared_ptr<UIImage>& img) {
        for (auto it = recent_.begin(); it != recent_.end(); ++it)
            if (it->first == name) {
                recent_.splice(recent_.begin(), recent_, it);
                return;
            }
        recent_.emplace_front(name, img);
        recentBytes_ += bytesOf(*img);
        while (recentBytes_ > kRecentNamedBytes && recent_.size() > 1) {
            recentBytes_ -= bytesOf(*recent_.back().second);
            recent_.pop_back();
        }
    }
    std::map<std::string, std::weak_ptr<UIImage>> all_;
    std::list<std::pair<std::string, std::shared_ptr<UIImage>>> recent_;  // most recent first
    size_t recentBytes_ = 0, liveAtLastSweep_ = 0;
};
// Names imageNamed could not find, reported once each.
struct MissingNames {
    std::vector<std::string> inOrder;
    std::set<std::string> reported;
    std::shared_ptr<const std::function<void(const std::string&)>> observer;
};
// What the named pictures share across threads.
struct Named {
    NamedPictures cache;
    // Names being loaded by prepareNamedInBackground: imageNamed waits for them.
    std::set<std::string> loading;
    MissingNames missing;
};
// Never destroyed: a thread of prepareNamedInBackground may still be loading into it while the
// process ends.
yv::Locked<Named>& named() {
    static auto* n = new yv::Locked<Named>();
    return *n;
}

// Records a name no resource answers; the observer hears it the first time, outside the lock.
void reportMissingName(const std::string& name) {
    const auto observer =
        named().withLocked([&](Named& n) -> std::shared_ptr<const std::function<void(const std::string&)>> {
            auto& m = n.missing;
            if (!m.reported.insert(name).second) return nullptr;
            m.inOrder.push_back(name);
            return m.observer;
        });
    if (observer && *observer) (*observer)(name);
}

// Premultiplied colour channels are the colour laid over black.
void rgbOverBlack(uint32_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = uint8_t(p >> 16);
    g = uint8_t(p >> 8);
    b = uint8_t(p);
}
}  // namespace

namespace {
uint64_t newPixelsId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

namespace {
std::vector<uint32_t> pixelsSized(std::vector<uint32_t> argb, int w, int h) {
    argb.resize(static_cast<size_t>(std::max(0, w)) * std::max(0, h));
    return argb;
}
}  // namespace

bool yv::PicturePixels::opaque() const {
    signed char known = opaque_.load(std::memory_order_relaxed);
    if (known < 0) {
        // A row at a time, its pixels' bits together (a loop the compiler makes wide): a
        // full-screen picture at zoom 2 is looked at in its first frame.
        known = !argb.empty();
        constexpr size_t kRow = 1024;
        for (size_t i = 0; known && i < argb.size(); i += kRow) {
            uint32_t least = 0xFFFFFFFFu;
            for (size_t j = i, end = std::min(argb.size(), i + kRow); j < end; ++j) least &= argb[j];
            known = (least >> 24) == 0xFF;
        }
        opaque_.store(known, std::memory_order_relaxed);
    }
    return known != 0;
}

std::pair<int, int> yv::PicturePixels::opaqueRows(int width) const {
    int64_t known = opaqueRows_.load(std::memory_order_relaxed);
    if (known < 0) {
        int first = 0, end = 0, runFirst = 0;
        const int rows = width > 0 ? static_cast<int>(argb.size() / static_cast<size_t>(width)) : 0;
        for (int y = 0; y < rows; ++y) {
            // As opaque(): the row's pixels' bits together, a loop the compiler makes wide.
            uint32_t least = 0xFFFFFFFFu;
            const uint32_t* row = argb.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) least &= row[x];
            if ((least >> 24) != 0xFF) {
                runFirst = y + 1;
            } else if (y + 1 - runFirst > end - first) {
                first = runFirst, end = y + 1;
            }
        }
        known = static_cast<int64_t>(first) << 32 | static_cast<uint32_t>(end);
        opaqueRows_.store(known, std::memory_order_relaxed);
    }
    return {static_cast<int>(known >> 32), static_cast<int>(known & 0xFFFFFFFF)};
}

yv::PicturePixels::~PicturePixels() {
    PictureCache::shared().forgetPixels(id);
    DrawingRenderer::forget(id);
}

UIImage::UIImage(int w, int h, std::vector<uint32_t> argb, double scale, UIImageOrientation o, std::string name)
    : width_(std::max(0, w)),
      height_(std::max(0, h)),
      pixels_(std::make_shared<const yv::PicturePixels>(pixelsSized(std::move(argb), w, h), newPixelsId())),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1),
      orientation_(o),
      name_(std::move(name)) {}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    // Being loaded in the background: waited for rather than decoded twice.
    if (auto kept = named().withLockedWhen([&](const Named& n) { return !n.loading.contains(name); },
                                           [&](Named& n) { return n.cache.find(name); }))
        return kept;
    if (auto img = loadNamed(name)) return img;
    reportMissingName(name);
    return nullptr;
}

void UIImage::prepareNamedInBackground(std::vector<std::string> names) {
    named().withLocked([&](Named& n) {
        // Each name once: a name listed twice would be decoded again after imageNamed stopped
        // waiting for it.
        std::erase_if(names, [&](const std::string& name) {
            return name.empty() || n.cache.contains(name) || !n.loading.insert(name).second;
        });
    });
    if (names.empty()) return;
    yv::runInBackground([names = std::move(names)] {
        for (const auto& name : names) {
            // A name not found is left for imageNamed to report, on the thread that asks. The
            // name's end wakes the callers waiting for it.
            loadNamed(name);
            named().withLocked([&](Named& n) { n.loading.erase(name); });
        }
    });
}

std::shared_ptr<UIImage> UIImage::loadNamed(const std::string& name) {
    std::string stem = name, ext = ".png";
    auto dot = name.rfind('.');
    auto slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    if (auto img = loadNamedDrawing(stem)) {
        img->name_ = name;
        return named().withLocked([&](Named& n) { return n.cache.keep(name, img); });
    }
    std::vector<std::string> candidates = {stem + "@2x" + ext, stem + ext, name};
    for (const auto& c : candidates) {
        std::string path = yv::Resources::pathFor(c);
        if (path.empty()) continue;
        auto img = imageWithContentsOfFile(path);
        if (!img) continue;
        img->name_ = name;
        return named().withLocked([&](Named& n) { return n.cache.keep(name, img); });
    }
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::loadNamedDrawing(const std::string& stem) {
    const std::string path = yv::Resources::pathFor(stem + ".svg");
    return path.empty() ? nullptr : yv::vectorImageWithContentsOfFile(path, 2);
}

void UIImage::setMissingNameObserver(std::function<void(const std::string& name)> observer) {
    auto kept =
        observer ? std::make_shared<const std::function<void(const std::string&)>>(std::move(observer)) : nullptr;
    named().withLocked([&](Named& n) { n.missing.observer = std::move(kept); });
}

std::vector<std::string> UIImage::missingNames() {
    return std::as_const(named()).withLocked([](const Named& n) { return n.missing.inOrder; });
}

void UIImage::forgetMissingNames() {
    named().withLocked([](Named& n) {
        n.missing.inOrder.clear();
        n.missing.reported.clear();
    });
}

std::string UIImage::missingNameWarning(const std::string& name) {
    return "the resources hold no picture named \"" + name + "\"";
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto bytes = yv::Files::read(path);
    if (!bytes) return nullptr;
    return imageWithData(*bytes, scaleOfFileName(path));
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::vector<uint8_t>& bytes, double scale) {
    return decode(bytes.data(), bytes.size(), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::string& bytes, double scale) {
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb,
                                                  double scale, UIImageOrientation orientation) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || argb.size() != static_cast<size_t>(pixelWidth) * pixelHeight)
        return nullptr;
    return std::make_shared<UIImage>(pixelWidth, pixelHeight, std::move(argb), scale, orientation);
}

void UIImage::clearNamedCache() {
    // The missing names' observer stays.
    named().withLocked([](Named& n) {
        n.cache.clear();
        n.missing.inOrder.clear();
        n.missing.reported.clear();
    });
}

namespace {
bool swapsSides(UIImageOrientation o) {
    return o == UIImageOrientation::Left || o == UIImageOrientation::Right || o == UIImageOrientation::LeftMirrored ||
           o == UIImageOrientation::RightMirrored;
}
}  // namespace

CGSize UIImage::size() const {
    double w = width_ / scale_, h = height_ / scale_;
    return swapsSides(orientation_) ? CGSize{h, w} : CGSize{w, h};
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
    CGSize s = size();
    UIEdgeInsets insets;
    if (leftCapWidth > 0) {
        insets.left = leftCapWidth;
        insets.right = std::max(0.0, s.width - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        insets.top = topCapHeight;
        insets.bottom = std::max(0.0, s.height - topCapHeight - 1);
    }
    return resizableImageWithCapInsets(insets, UIImageResizingMode::Stretch);
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(const UIEdgeInsets& insets) const {
    return resizableImageWithCapInsets(insets, UIImageResizingMode::Tile);
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(const UIEdgeInsets& insets,
                                                              UIImageResizingMode mode) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->capInsets_ = {std::max(0.0, insets.top), std::max(0.0, insets.left), std::max(0.0, insets.bottom),
                        std::max(0.0, insets.right)};
    copy->resizable_ = true;
    copy->resizingMode_ = mode;
    return copy;
}

std::shared_ptr<UIImage> UIImage::withoutCaps() const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->capInsets_ = {};
    copy->resizable_ = false;
    copy->resizingMode_ = UIImageResizingMode::Tile;
    return copy;
}

std::shared_ptr<UIImage> UIImage::imageWithScaleAndOrientation(double scale, UIImageOrientation orientation) const {
    // The copy shares the pixels (and so what drawing keeps of them, keyed by their id and the
    // orientation): copying them cost a full picture's memory per copy, 7 MB at once in the tour.
    auto copy = withoutCaps();
    copy->scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    copy->orientation_ = orientation;
    if (orientation != UIImageOrientation::Up) copy->vector_ = nullptr;
    return copy;
}

std::vector<uint32_t> UIImage::orientedPixels(int* width, int* height) const {
    const int pw = width_, ph = height_;
    const bool swap = swapsSides(orientation_);
    const int W = swap ? ph : pw, H = swap ? pw : ph;
    if (width) *width = W;
    if (height) *height = H;
    const std::vector<uint32_t>& pixels = pixels_->argb;
    if (orientation_ == UIImageOrientation::Up) return pixels;
    std::vector<uint32_t> out(static_cast<size_t>(W) * H);
    for (int v = 0; v < H; ++v) {
        for (int u = 0; u < W; ++u) {
            int x = u, y = v;
            switch (orientation_) {
                case UIImageOrientation::Down:
                    x = pw - 1 - u, y = ph - 1 - v;
                    break;
                case UIImageOrientation::Left:
                    x = pw - 1 - v, y = u;
                    break;
                case UIImageOrientation::Right:
                    x = v, y = ph - 1 - u;
                    break;
                case UIImageOrientation::UpMirrored:
                    x = pw - 1 - u;
                    break;
                case UIImageOrientation::DownMirrored:
                    y = ph - 1 - v;
                    break;
                case UIImageOrientation::LeftMirrored:
                    x = v, y = u;
                    break;
                case UIImageOrientation::RightMirrored:
                    x = pw - 1 - v, y = ph - 1 - u;
                    break;
                default:
                    break;
            }
            out[static_cast<size_t>(v) * W + u] = pixels[static_cast<size_t>(y) * pw + x];
        }
    }
    return out;
}

std::vector<uint8_t> UIImage::pngData() const {
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    auto px = orientedPixels(&w, &h);
    if (w <= 0 || h <= 0) return out;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                             CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_write_to_png_stream(s, writeBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    cairo_surface_destroy(s);
    return out;
}

std::vector<uint8_t> UIImage::jpegData(double quality) const {
    int w = 0, h = 0;
    auto px = orientedPixels(&w, &h);
    if (w <= 0 || h <= 0) return {};
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(mem);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    int q = static_cast<int>(std::lround(std::clamp(std::isfinite(quality) ? quality : 1.0, 0.0, 1.0) * 100));
    jpeg_set_quality(&cinfo, std::max(q, 1), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* src = &px[static_cast<size_t>(cinfo.next_scanline) * w];
        for (int x = 0; x < w; ++x) rgbOverBlack(src[x], row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}
