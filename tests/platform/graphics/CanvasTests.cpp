#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasPictures.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/ImageComparison.h"
#include "platform/graphics/PatchPainter.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"
#include "tests/platform/graphics/PixelColors.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {

uint32_t at(const yv::CairoCanvas& c, int x, int y) {
    return c.pixelData()[static_cast<size_t>(y) * c.pixelWidth() + x];
}
int alphaAt(const yv::CairoCanvas& c, int x, int y) { return at(c, x, y) >> 24; }

// A 5 × 5 picture: red corners of 2 × 2, green edges, a blue middle pixel.
std::shared_ptr<UIImage> ninePatch() {
    std::vector<uint32_t> px(25);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool midX = x == 2, midY = y == 2;
            px[y * 5 + x] = midX && midY ? kBlue : (midX || midY ? kGreen : kRed);
        }
    return UIImage::imageWithPixels(5, 5, px);
}
}  // namespace

TEST(CairoCanvas, StretchableImageKeepsItsCaps) {
    yv::CairoCanvas c(30, 20, 1);
    c.drawImage(*ninePatch()->stretchableImageWithLeftCapWidth(2, 2), {{0, 0}, {30, 20}});
    struct Probe {
        int x, y;
        uint32_t want;
    } probes[] = {
        {0, 0, kRed},    {1, 1, kRed},    {28, 0, kRed},   {29, 19, kRed}, {0, 18, kRed},  // corners stay 2 × 2
        {2, 0, kGreen},  {15, 1, kGreen}, {27, 0, kGreen},                                 // top edge stretches
        {0, 10, kGreen}, {29, 2, kGreen}, {1, 17, kGreen},                                 // side edges
        {2, 2, kBlue},   {15, 10, kBlue}, {27, 17, kBlue},                                 // the middle
    };
    for (const auto& p : probes) EXPECT_EQ(at(c, p.x, p.y), p.want) << p.x << "," << p.y;

    // A plain image just scales: its middle pixel covers the middle fifth.
    yv::CairoCanvas plain(30, 20, 1);
    plain.drawImage(*ninePatch(), {{0, 0}, {30, 20}});
    EXPECT_EQ(at(plain, 2, 2), kRed);
    uint32_t middle = at(plain, 15, 10);
    EXPECT_GT(middle & 0xFF, 0xC0u);  // mostly blue (smoothed at the edges)
    EXPECT_LT((middle >> 16) & 0xFF, 0x40u);
}

TEST(CairoCanvas, CapsShrinkWhenTheRoomIsSmaller) {
    yv::CairoCanvas c(2, 2, 1);
    c.drawImage(*ninePatch()->stretchableImageWithLeftCapWidth(2, 2), {{0, 0}, {2, 2}});
    // Only the four corners, each half as big.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        EXPECT_EQ(at(c, x, y), kRed);
}

TEST(CairoCanvas, ResizableImageTilesAWideMiddle) {
    // 4 × 2 pixels: caps of one pixel, a middle of yellow then blue, the same on both rows.
    auto img = UIImage::imageWithPixels(4, 2, {kRed, kYellow, kBlue, kRed, kRed, kYellow, kBlue, kRed})
                   ->resizableImageWithCapInsets({0, 1, 0, 1});
    yv::CairoCanvas c(10, 2, 1);
    c.drawImage(*img, {{0, 0}, {10, 2}});
    const uint32_t want[] = {kRed, kYellow, kBlue, kYellow, kBlue, kYellow, kBlue, kYellow, kBlue, kRed};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(c, x, 1), want[x]) << x;
    // Stretch mode spreads the two middle pixels instead.
    yv::CairoCanvas s(10, 2, 1);
    s.drawImage(*img->resizableImageWithCapInsets({0, 1, 0, 1}, UIImageResizingMode::Stretch), {{0, 0}, {10, 2}});
    EXPECT_EQ(at(s, 2, 1), kYellow);
    EXPECT_EQ(at(s, 7, 1), kBlue);
    // A middle of one pixel stretches even in tile mode, as on the platform.
    auto thin = UIImage::imageWithPixels(3, 1, {kRed, kBlue, kRed})->resizableImageWithCapInsets({0, 1, 0, 1});
    yv::CairoCanvas t(10, 1, 1);
    t.drawImage(*thin, {{0, 0}, {10, 1}});
    for (int x = 1; x < 9; ++x) EXPECT_EQ(at(t, x, 0), kBlue) << x;
}

TEST(CairoCanvas, StretchedPartShownSmallerIsScaledOnceAndDrawnAsTheCrop) {
    // 200 × 100 pixels; the right-hand 100 × 100 square is a gradient. Caps covering it (as the
    // publish bar sets them to show the square) draw that square scaled into the destination.
    std::vector<uint32_t> px(200 * 100), square(100 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = 0xFF000000u | uint32_t(x % 100 * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t(x / 2);
            px[y * 200 + x] = x < 100 ? kRed : p;
            if (x >= 100) square[y * 100 + x - 100] = p;
        }
    auto capped = UIImage::imageWithPixels(200, 100, px)->resizableImageWithCapInsets({0, 0, 100, 100});
    auto crop = UIImage::imageWithPixels(100, 100, square);
    yv::CairoCanvas want(26, 26, 2);
    want.drawImage(*crop, {{0, 0}, {26, 26}});

    const uint64_t before = yv::CairoCanvas::picturesPrepared();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        yv::CairoCanvas c(26, 26, 2);
        c.drawImage(*capped, {{0, 0}, {26, 26}});
        EXPECT_EQ(std::vector<uint32_t>(c.pixelData(), c.pixelData() + 52 * 52),
                  std::vector<uint32_t>(want.pixelData(), want.pixelData() + 52 * 52));
        // The part is cut and scaled in the first frame only: 2 pictures, then none.
        EXPECT_EQ(yv::CairoCanvas::picturesPrepared() - before, 2u);
    }
}

TEST(CairoCanvas, PictureShownAtTwiceOrFourTimesItsPixelsIsKeptEnlargedFromItsSecondDrawing) {
    // 64 × 48 pixels at scale 2, every pixel different and some see-through, so that blending
    // neighbours shows in every pixel drawn. Each frame is a new canvas over a coloured ground;
    // the frames drawn from a kept copy must be the very pixels of the first, drawn from the
    // picture's own pixels.
    struct Case {
        const char* name;
        double scale;
        CGRect dest;
        bool kept;
    } cases[] = {
        {"twice its pixels", 4, {{3, 5}, {32, 24}}, true},
        {"four times its pixels", 8, {{1, 2}, {32, 24}}, true},
        {"three times its pixels", 6, {{3, 5}, {32, 24}}, false},
        {"off whole device pixels", 4, {{3.1, 5}, {32, 24}}, false},
        {"stretched more along one side", 4, {{3, 5}, {32, 48}}, false},
        {"at its own pixels", 2, {{3, 5}, {32, 24}}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint32_t> px(64 * 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t a = (x + y) % 3 == 0 ? 0x80 : 0xFF;
                const uint32_t r = x * 4 * a / 255, g = y * 5 * a / 255, b = (x * y) % 256 * a / 255;
                px[y * 64 + x] = a << 24 | r << 16 | g << 8 | b;
            }
        auto picture = UIImage::imageWithPixels(64, 48, px, 2);
        std::vector<uint32_t> first;
        // The count is the process's: a copy an earlier test asked the renderer's threads for
        // must not land in it meanwhile.
        yv::DrawingRenderer::waitUntilIdle();
        const uint64_t before = yv::CairoCanvas::picturesPrepared();
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            yv::CairoCanvas c(40, 60, k.scale);
            c.fillRect({{0, 0}, {40, 60}}, UIColor(0.2, 0.5, 0.7, 1));
            c.drawImage(*picture, k.dest);
            std::vector<uint32_t> pixels(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight());
            if (frame == 0) first = pixels;
            EXPECT_EQ(std::mismatch(pixels.begin(), pixels.end(), first.begin()).first - pixels.begin(),
                      static_cast<long>(pixels.size()))
                << "the first pixel that differs from the first frame's";
            // Kept (one picture prepared) from the second frame on; never made again.
            EXPECT_EQ(yv::CairoCanvas::picturesPrepared() - before, k.kept && frame > 0 ? 1u : 0u);
        }
    }
}

