#include "platform/graphics/UIImage.h"

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/VectorDrawing.h"

namespace {
// ---------- PNG (read through libpng, written through Cairo) ----------

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG straight into the image's pixel vector through libpng, with the transformations Cairo's
// own reader applies (palette, grey and transparency to RGBA, 16 bits to 8, premultiplied
// alpha), so the pixels are those Cairo would give. Reading through a Cairo surface cost a
// second frame-sized buffer and a copy: for the full-screen launch picture, a tenth of the
// time to the first frame.
struct PNGBytes {
    const uint8_t* p;
    size_t left;
};

void pngReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* r = static_cast<PNGBytes*>(png_get_io_ptr(png));
    if (length > r->left) png_error(png, "truncated");
    std::memcpy(data, r->p, length);
    r->p += length;
    r->left -= length;
}

void pngQuietWarning(png_structp, png_const_charp) {}
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

uint8_t pngPremultiply(uint8_t alpha, uint8_t colour) {
    const unsigned t = unsigned(alpha) * colour + 0x80;
    return uint8_t((t + (t >> 8)) >> 8);
}

// RGBA bytes, in place, to native premultiplied ARGB32 words.
void pngToPremultipliedARGB(png_structp, png_row_infop row, png_bytep data) {
    for (png_size_t i = 0; i < row->rowbytes; i += 4) {
        uint8_t* b = data + i;
        const uint8_t a = b[3];
        uint32_t p = 0;
        if (a == 0xff)
            p = 0xff000000u | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        else if (a != 0)
            p = uint32_t(a) << 24 | uint32_t(pngPremultiply(a, b[0])) << 16 | uint32_t(pngPremultiply(a, b[1])) << 8 |
                pngPremultiply(a, b[2]);
        std::memcpy(b, &p, 4);
    }
}

// The largest side an image may have (as for Cairo's image surfaces).
constexpr png_uint_32 kPNGMaxSide = 32767;

