// The canvas's kept pictures: found by every part of their key, the least recently used dropped
// past the cache's bytes, the newest always kept.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/UIImage.h"

namespace {
// A picture of `side` × `side` pixels: side × side × 4 bytes.
cairo_surface_t* square(int side) { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side); }

// Whether the cache holds the key (the reference found is released).
bool holds(yv::PictureCache& cache, const yv::PictureKey& key) {
    cairo_surface_t* s = cache.find(key);
    if (s) cairo_surface_destroy(s);
    return s != nullptr;
}
}  // namespace

TEST(KeptPictures, EveryPartOfTheKeyTellsPicturesApart) {
    yv::PictureCache cache;
    const yv::PictureKey base{7, yv::PictureKey::Part, 1, 2, 3, 4, 5};
    std::vector<yv::PictureKey> others(10, base);
    others[0].pixels = 8;
    others[1].kind = yv::PictureKey::PartScaled;
    others[2].orientation = 2;
    others[3].x = 9;
    others[4].y = 9;
    others[5].w = 9;
    others[6].h = 9;
    others[7].shownW = 9;
    others[8].shownH = 9;
    others[9].renderedW = 9;
    cairo_surface_destroy(cache.keep(base, square(2)));
    EXPECT_TRUE(holds(cache, base));
    for (const auto& other : others) EXPECT_FALSE(holds(cache, other));
    EXPECT_EQ(yv::PictureKey::rendered(7, 4, 5), (yv::PictureKey{7, yv::PictureKey::Rendered, 0, 0, 0, 4, 5}));
}

TEST(KeptPictures, KeepingAKeptKeyHandsBackWhatIsKept) {
    yv::PictureCache cache;
    const yv::PictureKey key{1, yv::PictureKey::Scaled, 0, 0, 0, 3, 3};
    cairo_surface_t* first = cache.keep(key, square(3));
    cairo_surface_t* second = cache.keep(key, square(3));
    EXPECT_EQ(first, second) << "the one kept first";
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.made(), 1u);
    EXPECT_EQ(cache.bytes(), 3u * 3 * 4);
    EXPECT_EQ(cache.keep(key, nullptr), nullptr);
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
}

TEST(KeptPictures, TheLeastRecentlyUsedGoPastTheBytes) {
    // Room for three pictures of 10 × 10 pixels (400 bytes each).
    yv::PictureCache cache(1200);
    const auto key = [](uint64_t n) { return yv::PictureKey::rendered(n, 10, 10); };
    for (uint64_t n = 1; n <= 3; ++n) cairo_surface_destroy(cache.keep(key(n), square(10)));
    EXPECT_TRUE(holds(cache, key(1)));  // now the most recently used
    cairo_surface_destroy(cache.keep(key(4), square(10)));
    EXPECT_TRUE(holds(cache, key(1)));
    EXPECT_FALSE(holds(cache, key(2))) << "the least recently used went";
    EXPECT_TRUE(holds(cache, key(3)));
    EXPECT_TRUE(holds(cache, key(4)));
    EXPECT_EQ(cache.bytes(), 1200u);

    // A picture larger than the whole cache stays alone, until the next.
    cairo_surface_t* large = cache.keep(key(5), square(40));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(holds(cache, key(5)));
    // What a caller holds outlives its leaving the cache.
    cairo_surface_destroy(cache.keep(key(6), square(10)));
    EXPECT_FALSE(holds(cache, key(5)));
    EXPECT_EQ(cairo_image_surface_get_width(large), 40);
    cairo_surface_destroy(large);
    EXPECT_EQ(cache.made(), 6u);
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_FALSE(holds(cache, key(6)));
}

TEST(KeptPictures, EnlargedPicturesHaveBytesOfTheirOwn) {
    // Room for three renderings of 10 × 10 pixels (400 bytes each), and besides for 1600 bytes of
    // enlarged pictures: neither kind pushes the other out.
    yv::PictureCache cache(1200, 1600);
    const auto rendered = [](uint64_t n) { return yv::PictureKey::rendered(n, 10, 10); };
    const auto enlarged = [](uint64_t n, int side) {
        return yv::PictureKey{n, yv::PictureKey::Enlarged, 0, 0, 0, side, side};
    };
    for (uint64_t n = 1; n <= 3; ++n) cairo_surface_destroy(cache.keep(rendered(n), square(10)));
    cairo_surface_destroy(cache.keep(enlarged(10, 20), square(20)));  // 1600 bytes
    EXPECT_EQ(cache.count(), 4u);
    EXPECT_EQ(cache.bytes(), 2800u);
    // Another enlarged picture: the older enlarged one goes, not a rendering used before it.
    cairo_surface_destroy(cache.keep(enlarged(11, 10), square(10)));
    EXPECT_FALSE(holds(cache, enlarged(10, 20)));
    for (uint64_t n = 1; n <= 3; ++n) EXPECT_TRUE(holds(cache, rendered(n))) << n;
    // Another rendering: the least recently used rendering goes, not the enlarged picture kept
    // before all of them.
    cairo_surface_destroy(cache.keep(rendered(4), square(10)));
    EXPECT_FALSE(holds(cache, rendered(1)));
    EXPECT_TRUE(holds(cache, enlarged(11, 10)));
    EXPECT_EQ(cache.bytes(), 1600u);
    // Forgetting the enlarged picture's pixels gives its bytes back to its kind.
    cache.forgetPixels(11);
    cairo_surface_destroy(cache.keep(enlarged(12, 20), square(20)));
    EXPECT_TRUE(holds(cache, enlarged(12, 20)));
    EXPECT_EQ(cache.count(), 4u);
    EXPECT_EQ(cache.bytes(), 2800u);
}