TEST(CairoCanvas, LargePicturesInAWindowsFramesAreScaledOnTheRenderersThreads) {
    // A window's frames never wait for a large picture to be scaled: the first frame draws a
    // stand-in from its own pixels and asks the renderer's threads for the copy, which wakes the
    // main loop; the next frame draws the very pixels a frame that scaled it itself would. A small
    // picture is scaled as it is drawn. Smooth gradients, so the stand-in is close to the copy.
    struct Case {
        const char* name;
        int w, h;  // the pixels stored
        double pictureScale;
        UIImageOrientation orientation;
        double canvasScale;
        CGRect dest;
        bool ahead;
    } cases[] = {
        {"shown at a quarter of its pixels", 640, 400, 1, UIImageOrientation::Up, 1, {{4, 6}, {160, 100}}, true},
        {"turned, shown smaller", 400, 640, 1, UIImageOrientation::Right, 1, {{4, 6}, {160, 100}}, true},
        {"shown at twice its pixels", 400, 400, 2, UIImageOrientation::Up, 4, {{2, 3}, {200, 200}}, true},
        {"small, shown smaller", 200, 200, 1, UIImageOrientation::Up, 1, {{4, 6}, {50, 50}}, false},
    };
    struct AheadOff {
        ~AheadOff() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } aheadOff;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint32_t> px(size_t(k.w) * k.h);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                px[size_t(y) * k.w + x] =
                    0xFF000000u | uint32_t(x * 255 / k.w) << 16 | uint32_t(y * 255 / k.h) << 8 | 0x40;
        auto picture = UIImage::imageWithPixels(k.w, k.h, px, k.pictureScale, k.orientation);
        const CGSize size{k.dest.origin.x * 2 + k.dest.size.width, k.dest.origin.y * 2 + k.dest.size.height};
        const auto draw = [&] {
            auto c = std::make_shared<yv::CairoCanvas>(size.width, size.height, k.canvasScale);
            c->drawImage(*picture, k.dest);
            return c->snapshot();
        };
        yv::PictureCache::shared().clear();
        yv::CairoCanvas::setScalesLargePicturesAhead(false);
        const auto scaledAsDrawn = draw();
        yv::PictureCache::shared().clear();
        yv::RunLoop::main().runUntilIdle();

        yv::CairoCanvas::setScalesLargePicturesAhead(true);
        const uint64_t before = yv::CairoCanvas::picturesPrepared();
        const auto first = draw();
        yv::DrawingRenderer::waitUntilIdle();
        const bool woken = yv::RunLoop::main().hasPendingWork();
        yv::RunLoop::main().runUntilIdle();
        const auto next = draw();
        // (A turned picture's turned pixels are kept as well.)
        const uint64_t turned = k.orientation == UIImageOrientation::Up ? 0 : 1;
        EXPECT_EQ(yv::CairoCanvas::picturesPrepared() - before, turned + 1) << "one copy, made once";
        EXPECT_EQ(woken, k.ahead) << "the main loop is woken for the copy";
        EXPECT_TRUE(yv::compareImages(*first, *scaledAsDrawn, 16, 0).same) << "the stand-in shows the picture";
        if (!k.ahead) EXPECT_EQ(first->pixels(), scaledAsDrawn->pixels());
        EXPECT_EQ(next->pixels(), scaledAsDrawn->pixels()) << "the copy is the picture scaled as it is drawn";
    }
}

