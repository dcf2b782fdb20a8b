#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
}  // namespace

TEST(UIImage, PNGRoundTripKeepsPixelsAndAlpha) {
    auto img = quadrants();
    auto png = img->pngData();
    ASSERT_GT(png.size(), 8u);
    auto back = UIImage::imageWithData(png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 4);
    EXPECT_EQ(back->pixelHeight(), 2);
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->size(), (CGSize{2, 1}));
    EXPECT_EQ(back->pixels(), img->pixels());
}

TEST(UIImage, JPEGRoundTripIsCloseAndOpaque) {
    std::vector<uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? 0xFFC04020 : 0xFF2060A0;
    auto img = UIImage::imageWithPixels(16, 16, px);
    auto jpeg = img->jpegData(0.9);
    ASSERT_GT(jpeg.size(), 100u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = UIImage::imageWithData(jpeg);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pixelWidth(), 16);
    ASSERT_EQ(back->pixelHeight(), 16);
    EXPECT_EQ(back->imageOrientation(), UIImageOrientation::Up);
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
    std::vector<uint8_t> withExif(plain.size() + sizeof app1);
    std::copy(plain.begin(), plain.begin() + 2, withExif.begin());  // SOI
    std::copy(std::begin(app1), std::end(app1), withExif.begin() + 2);
    std::copy(plain.begin() + 2, plain.end(), withExif.begin() + 2 + sizeof app1);
    auto img = UIImage::imageWithData(withExif);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->imageOrientation(), UIImageOrientation::Right);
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
    EXPECT_EQ(UIImage::imageWithPixels(2, 2, {kRed}), nullptr);
    EXPECT_EQ(UIImage::imageWithPixels(0, 0, {}), nullptr);
}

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
    auto one = UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed));
    auto two = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, kBlue));
    writeBytes(folder_ + "/button.png", one->pngData());
    writeBytes(folder_ + "/button@2x.png", two->pngData());
    writeBytes(folder_ + "/only1x.png", one->pngData());
    writeBytes(folder_ + "/games/photo.jpg", two->jpegData(0.9));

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
        EXPECT_EQ(img->name(), c.name);
    }
    auto first = UIImage::imageNamed("button");
    std::filesystem::remove(folder_ + "/button@2x.png");
    EXPECT_EQ(UIImage::imageNamed("button"), first);  // cached
    UIImage::clearNamedCache();
    EXPECT_EQ(UIImage::imageNamed("button")->scale(), 1);
}

TEST_F(NamedImages, MissingOrBrokenResourceGivesNoImage) {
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
    UIImage::setMissingNameObserver([&](const std::string& name) { heard.push_back(name); });
    writeBytes(folder_ + "/here@2x.png", UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed))->pngData());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
        EXPECT_TRUE(UIImage::imageNamed("here"));
        EXPECT_EQ(UIImage::imageNamed(""), nullptr);
    }
    EXPECT_EQ(UIImage::imageNamed("gone_h.png"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"gone.png", "gone_h.png"}));
    EXPECT_EQ(UIImage::missingNames(), heard);

    UIImage::forgetMissingNames();
    EXPECT_TRUE(UIImage::missingNames().empty());
    EXPECT_EQ(UIImage::imageNamed("gone.png"), nullptr);
    EXPECT_EQ(UIImage::missingNames(), (std::vector<std::string>{"gone.png"}));
    EXPECT_EQ(heard.size(), 3u) << "reported again once forgotten";

    // A picture that appears is found and no longer missing.
    writeBytes(folder_ + "/gone.png", UIImage::imageWithPixels(2, 2, std::vector<uint32_t>(4, kRed))->pngData());
    EXPECT_TRUE(UIImage::imageNamed("gone.png"));
    UIImage::setMissingNameObserver(nullptr);
    UIImage::clearNamedCache();
    EXPECT_TRUE(UIImage::missingNames().empty());
    EXPECT_EQ(UIImage::missingNameWarning("gone.png"), "the resources hold no picture named \"gone.png\"");
}

// The orientation tells how to turn the stored pixels for showing. With the stored pixels
//   a b
//   c d
// each orientation shows:
TEST(UIImage, OrientationTurnsThePixels) {
    const uint32_t a = 1, b = 2, c = 3, d = 4;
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
    EXPECT_EQ(wide->size(), (CGSize{1, 2}));
    EXPECT_EQ(wide->imageWithScaleAndOrientation(1, UIImageOrientation::Down)->size(), (CGSize{4, 2}));
}

TEST(UIImage, StretchableCapsFollowThePlatformRule) {
    auto img = UIImage::imageWithPixels(40, 20, std::vector<uint32_t>(800, kRed), 2);  // 20 × 10 points
    auto s = img->stretchableImageWithLeftCapWidth(8, 4);
    EXPECT_TRUE(s->isResizable());
    EXPECT_EQ(s->resizingMode(), UIImageResizingMode::Stretch);
    EXPECT_EQ(s->capInsets(), (UIEdgeInsets{4, 8, 5, 11}));  // right = 20 - 8 - 1, bottom = 10 - 4 - 1
    EXPECT_EQ(s->size(), img->size());
    EXPECT_FALSE(img->isResizable());  // the original is untouched

    auto horizontalOnly = img->stretchableImageWithLeftCapWidth(10, 0);
    EXPECT_EQ(horizontalOnly->capInsets(), (UIEdgeInsets{0, 10, 0, 9}));

    auto r = img->resizableImageWithCapInsets({1, 2, 3, 4});
    EXPECT_EQ(r->resizingMode(), UIImageResizingMode::Tile);
    EXPECT_EQ(r->capInsets(), (UIEdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(img->resizableImageWithCapInsets({-1, 2, 3, 4})->capInsets().top, 0);
}
