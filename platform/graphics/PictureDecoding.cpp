#include "platform/graphics/PictureDecoding.h"

#include <jpeglib.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/graphics/PixelMemory.h"

namespace {
using yv::PictureDecoding::kLargestPicture;
using yv::PictureDecoding::kLargestSide;
using yv::PictureDecoding::kPixelBudget;

// Sides and pixels a header may claim before anything is decoded.
bool decodingSizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= uint64_t(kLargestSide) && height <= uint64_t(kLargestSide) &&
           width * height <= kLargestPicture;
}

// ---------- PNG (libpng) ----------
//
// Straight into the picture's pixel vector, with the transformations Cairo's own reader applies
// (palette, grey and transparency to RGBA, 16 bits to 8, premultiplied alpha), so the pixels are
// those Cairo would give. Reading through a Cairo surface cost a second frame-sized buffer and a
// copy: for the full-screen launch picture, a tenth of the time to the first frame.

struct DecodingPNGBytes {
    const uint8_t* p;
    size_t left;
};

void decodingPNGRead(png_structp png, png_bytep data, png_size_t length) {
    auto* r = static_cast<DecodingPNGBytes*>(png_get_io_ptr(png));
    if (length > r->left) png_error(png, "truncated");
    std::memcpy(data, r->p, length);
    r->p += length;
    r->left -= length;
}

void decodingPNGWarning(png_structp, png_const_charp) {}
void decodingPNGFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

uint8_t decodingPremultiply(uint8_t alpha, uint8_t colour) {
    const unsigned t = unsigned(alpha) * colour + 0x80;
    return uint8_t((t + (t >> 8)) >> 8);
}

// RGBA bytes, in place, to native premultiplied ARGB32 words.
void decodingPNGToPremultipliedARGB(png_structp, png_row_infop row, png_bytep data) {
    for (png_size_t i = 0; i < row->rowbytes; i += 4) {
        uint8_t* b = data + i;
        const uint8_t a = b[3];
        uint32_t p = 0;
        if (a == 0xff)
            p = 0xff000000u | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        else if (a != 0)
            p = uint32_t(a) << 24 | uint32_t(decodingPremultiply(a, b[0])) << 16 |
                uint32_t(decodingPremultiply(a, b[1])) << 8 | decodingPremultiply(a, b[2]);
        std::memcpy(b, &p, 4);
    }
}

// The row and column step that brings a picture within the budget (1: whole).
uint32_t decodingPNGStep(uint64_t width, uint64_t height) {
    uint32_t step = 1;
    while (((width + step - 1) / step) * ((height + step - 1) / step) > kPixelBudget) ++step;
    return step;
}

// What a PNG decode needs that has a destructor: made before setjmp, as libpng leaves through
// longjmp.
struct DecodingPNGBuffers {
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<uint32_t> row;  // one source row, when rows are skipped
};

// Decodes (or, with headerOnly, reads the header) into `out`; false on any error or refusal.
// Holds no object with a destructor between setjmp and the end.
bool decodingPNGInto(const uint8_t* bytes, size_t size, bool headerOnly, yv::PictureDecoding::Header& header,
                     yv::PictureDecoding::Picture& out, DecodingPNGBuffers& buffers) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, decodingPNGFail, decodingPNGWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    DecodingPNGBytes reader{bytes, size};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, decodingPNGRead);
    png_set_user_limits(png, kLargestSide, kLargestSide);
    // Text and other ancillary chunks are not kept beyond a little: a file of many large ones
    // would otherwise hold them all.
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_chunk_cache_max(png, 128);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    header.format = yv::PictureDecoding::Format::PNG;
    header.width = int(width);
    header.height = int(height);
    header.interlaced = interlace != PNG_INTERLACE_NONE;
    const uint32_t step = decodingPNGStep(width, height);
    // Rows of an interlaced picture arrive in passes, each over the whole picture: skipping rows
    // would still need it all.
    if (headerOnly || !decodingSizeAllowed(width, height) || (step > 1 && header.interlaced)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return headerOnly;
    }
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (header.interlaced) png_set_interlace_handling(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_read_user_transform_fn(png, decodingPNGToPremultipliedARGB);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "layout");
    const size_t w = (width + step - 1) / step, h = (height + step - 1) / step;
    try {
        yv::PixelMemory::reserve(buffers.pixels, w * h);
        buffers.pixels.resize(w * h);
        if (step == 1)
            buffers.rows.resize(height);
        else
            buffers.row.resize(width);
    } catch (const std::bad_alloc&) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (step == 1) {
        for (png_uint_32 y = 0; y < height; ++y)
            buffers.rows[y] = reinterpret_cast<png_bytep>(buffers.pixels.data() + size_t(y) * width);
        png_read_image(png, buffers.rows.data());
    } else {
        // Every step-th row, and of it every step-th pixel.
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(buffers.row.data()), nullptr);
            if (y % step != 0) continue;
            uint32_t* dst = buffers.pixels.data() + size_t(y / step) * w;
            for (size_t x = 0; x < w; ++x) dst[x] = buffers.row[x * step];
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = int(w);
    out.height = int(h);
    out.sourceWidth = int(width);
    out.sourceHeight = int(height);
    return true;
}

// ---------- JPEG (libjpeg-turbo) ----------

// What libjpeg may allocate for one picture (a progressive picture keeps every coefficient of
// the whole picture, about 3 bytes a pixel): larger ones fail instead of taking the memory.
constexpr long kJPEGWorkingMemory = 96L << 20;
// A progressive picture may be made of any number of scans, each decoded in turn; real ones have
// a dozen.
constexpr int kJPEGMaxScans = 500;