TEST(CairoCanvas, AWindowsFrameScalesAtMostItsBudgetOfPixelsOnItsThread) {
    // Eight pictures of 100 × 100 pixels shown at 40 × 40: a frame scales three of them (its
    // budget is 32,768 pixels) and asks the renderer's threads for the rest, drawn meanwhile from
    // their own pixels; the next frame draws every copy. Outside a frame all are scaled.
    struct AheadOff {
        ~AheadOff() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } aheadOff;
    std::vector<std::shared_ptr<UIImage>> pictures;
    for (int i = 0; i < 8; ++i) {
        std::vector<uint32_t> px(100 * 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                px[y * 100 + x] = 0xFF000000u | uint32_t((x * 37 + i) % 256) << 16 | uint32_t((y * 91) % 256) << 8;
        pictures.push_back(UIImage::imageWithPixels(100, 100, px, 1));
    }
    const auto draw = [&](yv::CairoCanvas& c, bool frame) {
        if (frame)
            c.beginFrame({}, UIColor(1, 1, 1, 1));
        else
            c.fillRect({{0, 0}, {400, 200}}, UIColor(1, 1, 1, 1));
        for (int i = 0; i < 8; ++i) c.drawImage(*pictures[i], {{double(i % 4) * 100, double(i / 4) * 100}, {40, 40}});
        if (frame) c.endFrame();
        return std::vector<uint32_t>(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight());
    };
    yv::PictureCache::shared().clear();
    yv::CairoCanvas asDrawn(400, 200, 1);
    const auto expected = draw(asDrawn, true);
    yv::PictureCache::shared().clear();

    yv::CairoCanvas::setScalesLargePicturesAhead(true);
    yv::CairoCanvas window(400, 200, 1);
    uint64_t before = yv::CairoCanvas::picturesPrepared();
    const auto first = draw(window, true);
    const auto sameAt = [&](int i) {
        for (int y = (i / 4) * 100; y < (i / 4) * 100 + 40; ++y)
            for (int x = (i % 4) * 100; x < (i % 4) * 100 + 40; ++x)
                if (first[size_t(y) * 400 + x] != expected[size_t(y) * 400 + x]) return false;
        return true;
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sameAt(i), i < 3) << "picture " << i << ": scaled as drawn, else meanwhile";
    yv::DrawingRenderer::waitUntilIdle();
    EXPECT_TRUE(yv::RunLoop::main().hasPendingWork()) << "the main loop is woken for the copies";
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(yv::CairoCanvas::picturesPrepared() - before, 8u) << "each copy made once";
    EXPECT_EQ(draw(window, true), expected) << "the next frame draws the copies";

    yv::PictureCache::shared().clear();
    yv::CairoCanvas image(400, 200, 1);
    before = yv::CairoCanvas::picturesPrepared();
    EXPECT_EQ(draw(image, false), expected);
    EXPECT_EQ(yv::CairoCanvas::picturesPrepared() - before, 8u) << "outside a frame, every one scaled as drawn";
}

TEST(CairoCanvas, OpaquePicturesCopiedDrawWhatCairosOverDraws) {
    // An opaque picture at full alpha over whole device pixels under a clip of whole pixels is
    // painted as a copy; elsewhere as before. The same pixels either way: one to one, enlarged
    // (drawn twice: kept from the second drawing), shown smaller, repeated meanwhile in a window's
    // frame, in a group of the canvas's own, under a rounded clip, at an alpha, off whole pixels,
    // and a picture with one translucent pixel.
    struct AheadOff {
        ~AheadOff() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } restore;
    uint64_t seed = 11;
    const auto noise = [&seed](int w, int h, bool holed) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (auto& p : px) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            p = 0xFF000000u | uint32_t(seed >> 40);
        }
        if (holed) px[px.size() / 2] = 0x80402010u;
        return UIImage::imageWithPixels(w, h, px, 2);
    };
    const auto scene = [&](yv::CairoCanvas& c, bool ahead) {
        // Fresh pictures each time, of the same pixels: nothing kept from the other way's drawing.
        seed = 11;
        const auto big = noise(320, 480, false), holed = noise(300, 300, true), small = noise(200, 160, false);
        yv::CairoCanvas::setScalesLargePicturesAhead(ahead);
        c.beginFrame({CGRectMake(0, 0, 1200, 1000), CGRectMake(40, 1010, 900, 590)}, UIColor(0.2, 0.3, 0.4, 1));
        // (Drawn once in a window's frame: a copy asked for may come between two drawings.)
        for (int twice = 0; twice < (ahead ? 1 : 2); ++twice) {
            c.drawImage(*big, {{0, 0}, {160, 240}});
            c.drawImage(*big, {{170, 0}, {320, 480}});
            c.drawImage(*small, {{500, 0}, {48, 40}});
            c.drawImage(*holed, {{500, 60}, {150, 150}});
        }
        // Pictures of their own below: a copy of one asked for may come between two drawings.
        c.drawImage(*noise(320, 480, false), {{0, 250}, {160, 240}}, 0.5);
        c.drawImage(*noise(320, 480, false), {{0.3, 500.2}, {160, 240}});
        c.save();
        c.clipToRect({{180, 500}, {200, 200}}, 30);
        c.drawImage(*noise(320, 480, false), {{170, 490}, {320, 480}});
        c.restore();
        c.save();
        c.translate(0, 10);
        c.beginGroupWithin(CGRectMake(1000, 0, 1400, 1800));
        c.drawImage(*noise(320, 480, false), {{520, 300}, {320, 480}});
        c.endGroup(1);
        c.restore();
        c.endFrame();
        yv::CairoCanvas::setScalesLargePicturesAhead(false);
        yv::DrawingRenderer::waitUntilIdle();
        yv::RunLoop::main().runUntilIdle();
        return std::vector<uint32_t>(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight());
    };
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "in a window's frames" : "elsewhere");
        yv::CairoCanvas over(900, 800, 2, {.copiesOpaquePictures = false});
        const auto expected = scene(over, ahead);
        yv::CairoCanvas copied(900, 800, 2);
        const auto got = scene(copied, ahead);
        const auto copies = [](const yv::CairoCanvas& c) {
            return c.patchesPainted(yv::PatchPath::RowsRepeated) + c.patchesPainted(yv::PatchPath::CopyOneToOne) +
                   c.patchesPainted(yv::PatchPath::CopyInBands) + c.patchesPainted(yv::PatchPath::CopyClipped);
        };
        EXPECT_EQ(copies(over), 0u);
        EXPECT_GE(copies(copied), 3u) << "the opaque pictures on whole pixels at full alpha";
        ASSERT_EQ(got.size(), expected.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST(CairoCanvas, OpaqueDrawingsCopiedDrawWhatCairosOverDraws) {
    // A picture drawn from a document with no see-through pixel, at twice its own pixels (within
    // the canvas, past its edges, off whole pixels): first drawn from them, each repeated, while
    // its rendering is made; then from the rendering, whose opacity was looked at where it was
    // made. Both are painted as copies where they can be (whole pixels, full alpha) and must give
    // the pixels Cairo's OVER gives, there and elsewhere.
    const auto draw = [&](bool marks) {
        // A document of this run alone (this process's, this way's): no rendering of it kept on
        // disk by another test is read in the moment between asking for it and drawing.
        const std::string document =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80"><!-- )" + std::to_string(::getpid()) +
            (marks ? " copied" : " over") +
            R"( --><rect width="80" height="80" fill="#3a6"/><circle cx="37" cy="41" r="23.3" fill="#c33"/></svg>)";
        auto drawing = std::make_shared<yv::VectorDrawing>();
        drawing->document = document;
        drawing->width = drawing->height = 80;
        std::vector<uint32_t> own(160 * 160);
        EXPECT_TRUE(yv::VectorPictures::render(document, 160, 160, own.data(), 160 * 4));
        // Two pictures of the same drawing: a rendering of one made between its two drawings
        // would change the first frame.
        const auto picture = UIImage::imageOfDrawing(drawing, 160, 160, own, 2);
        const auto pastTheEdges = UIImage::imageOfDrawing(drawing, 160, 160, own, 2);
        const auto offPixels = UIImage::imageOfDrawing(drawing, 160, 160, std::move(own), 2);
        std::vector<std::vector<uint32_t>> frames;
        for (int frame = 0; frame < 2; ++frame) {
            yv::CairoCanvas c(200, 100, 4, {.copiesOpaquePictures = marks});
            c.fillRect({{0, 0}, {200, 100}}, UIColor(0.1, 0.2, 0.6, 1));
            c.drawImage(*picture, {{2, 3}, {80, 80}});
            c.drawImage(*pastTheEdges, {{-10, 40}, {80, 80}});
            c.drawImage(*offPixels, {{130.1, -10.3}, {80, 80}});
            frames.emplace_back(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight());
            yv::DrawingRenderer::waitUntilIdle();
            yv::RunLoop::main().runUntilIdle();
        }
        const auto choice = yv::DrawingRenderer::choose(*picture, 320, 320);
        EXPECT_TRUE(choice.exact) << "the second frame drew the rendering";
        EXPECT_TRUE(yv::PictureCache::markedOpaque(choice.surface)) << "its rendering is known to be opaque";
        if (choice.surface) cairo_surface_destroy(choice.surface);
        return frames;
    };
    const auto over = draw(false), copied = draw(true);
    ASSERT_EQ(over.size(), 2u);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(over[1], copied[1]) << "its rendering";
    // (A rendering made in the moment between asking for it and drawing is drawn at once: then
    // that way's first frame is its second.)
    if (over[0] != over[1] && copied[0] != copied[1]) {
        size_t differing = 0;
        for (size_t i = 0; i < over[0].size(); ++i) differing += over[0][i] != copied[0][i];
        EXPECT_EQ(differing, 0u) << "its own pixels, repeated";
    }
}

TEST(CairoCanvas, LargeCompositesPaintedInBandsDrawWhatOneThreadDraws) {
    // Pictures large enough to be painted on several threads, a band of rows each, against the
    // same frame painted on this thread alone: one to one, at twice their pixels (on whole device
    // pixels and off them), by other ratios (painted at once: their pixels would move), shown
    // smaller, tiled, at an alpha, as a copy and blended, past the canvas's edges, under a clip
    // of whole pixels cut by a rounded one, and in a group; large fills, rounded, off whole
    // pixels, see-through; and an opaque picture repeated meanwhile. Every pixel must be the same.
    struct Restore {
        ~Restore() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } restore;
    uint64_t seed = 5;
    const auto noise = [&seed](int w, int h, bool seeThrough) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (auto& p : px) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const uint32_t a = seeThrough ? uint32_t(seed >> 56) : 0xFF, c = uint32_t(seed >> 24);
            // Premultiplied: no channel above the alpha.
            p = a << 24 | std::min(a, (c >> 16) & 0xFF) << 16 | std::min(a, (c >> 8) & 0xFF) << 8 |
                std::min(a, c & 0xFF);
        }
        return UIImage::imageWithPixels(w, h, px, 2);
    };
    const auto scene = [&](bool bands) {
        seed = 5;
        const auto opaque = noise(300, 400, false), clear = noise(300, 400, true), small = noise(64, 48, true);
        yv::CairoCanvas c(700, 600, 4, {.paintsInBands = bands, .leastPixelsInBands = 1 << 16});
        c.fillRect({{0, 0}, {700, 600}}, UIColor(0.3, 0.6, 0.2, 1));
        c.drawImage(*opaque, {{0, 0}, {75, 100}});         // one to one, a copy
        c.drawImage(*clear, {{80, 0}, {75, 100}}, 0.7);    // one to one, blended at an alpha
        c.drawImage(*opaque, {{160, 0}, {150, 200}});      // twice its pixels
        c.drawImage(*clear, {{320, 10.5}, {206, 274.7}});  // by another ratio, off whole pixels
        c.drawImage(*clear, {{-40, 300}, {150, 200}});     // past the canvas's edge
        c.drawImage(*clear, {{20.3, 210.1}, {150, 200}});  // twice its pixels, off whole pixels
        c.drawImage(*opaque, {{560, 350}, {60, 80}});      // shown smaller
        c.save();
        c.clipToRect({{150, 220}, {300, 300}}, 0);
        c.drawImage(*clear, {{100, 200}, {400, 380}});
        c.clipToRect({{160, 230}, {200, 200}}, 25);  // a rounded clip: painted on this thread
        c.drawImage(*opaque, {{100, 200}, {400, 380}});
        c.restore();
        c.beginGroup();
        c.drawImage(*clear, {{300, 300}, {300, 300}});
        c.fillRect({{310.2, 320.6}, {250.3, 200.1}}, UIColor(0.2, 0.4, 0.9, 0.5), 21);
        c.endGroup(0.8);
        c.fillRect({{10.3, 400.7}, {500.2, 150.1}}, UIColor(0.9, 0.1, 0.2, 0.6), 17);
        c.fillRect({{-20, 250}, {400, 100}}, UIColor(1, 1, 1, 1));
        // An opaque picture repeated at twice its pixels while its copy is scaled ahead: written
        // into the frame's pixels directly, a band of rows on each thread.
        yv::CairoCanvas::setScalesLargePicturesAhead(true);
        c.drawImage(*noise(300, 400, false), {{380, 180}, {150, 200}});
        yv::CairoCanvas::setScalesLargePicturesAhead(false);
        auto tiled = small->resizableImageWithCapInsets({0, 0, 0, 0}, UIImageResizingMode::Tile);
        c.drawImage(*tiled, {{460, 0}, {240, 300}});
        yv::DrawingRenderer::waitUntilIdle();
        yv::RunLoop::main().runUntilIdle();
        return std::pair{std::vector<uint32_t>(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight()),
                         c.compositesShared()};
    };
    const auto [alone, aloneShared] = scene(false);
    const auto [inBands, inBandsShared] = scene(true);
    EXPECT_EQ(aloneShared, 0u);
    EXPECT_GT(inBandsShared, 5u) << "the large pictures and fills, each in bands";
    ASSERT_EQ(alone.size(), inBands.size());
    size_t differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] != inBands[i];
    EXPECT_EQ(differing, 0u);
}