TEST(KeptPictures, WhatIsKeptOfAPicturesPixelsGoesWithThem) {
    yv::PictureCache cache;
    const yv::PictureKey scaled{7, yv::PictureKey::Scaled, 0, 0, 0, 5, 5}, part{7, yv::PictureKey::Part, 0, 1, 1, 2, 2},
        other{8, yv::PictureKey::Scaled, 0, 0, 0, 5, 5};
    for (const auto& key : {scaled, part, other}) cairo_surface_destroy(cache.keep(key, square(5)));
    cache.forgetPixels(7);
    EXPECT_FALSE(holds(cache, scaled));
    EXPECT_FALSE(holds(cache, part));
    EXPECT_TRUE(holds(cache, other));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.bytes(), 5u * 5 * 4);
    cache.forgetPixels(7);  // nothing kept of them: nothing happens
    EXPECT_EQ(cache.count(), 1u);
}

// The canvas keeps a picture shown at half its pixels scaled; when the last picture holding those
// pixels goes (its resizable copy included), so does what was kept of them.
TEST(KeptPictures, APictureThatGoesTakesWhatTheCanvasKeptOfIt) {
    auto& shared = yv::PictureCache::shared();
    auto picture = UIImage::imageWithPixels(100, 100, std::vector<uint32_t>(100 * 100, 0xFF336699u), 1);
    auto capped = picture->resizableImageWithCapInsets({10, 10, 10, 10});
    const yv::PictureKey scaled{picture->pixelsId(), yv::PictureKey::Scaled, 0, 0, 0, 50, 50};
    {
        yv::CairoCanvas canvas(50, 50, 1);
        canvas.drawImage(*picture, {{0, 0}, {50, 50}});
    }
    EXPECT_TRUE(holds(shared, scaled));
    picture.reset();
    EXPECT_TRUE(holds(shared, scaled)) << "its resizable copy holds the same pixels";
    capped.reset();
    EXPECT_FALSE(holds(shared, scaled));
}

// A copy at another scale or orientation holds the same pixels (no second copy of them), and
// what the canvas keeps of each is told apart by the orientation: the turned copy, drawn shrunk
// after the upright one, shows turned, and both go only when the last of them does.
TEST(KeptPictures, CopiesAtAnotherOrientationShareThePixelsAndDrawAsTurned) {
    const uint32_t a = 0xFFFF0000u, b = 0xFF00FF00u, c = 0xFF0000FFu, d = 0xFFFFFFFFu;
    // 80 × 80 pixels in four one-colour quarters: a b over c d.
    std::vector<uint32_t> pixels(80 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            pixels[static_cast<size_t>(y) * 80 + x] = y < 40 ? (x < 40 ? a : b) : (x < 40 ? c : d);
    auto upright = UIImage::imageWithPixels(80, 80, pixels, 1);
    auto turned = upright->imageWithScaleAndOrientation(2, UIImageOrientation::Left);
    EXPECT_EQ(turned->pixelsId(), upright->pixelsId());
    EXPECT_EQ(&turned->pixels(), &upright->pixels());
    EXPECT_EQ(turned->size(), (CGSize{40, 40}));
    const auto quarters = [](const UIImage& image) {
        yv::CairoCanvas canvas(40, 40, 1);
        canvas.drawImage(image, {{0, 0}, {40, 40}});  // half its pixels: a kept, scaled picture
        const auto shown = canvas.snapshot()->pixels();
        return std::vector<uint32_t>{shown[10 * 40 + 10], shown[10 * 40 + 30], shown[30 * 40 + 10],
                                     shown[30 * 40 + 30]};
    };
    EXPECT_EQ(quarters(*upright), (std::vector<uint32_t>{a, b, c, d}));
    // Left: the stored pixels are the picture turned clockwise, shown turned back.
    EXPECT_EQ(quarters(*turned), (std::vector<uint32_t>{b, d, a, c}));
    EXPECT_EQ(quarters(*upright), (std::vector<uint32_t>{a, b, c, d}));

    auto& shared = yv::PictureCache::shared();
    const yv::PictureKey scaled{upright->pixelsId(), yv::PictureKey::Scaled, 0, 0, 0, 40, 40},
        turnedPixels{upright->pixelsId(), yv::PictureKey::Turned, static_cast<int>(UIImageOrientation::Left)};
    ASSERT_TRUE(holds(shared, scaled));
    ASSERT_TRUE(holds(shared, turnedPixels));
    upright.reset();
    EXPECT_TRUE(holds(shared, scaled)) << "the turned copy holds the same pixels";
    turned.reset();
    EXPECT_FALSE(holds(shared, scaled));
    EXPECT_FALSE(holds(shared, turnedPixels));
}
