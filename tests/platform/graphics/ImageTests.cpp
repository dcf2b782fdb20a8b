/*
 * Checks UIImage from encoded bytes to pixels and back, along with opacity queries, orientation,
 * cap insets and lookup by name. For PNG decoding, pngOfKind writes a file with libpng,
 * cairoPixels reads it through Cairo, and UIImage must give exactly the same pixels. The
 * NamedImages tests work on process-wide state: the resources folder, the cache of named pictures,
 * the list of missing names and its observer. Their fixture therefore redirects the folder and
 * clears the cache around each test, and a test that installs an observer removes it again before
 * its captured locals go away.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/graphics/PixelColors.h"
#include "tests/support/TestEnvironment.h"

namespace {
constexpr uint32_t kHalfBlack = 0x80000000;  // premultiplied: half-transparent black

std::shared_ptr<UIImage> quadrants(double scale = 1) {
    // 4 × 2 pixels: red, green | blue, white on the first row; the second row half black.
    return UIImage::imageWithPixels(4, 2, {kRed, kGreen, kBlue, kWhite, kHalfBlack, kHalfBlack, kHalfBlack, kHalfBlack},
                                    scale);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the next line reads it. The parent folder has to exist already.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Takes one 8-bit channel out of an ARGB pixel: shift 24 is alpha, 16 red, 8 green and 0 blue. For
// 0xFFC04020 a shift of 16 gives 0xC0, or 192.
int channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
}  // namespace

TEST(UIImage, PNGRoundTripKeepsPixelsAndAlpha) {
    // PNG stores colours without premultiplying, so the trip there and back can round them. The
    // translucent row here is black, whose zero channels survive that unchanged, which is why the
    // pixels can be compared exactly.
    auto img = quadrants();
    auto png = img->pngData();
    ASSERT_GT(png.size(), 8u);
    // The scale comes from the caller, not from the file: 4 × 2 pixels at scale 2 measure 2 × 1
    // points.
    auto back = UIImage::imageWithData(png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 4);
    EXPECT_EQ(back->pixelHeight(), 2);
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->size(), (CGSize{2, 1}));
    EXPECT_EQ(back->pixels(), img->pixels());
}

namespace {
// One PNG of every colour type and depth the files in the wild use, written with libpng.
struct PNGKind {
    const char* name;
    int colour;
    int depth;
    bool transparentEntry;  // a tRNS chunk: a palette entry or a grey level made transparent
    bool interlaced;
};

// libpng calls this for each piece of output. The io pointer is the vector given to
// png_set_write_fn, so that vector must live until writing ends.
void appendPNGBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// The bytes are already in the vector, so there is nothing to flush. The function still has to be
// passed, since libpng replaces a null one with its default, which takes the io pointer for a
// FILE*.
void flushPNGBytes(png_structp) {}

// 7 × 5 pixels of varied colours and (where the kind has it) alpha.
std::vector<uint8_t> pngOfKind(const PNGKind& kind) {
    // With a width of 7, rows of 1, 2 or 4 bits per sample end partway through a byte, so the
    // decoder has to ignore the padding bits. The test that uses these files expects the same 7 ×
    // 5.
    constexpr int w = 7, h = 5;
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPNGBytes, flushPNGBytes);
    png_set_IHDR(png, info, w, h, kind.depth, kind.colour, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 0, 0}, {0, 128, 255}, {20, 200, 40}, {250, 250, 250}};
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
    // One alpha per palette entry, in the same order. Entry 1 vanishes entirely, while entries 2
    // and 3 are partly transparent and so must come out premultiplied: 200 at alpha 128 becomes
    // about 100.
    png_byte alphas[4] = {255, 0, 128, 200};
    png_color_16 grey{};
    // Grey level 0 is the transparent one, and the pattern below gives 0 for the pixel at x = 0, y
    // = 0, so at least one pixel uses it.
    grey.gray = 0;
    if (kind.transparentEntry) {
        if (kind.colour == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, alphas, 4, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // PNG keeps 16-bit samples high byte first, so libpng has to swap each pair on the way out.
    if (kind.depth == 16) png_set_swap(png);  // rows below are little-endian 16-bit samples
    const int channels = kind.colour == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : kind.colour == PNG_COLOR_TYPE_RGB        ? 3
                         : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // The largest value a sample can hold: 1 for 1 bit, 15 for 4 bits, 255 for 8 bits.
    const int maxSample = (1 << kind.depth) - 1;
    std::vector<std::vector<uint8_t>> rows(h);
    for (int y = 0; y < h; ++y) {
        std::vector<int> samples;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The three factors make neighbours, rows and channels differ, so swapped channels
                // or shifted rows would show. At x = 3, y = 2, c = 1 the sum is 159 + 194 + 71 =
                // 424, which is 168 in 8 bits.
                const int v = (x * 53 + y * 97 + c * 71) % (maxSample + 1);
                // Palette samples are indices, kept to 0 to 3 at any depth because the palette has
                // just four entries.
                samples.push_back(kind.colour == PNG_COLOR_TYPE_PALETTE ? (x + y) % 4 : v);
            }
        auto& row = rows[y];
        if (kind.depth == 16) {
            for (int v : samples) {
                // The sums above reach at most 919, a small part of the 16-bit range, so they are
                // spread out. 318 × 257 = 81726 wraps to 16190, or 0x3F3E, stored as 0x3E and then
                // 0x3F.
                const int wide = v * 257 % 65536;
                row.push_back(uint8_t(wide & 0xFF));
                row.push_back(uint8_t(wide >> 8));
            }
        } else if (kind.depth == 8) {
            for (int v : samples) row.push_back(uint8_t(v));
        } else {
            const int perByte = 8 / kind.depth;
            // Rounds up to whole bytes: 7 samples of 4 bits, two to a byte, need 4 bytes. The zero
            // fill matters because the samples are OR-ed in, the first one in the highest bits. At
            // 2 bits the samples 1, 2, 3, 0 are shifted by 6, 4, 2 and 0 and make 0x6C.
            row.assign((samples.size() + perByte - 1) / perByte, 0);
            for (size_t i = 0; i < samples.size(); ++i)
                row[i / perByte] |= uint8_t(samples[i] << (8 - kind.depth * (int(i % perByte) + 1)));
        }
    }
    // png_write_image wants a pointer to every row at once, since it goes over the picture several
    // times when the file is interlaced. The pointers lead into rows, which must not change until
    // writing is done.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A read position in a byte vector it does not own; the vector has to outlive the decoding.
struct CairoPNGBytes {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
cairo_status_t readCairoPNGBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<CairoPNGBytes*>(closure);
    // Cairo expects the full length or an error, as the callback has no way to report a shorter
    // read.
    if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The premultiplied ARGB pixels Cairo's own reader gives for the PNG (opaque where the file has
// no alpha).
std::vector<uint32_t> cairoPixels(const std::vector<uint8_t>& bytes) {
    CairoPNGBytes reader{&bytes, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readCairoPNGBytes, &reader);
    std::vector<uint32_t> px;
    // A file Cairo cannot read gives an empty list, which the caller notices by the pixel count.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        // In Cairo's RGB24 format the top byte of each pixel is undefined, so it is set to full
        // alpha below before pixels are compared.
        const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = 0;
                // Rows are stride bytes apart, which may be more than four times the width, so
                // each offset is worked out from the stride. Each pixel is a 32-bit word in native
                // byte order, and copying it whole keeps alpha in the top byte.
                std::memcpy(&p, data + size_t(y) * stride + size_t(x) * 4, 4);
                px.push_back(opaque ? p | 0xFF000000u : p);
            }
    }
    cairo_surface_destroy(s);
    return px;
}
}  // namespace

TEST(UIImage, PNGOfEveryKindDecodesToCairosPixels) {
    const PNGKind kinds[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8 with a transparent level", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette 8 with transparent entries", PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto bytes = pngOfKind(kind);
        const auto expected = cairoPixels(bytes);
        // 7 × 5 pixels. Stopping here keeps a failed Cairo read from being taken for a wrong
        // UIImage result.
        ASSERT_EQ(expected.size(), 35u);
        auto img = UIImage::imageWithData(bytes);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->pixelWidth(), 7);
        EXPECT_EQ(img->pixelHeight(), 5);
        EXPECT_EQ(img->pixels(), expected);
    }
}

TEST(UIImage, OpaqueOnlyWhenEveryPixelHasFullAlpha) {
    // The pixels are looked at a row of 1024 at a time: one pixel short of full alpha, first,
    // last, at the edges of a row or in a last short one, makes the picture not opaque.
    struct Case {
        int width, height;
        int translucentAt;  // -1: none
        uint32_t value;
        bool opaque;
    };
    // Index 4095 ends the fourth run of 1024 and 4096 begins the fifth. 7699 is the last of 7700
    // pixels, in a closing run of 7700 - 7 × 1024 = 532. The last case puts in black at full
    // alpha, which stays opaque because only alpha counts.
    const Case cases[] = {{1, 1, -1, 0, true},
                          {64, 64, -1, 0, true},
                          {100, 77, -1, 0, true},
                          {100, 77, 0, 0x00000000u, false},
                          {100, 77, 4095, 0xFE0000FEu, false},
                          {100, 77, 4096, 0x7F7F7F7Fu, false},
                          {100, 77, 7699, 0xFEFFFFFFu, false},
                          {100, 77, 5000, 0xFF000000u, true}};
    for (const auto& c : cases) {
        std::vector<uint32_t> px(size_t(c.width) * c.height, 0xFF336699u);
        if (c.translucentAt >= 0) px[size_t(c.translucentAt)] = c.value;
        EXPECT_EQ(UIImage::imageWithPixels(c.width, c.height, std::move(px))->isOpaque(), c.opaque)
            << c.width << "x" << c.height << " with " << std::hex << c.value << " at " << std::dec << c.translucentAt;
    }
}

TEST(UIImage, OpaqueRowsAreTheLongestRunOfWholeRowsAtFullAlpha) {
    // A picture 5 pixels wide and 10 rows high; the rows listed hold one pixel short of full alpha.
    struct Case {
        std::vector<int> seeThroughRows;
        // The first opaque row and the row after the last one. With rows 2 and 5 see-through the
        // runs are 0 to 2, 3 to 5 and 6 to 10, and the last is longest with four rows. No opaque
        // row at all gives {0, 0}.
        std::pair<int, int> opaque;
    };
    const Case cases[] = {{{}, {0, 10}},    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0}},
                          {{0, 9}, {1, 9}}, {{3}, {4, 10}},
                          {{6}, {0, 6}},    {{2, 5}, {6, 10}},
                          {{1, 8}, {2, 8}}};
    for (const auto& c : cases) {
        std::vector<uint32_t> px(5 * 10, 0xFF336699u);
        // The column changes with the row, so the pixel is not always at a row's start: row 7 gets
        // it in column 2, at index 37. An alpha of 0xFE is the smallest step away from opaque.
        for (int row : c.seeThroughRows) px[size_t(row) * 5 + (row % 5)] = 0xFE326598u;
        EXPECT_EQ(UIImage::imageWithPixels(5, 10, std::move(px))->opaqueRows(), c.opaque)
            << testing::PrintToString(c.seeThroughRows);
    }
}

TEST(UIImage, JPEGRoundTripIsCloseAndOpaque) {
    std::vector<uint32_t> px(16 * 16);
    // The two colours meet at x = 8, on the border of JPEG's 8 × 8 blocks, which keeps the loss at
    // the edge small.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? 0xFFC04020 : 0xFF2060A0;
    auto img = UIImage::imageWithPixels(16, 16, px);
    auto jpeg = img->jpegData(0.9);
    ASSERT_GT(jpeg.size(), 100u);
    // 0xFF 0xD8 is the marker that starts every JPEG.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = UIImage::imageWithData(jpeg);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pixelWidth(), 16);
    ASSERT_EQ(back->pixelHeight(), 16);
    EXPECT_EQ(back->imageOrientation(), UIImageOrientation::Up);
    // A corner, a pixel in the left half (x = 2, y = 3) and one in the right half (x = 13, y =
    // 12), all away from the colour edge. JPEG is lossy, so colours may be off by 12, but alpha
    // must be exactly 255.
    for (int i : {0, 3 * 16 + 2, 12 * 16 + 13}) {
        uint32_t want = px[i], got = back->pixels()[i];
        EXPECT_EQ(channel(got, 24), 255);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(channel(got, shift), channel(want, shift), 12) << i;
    }
    // Lower quality, smaller file.
    EXPECT_LT(img->jpegData(0.1).size(), jpeg.size());
}

// A camera picture says how it is turned in its EXIF block; the image keeps the pixels and
// reports the orientation.
TEST(UIImage, JPEGExifOrientationIsRead) {
    auto plain = UIImage::imageWithPixels(4, 2, std::vector<uint32_t>(8, 0xFF808080))->jpegData(0.8);
    // APP1 "Exif", big-endian TIFF, one IFD entry: orientation (0x0112) = 6.
    const uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                            0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    // The block has to come right after the two start bytes, so the plain file is split there and
    // the block put between the parts.
    std::vector<uint8_t> withExif(plain.size() + sizeof app1);
    std::copy(plain.begin(), plain.begin() + 2, withExif.begin());  // SOI
    std::copy(std::begin(app1), std::end(app1), withExif.begin() + 2);
    std::copy(plain.begin() + 2, plain.end(), withExif.begin() + 2 + sizeof app1);
    auto img = UIImage::imageWithData(withExif);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->imageOrientation(), UIImageOrientation::Right);
    // Turned sideways, the size in points swaps to 2 × 4 while pixelWidth still describes the
    // stored 4 × 2 pixels.
    EXPECT_EQ(img->size(), (CGSize{2, 4}));
    EXPECT_EQ(img->pixelWidth(), 4);
    // Encoding bakes the orientation into the pixels.
    auto upright = UIImage::imageWithData(img->pngData());
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(upright->pixelWidth(), 2);
    EXPECT_EQ(upright->pixelHeight(), 4);
}

TEST(UIImage, BytesThatAreNotAPictureGiveNoImage) {
    auto png = quadrants()->pngData();
    auto jpeg = quadrants()->jpegData(0.8);
    // A good beginning is not enough: the cut PNG and the 20 bytes of JPEG start as valid files
    // and must still give no image rather than a partly filled one.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"html error page", "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body></body></html>"},
        {"json", "{\"error\":\"not found\"}"},
        {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"png signature only", std::string(reinterpret_cast<const char*>(png.data()), 8)},
        {"truncated png", std::string(reinterpret_cast<const char*>(png.data()), png.size() / 2)},
        {"jpeg header only", std::string(reinterpret_cast<const char*>(jpeg.data()), 20)},
        {"garbage", std::string(300, '\x5a')},
    };
    for (const auto& [name, bytes] : cases) EXPECT_EQ(UIImage::imageWithData(bytes), nullptr) << name;
    EXPECT_EQ(UIImage::imageWithContentsOfFile(testenv::sandbox() + "/none.png"), nullptr);
    // One pixel cannot fill 2 × 2, and a picture without any area is refused too.
    EXPECT_EQ(UIImage::imageWithPixels(2, 2, {kRed}), nullptr);
    EXPECT_EQ(UIImage::imageWithPixels(0, 0, {}), nullptr);
}

// Gives each test a resources folder in the sandbox with a games subfolder, and puts the former
// folder back afterwards. Clearing the cache on both sides keeps a picture found in one folder
// from answering for the same name in another. Written files are not removed here.
class NamedImages : public testing::Test {
protected:
    void SetUp() override {
        previous_ = yv::Resources::folder();
        folder_ = testenv::sandbox() + "/resources";
        std::filesystem::create_directories(folder_ + "/games");
        yv::Resources::setFolder(folder_);
        UIImage::clearNamedCache();
    }
    void TearDown() override {
        yv::Resources::setFolder(previous_);
        UIImage::clearNamedCache();
    }
    std::string previous_, folder_;
};

TEST_F(NamedImages, PrefersTheDoubleScaleFileAndCaches) {
    // The two pictures differ in size, so the pixel width tells which file answered.
    auto one = UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed));
    auto two = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, kBlue));
    writeBytes(folder_ + "/button.png", one->pngData());
    writeBytes(folder_ + "/button@2x.png", two->pngData());
    writeBytes(folder_ + "/only1x.png", one->pngData());
    writeBytes(folder_ + "/games/photo.jpg", two->jpegData(0.9));

    // "button" finds the double-scale file with or without its extension: 4 pixels at scale 2 are
    // 2 points. "only1x" falls back to the plain file, 2 pixels at scale 1, and so has the same
    // size in points. The photo in the subfolder has no @2x file, so it stays at scale 1.
    struct Case {
        const char* name;
        int pixels;
        double scale;
    } cases[] = {
        {"button", 4, 2}, {"button.png", 4, 2}, {"only1x", 2, 1}, {"only1x.png", 2, 1}, {"games/photo.jpg", 4, 1}};
    // The size in points is the pixels over the scale.
    for (const auto& c : cases) {
        auto img = UIImage::imageNamed(c.name);
        ASSERT_TRUE(img) << c.name;
        EXPECT_EQ(img->pixelWidth(), c.pixels) << c.name;
        EXPECT_EQ(img->scale(), c.scale) << c.name;
        EXPECT_EQ(img->size(), (CGSize{c.pixels / c.scale, c.pixels / c.scale})) << c.name;
        // The image carries the name as it was asked for, with or without extension, not the name
        // of the file that was found.
        EXPECT_EQ(img->name(), c.name);
    }
    auto first = UIImage::imageNamed("button");
    // With the file gone, only the cache can still give the double-scale picture. Once the cache
    // is cleared the lookup goes back to the folder and finds just button.png, at scale 1.
    std::filesystem::remove(folder_ + "/button@2x.png");
    EXPECT_EQ(UIImage::imageNamed("button"), first);  // cached
    UIImage::clearNamedCache();
    EXPECT_EQ(UIImage::imageNamed("button")->scale(), 1);
}

TEST_F(NamedImages, MissingOrBrokenResourceGivesNoImage) {
    // This file exists but does not decode, and the caller gets the same null as for a missing
    // one.
    writeBytes(folder_ + "/broken.png", {'<', 'h', 't', 'm', 'l', '>', 0, 0, 0, 0});
    EXPECT_EQ(UIImage::imageNamed("nothing_here.png"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("broken.png"), nullptr);
    EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    EXPECT_EQ(UIImage::imageNamed("../resources/broken.png"), nullptr);
}

// Each name no resource answers is reported once, until the reports are forgotten; an empty name
// asks for nothing and a picture that is there is no report.
TEST_F(NamedImages, MissingNamesAreReportedOnce) {
    std::vector<std::string> heard;
    // The observer holds a reference to heard, so it has to be taken off before this test returns.
    UIImage::setMissingNameObserver([&](const std::string& name) { heard.push_back(name); });
    writeBytes(folder_ + "/here@2x.png", UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed))->pngData());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
        EXPECT_TRUE(UIImage::imageNamed("here"));
        EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    }
    EXPECT_EQ(UIImage::imageNamed("gone_h.png"), nullptr);
    // Three rounds asked for gone.png, yet it is listed once, and the names stand in the order
    // they were first missed.
    EXPECT_EQ(heard, (std::vector<std::string>{"gone.png", "gone_h.png"}));
    EXPECT_EQ(UIImage::missingNames(), heard);

    UIImage::forgetMissingNames();
    EXPECT_TRUE(UIImage::missingNames().empty());
    EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
    EXPECT_EQ(UIImage::missingNames(), (std::vector<std::string>{"gone.png"}));
    // The third entry is the second report of gone.png, after the two names above.
    EXPECT_EQ(heard.size(), 3u) << "reported again once forgotten";

    // A picture that appears is found and no longer missing.
    writeBytes(folder_ + "/gone.png", UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed))->pngData());
    // The cache was not cleared since the last miss, so this shows that a failed lookup is not
    // kept as the answer: the folder is looked at again.
    EXPECT_TRUE(UIImage::imageNamed("gone.png"));
    UIImage::setMissingNameObserver(nullptr);
    UIImage::clearNamedCache();
    EXPECT_TRUE(UIImage::missingNames().empty());
    EXPECT_EQ(UIImage::missingNameWarning("gone.png"), "the resources hold no picture named \"gone.png\"");
}

// Pictures loaded beside the caller's work end up in the same cache: imageNamed answers them
// (waiting for one still being decoded), a name no resource answers is reported once, on the
// thread that asks for it, and never by the loading thread.
TEST_F(NamedImages, PreparedInTheBackground) {
    // The thread is recorded with each name to show who reported it. The vector has no lock, which
    // works only as long as reports come on this test's own thread.
    std::vector<std::pair<std::string, std::thread::id>> heard;
    UIImage::setMissingNameObserver(
        [&](const std::string& name) { heard.emplace_back(name, std::this_thread::get_id()); });
    // 640 × 1136 is 727040 pixels, big enough that decoding may still be going on when the picture
    // is asked for below.
    writeBytes(folder_ + "/cover@2x.png",
               UIImage::imageWithPixels(640, 1136, std::vector<uint32_t>(640 * 1136, kBlue))->pngData());
    writeBytes(folder_ + "/button.png", UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed))->pngData());
    // The list holds a repeated name, a missing one and an empty one on purpose; none of them may
    // cause a report by itself.
    UIImage::prepareNamedInBackground({"cover.png", "gone.png", "", "cover.png"});
    UIImage::prepareNamedInBackground({"button"});

    auto cover = UIImage::imageNamed("cover.png");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->pixelWidth(), 640);
    EXPECT_EQ(cover->scale(), 2);
    EXPECT_EQ(cover->name(), "cover.png");
    // The last pixel being right shows that imageNamed waited for the whole picture.
    EXPECT_EQ(cover->pixels()[640 * 1136 - 1], kBlue);
    EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
    ASSERT_TRUE(UIImage::imageNamed("button"));
    // One entry although gone.png was prepared once and asked for twice, and it bears the id of
    // the asking thread.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::thread::id>>{{"gone.png", std::this_thread::get_id()}}));

    // Kept like any named picture, and not loaded again when asked to be prepared again.
    std::filesystem::remove(folder_ + "/cover@2x.png");
    // The file is gone, so loading it again would fail; getting the same picture back shows that
    // the kept one was used.
    UIImage::prepareNamedInBackground({"cover.png"});
    EXPECT_EQ(UIImage::imageNamed("cover.png"), cover);
    UIImage::setMissingNameObserver(nullptr);
}

// The orientation tells how to turn the stored pixels for showing. With the stored pixels
//   a b
//   c d
// each orientation shows:
TEST(UIImage, OrientationTurnsThePixels) {
    const uint32_t a = 1, b = 2, c = 3, d = 4;
    // Shown pixels are listed row by row. Left is a quarter turn anticlockwise, so the right
    // column b, d becomes the top row; Right is the clockwise turn, with c, a on top. LeftMirrored
    // swaps rows and columns, giving a, c over b, d.
    struct Case {
        UIImageOrientation o;
        const char* name;
        std::vector<uint32_t> shown;
    } cases[] = {
        {UIImageOrientation::Up, "up", {a, b, c, d}},
        {UIImageOrientation::Down, "down", {d, c, b, a}},
        {UIImageOrientation::Left, "left", {b, d, a, c}},
        {UIImageOrientation::Right, "right", {c, a, d, b}},
        {UIImageOrientation::UpMirrored, "up mirrored", {b, a, d, c}},
        {UIImageOrientation::DownMirrored, "down mirrored", {c, d, a, b}},
        {UIImageOrientation::LeftMirrored, "left mirrored", {a, c, b, d}},
        {UIImageOrientation::RightMirrored, "right mirrored", {d, b, c, a}},
    };
    for (const auto& cs : cases) {
        auto img = UIImage::imageWithPixels(2, 2, {a, b, c, d}, 1, cs.o);
        int w = 0, h = 0;
        EXPECT_EQ(img->orientedPixels(&w, &h), cs.shown) << cs.name;
    }
    // Sideways orientations swap the sides.
    auto wide = UIImage::imageWithPixels(4, 2, std::vector<uint32_t>(8, kRed), 2, UIImageOrientation::Left);
    // 4 × 2 stored pixels are shown as 2 × 4, which at scale 2 is 1 × 2 points. Down is a half
    // turn and keeps the sides, so at scale 1 the size is 4 × 2.
    EXPECT_EQ(wide->size(), (CGSize{1, 2}));
    EXPECT_EQ(wide->imageWithScaleAndOrientation(1, UIImageOrientation::Down)->size(), (CGSize{4, 2}));
}

TEST(UIImage, StretchableCapsFollowThePlatformRule) {
    auto img = UIImage::imageWithPixels(40, 20, std::vector<uint32_t>(800, kRed), 2);  // 20 × 10 points
    // The caps leave a middle of exactly one point each way to be stretched: 8 + 1 + 11 = 20
    // across and 4 + 1 + 5 = 10 down.
    auto s = img->stretchableImageWithLeftCapWidth(8, 4);
    EXPECT_TRUE(s->isResizable());
    EXPECT_EQ(s->resizingMode(), UIImageResizingMode::Stretch);
    EXPECT_EQ(s->capInsets(), (UIEdgeInsets{4, 8, 5, 11}));  // right = 20 - 8 - 1, bottom = 10 - 4 - 1
    EXPECT_EQ(s->size(), img->size());
    EXPECT_FALSE(img->isResizable());  // the original is untouched

    // A cap of 0 leaves that direction undivided: top and bottom are both 0, not 0 and 10 - 0 - 1
    // = 9. Across, the right inset is 20 - 10 - 1 = 9.
    auto horizontalOnly = img->stretchableImageWithLeftCapWidth(10, 0);
    EXPECT_EQ(horizontalOnly->capInsets(), (UIEdgeInsets{0, 10, 0, 9}));

    // Insets given directly are kept as they are and the middle is tiled, where the cap widths
    // above chose stretching. A negative inset is raised to 0.
    auto r = img->resizableImageWithCapInsets({1, 2, 3, 4});
    EXPECT_EQ(r->resizingMode(), UIImageResizingMode::Tile);
    EXPECT_EQ(r->capInsets(), (UIEdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(img->resizableImageWithCapInsets({-1, 2, 3, 4})->capInsets().top, 0);
}