TEST(CairoCanvas, GoodFilterIsBilinearFromFourFifthsUp) {
    // The canvas paints pictures shown at 0.8 of their pixels or larger with Cairo's bilinear
    // filter where its good one is asked for, a fifth less work for the same pixels. This holds
    // Cairo to that: see-through noise at such scales, on and off whole pixels, at an alpha.
    const int W = 160, H = 120;
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    auto* data = cairo_image_surface_get_data(src);
    const int stride = cairo_image_surface_get_stride(src);
    uint32_t seed = 5;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t a = (x + y) % 3 ? 0xFF : seed >> 24, c = seed >> 8;
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                a << 24 | ((c >> 16 & 0xFF) * a / 255) << 16 | ((c >> 8 & 0xFF) * a / 255) << 8 | (c & 0xFF) * a / 255;
        }
    cairo_surface_mark_dirty(src);
    const auto painted = [&](double sx, double sy, double tx, double ty, cairo_filter_t filter, double alpha) {
        cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 700, 500);
        cairo_t* cr = cairo_create(dst);
        cairo_set_source_rgb(cr, 0.3, 0.6, 0.2);
        cairo_paint(cr);
        cairo_rectangle(cr, 10.5, 7.25, 600, 450);
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(src);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 1 / sx, 1 / sy);
        cairo_matrix_translate(&m, -tx, -ty);
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, filter);
        cairo_set_source(cr, p);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        cairo_surface_flush(dst);
        const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(dst));
        std::vector<uint32_t> out(px, px + 700 * 500);
        cairo_surface_destroy(dst);
        return out;
    };
    const double scales[][2] = {{1, 1},   {1.25, 1.25}, {1.93, 1.93}, {2.75, 2.75}, {4, 4},
                                {1.5, 3}, {1, 2.2},     {0.8, 0.8},   {0.8, 1},     {3.3, 1.01}};
    for (const auto& sc : scales)
        for (const auto& [tx, ty] : {std::pair{0.0, 0.0}, {10.3, 5.7}, {-3.5, 2.25}})
            for (double alpha : {1.0, 0.6})
                EXPECT_EQ(painted(sc[0], sc[1], tx, ty, CAIRO_FILTER_GOOD, alpha),
                          painted(sc[0], sc[1], tx, ty, CAIRO_FILTER_BILINEAR, alpha))
                    << sc[0] << " x " << sc[1] << " at " << tx << ", " << ty << " alpha " << alpha;
    cairo_surface_destroy(src);
}

TEST(CairoCanvas, PicturesEnlargedByOtherRatiosInAWindowsFramesArePaintedInBandsNearlyAsByOneThread) {
    // A photo enlarged 2.75 times over most of the canvas, as the crop screen shows it: in a
    // window's frames (pictures scaled ahead, between beginFrame and endFrame) it is painted in
    // bands, each channel within two of painting it at once; outside them, at once.
    struct Restore {
        ~Restore() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } restore;
    std::vector<uint32_t> px(size_t(160) * 120);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t((i * 2654435761u) >> 8 & 0xFFFFFF);  // opaque noise
    const auto photo = UIImage::imageWithPixels(160, 120, px, 2);
    struct Drawn {
        std::vector<uint32_t> pixels;
        uint64_t shared = 0, avatarShared = 0;
    };
    const auto draw = [&](bool bands, bool windowsFrame) {
        yv::CairoCanvas::setScalesLargePicturesAhead(windowsFrame);
        yv::CairoCanvas c(240, 180, 4, {.paintsInBands = bands, .leastPixelsInBands = 1 << 16});
        if (windowsFrame) c.beginFrame({}, UIColor(1, 1, 1, 1));
        c.drawImage(*photo, {{10, 5.5}, {220, 165}}, 0.9);
        // Under an avatar's rounded corners: through the clip's coverage in a window's frames,
        // the picture painted in bands into the group of the clip's box.
        c.save();
        c.clipToRect({{20, 20}, {36, 36}}, 8);
        const uint64_t beforeAvatar = c.compositesShared();
        c.drawImage(*photo, {{15, 12.25}, {50, 40}});
        const uint64_t avatarShared = c.compositesShared() - beforeAvatar;
        c.restore();
        if (windowsFrame) c.endFrame();
        return Drawn{std::vector<uint32_t>(c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight()),
                     c.compositesShared(), avatarShared};
    };
    const Drawn alone = draw(false, true), framed = draw(true, true), outside = draw(true, false);
    EXPECT_EQ(alone.shared, 0u);
    EXPECT_GT(framed.shared, framed.avatarShared);  // the photo
    EXPECT_EQ(framed.avatarShared, 1u);
    EXPECT_EQ(outside.shared, 0u);
    ASSERT_EQ(alone.pixels.size(), framed.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < alone.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst =
                std::max(worst, std::abs(int(alone.pixels[i] >> shift & 0xFF) - int(framed.pixels[i] >> shift & 0xFF)));
    // Noise is the worst case: neighbours differ by up to 255, and a hundredth of a pixel moves that.
    EXPECT_LE(worst, 2);
}

TEST(CairoCanvas, ImagesDrawAsShownAtTheirScale) {
    // Stored pixels red over blue, shown turned clockwise (Right): red on the right.
    auto img = UIImage::imageWithPixels(1, 2, {kRed, kBlue}, 1, UIImageOrientation::Right);
    ASSERT_EQ(img->size(), (CGSize{2, 1}));
    yv::CairoCanvas c(2, 1, 2);
    c.drawImage(*img, {{0, 0}, img->size()});
    EXPECT_EQ(at(c, 0, 0), kBlue);
    EXPECT_EQ(at(c, 3, 1), kRed);
    // Alpha fades the whole picture.
    yv::CairoCanvas faded(1, 1, 1);
    faded.drawImage(*UIImage::imageWithPixels(1, 1, {kWhite}), {{0, 0}, {1, 1}}, 0.5);
    EXPECT_NEAR(alphaAt(faded, 0, 0), 128, 1);
}

TEST(CairoCanvas, GroupsClipsAndTransforms) {
    yv::CairoCanvas c(40, 20, 1);
    c.beginGroup();
    c.fillRect({{0, 0}, {20, 20}}, UIColor(1, 0, 0));
    c.fillRect({{5, 5}, {10, 10}}, UIColor(0, 0, 1));  // overlaps inside the group: no mixing
    c.endGroup(0.5);
    EXPECT_NEAR(alphaAt(c, 2, 2), 128, 1);
    EXPECT_EQ(at(c, 10, 10) & 0x00FFFFFF, 0x00000080u);  // premultiplied half blue

    c.save();
    c.clipToRect({{20, 0}, {20, 20}}, 10);
    c.fillRect({{20, 0}, {20, 20}}, UIColor(0, 1, 0));
    c.restore();
    EXPECT_EQ(alphaAt(c, 20, 0), 0);  // outside the rounded corner
    EXPECT_EQ(at(c, 30, 10), kGreen);

    // Unbalanced calls and a degenerate transform leave the canvas usable.
    c.restore();
    c.endGroup(1);
    c.save();
    c.concat(CGAffineTransform{0, 0, 0, 0, 0, 0});
    c.fillRect({{0, 0}, {40, 20}}, UIColor(1, 1, 1));
    c.restore();
    EXPECT_EQ(at(c, 30, 10), kGreen);
    c.save();
    c.concat(CGAffineTransform{1, 0, 0, 1, 35, 15});
    c.fillRect({{0, 0}, {2, 2}}, UIColor(0, 0, 0));
    c.restore();
    EXPECT_EQ(at(c, 36, 16), kBlack);
}

// A canvas the size of the screen or larger has pixel memory of its own, starting on a 2 MB
// boundary (so the system may fill it in huge pages); it starts clear and draws, groups and
// snapshots like a small one.
TEST(CairoCanvas, LargeCanvasesDrawLikeSmallOnes) {
    struct Case {
        double width, height, scale;
        bool ownMemory;
    } cases[] = {{40, 20, 1, false}, {320, 568, 2, true}, {1024, 1024, 1, true}};
    std::optional<uint32_t> halfRedOverGreen;  // as the small canvas draws it
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " @" << k.scale);
        yv::CairoCanvas c(k.width, k.height, k.scale);
        const int w = c.pixelWidth(), h = c.pixelHeight();
        ASSERT_EQ(w, static_cast<int>(k.width * k.scale));
        ASSERT_EQ(c.pixelStride(), w * 4);
        if (k.ownMemory) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(c.pixelData()) % (uintptr_t{2} << 20), 0u);
        }
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}}) EXPECT_EQ(at(c, x, y), 0u);
        c.fillRect({{0, 0}, {k.width, k.height}}, UIColor(0, 1, 0));
        c.beginGroup();
        c.fillRect({{0, 0}, {10, 10}}, UIColor(1, 0, 0));
        c.endGroup(0.5);
        EXPECT_EQ(at(c, w - 1, h - 1), kGreen);
        if (!halfRedOverGreen) halfRedOverGreen = at(c, 1, 1);
        EXPECT_EQ(at(c, 1, 1), *halfRedOverGreen);
        EXPECT_NE(at(c, 1, 1), kGreen);
        auto picture = c.snapshot();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixels()[static_cast<size_t>(h - 1) * w + (w - 1)], kGreen);
        c.beginFrame({}, UIColor(0, 0, 0, 0));
        EXPECT_EQ(at(c, w / 2, h / 2), 0u);
    }
}