struct DecodingJPEGError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void decodingJPEGFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<DecodingJPEGError*>(cinfo->err)->jump, 1); }
void decodingJPEGQuiet(j_common_ptr) {}
void decodingJPEGProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kJPEGMaxScans)
        decodingJPEGFail(cinfo);
}

uint16_t decodingRead16(const uint8_t* p, bool le) {
    return le ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}
uint32_t decodingRead32(const uint8_t* p, bool le) {
    return le ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
              : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The EXIF orientation (1..8) of an APP1 segment, or 1.
int decodingExifOrientation(const uint8_t* d, size_t n) {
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
    if (decodingRead16(t + 2, le) != 42) return 1;
    uint32_t ifd = decodingRead32(t + 4, le);
    if (ifd > tn || tn - ifd < 2) return 1;
    unsigned count = decodingRead16(t + ifd, le);
    for (unsigned i = 0; i < count; ++i) {
        size_t e = ifd + 2 + size_t(i) * 12;
        if (e + 12 > tn) break;
        if (decodingRead16(t + e, le) == 0x0112) {
            unsigned v = decodingRead16(t + e + 8, le);
            return v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

UIImageOrientation decodingFromExif(int o) {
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

constexpr bool kDecodingLittleEndian = std::endian::native == std::endian::little;

struct DecodingJPEGBuffers {
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> row;
};

// Decodes (or, with headerOnly, reads the header) into `out`; false on any error or refusal.
// Holds no object with a destructor between setjmp and the end.
bool decodingJPEGInto(const uint8_t* bytes, size_t size, bool headerOnly, yv::PictureDecoding::Header& header,
                      yv::PictureDecoding::Picture& out, DecodingJPEGBuffers& buffers) {
    jpeg_decompress_struct cinfo;
    DecodingJPEGError err;
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = decodingJPEGFail;
    err.mgr.output_message = decodingJPEGQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kJPEGWorkingMemory;
    progress.progress_monitor = decodingJPEGProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    header.format = yv::PictureDecoding::Format::JPEG;
    header.width = int(std::min<JDIMENSION>(cinfo.image_width, INT32_MAX));
    header.height = int(std::min<JDIMENSION>(cinfo.image_height, INT32_MAX));
    if (headerOnly || !decodingSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return headerOnly;
    }
    int orientation = 1;
    for (auto* m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && orientation == 1)
            orientation = decodingExifOrientation(m->data, m->data_length);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (kDecodingLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    // The largest of libjpeg's scales (eighths) that fits the budget.
    cinfo.scale_denom = 8;
    for (unsigned eighths = 8; eighths >= 1; --eighths) {
        cinfo.scale_num = eighths;
        jpeg_calc_output_dimensions(&cinfo);
        if (uint64_t(cinfo.output_width) * cinfo.output_height <= kPixelBudget) break;
    }
    if (uint64_t(cinfo.output_width) * cinfo.output_height > kPixelBudget) longjmp(err.jump, 1);
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (w <= 0 || h <= 0) longjmp(err.jump, 1);
    try {
        yv::PixelMemory::reserve(buffers.pixels, static_cast<size_t>(w) * h);
        buffers.pixels.resize(static_cast<size_t>(w) * h);
        buffers.row.resize(static_cast<size_t>(w) * 4);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool adobeInverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {buffers.row.data()};
        const int y = static_cast<int>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        uint32_t* dst = &buffers.pixels[static_cast<size_t>(y) * w];
        if (cmyk) {
            const uint8_t* row = buffers.row.data();
            for (int x = 0; x < w; ++x) {
                unsigned c = row[x * 4], m = row[x * 4 + 1], ye = row[x * 4 + 2], k = row[x * 4 + 3];
                if (!adobeInverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
                unsigned r = c * k / 255, g = m * k / 255, b = ye * k / 255;
                dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        } else {
            std::memcpy(dst, buffers.row.data(), buffers.row.size());
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.width = w;
    out.height = h;
    out.sourceWidth = header.width;
    out.sourceHeight = header.height;
    out.orientation = decodingFromExif(orientation);
    return true;
}

bool decodingIsPNG(const uint8_t* bytes, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, signature, 8) == 0;
}

bool decodingIsJPEG(const uint8_t* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}
}  // namespace

namespace yv::PictureDecoding {

std::optional<Header> readHeader(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 8) return std::nullopt;
    Header header;
    Picture unused;
    try {
        if (decodingIsPNG(bytes, size)) {
            DecodingPNGBuffers buffers;
            if (decodingPNGInto(bytes, size, true, header, unused, buffers)) return header;
        } else if (decodingIsJPEG(bytes, size)) {
            DecodingJPEGBuffers buffers;
            if (decodingJPEGInto(bytes, size, true, header, unused, buffers)) return header;
        }
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::optional<Picture> decode(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 8) return std::nullopt;
    Header header;
    Picture picture;
    try {
        if (decodingIsPNG(bytes, size)) {
            DecodingPNGBuffers buffers;
            if (!decodingPNGInto(bytes, size, false, header, picture, buffers)) return std::nullopt;
            picture.pixels = std::move(buffers.pixels);
            return picture;
        }
        if (decodingIsJPEG(bytes, size)) {
            DecodingJPEGBuffers buffers;
            if (!decodingJPEGInto(bytes, size, false, header, picture, buffers)) return std::nullopt;
            picture.pixels = std::move(buffers.pixels);
            return picture;
        }
    } catch (const std::bad_alloc&) {
        // libpng and libjpeg report their own allocation failures; this is ours.
    }
    return std::nullopt;  // HTML error pages, truncated downloads and other formats
}

}  // namespace yv::PictureDecoding