// Decodes into `out` (w × h words); false on any error. Holds no object with a destructor
// between setjmp and the end, as libpng leaves through longjmp.
bool pngDecodeInto(const uint8_t* bytes, size_t size, std::vector<uint32_t>& out, int& w, int& h,
                   std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PNGBytes reader{bytes, size};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, pngReadBytes);
    png_set_user_limits(png, kPNGMaxSide, kPNGMaxSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_read_user_transform_fn(png, pngToPremultipliedARGB);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4 || width == 0 || height == 0) png_error(png, "layout");
    try {
        yv::PixelMemory::reserve(out, size_t(width) * height);
        out.resize(size_t(width) * height);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(out.data() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    w = int(width);
    h = int(height);
    return true;
}

std::shared_ptr<UIImage> decodePNG(const uint8_t* bytes, size_t size, double scale) {
    std::vector<uint32_t> px;
    std::vector<png_bytep> rows;
    int w = 0, h = 0;
    if (!pngDecodeInto(bytes, size, px, w, h, rows)) return nullptr;
    return std::make_shared<UIImage>(w, h, std::move(px), scale, UIImageOrientation::Up);
}

// ---------- JPEG (libjpeg-turbo) ----------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

uint16_t rd16(const uint8_t* p, bool le) { return le ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]); }
uint32_t rd32(const uint8_t* p, bool le) {
    return le ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
              : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The EXIF orientation (1..8) of an APP1 segment, or 1.
int exifOrientation(const uint8_t* d, size_t n) {
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* t = d + 6;
    size_t tn = n - 6;
    bool le;
    if (t[0] == 'I' && t[1] == 'I')
        le = true;
    else if (t[0] == 'M' && t[1] == 'M')
        le = false;
    else
        return 1;
    if (rd16(t + 2, le) != 42) return 1;
    uint32_t ifd = rd32(t + 4, le);
    if (ifd > tn || tn - ifd < 2) return 1;
    unsigned count = rd16(t + ifd, le);
    for (unsigned i = 0; i < count; ++i) {
        size_t e = ifd + 2 + size_t(i) * 12;
        if (e + 12 > tn) break;
        if (rd16(t + e, le) == 0x0112) {
            unsigned v = rd16(t + e + 8, le);
            return v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

UIImageOrientation fromExif(int o) {
    switch (o) {
        case 2:
            return UIImageOrientation::UpMirrored;
        case 3:
            return UIImageOrientation::Down;
        case 4:
            return UIImageOrientation::DownMirrored;
        case 5:
            return UIImageOrientation::LeftMirrored;
        case 6:
            return UIImageOrientation::Right;
        case 7:
            return UIImageOrientation::RightMirrored;
        case 8:
            return UIImageOrientation::Left;
        default:
            return UIImageOrientation::Up;
    }
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::shared_ptr<UIImage> decodeJPEG(const uint8_t* bytes, size_t size, double scale) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    std::vector<uint32_t> px;  // declared before setjmp so a failure frees it normally
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    int orientation = 1;
    for (auto* m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && orientation == 1) orientation = exifOrientation(m->data, m->data_length);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (w <= 0 || h <= 0) longjmp(err.jump, 1);
    try {
        yv::PixelMemory::reserve(px, static_cast<size_t>(w) * h);
        px.resize(static_cast<size_t>(w) * h);
        row.resize(static_cast<size_t>(w) * 4);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    bool adobeInverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        int y = static_cast<int>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        uint32_t* out = &px[static_cast<size_t>(y) * w];
        if (cmyk) {
            for (int x = 0; x < w; ++x) {
                unsigned c = row[x * 4], m = row[x * 4 + 1], ye = row[x * 4 + 2], k = row[x * 4 + 3];
                if (!adobeInverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
                unsigned r = c * k / 255, g = m * k / 255, b = ye * k / 255;
                out[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        } else {
            std::memcpy(out, row.data(), row.size());
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return std::make_shared<UIImage>(w, h, std::move(px), scale, fromExif(orientation));
}

std::shared_ptr<UIImage> decode(const uint8_t* bytes, size_t size, double scale) {
    if (!bytes || size < 8) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    try {
        static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (std::memcmp(bytes, png, 8) == 0) return decodePNG(bytes, size, scale);
        if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJPEG(bytes, size, scale);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;  // HTML error pages, truncated downloads and other formats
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

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed, like what follows: a thread of prepareNamedInBackground may still be loading
// into it while the process ends.
std::map<std::string, std::shared_ptr<UIImage>>& namedCache() {
    static auto* c = new std::map<std::string, std::shared_ptr<UIImage>>();
    return *c;
}
// Names being loaded by prepareNamedInBackground (guarded by cacheMutex); namedLoaded is
// notified as each is done.
std::set<std::string>& namesBeingLoaded() {
    static auto* s = new std::set<std::string>();
    return *s;
}
std::condition_variable& namedLoaded() {
    static auto* c = new std::condition_variable();
    return *c;
}

// Names imageNamed could not find, reported once each (guarded by cacheMutex).
struct MissingNames {
    std::vector<std::string> inOrder;
    std::set<std::string> reported;
    std::shared_ptr<const std::function<void(const std::string&)>> observer;
};
MissingNames& missingNamesState() {
    static MissingNames m;
    return m;
}

// Records a name no resource answers; the observer hears it the first time, outside the lock.
void reportMissingName(const std::string& name) {
    std::shared_ptr<const std::function<void(const std::string&)>> observer;
    {
        std::lock_guard lk(cacheMutex());
        auto& m = missingNamesState();
        if (!m.reported.insert(name).second) return;
        m.inOrder.push_back(name);
        observer = m.observer;
    }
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

UIImage::UIImage(int w, int h, std::vector<uint32_t> argb, double scale, UIImageOrientation o, std::string name)
    : width_(std::max(0, w)),
      height_(std::max(0, h)),
      pixels_(std::move(argb)),
      pixelsId_(newPixelsId()),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1),
      orientation_(o),
      name_(std::move(name)) {
    pixels_.resize(static_cast<size_t>(width_) * height_);
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    {
        std::unique_lock lk(cacheMutex());
        // Being loaded in the background: waited for rather than decoded twice.
        namedLoaded().wait(lk, [&] { return !namesBeingLoaded().contains(name); });
        auto it = namedCache().find(name);
        if (it != namedCache().end()) return it->second;
    }
    if (auto img = loadNamed(name)) return img;
    reportMissingName(name);
    return nullptr;
}

void UIImage::prepareNamedInBackground(std::vector<std::string> names) {
    {
        std::lock_guard lk(cacheMutex());
        // Each name once: a name listed twice would be decoded again after imageNamed stopped
        // waiting for it.
        std::erase_if(names, [](const std::string& name) {
            return name.empty() || namedCache().contains(name) || !namesBeingLoaded().insert(name).second;
        });
        if (names.empty()) return;
    }
    std::thread([names = std::move(names)] {
        for (const auto& name : names) {
            // A name not found is left for imageNamed to report, on the thread that asks.
            loadNamed(name);
            {
                std::lock_guard lk(cacheMutex());
                namesBeingLoaded().erase(name);
            }
            namedLoaded().notify_all();
        }
    }).detach();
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
        std::lock_guard lk(cacheMutex());
        return namedCache().emplace(name, img).first->second;
    }
    std::vector<std::string> candidates = {stem + "@2x" + ext, stem + ext, name};
    for (const auto& c : candidates) {
        std::string path = yv::Resources::pathFor(c);
        if (path.empty()) continue;
        auto img = imageWithContentsOfFile(path);
        if (!img) continue;
        img->name_ = name;
        std::lock_guard lk(cacheMutex());
        return namedCache().emplace(name, img).first->second;
    }
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::loadNamedDrawing(const std::string& stem) {
    const std::string path = yv::Resources::pathFor(stem + ".svg");
    return path.empty() ? nullptr : yv::vectorImageWithContentsOfFile(path, 2);
}

void UIImage::setMissingNameObserver(std::function<void(const std::string& name)> observer) {
    std::lock_guard lk(cacheMutex());
    missingNamesState().observer =
        observer ? std::make_shared<const std::function<void(const std::string&)>>(std::move(observer)) : nullptr;
}

std::vector<std::string> UIImage::missingNames() {
    std::lock_guard lk(cacheMutex());
    return missingNamesState().inOrder;
}

void UIImage::forgetMissingNames() {
    std::lock_guard lk(cacheMutex());
    missingNamesState().inOrder.clear();
    missingNamesState().reported.clear();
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
    std::lock_guard lk(cacheMutex());
    namedCache().clear();
    missingNamesState().inOrder.clear();
    missingNamesState().reported.clear();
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

std::shared_ptr<UIImage> UIImage::imageWithScaleAndOrientation(double scale, UIImageOrientation orientation) const {
    auto copy = std::make_shared<UIImage>(width_, height_, pixels_, scale, orientation, name_);
    if (orientation == UIImageOrientation::Up) copy->vector_ = vector_;
    return copy;
}

std::vector<uint32_t> UIImage::orientedPixels(int* width, int* height) const {
    const int pw = width_, ph = height_;
    const bool swap = swapsSides(orientation_);
    const int W = swap ? ph : pw, H = swap ? pw : ph;
    if (width) *width = W;
    if (height) *height = H;
    if (orientation_ == UIImageOrientation::Up) return pixels_;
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
            out[static_cast<size_t>(v) * W + u] = pixels_[static_cast<size_t>(y) * pw + x];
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