// A whole frame starts clear, whatever its first drawing: an opaque picture over every pixel
// shows alone (the frame's clearing is left out under it), and any other first picture (one with
// a clear pixel, drawn at half opacity, or short of an edge) finds the last frame's pixels gone.
TEST(CairoCanvas, AWholeFrameShowsNothingOfTheLastUnderItsFirstPicture) {
    struct Case {
        const char* name;
        uint32_t firstPixel;
        double alpha;
        CGRect dest;
        uint32_t cornerShown, middleShown;  // at (0, 0) and (10, 10)
    } cases[] = {
        {"opaque over all", kBlue, 1, {{0, 0}, {20, 20}}, kBlue, kBlue},
        {"a clear pixel", 0, 1, {{0, 0}, {20, 20}}, 0, kBlue},
        {"half opacity", kBlue, 0.5, {{0, 0}, {20, 20}}, 0x80000080u, 0x80000080u},
        {"short of the left edge", kBlue, 1, {{1, 0}, {19, 20}}, 0, kBlue},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint32_t> px(20 * 20, kBlue);
        px[0] = k.firstPixel;
        auto picture = UIImage::imageWithPixels(20, 20, px, 1);
        yv::CairoCanvas c(20, 20, 1);
        c.fillRect({{0, 0}, {20, 20}}, UIColor(1, 0, 0));
        c.beginFrame({}, UIColor(0, 0, 0, 0));
        c.drawImage(*picture, k.dest, k.alpha);
        EXPECT_EQ(at(c, 0, 0), k.cornerShown);
        EXPECT_EQ(at(c, 10, 10), k.middleShown);
    }
}

// The file is the picture a snapshot makes, byte for byte: translucent and opaque pixels, at a
// scale, in a width whose rows are padded in the surface; an empty canvas writes nothing.
TEST(CairoCanvas, WrittenPNGIsTheSnapshotsPicture) {
    const std::string path = testenv::sandbox() + "/canvas.png";
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        yv::CairoCanvas c(13, 7, scale);
        c.fillRect({{1, 1}, {6, 4}}, UIColor(1, 0, 0, 1));
        c.fillEllipse({{5, 2}, {7, 5}}, UIColor(0, 0, 1, 0.4));
        ASSERT_TRUE(c.writePNG(path));
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, c.snapshot()->pngData());
    }
    EXPECT_FALSE(yv::CairoCanvas(0, 5, 1).writePNG(path));
}

TEST(CairoCanvas, ShadowIsBlurredAroundTheShape) {
    yv::CairoCanvas c(60, 60, 1);
    c.drawShadow({{20, 20}, {20, 20}}, UIColor(0, 0, 0, 1), {0, 0}, 6, 0);
    EXPECT_GT(alphaAt(c, 30, 30), 240);        // inside
    EXPECT_NEAR(alphaAt(c, 20, 30), 128, 30);  // the edge is half
    EXPECT_GT(alphaAt(c, 16, 30), 0);          // spreads outside
    EXPECT_EQ(alphaAt(c, 5, 30), 0);           // but not far
    // Offset moves it.
    yv::CairoCanvas moved(60, 60, 1);
    moved.drawShadow({{20, 20}, {20, 20}}, UIColor(0, 0, 0, 1), {10, 0}, 0, 0);
    EXPECT_EQ(alphaAt(moved, 25, 30), 0);
    EXPECT_EQ(alphaAt(moved, 45, 30), 255);
}

