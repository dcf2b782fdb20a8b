/*
 * Checks scaling, thumbnail, cropping and stretching helpers and the toolbar background by looking
 * at the pixels and sizes they produce. Sources are built in memory from coloured bands, so the
 * colour at a point tells which part of the source landed there. Turned pictures are compared with
 * upright copies or checked by their bands, because sizes must be measured as shown, not as
 * stored. The toolbar tests first draw the pattern directly on a canvas and then through an
 * installed replacement of the bar's own drawing, which is undone afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Yovenaiphone/data/UIImageResize.h"
#include "Yovenaiphone/data/UIImageThumbnail.h"
#include "Yovenaiphone/data/UIToolbarCustomBackground.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageComparison.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIToolbar.h"

namespace {
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Gives readable names to the orientations for the trace messages; those not listed share "other".
const char* name(UIImageOrientation o) {
    switch (o) {
        case UIImageOrientation::Up:
            return "Up";
        case UIImageOrientation::Left:
            return "Left";
        case UIImageOrientation::Right:
            return "Right";
        case UIImageOrientation::Down:
            return "Down";
        default:
            return "other";
    }
}

// Stored pixels of w × h in three bands of rows (red, green, blue: the first 3/8, the next 2/8,
// the last 3/8), shown under the given orientation and scale.
std::shared_ptr<UIImage> bands(int w, int h, UIImageOrientation o = UIImageOrientation::Up, double scale = 1) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    // Multiplying by 8 avoids rounding in the band limits. With h = 400, red fills rows 0 to 149,
    // green 150 to 249 and blue 250 to 399; with h = 8 the green rows are 3 and 4.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = y * 8 < 3 * h ? kRed : y * 8 < 5 * h ? kGreen : kBlue;
    return UIImage::imageWithPixels(w, h, std::move(px), scale, o);
}

// The same picture as shown, stored upright.
std::shared_ptr<UIImage> upright(const UIImage& image) {
    int w = 0, h = 0;
    // orientedPixels() fills in the width and height as shown, so for a quarter turn they are
    // swapped against the stored ones.
    auto px = image.orientedPixels(&w, &h);
    return UIImage::imageWithPixels(w, h, std::move(px), image.scale());
}

// The box of pixels that are at least half opaque.
CGRect opaqueBox(const UIImage& image) {
    // The limits start inside out, the minimum at the far edge and the maximum at -1, so the first
    // pixel found sets all four. A maxX still at -1 means no pixel qualified.
    int minX = image.pixelWidth(), minY = image.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if ((image.pixels()[static_cast<size_t>(y) * image.pixelWidth() + x] >> 24) >= 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return CGRectZero;
    // Both limits are inclusive, hence the + 1: a single pixel gives a box of 1 × 1.
    return CGRectMake(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// Reads the stored pixels row by row without applying the orientation or checking bounds, so x and
// y must lie inside the pixel size.
uint32_t pixelAt(const UIImage& image, int x, int y) {
    return image.pixels()[static_cast<size_t>(y) * image.pixelWidth() + x];
}
}  // namespace

// One source and the box it should fill. The results have scale 1, so target and drawn are in
// pixels as well as points, while pixelWidth and pixelHeight describe the source as stored.
struct ScalingCase {
    int pixelWidth, pixelHeight;
    UIImageOrientation orientation;
    double scale;
    CGSize target;
    CGRect drawn;
};

// The smaller of the two factors is used and the free space is split evenly. For 300 × 100 into
// 120 × 80 the factors are 0.4 and 0.8, so 120 × 40 is drawn at y = (80 - 40) / 2 = 20. Small
// pictures are enlarged too.
TEST(ImageResize, ScalesProportionallyIntoTheTargetCanvas) {
    const ScalingCase cases[] = {
        {200, 100, UIImageOrientation::Up, 1, {100, 100}, {{0, 25}, {100, 50}}},
        {100, 200, UIImageOrientation::Up, 1, {100, 100}, {{25, 0}, {50, 100}}},
        {100, 100, UIImageOrientation::Up, 1, {100, 100}, {{0, 0}, {100, 100}}},
        {50, 50, UIImageOrientation::Up, 1, {100, 100}, {{0, 0}, {100, 100}}},  // equal factors: at the origin
        {300, 100, UIImageOrientation::Up, 1, {120, 80}, {{0, 20}, {120, 40}}},
        {100, 300, UIImageOrientation::Up, 1, {80, 120}, {{20, 0}, {40, 120}}},
        {400, 200, UIImageOrientation::Up, 2, {100, 100}, {{0, 25}, {100, 50}}},  // 200 × 100 points
        // Turned sources are measured as shown: 100 × 200 stored, 200 × 100 shown.
        {100, 200, UIImageOrientation::Right, 1, {100, 100}, {{0, 25}, {100, 50}}},
        {200, 100, UIImageOrientation::Left, 1, {100, 100}, {{25, 0}, {50, 100}}},
        {100, 200, UIImageOrientation::Left, 2, {60, 40}, {{0, 5}, {60, 30}}},  // shown 100 × 50 points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelWidth << "x" << c.pixelHeight << " " << name(c.orientation) << " @"
                                        << c.scale << " into " << NSStringFromCGSize(c.target));
        auto source = bands(c.pixelWidth, c.pixelHeight, c.orientation, c.scale);
        auto out = imageByScalingProportionallyToSize(source, c.target);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.target.width);
        EXPECT_EQ(out->pixelHeight(), c.target.height);
        EXPECT_EQ(out->scale(), 1);
        // The canvas outside the picture stays transparent, so the opaque box is the rectangle
        // that was drawn.
        EXPECT_EQ(opaqueBox(*out), c.drawn);
        // A turned source comes out as its upright twin does.
        auto twin = imageByScalingProportionallyToSize(upright(*source), c.target);
        auto same = yv::compareImages(*out, *twin, 2, 0);
        EXPECT_TRUE(same.same) << same.message;
    }
    EXPECT_EQ(imageByScalingProportionallyToSize(nullptr, {10, 10}), nullptr);
}

TEST(ImageResize, ProportionalRectFollowsTheSmallerFactor) {
    // The corner cases of the drawing rectangle itself, including fractions.
    EXPECT_EQ(proportionalScalingRect({200, 100}, {100, 100}), CGRectMake(0, 25, 100, 50));
    EXPECT_EQ(proportionalScalingRect({100, 200}, {100, 100}), CGRectMake(25, 0, 50, 100));
    EXPECT_EQ(proportionalScalingRect({30, 30}, {90, 90}), CGRectMake(0, 0, 90, 90));
    // The factors are 10 / 3 and 10; the smaller gives a height of 10 / 3, so the rectangle is not
    // rounded to whole pixels.
    CGRect r = proportionalScalingRect({3, 1}, {10, 10});
    EXPECT_DOUBLE_EQ(r.size.width, 10);
    EXPECT_DOUBLE_EQ(r.origin.y, (10 - 10.0 / 3) / 2);
}

// One thumbnail request and its result. unchanged means that the very same object is returned, and
// factor is compared only when a new picture is made.
struct ThumbnailCase {
    int pixelWidth, pixelHeight;
    UIImageOrientation orientation;
    CGSize maxSize, minSize;
    bool unchanged;
    int outWidth, outHeight;
    double factor;
};

// The factor is the larger of two: the one that fits the maximum and the one that reaches the
// minimum on both sides. For 400 × 200 with maximum 100 and minimum 80 these are 0.25 and max(0.2,
// 0.4) = 0.4, which gives 160 × 80; the width is then cropped to 100.
TEST(ImageThumbnail, FitsTheMaximumAndKeepsTheMiddle) {
    const ThumbnailCase cases[] = {
        {80, 60, UIImageOrientation::Up, {100, 100}, {0, 0}, true, 80, 60, 1},
        {100, 100, UIImageOrientation::Up, {100, 100}, {50, 50}, true, 100, 100, 1},
        // The minimum needs the full size: scaled by 1, the middle 100 columns kept.
        {400, 100, UIImageOrientation::Up, {100, 100}, {100, 100}, false, 100, 100, 1},
        {400, 200, UIImageOrientation::Up, {100, 100}, {0, 0}, false, 100, 50, 0.25},
        {200, 400, UIImageOrientation::Up, {100, 100}, {0, 0}, false, 50, 100, 0.25},
        // The minimum wins over the fit (0.4 > 0.25); then one side is cropped, the height first.
        {400, 200, UIImageOrientation::Up, {100, 100}, {80, 80}, false, 100, 80, 0.4},
        {200, 400, UIImageOrientation::Up, {100, 100}, {80, 80}, false, 80, 100, 0.4},
        // Turned: 100 × 400 stored is 400 × 100 shown.
        {100, 400, UIImageOrientation::Right, {100, 100}, {100, 100}, false, 100, 100, 1},
        {100, 400, UIImageOrientation::Left, {100, 100}, {0, 0}, false, 100, 25, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelWidth << "x" << c.pixelHeight << " " << name(c.orientation) << " max "
                                        << NSStringFromCGSize(c.maxSize) << " min " << NSStringFromCGSize(c.minSize));
        auto source = bands(c.pixelWidth, c.pixelHeight, c.orientation);
        auto out = thumbnailWithMaxSizeAndMinSize(source, c.maxSize, c.minSize);
        ASSERT_TRUE(out);
        // Compares the pointers, not the pictures: a source that already fits must come back
        // without a copy.
        EXPECT_EQ(out == source, c.unchanged);
        EXPECT_EQ(out->size(), CGSizeMake(c.outWidth, c.outHeight));
        if (!c.unchanged) {
            EXPECT_DOUBLE_EQ(thumbnailScaleFactor(source->size(), c.maxSize, c.minSize), c.factor);
            // The turn is worked into the pixels of a new thumbnail, so it must not keep the
            // source's orientation or it would be turned twice when shown.
            EXPECT_EQ(out->imageOrientation(), UIImageOrientation::Up);
        }
    }
}

TEST(ImageThumbnail, CropKeepsTheMiddleOfTheTurnedPicture) {
    // Rows of the stored picture are red, green, blue bands; turned, they become columns, so the
    // middle 100 of the 400 shown columns are green whichever way the picture was turned.
    for (auto o : {UIImageOrientation::Left, UIImageOrientation::Right}) {
        SCOPED_TRACE(name(o));
        auto source = bands(100, 400, o);
        auto out = thumbnailWithMaxSizeAndMinSize(source, {100, 100}, {100, 100});
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), 100);
        ASSERT_EQ(out->pixelHeight(), 100);
        // The kept columns are 150 to 249 of 400, exactly the green band. Columns 0 and 99 are its
        // edges, so a crop shifted by a single pixel would show red or blue here.
        for (int x : {0, 50, 99})
            for (int y : {0, 99}) EXPECT_EQ(pixelAt(*out, x, y), kGreen) << x << "," << y;
    }
    // Cropping the height keeps the middle rows: a tall picture of row bands keeps the green.
    auto tall = bands(100, 400);
    // The minimum of 100 asks for factor 1, so nothing is blended and rows 150 to 249 are kept as
    // they were.
    auto out = thumbnailWithMaxSizeAndMinSize(tall, {100, 100}, {100, 100});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), CGSizeMake(100, 100));
    EXPECT_EQ(pixelAt(*out, 10, 0), kGreen);
    EXPECT_EQ(pixelAt(*out, 10, 99), kGreen);
}

TEST(ImageResize, KitCropAndResize) {
    auto source = UIImage::imageWithPixels(2, 1, {kRed, kBlue});
    auto nearest = resizedImageInterpolationQuality(source, {4, 2}, CGInterpolationQuality::None);
    ASSERT_TRUE(nearest);
    // Without interpolation each source pixel becomes a block of 2 × 2, so the row red, red, blue,
    // blue appears twice.
    EXPECT_EQ(nearest->pixels(), (std::vector<uint32_t>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
    auto smooth = resizedImageInterpolationQuality(source, {10.2, 3}, CGInterpolationQuality::High);
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->pixelWidth(), 11);  // fractions round up
    // Smoothing may mix colours in the middle, but the outermost columns must keep the pure colour
    // of their end.
    EXPECT_EQ(pixelAt(*smooth, 0, 1), kRed);
    EXPECT_EQ(pixelAt(*smooth, 10, 1), kBlue);
    // A side of zero leaves nothing to draw and gives null, not an empty picture.
    EXPECT_EQ(resizedImageInterpolationQuality(source, {0, 3}, CGInterpolationQuality::High), nullptr);

    auto wide = bands(8, 8);
    auto part = croppedImage(wide, CGRectMake(1.5, 3, 2, 2));  // widened to whole pixels: x 1..4
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 3);
    EXPECT_EQ(part->pixelHeight(), 2);
    EXPECT_EQ(pixelAt(*part, 0, 0), kGreen);
    // The rectangle reaches past the 8 × 8 picture and is cut to it: from 6 to 8 on both axes
    // leaves 2 × 2. One that lies wholly outside gives null.
    auto clipped = croppedImage(wide, CGRectMake(6, 6, 10, 10));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), CGSizeMake(2, 2));
    EXPECT_EQ(croppedImage(wide, CGRectMake(20, 20, 5, 5)), nullptr);
    EXPECT_EQ(croppedImage(nullptr, CGRectMake(0, 0, 1, 1)), nullptr);
}

TEST(ImageResize, StretchableCapsFollowTheSystem) {
    auto source = bands(20, 20);
    auto modern = stretchableImageTopcapLeftcapBottomcapRightcap(source, 3.7, 2.2, 5.9, 7.8);
    ASSERT_TRUE(modern);
    EXPECT_TRUE(modern->isResizable());
    EXPECT_EQ(modern->capInsets(), UIEdgeInsetsMake(3.7, 2.2, 5.9, 7.8));

    // The helper branches on the system version. Version 4.3 takes the older call, which knows one
    // cap for each axis: max(2.2, 7.8) = 7.8 becomes 7 across, and max(3.7, 5.9) = 5.9 becomes 5
    // down.
    yv::DeviceProfile::current().systemVersion = "4.3";
    auto older = stretchableImageTopcapLeftcapBottomcapRightcap(source, 3.7, 2.2, 5.9, 7.8);
    auto expected = source->stretchableImageWithLeftCapWidth(7, 5);  // the larger sides, truncated
    ASSERT_TRUE(older);
    EXPECT_EQ(older->capInsets(), expected->capInsets());
    EXPECT_EQ(older->resizingMode(), UIImageResizingMode::Stretch);
    EXPECT_EQ(stretchableImageTopcapLeftcapBottomcapRightcap(nullptr, 1, 1, 1, 1), nullptr);
}

// The pattern is a 2 × 2 checkerboard, so a start shifted by one pixel would swap the colours.
TEST(ToolbarBackground, RepeatsThePictureFromTheTopLeftOverTheFrameSize) {
    auto pattern = UIImage::imageWithPixels(2, 2, {kRed, kBlue, kBlue, kRed});
    yv::CairoCanvas canvas(8, 4, 1);
    // The frame's origin does not move the pattern: it is drawn from (0, 0) in the bar itself.
    drawToolbarBackgroundPattern(canvas, CGRectMake(40, 500, 5, 3).size, pattern);
    auto shot = canvas.snapshot();
    ASSERT_TRUE(shot);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Pixels past the 5 × 3 area must stay transparent: the canvas is larger than the
            // frame on purpose, to show drawing that spills over. Inside it, an even x + y is red.
            uint32_t want = x >= 5 || y >= 3 ? 0u : ((x + y) % 2 == 0 ? kRed : kBlue);
            EXPECT_EQ(pixelAt(*shot, x, y), want) << x << "," << y;
        }
    // Without its picture the bar draws nothing.
    yv::CairoCanvas empty(4, 4, 1);
    drawToolbarBackgroundPattern(empty, {4, 4}, nullptr);
    EXPECT_EQ(opaqueBox(*empty.snapshot()), CGRectZero);
}

TEST(ToolbarBackground, OnceInstalledAPlainToolbarDrawsTheBundledPictureAndNothingElse) {
    auto picture = UIImage::imageNamed(kToolbarBackgroundImageName);
    ASSERT_TRUE(picture) << "resources/ has the picture";
    // The installed drawing is shared by toolbars, so it has to be undone even when an ASSERT
    // leaves the test early; the destructor covers every way out.
    struct Restore {
        ~Restore() { UIToolbar::resetForTesting(); }
    } restore;
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(30, 500, 20, UIToolbar::kHeight));
    // Must be taken before the installation, because it is the only record of the platform's own
    // drawing. The same toolbar object is drawn again afterwards, which shows that bars created
    // earlier change as well.
    auto own = yv::UIRender::snapshotView(*toolbar, 1);
    UIToolbarCustomBackgroundInstall();  // as the application does at start
    auto drawn = yv::UIRender::snapshotView(*toolbar, 1);
    ASSERT_TRUE(own && drawn);
    ASSERT_EQ(drawn->pixelWidth(), 20);
    // Allows a difference of up to 2 in each of the four 8-bit channels, so slight rounding
    // between two ways of drawing does not fail the test.
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
        return true;
    };
    // The picture as drawn at the snapshot's density, once.
    yv::CairoCanvas once(picture->size().width, picture->size().height, 1);
    once.drawImage(*picture, CGRectMake(0, 0, picture->size().width, picture->size().height));
    auto tile = once.snapshot();
    ASSERT_TRUE(tile);
    int differing = 0;
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            // Repeated from the bar's own top-left corner, whatever its place on the screen.
            const uint32_t want = pixelAt(*tile, x % tile->pixelWidth(), y % tile->pixelHeight());
            EXPECT_TRUE(near(pixelAt(*drawn, x, y), want)) << x << "," << y;
            // Counts pixels where the earlier drawing differs from the picture. Were the count
            // zero, the comparison above would pass even if the installation had no effect.
            differing += near(pixelAt(*own, x, y), want) ? 0 : 1;
        }
    EXPECT_GT(differing, 0) << "the platform's own bar drawing is replaced";
}