TEST(CairoCanvas, UnblurredGroupShadowIsTheGroupsAlphaMoved) {
    // A group holding a red square, opaque on its left half and half see-through on its right,
    // ends with a black shadow of no blur moved 2 points down: under the square the square, below
    // it the shadow with the square's own alpha, beside it nothing. At several densities and
    // under a translation, as a view's layer casts it.
    struct Case {
        double scale;
        CGPoint shift;
        CGSize offset;
    } cases[] = {{1, {0, 0}, {0, 2}}, {2, {3, 1}, {0, 2}}, {4, {0.5, 0.25}, {1, 2}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        yv::CairoCanvas c(30, 30, k.scale);
        c.translate(k.shift.x, k.shift.y);
        c.beginGroupWithin(CGRectApplyAffineTransform(CGRectMake(10, 10, 10, 10), c.deviceTransform()));
        c.fillRect({{10, 10}, {5, 10}}, UIColor(1, 0, 0, 1));
        c.fillRect({{15, 10}, {5, 10}}, UIColor(1, 0, 0, 0.5));
        c.endGroupWithShadow(UIColor(0, 0, 0, 1), k.offset, 0);
        const auto device = [&](double x, double y) {
            const CGPoint p = CGPointApplyAffineTransform(CGPointMake(x, y), c.deviceTransform());
            return at(c, static_cast<int>(p.x), static_cast<int>(p.y));
        };
        EXPECT_EQ(device(12, 12), kRed);
        EXPECT_EQ(device(12 + k.offset.width, 20 + k.offset.height - 0.5), kBlack) << "opaque part's shadow";
        const uint32_t faint = device(17 + k.offset.width, 20 + k.offset.height - 0.5);
        EXPECT_NEAR(faint >> 24, 128, 1) << "the see-through part's shadow is as see-through";
        EXPECT_EQ(faint & 0xFFFFFF, 0u);
        EXPECT_EQ(device(25, 15), 0u) << "nothing beside";
        EXPECT_EQ(device(12, 20 + k.offset.height + 1), 0u) << "nothing past the shadow";
    }
}

// Groups of 2 MB of pixels or more are drawn on pixel memory the canvas keeps: the same pixels as
// Cairo's own groups, nested, cut to a box, casting blurred and unblurred shadows, under a
// fractional translation and a frame's clip of two rectangles; a clip that is no region (turned)
// leaves the group to Cairo. Groups told that they draw in a few small boxes clear and composite
// only around those, whatever they end with. The next frame reuses the kept pixels (cleared), and
// a frame left with groups open is followed by a clean one.
TEST(CairoCanvas, LargeGroupsDrawWhatCairosOwnGroupsDraw) {
    const auto scene = [](yv::CairoCanvas& c) {
        c.beginFrame({CGRectMake(0, 0, 800, 500), CGRectMake(100, 520, 600, 280)}, UIColor(0.9, 0.9, 0.9, 1));
        c.translate(3.5, 2.25);
        c.beginGroup();
        c.fillRect({{10, 10}, {300, 200}}, UIColor(1, 0, 0, 1));
        c.fillEllipse({{150, 100}, {200, 250}}, UIColor(0, 0, 1, 0.8));
        c.beginGroupWithin({{20, 40}, {760, 700}});
        c.fillRect({{30, 60}, {250, 250}}, UIColor(0, 0.6, 0, 0.9), 24);
        c.endGroupWithShadow(UIColor(0, 0, 0, 0.6), {4, 6}, 8);
        c.fillRect({{0, 0}, {12, 12}}, UIColor(1, 1, 0, 1));  // outside the box, which ended with its group
        c.beginGroup();
        c.fillRect({{200, 250}, {120, 90}}, UIColor(1, 0.5, 0, 0.7));
        c.endGroupWithShadow(UIColor(0, 0, 0.3, 1), {0, 3}, 0);
        c.endGroup(0.5);
        c.save();
        c.translate(200, 200);
        c.concat(CGAffineTransformMakeRotation(0.3));
        c.clipToRect({{-100, -80}, {200, 160}});
        c.beginGroup();
        c.fillRect({{-150, -150}, {300, 300}}, UIColor(0.2, 0.4, 1, 1));
        c.endGroup(0.7);
        c.restore();
        // Groups over most of the canvas whose drawings lie in a few small boxes (an emitter's
        // particles): each ended another way.
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<CGRect> spots, drawn;
            for (int i = 0; i < 14; ++i)
                spots.push_back({{10.0 + (i * 53 + kind * 17) % 360, 5.0 + (i * 97 + kind * 31) % 330}, {9, 7}});
            for (const CGRect& r : spots) {
                const CGRect d = CGRectApplyAffineTransform(r, c.deviceTransform());
                drawn.push_back({{std::floor(d.origin.x), std::floor(d.origin.y)},
                                 {std::ceil(CGRectGetMaxX(d)) - std::floor(d.origin.x),
                                  std::ceil(CGRectGetMaxY(d)) - std::floor(d.origin.y)}});
            }
            c.beginGroupWithinDrawn({{0, 0}, {800, 700}}, drawn);
            for (size_t i = 0; i < spots.size(); ++i)
                c.fillEllipse(spots[i], UIColor(i % 2 ? 1 : 0.2, 0.7, kind * 0.3, 0.5 + 0.03 * i));
            if (kind == 0) c.endGroupWithShadow(UIColor(1, 1, 1, 1), {0, 2}, 0);        // whole pixels, unblurred
            if (kind == 1) c.endGroupWithShadow(UIColor(0, 0, 0, 0.7), {1, 1}, 6);      // blurred
            if (kind == 2) c.endGroupWithShadow(UIColor(0, 0, 0.5, 1), {0.3, 0.2}, 0);  // a fraction of a pixel
            if (kind == 3) c.endGroup(0.6);
        }
        c.endFrame();
    };
    const auto pixels = [](const yv::CairoCanvas& c) {
        return std::vector<uint32_t>(c.pixelData(),
                                     c.pixelData() + static_cast<size_t>(c.pixelWidth()) * c.pixelHeight());
    };
    yv::CairoCanvas cairos(400, 400, 2, {.makesLargeGroups = false});
    scene(cairos);
    const auto expected = pixels(cairos);
    EXPECT_EQ(cairos.largeGroupsMade(), 0u);
    yv::CairoCanvas own(400, 400, 2);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const uint64_t before = own.largeGroupsMade();
        scene(own);
        EXPECT_EQ(own.largeGroupsMade() - before, 7u)
            << "the outer, the boxed and the inner group, and the four over small drawings";
        const auto got = pixels(own);
        ASSERT_EQ(got.size(), expected.size());
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        if (frame == 1) {
            // Left with two groups open: the next frame drops them.
            own.beginGroup();
            own.beginGroup();
            own.fillRect({{0, 0}, {400, 400}}, UIColor(1, 0, 1, 1));
        }
    }
}

// Pictures drawn turned or skewed go through a mask of their destination's coverage: the same
// pixels as Cairo's clip of that destination gives, at any angle, size, alpha and sub-pixel place,
// under a frame's clip of two rectangles and in a large group of the canvas's own. What the mask
// would not give exactly is left to Cairo's clip, and must come out the same too: pictures across
// the canvas's edge or between the clip's rectangles, the tiled parts of resizable pictures, and
// everything under a clip that is no set of whole pixels (a rounded one).
namespace {
// Turned pictures as an emitter's sparks are, and skewed and resizable ones, scattered and
// overlapping over a canvas of 400 × 400 points: a soft disc and its rim, with transparent corners.
struct TurnedScene {
    struct Turned {
        double x, y, angle, size, alpha;
        bool skew = false, resizable = false;
    };
    std::shared_ptr<UIImage> disc, tiled;
    std::vector<Turned> pictures;

    TurnedScene() {
        std::vector<uint32_t> px(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double d = std::hypot(x - 15.5, y - 15.5);
                const auto a = static_cast<uint32_t>(std::clamp(255 - d * 16, 0.0, 255.0));
                px[y * 32 + x] = a << 24 | (a * 255 / 255) << 16 | (a * (x * 8) / 255) << 8 | (a * (y * 8) / 255);
            }
        disc = UIImage::imageWithPixels(32, 32, px, 2);
        tiled = disc->resizableImageWithCapInsets({4, 4, 4, 4}, UIImageResizingMode::Tile);
        uint64_t seed = 7;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
        };
        for (int i = 0; i < 200; ++i)
            pictures.push_back({next() * 420 - 10, next() * 420 - 10, (next() - 0.5) * 3, 2 + next() * 40,
                                i % 7 == 0 ? 1.0 : 0.1 + next() * 0.9, i % 11 == 0, i % 9 == 0});
        // Corners on pixels' edges and a hair's breadth off them, where Cairo's fixed point rounds.
        for (int i = 0; i < 40; ++i) {
            const double off = (i % 5 - 2) / 1024.0;
            pictures.push_back(
                {40.0 + (i % 8) * 40 + off, 60.0 + (i / 8) * 50 - off, M_PI / 2 * (1 + i % 3), 10.0 + i % 4, 0.5});
        }
    }

    // Draws them four times into a frame of two boxes: straight on the frame; in a group moved by
    // a fraction of a pixel; under a rounded clip; sampled linearly (as an emitter's particles
    // are), moved again. `together`: each pass at once through drawImages, else one by one.
    struct Drawn {
        std::vector<uint32_t> pixels;
        uint64_t throughCoverage = 0, sharedOut = 0;  // patches so painted
    };
    Drawn draw(double scale, bool together, const yv::CanvasOptions& options = {}) const {
        yv::CairoCanvas c(400, 400, scale, options);
        c.beginFrame(
            {CGRectMake(0, 0, 400 * scale, 250 * scale), CGRectMake(50 * scale, 260 * scale, 300 * scale, 140 * scale)},
            UIColor(0.2, 0.25, 0.3, 1));
        for (int pass = 0; pass < 4; ++pass) {
            c.save();
            if (pass == 1) {
                c.translate(0.25, 0.75);
                c.beginGroup();
            } else if (pass == 2) {
                c.clipToRect({{20, 20}, {300, 300}}, 40);
            } else if (pass == 3) {
                c.translate(0.5, 0.125);
                c.beginSampledLinearly();
            }
            std::vector<yv::Canvas::PlacedPicture> placed;
            for (const Turned& t : pictures) {
                const CGAffineTransform turn =
                    t.skew ? CGAffineTransform{1, 0.2, -0.4, 1, 0, 0} : CGAffineTransformMakeRotation(t.angle);
                const CGRect dest = t.resizable ? CGRectMake(-t.size, -t.size / 3, t.size * 2, t.size / 1.5)
                                                : CGRectMake(-t.size / 2, -t.size / 2, t.size, t.size);
                const CGAffineTransform at = CGAffineTransformConcat(turn, CGAffineTransformMakeTranslation(t.x, t.y));
                if (together) {
                    placed.push_back({t.resizable ? tiled.get() : disc.get(), at, dest, t.alpha});
                    continue;
                }
                c.save();
                c.concat(at);
                c.drawImage(t.resizable ? *tiled : *disc, dest, t.alpha);
                c.restore();
            }
            c.drawImages(placed);
            if (pass == 1) c.endGroup(0.8);
            if (pass == 3) c.endSampledLinearly();
            c.restore();
        }
        c.endFrame();
        return {
            std::vector<uint32_t>(c.pixelData(), c.pixelData() + static_cast<size_t>(c.pixelWidth()) * c.pixelHeight()),
            c.patchesPainted(yv::PatchPath::ThroughCoverage), c.patchesSharedOut()};
    }
};

size_t differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}
}  // namespace

TEST(CairoCanvas, TurnedPicturesGoThroughTheirCoverage) {
    // (PatchPainterTests hold the pixels of each to Cairo's clip's.) Most pictures of the first two
    // passes (the resizable ones' stretched parts each); none of the rounded clip's.
    EXPECT_GT(TurnedScene().draw(2, false).throughCoverage, 200u);
}

TEST(CairoCanvas, TurnedPicturesDrawnTogetherDrawWhatOneByOneDraws) {
    // The same pictures drawn together, as an emitter draws its particles: those painted through
    // their coverage are shared out by bands of rows, each band painting those within it; a box
    // across two bands, the pictures painted otherwise (tiled parts, under the rounded clip) and
    // every later one sharing a pixel with those are painted after them on this thread. Drawn at
    // four pixels a point, as a window at zoom 2 draws, and compared with one by one: every pixel
    // the same, and a good part of the pictures (scattered, overlapping) painted on the band
    // painters.
    const TurnedScene scene;
    const auto oneByOne = scene.draw(4, false, {.leastPixelsInBands = 1});
    const auto together = scene.draw(4, true, {.leastPixelsInBands = 1});
    EXPECT_EQ(oneByOne.sharedOut, 0u);
    EXPECT_GT(together.sharedOut, 100u);
    EXPECT_EQ(together.throughCoverage, oneByOne.throughCoverage) << "the same patches, each the same way";
    EXPECT_EQ(differingPixels(together.pixels, oneByOne.pixels), 0u);
    // Nothing shared out (bands off): the same pixels still.
    const auto alone = scene.draw(4, true, {.paintsInBands = false, .leastPixelsInBands = 1});
    EXPECT_EQ(differingPixels(alone.pixels, oneByOne.pixels), 0u);
    EXPECT_EQ(alone.sharedOut, 0u);
}

TEST(CairoCanvas, PicturesUnderRoundedClipsGoThroughTheClipsCoverage) {
    // Avatars under circles and cards under rounded corners, over a background, in a few ways: one
    // to one on whole pixels (through the coverage), at an alpha, scaled, moved off whole pixels,
    // see-through, in a group, under a clip of whole pixels (each of those left to Cairo's clip).
    // (PatchPainterTests hold the pixels of each to those of Cairo's clip.)
    std::vector<uint32_t> px(size_t(96) * 96);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = (i / 96) % 3 == 0 ? 0x80 : 0xFF, c = uint32_t(i * 2654435761u >> 8);
        px[i] = a << 24 | std::min(a, c >> 16 & 0xFF) << 16 | std::min(a, c >> 8 & 0xFF) << 8 | std::min(a, c & 0xFF);
    }
    const auto photo = UIImage::imageWithPixels(96, 96, px, 4);  // 24 points at four pixels a point
    const auto throughClipCoverage = [](const yv::CairoCanvas& c) {
        return c.patchesPainted(yv::PatchPath::ClipCoverageOneToOne) +
               c.patchesPainted(yv::PatchPath::ClipCoverageInBands) +
               c.patchesPainted(yv::PatchPath::ClipCoverageClipped);
    };
    yv::CairoCanvas c(200, 120, 4);
    c.fillRect({{0, 0}, {200, 120}}, UIColor(0.9, 0.95, 1, 1));
    struct Avatar {
        CGRect dest;
        double radius, alpha;
        bool group;
    };
    const Avatar avatars[] = {{{{4, 4}, {24, 24}}, 12, 1, false},    {{{32, 4}, {24, 24}}, 5, 1, false},
                              {{{60, 4}, {24, 24}}, 12, 0.7, false}, {{{88, 4}, {30, 30}}, 15, 1, false},
                              {{{4.1, 40}, {24, 24}}, 12, 1, false}, {{{32, 40}, {24, 24}}, 12, 1, true},
                              {{{60, 40}, {24, 24}}, 0, 1, false},   {{{88.25, 40.5}, {24, 24}}, 12, 1, false}};
    std::vector<Avatar> all(std::begin(avatars), std::end(avatars));
    // And more, one to one, at other places and radii.
    for (int i = 0; i < 12; ++i) all.push_back({{{4 + 16.25 * i, 72 + 0.5 * (i % 4)}, {24, 24}}, 2.0 + i, 1, false});
    for (const Avatar& a : all) {
        c.save();
        if (a.group) c.beginGroup();
        c.clipToRect(a.dest, a.radius);
        c.drawImage(*photo, a.dest, a.alpha);
        if (a.group) c.endGroup(0.9);
        c.restore();
    }
    // A small picture in the rounded corner of a large card (the card's clip, not the picture's,
    // gives the coverage).
    c.save();
    c.clipToRect({{122, 4}, {76, 60}}, 10);
    c.drawImage(*photo, {{122, 4}, {24, 24}});
    c.restore();
    // The first two, the one at 88.25 × 40.5 points (whole pixels at four a point), the twelve and
    // the card's.
    EXPECT_EQ(throughClipCoverage(c), 16u);

    // In a window's frame, avatars of 192 pixels shown at 160 (scaled as drawn) go through the
    // coverage too; outside a window's frames a scaled picture never does (its samples may move
    // by a rounding step, and the tour's pictures stay the same).
    struct Ahead {
        ~Ahead() { yv::CairoCanvas::setScalesLargePicturesAhead(false); }
    } ahead;
    std::vector<std::shared_ptr<UIImage>> large;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint32_t> ramp(size_t(192) * 192);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 192; ++x)
                ramp[size_t(y) * 192 + x] =
                    0xFF000000u | uint32_t((x * 8 + i) % 256) << 16 | uint32_t((y * 8) % 256) << 8;
        large.push_back(UIImage::imageWithPixels(192, 192, std::move(ramp), 1));
    }
    for (bool windowsFrame : {false, true}) {
        yv::CairoCanvas::setScalesLargePicturesAhead(windowsFrame);
        yv::CairoCanvas framed(200, 60, 4);
        framed.beginFrame({}, UIColor(1, 1, 1, 1));
        for (int i = 0; i < 4; ++i) {
            framed.save();
            framed.clipToRect({{4 + 48.0 * i, 4}, {40, 40}}, 20);
            framed.drawImage(*large[size_t(i)], {{4 + 48.0 * i, 4}, {40, 40}});
            framed.restore();
        }
        framed.endFrame();
        EXPECT_EQ(throughClipCoverage(framed), windowsFrame ? 4u : 0u);
        EXPECT_EQ(framed.patchesPainted(yv::PatchPath::ClipCoverageClipped), windowsFrame ? 4u : 0u);
    }
    yv::DrawingRenderer::waitUntilIdle();
    yv::RunLoop::main().runUntilIdle();
}

// Sampled linearly (an emitter's particles), a picture turned and shown at a quarter of its pixels
// takes each pixel from its four nearest, as Cairo's bilinear filter does, instead of averaging a
// box of them (the good filter: a kernel made for each picture, some 40 µs a spark); outside the
// scope it is averaged again.
TEST(CairoCanvas, PicturesSampledLinearlyTakeTheirFourNearestPixels) {
    // Black and white columns a pixel wide: averaged they are grey, sampled they are not.
    std::vector<uint32_t> px(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px[y * 32 + x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    const auto stripes = UIImage::imageWithPixels(32, 32, px, 1);
    const CGRect dest = CGRectMake(-4, -4, 8, 8);
    const auto draw = [&](bool linearly) {
        auto c = std::make_unique<yv::CairoCanvas>(24, 24, 1);
        c->translate(12, 12);
        c->concat(CGAffineTransformMakeRotation(0.3));
        if (linearly) c->beginSampledLinearly();
        c->drawImage(*stripes, dest, 0.9);
        if (linearly) c->endSampledLinearly();
        c->endFrame();
        return std::vector<uint32_t>(c->pixelData(), c->pixelData() + 24 * 24);
    };
    // Cairo itself: the picture clipped to its place and sampled with the bilinear filter.
    std::vector<uint32_t> expected(24 * 24, 0);
    {
        cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                                                      CAIRO_FORMAT_ARGB32, 24, 24, 24 * 4);
        cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                                      CAIRO_FORMAT_ARGB32, 32, 32, 32 * 4);
        cairo_t* cr = cairo_create(target);
        cairo_translate(cr, 12, 12);
        cairo_rotate(cr, 0.3);
        cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
        cairo_clip(cr);
        cairo_translate(cr, dest.origin.x, dest.origin.y);
        cairo_scale(cr, dest.size.width / 32, dest.size.height / 32);
        cairo_set_source_surface(cr, source, 0, 0);
        // (Its edge pixels repeated outward, as the canvas paints a picture.)
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr, 0.9);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_destroy(target);
    }
    const auto linear = draw(true), averaged = draw(false);
    size_t differing = 0, fromAverage = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        differing += linear[i] != expected[i];
        fromAverage += averaged[i] != linear[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(fromAverage, 20u);
}

TEST(CairoCanvas, TextIsDrawnWhereItIsMeasured) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(20);
    style.alignment = NSTextAlignment::Center;
    yv::CairoCanvas c(200, 40, 1);
    yv::AttributedText text = {{"中中", nullptr, nullptr}};
    c.drawText(text, {{0, 0}, {200, 40}}, style);
    // Two 20-point characters centred in 200 points: ink only between x = 80 and 120.
    int minX = 1000, maxX = -1, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (alphaAt(c, x, y) > 0) minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_GE(minX, 80);
    EXPECT_LE(maxX, 120);
    EXPECT_GT(maxX, 110);
    EXPECT_LT(maxY, static_cast<int>(std::ceil(style.font->lineHeight())));

    // Clipping keeps the ink inside the rectangle's sides.
    yv::TextStyle clip = style;
    clip.alignment = NSTextAlignment::Left;
    clip.lineBreakMode = NSLineBreakMode::ByClipping;
    clip.numberOfLines = 1;
    yv::CairoCanvas clipped(200, 40, 1);
    clipped.drawText({{"悠维问答社区欢迎你", nullptr, nullptr}}, {{10, 0}, {50, 40}}, clip);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(alphaAt(clipped, x, y), 0);
        for (int x = 60; x < 200; ++x) EXPECT_EQ(alphaAt(clipped, x, y), 0);
    }
}

// A line shortened at its end shows the same ellipsis whether the text it leaves out begins with
// a Chinese character or a Latin letter: its last dot stands at one height in both.
TEST(CairoCanvas, AShortenedLineEndsWithTheSameEllipsisWhateverItLeavesOut) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(14.5);
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    style.numberOfLines = 1;
    const int scale = 4, width = 64, height = 20;
    // The rows of the rightmost blob of ink (the ellipsis's last dot): the columns of ink from the
    // line's right end to the first column without any.
    auto lastDotRows = [&](const std::string& text) {
        yv::CairoCanvas c(width, height, scale);
        c.drawText({{text, nullptr, nullptr}}, {{0, 0}, {width, height}}, style);
        const int w = width * scale, h = height * scale;
        std::pair<int, int> rows{h, -1};
        for (int x = w - 1; x >= 0; --x) {
            int top = h, bottom = -1;
            for (int y = 0; y < h; ++y)
                if (alphaAt(c, x, y) > 64) top = std::min(top, y), bottom = std::max(bottom, y);
            if (bottom < 0 && rows.second >= 0) break;
            if (bottom >= 0) rows = {std::min(rows.first, top), std::max(rows.second, bottom)};
        }
        return rows;
    };
    const auto chinese = lastDotRows("文艺青年阿哲"), latin = lastDotRows("数码控Leo");
    ASSERT_GE(chinese.second, 0);
    ASSERT_GE(latin.second, 0);
    EXPECT_LT(chinese.second - chinese.first, 14.5 * scale / 4) << "a dot, not a character";
    EXPECT_NEAR(chinese.first, latin.first, 1);
    EXPECT_NEAR(chinese.second, latin.second, 1);
}

namespace {
// A small screen: a card with a shadow, border and rounded corners, a stretchable badge, a
// title in two fonts and colours, wrapped CJK text truncated on its second line, a dot and a
// divider line.
std::unique_ptr<yv::CairoCanvas> drawScene() {
    auto c = std::make_unique<yv::CairoCanvas>(160, 120, 2);
    c->fillRect({{0, 0}, {160, 120}}, UIColor(0.95, 0.95, 0.95));
    c->drawShadow({{10, 10}, {140, 100}}, UIColor(0, 0, 0, 0.4), {0, 2}, 4, 8);
    c->fillRect({{10, 10}, {140, 100}}, UIColor(1, 1, 1), 8);
    c->strokeRect({{10.5, 10.5}, {139, 99}}, UIColor(0.8, 0.8, 0.8), 1, 8);

    std::vector<uint32_t> badge(8 * 8, 0xFFFF9F00);
    for (int i = 0; i < 8; ++i) badge[i] = badge[56 + i] = badge[i * 8] = badge[i * 8 + 7] = 0xFFC06000;
    auto badgeImage = UIImage::imageWithPixels(8, 8, badge, 2)->stretchableImageWithLeftCapWidth(2, 2);
    c->drawImage(*badgeImage, {{110, 18}, {32, 14}});

    yv::TextStyle title;
    title.font = UIFont::boldSystemFontOfSize(14);
    title.color = UIColor::colorWithRed(0.2, 0.2, 0.2);
    c->drawText(
        {{"悠维 ", nullptr, nullptr}, {"LV5", UIFont::boldSystemFontOfSize(10), UIColor::colorWithRed(1, 0.62, 0)}},
        {{18, 16}, {90, 20}}, title);

    yv::TextStyle body;
    body.font = UIFont::systemFontOfSize(12);
    body.color = UIColor::colorWithRed(0.4, 0.4, 0.4);
    body.numberOfLines = 2;
    body.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    c->drawText({{"悠维是一个问答社区，大家在这里提问、回答，分享知识与经验。Every day brings new questions.", nullptr,
                  nullptr}},
                {{18, 40}, {124, 40}}, body);

    c->drawLine({18, 84.5}, {142, 84.5}, UIColor(0.85, 0.85, 0.85), 1);
    c->fillEllipse({{18, 90}, {12, 12}}, UIColor(0.9, 0, 0.36));
    c->save();
    c->translate(36, 90);
    c->clipToRect({{0, 0}, {40, 12}}, 6);
    c->fillRect({{0, 0}, {40, 12}}, UIColor(0.43, 0.53, 0.63));
    c->restore();
    return c;
}
}  // namespace

TEST(CairoCanvas, SceneMatchesGolden) {
    auto canvas = drawScene();
    auto actual = canvas->snapshot();
    ASSERT_TRUE(actual);
    EXPECT_EQ(actual->pixelWidth(), 320);
    EXPECT_EQ(actual->pixelHeight(), 240);

    EXPECT_EQ(testenv::compareWithGolden(*canvas, "platform/graphics", "canvas_scene"), "");
}
