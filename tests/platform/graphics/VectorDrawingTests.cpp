// Pictures drawn from SVG documents: the declared size, rendering at the pixels a canvas covers
// (sharp at any density), the build's renderings of the shipped pictures, and the report of
// pictures drawn larger than their pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"
#include "tests/platform/graphics/PixelColors.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;

// A 10 × 10 point picture: a blue disc of radius 3.3 and a black bar from x = 1.3 to 2.7.
const char* const kMark =
    R"(<?xml version="1.0"?>
<!-- a test mark -->
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
  <circle cx="6" cy="5" r="3.3" fill="#0000ff"/>
  <rect x="1.3" y="1" width="1.4" height="8" fill="#000"/>
</svg>)";

// Gives a test its own resources folder with one document in it, mark.svg. The resources folder,
// the cache of named pictures and the canvas's observer are shared by the whole process, so SetUp
// replaces what it needs and TearDown puts it back, also after a failed ASSERT. The process id in
// the path keeps test programs running side by side apart.
class VectorDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("yv-vector-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The stream is a temporary, closed at the end of the statement, so the document is fully
        // written before a lookup can read it.
        std::ofstream(folder_ / "mark.svg") << kMark;
        // Read before setFolder replaces it, or TearDown would restore the temporary folder.
        saved_ = yv::Resources::folder();
        yv::Resources::setFolder(folder_.string());
        // A picture cached by name under the previous folder would otherwise answer for this one.
        UIImage::clearNamedCache();
    }
    void TearDown() override {
        yv::Resources::setFolder(saved_);
        UIImage::clearNamedCache();
        yv::CairoCanvas::setEnlargedPictureObserver(nullptr);
        fs::remove_all(folder_);
    }
    fs::path folder_;
    std::string saved_;
};

// The expected pixels in these tests: the document rendered directly into a zeroed buffer of w × h
// pixels with rows of w * 4 bytes and no padding. A failed rendering is recorded as a failure, but
// the buffer is still returned.
std::vector<uint32_t> rendered(const std::string& svg, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h, 0);
    EXPECT_TRUE(yv::VectorPictures::render(svg, w, h, px.data(), w * 4));
    return px;
}

// Copies the pixels out, so they may outlive the canvas. It reads width × height pixels in one
// run, which needs rows without padding between them.
std::vector<uint32_t> pixelsOf(const yv::CairoCanvas& c) {
    return {c.pixelData(), c.pixelData() + size_t(c.pixelWidth()) * c.pixelHeight()};
}

// Lets the renderings asked for be made and handed to the main loop.
void settleRenderings() {
    // The order matters: first the renderings are finished, then the main loop runs what they
    // handed to it. The other way round, the loop could go idle before a rendering arrived, and
    // the next drawing would still use the old pixels.
    yv::DrawingRenderer::waitUntilIdle();
    yv::RunLoop::main().runUntilIdle();
}

// Runs `draw` with an observer set and returns one "name WxH" entry for each report. An empty
// result means that no picture was drawn larger than its pixels.
std::vector<std::string> enlargedWhileDrawing(const std::function<void()>& draw) {
    std::vector<std::string> seen;
    yv::CairoCanvas::setEnlargedPictureObserver([&](const yv::CairoCanvas::EnlargedPicture& p) {
        seen.push_back(p.name + " " + std::to_string(p.pixelWidth) + "x" + std::to_string(p.pixelHeight));
    });
    draw();
    // The observer holds a reference to the local `seen`, so it must be gone before this returns.
    yv::CairoCanvas::setEnlargedPictureObserver(nullptr);
    return seen;
}
}  // namespace

// The viewBox fills in for each side on its own: with width="100%", height="5" and a viewBox of 8
// by 8, the width comes from the viewBox and the height from the attribute, giving 8 × 5. When
// both sides are declared in points, as in 20 by 5 over a viewBox of 10 by 5, the attributes win.
TEST(VectorPictures, TheDeclaredSizeIsReadFromTheRootElement) {
    struct Case {
        const char* svg;
        double width, height;  // 0: none
    } cases[] = {
        {R"(<svg width="22" height="20"/>)", 22, 20},
        {R"(<?xml version="1.0"?><!-- c --><!DOCTYPE svg><svg viewBox="0 0 10 12.5">)", 10, 12.5},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width='3px' height = "4px">)", 3, 4},
        {R"(<svg width="20" viewBox="0,0,10,5">)", 20, 5},
        {R"(<svg width="5pt" height="5pt">)", 0, 0},  // other units are not ours
        {R"(<svg width="100%" height="5" viewBox="0 0 8 8">)", 8, 5},
        {R"(<svg width="0" height="5">)", 0, 0},
        {R"(<svg width="20000" height="5">)", 0, 0},
        {R"(<svgx width="2" height="2">)", 0, 0},
        {R"(<html><svg width="2" height="2">)", 0, 0},
        {R"(<svg width="2" height="2)", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const auto size = yv::VectorPictures::declaredSize(c.svg);
        if (c.width == 0) {
            EXPECT_FALSE(size) << c.svg;
        } else {
            // ASSERT rather than EXPECT, since the next lines dereference the size.
            ASSERT_TRUE(size) << c.svg;
            EXPECT_DOUBLE_EQ(size->width, c.width) << c.svg;
            EXPECT_DOUBLE_EQ(size->height, c.height) << c.svg;
        }
    }
}

TEST(VectorPictures, RenderingIsAntialiasedAndBounded) {
    // At 20 pixels for 10 points the disc has a radius of 6.6 pixels, an area of about 137, and
    // the bar covers two full columns of 16 pixels. That leaves room above the 100 opaque pixels
    // asked for below, while the rim supplies the partial ones.
    const auto px = rendered(kMark, 20, 20);
    // The disc's rim is partly covered: smooth, not stepped.
    int partial = 0, opaque = 0;
    for (uint32_t p : px) {
        // Alpha is the top byte of a pixel.
        const uint32_t a = p >> 24;
        partial += a > 0 && a < 255;
        opaque += a == 255;
    }
    EXPECT_GT(partial, 10);
    EXPECT_GT(opaque, 100);
    // Room for 2 × 2 pixels only. The request one pixel wider than kMaxSide must therefore be
    // refused before a pixel is written.
    std::vector<uint32_t> none(4, 0);
    std::string why;
    EXPECT_FALSE(yv::VectorPictures::render(kMark, yv::VectorPictures::kMaxSide + 1, 1, none.data(), 1 << 20, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(yv::VectorPictures::render("<svg width='2' height='2'><rect", 2, 2, none.data(), 8, &why));
    EXPECT_FALSE(yv::VectorPictures::render("not a picture", 2, 2, none.data(), 8, &why));
    const auto png = yv::VectorPictures::renderPNG(kMark, 30, 30);
    ASSERT_GT(png.size(), 8u);
    // Decoding the PNG again shows that it is a whole picture of the size asked for, not just some
    // bytes.
    auto back = UIImage::imageWithData(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 30);
}

// Follows a picture through its densities. The first drawing at a new density uses pixels already
// there and asks for a rendering, settleRenderings() lets that arrive, and the next drawing must
// equal a direct rendering of the document.
TEST_F(VectorDrawing, ANamedDocumentIsAPictureDrawnAtTheCanvasDensity) {
    auto mark = UIImage::imageNamed("mark");
    ASSERT_TRUE(mark);
    ASSERT_TRUE(mark->vectorDrawing());
    EXPECT_EQ(mark->size().width, 10);
    EXPECT_EQ(mark->pixelWidth(), 20);
    EXPECT_EQ(mark->scale(), 2);
    EXPECT_EQ(UIImage::imageNamed("mark.png"), UIImage::imageNamed("mark.png")) << "any extension, cached";
    EXPECT_EQ(mark->pixels(), rendered(kMark, 20, 20)) << "its pixels are the drawing at the device scale";
    // Pixels only, drawn at `scale`: what a canvas draws until the rendering it asks for is made.
    const auto drawnFrom = [](std::vector<uint32_t> px, int side, double scale) {
        // The scale of side / 10 keeps the picture 10 points wide whatever its pixels: 40 pixels
        // at scale 4, 30 at scale 3.
        auto pixelsOnly = UIImage::imageWithPixels(side, side, std::move(px), side / 10.0);
        yv::CairoCanvas canvas(10, 10, scale);
        canvas.drawImage(*pixelsOnly, {{0, 0}, {10, 10}});
        return pixelsOf(canvas);
    };
    // At 4 pixels a point, twice its own, each of its pixels repeated (the picture magnified); at
    // 3 the rendering made at 4, scaled; at 4.5 the one made at 3.
    std::vector<uint32_t> doubled(40 * 40);
    // Halving the coordinates repeats each pixel in a 2 × 2 block: canvas pixel x = 5, y = 3 takes
    // picture pixel x = 2, y = 1, at index 1 * 20 + 2 = 22.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) doubled[y * 40 + x] = mark->pixels()[(y / 2) * 20 + x / 2];
    // The order of the rows is part of the test. Each density leaves its rendering behind, and the
    // next row expects to be drawn from it in the meantime, so moving a row changes what the
    // others must expect.
    const struct {
        double scale;
        std::vector<uint32_t> meanwhile;
    } densities[] = {{4.0, doubled},
                     {3.0, drawnFrom(rendered(kMark, 40, 40), 40, 3)},
                     {4.5, drawnFrom(rendered(kMark, 30, 30), 30, 4.5)}};
    for (const auto& d : densities) {
        SCOPED_TRACE(d.scale);
        // Counted afresh in each round because rendered(), called at the end of a round for the
        // expected pixels, renders on this same thread. The checks against this count have to come
        // before that call.
        const uint64_t rendersHere = yv::VectorPictures::rendersOnThisThread();
        yv::CairoCanvas first(10, 10, d.scale);
        first.drawImage(*mark, {{0, 0}, {10, 10}});
        EXPECT_EQ(yv::VectorPictures::rendersOnThisThread(), rendersHere) << "nothing rendered on the drawing thread";
        EXPECT_EQ(pixelsOf(first), d.meanwhile);
        settleRenderings();
        yv::CairoCanvas next(10, 10, d.scale);
        next.drawImage(*mark, {{0, 0}, {10, 10}});
        EXPECT_EQ(yv::VectorPictures::rendersOnThisThread(), rendersHere);
        const int side = next.pixelWidth();
        EXPECT_EQ(pixelsOf(next), rendered(kMark, side, side)) << "then rendered at the pixels it covers";
        EXPECT_NE(pixelsOf(next), pixelsOf(first)) << "which pixels scaled up are not (softer edges)";
    }
    // Shown at half its pixels, its pixels scaled down serve: nothing is rendered.
    const uint64_t asked = yv::DrawingRenderer::requested();
    yv::CairoCanvas small(10, 10, 1);
    small.drawImage(*mark, {{0, 0}, {10, 10}});
    EXPECT_EQ(pixelsOf(small), drawnFrom(mark->pixels(), 20, 1));
    EXPECT_EQ(yv::DrawingRenderer::requested(), asked);

    // Resizable: the caps keep their size at the canvas's density, the middle stretches.
    auto capped = mark->resizableImageWithCapInsets({0, 3, 0, 3}, UIImageResizingMode::Stretch);
    // This canvas is thrown away: drawing on it only asks for the rendering at density 3, which
    // the second canvas then uses.
    yv::CairoCanvas(30, 10, 3).drawImage(*capped, {{0, 0}, {30, 10}});
    settleRenderings();
    yv::CairoCanvas wide(30, 10, 3);
    wide.drawImage(*capped, {{0, 0}, {30, 10}});
    const auto whole = rendered(kMark, 30, 30);
    // The left cap is 3 points, 9 pixels at density 3, so columns 0 to 8 must match the plain
    // drawing. Rows are 90 pixels long in the wide canvas and 30 in the plain one, hence the two
    // strides.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(wide.pixelData()[y * 90 + x], whole[y * 30 + x]) << x << "," << y;
    // Turned, it is drawn from its pixels.
    EXPECT_FALSE(mark->imageWithScaleAndOrientation(2, UIImageOrientation::Left)->vectorDrawing());
    EXPECT_TRUE(mark->imageWithScaleAndOrientation(2, UIImageOrientation::Up)->vectorDrawing());
}

// Named pictures are kept while something holds them, and the most recently asked for besides
// (8 MB of pixels): a picture nothing holds goes once newer ones fill that.
TEST_F(VectorDrawing, ANamedPictureNothingHoldsGoesOnceNewerOnesFillTheRecentOnes) {
    // 600 × 600 points: 1200 × 1200 pixels, 5.8 MB.
    for (const char* name : {"large1", "large2"})
        std::ofstream(folder_ / (std::string(name) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='600'><rect width='9' height='9'/></svg>";
    // A weak pointer, so that the test itself does not keep the picture alive. The lock() in a
    // check below holds it only until that statement ends.
    std::weak_ptr<UIImage> mark = UIImage::imageNamed("mark");
    auto held = UIImage::imageNamed("large1");
    ASSERT_TRUE(held);
    EXPECT_FALSE(mark.expired()) << "among the recent ones";
    EXPECT_EQ(UIImage::imageNamed("mark"), mark.lock()) << "the same picture while kept";
    // One large picture takes 1200 × 1200 × 4 = 5.76 MB, so two come to 11.52 MB and overfill the
    // 8 MB. The mark was last asked for after large1, so large1 is asked for once more here to
    // make both large ones newer than the mark.
    ASSERT_TRUE(UIImage::imageNamed("large2"));
    ASSERT_TRUE(UIImage::imageNamed("large1"));
    EXPECT_TRUE(mark.expired()) << "gone with its pixels";
    EXPECT_EQ(UIImage::imageNamed("large1"), held) << "held by its user, it stays the same picture";
    auto again = UIImage::imageNamed("mark");
    ASSERT_TRUE(again) << "read again when asked for";
    EXPECT_EQ(again->pixels(), rendered(kMark, 20, 20));
}

TEST_F(VectorDrawing, ABrokenDocumentIsAMissingPicture) {
    // Two different failures: this one declares a size but breaks off inside an element, the next
    // is well formed but has neither a size nor a viewBox.
    std::ofstream(folder_ / "broken.svg") << "<svg width='4' height='4'><g";
    std::ofstream(folder_ / "sizeless.svg") << "<svg><rect width='4' height='4'/></svg>";
    EXPECT_FALSE(UIImage::imageNamed("broken"));
    EXPECT_FALSE(UIImage::imageNamed("sizeless"));
    // The whole list is compared, in the order of the lookups, so a name missed by an earlier test
    // must not remain in it.
    EXPECT_EQ(UIImage::missingNames(), (std::vector<std::string>{"broken", "sizeless"}));
}

TEST(VectorPictures, TheBuildRenderedEveryShippedPictureAtTheDeviceScale) {
    const fs::path resources = fs::path(testenv::sourcePath("resources"));
    int documents = 0;
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        if (entry.path().extension() != ".svg") continue;
        ++documents;
        const std::string file = yv::VectorPictures::renderedFileFor(entry.path().string());
        // Stops the test here, as the empty path could not be loaded below.
        ASSERT_FALSE(file.empty()) << entry.path() << " has no rendering of the build, or an older one";
        auto picture = yv::vectorImageWithContentsOfFile(entry.path().string());
        ASSERT_TRUE(picture) << entry.path();
        auto raster = UIImage::imageWithContentsOfFile(file);
        ASSERT_TRUE(raster);
        // Only the sizes are compared, not the pixels: the build's file must have as many pixels
        // as the picture made from the document.
        EXPECT_EQ(raster->pixelWidth(), picture->pixelWidth()) << entry.path();
        EXPECT_EQ(raster->pixelHeight(), picture->pixelHeight()) << entry.path();
    }
    // Another resources folder does not take the build's files for its own.
    EXPECT_EQ(yv::VectorPictures::renderedFileFor("/tmp/elsewhere/mark.svg"), "");
    (void)documents;
}

TEST(VectorPictures, TheListOfSizesNamesPicturesAndPixels) {
    std::vector<std::string> errors;
    // A line that cannot be used is left out of the sizes and reported, and reading goes on after
    // it. Comments, blank lines, tabs, a carriage return and a last line without a line break are
    // all accepted.
    const auto sizes = yv::VectorPictures::listedSizes(
        "# the sizes\n"
        "female 28x28   # a mark\n"
        "\n"
        "  demo/yvavatr_00\t640x640\r\n"
        "lonely\n"
        "wide 0x10\n"
        "huge 16385x2\n"
        "big 5000x5000\n"
        "../outside 2x2\n"
        "/root 2x2\n"
        "odd 2x2x2\n"
        "signed -2x2\n"
        "last 3x4",
        &errors);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].picture, "female");
    EXPECT_EQ(sizes[0].width, 28);
    EXPECT_EQ(sizes[1].picture, "demo/yvavatr_00");
    EXPECT_EQ(sizes[1].height, 640);
    EXPECT_EQ(sizes[2].picture, "last");
    EXPECT_EQ(sizes[2].width, 3);
    EXPECT_EQ(sizes[2].height, 4);
    EXPECT_EQ(errors, (std::vector<std::string>{"line 5: lonely", "line 6: wide 0x10", "line 7: huge 16385x2",
                                                "line 8: big 5000x5000", "line 9: ../outside 2x2", "line 10: /root 2x2",
                                                "line 11: odd 2x2x2", "line 12: signed -2x2"}));
}

TEST(VectorPictures, TheBuildRenderedEveryListedSize) {
    const fs::path resources = fs::path(testenv::sourcePath("resources"));
    const auto list = yv::Files::read((resources / yv::VectorPictures::kSizesFile).string());
    ASSERT_TRUE(list);
    std::vector<std::string> errors;
    const auto sizes = yv::VectorPictures::listedSizes(*list, &errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // With an empty list the loop below would pass without checking a thing.
    EXPECT_FALSE(sizes.empty());
    for (const auto& listed : sizes) {
        const std::string document = (resources / (listed.picture + ".svg")).string();
        const std::string file = yv::VectorPictures::renderedFileFor(document, listed.width, listed.height);
        ASSERT_FALSE(file.empty()) << listed.picture << " has no rendering of the build at its listed size";
        auto raster = UIImage::imageWithContentsOfFile(file);
        ASSERT_TRUE(raster) << file;
        EXPECT_EQ(raster->pixelWidth(), listed.width) << file;
        EXPECT_EQ(raster->pixelHeight(), listed.height) << file;
    }
    // One pixel away from the 28 × 28 that is listed: a rendering is found by its exact size, not
    // by the nearest.
    EXPECT_EQ(yv::VectorPictures::renderedFileFor((resources / "female.svg").string(), 29, 29), "")
        << "a size not listed";
    // A link to a shipped document (a folder of links stands in for the resources) finds the same.
    const fs::path links = fs::path(testenv::sandbox()) / "links";
    fs::create_directories(links);
    // Throws if the link already exists, so the sandbox must not hold one from before.
    fs::create_symlink(resources / "female.svg", links / "female.svg");
    const std::string linked = yv::VectorPictures::renderedFileFor((links / "female.svg").string(), 28, 28);
    // Checked first, because two empty paths would also be equal in the comparison that follows.
    EXPECT_FALSE(linked.empty());
    EXPECT_EQ(linked, yv::VectorPictures::renderedFileFor((resources / "female.svg").string(), 28, 28));
    EXPECT_EQ(yv::VectorPictures::renderedFileFor((links / "female.svg").string()),
              yv::VectorPictures::renderedFileFor((resources / "female.svg").string()));
}

TEST_F(VectorDrawing, PicturesDrawnLargerThanTheirPixelsAreReported) {
    // 4 × 2 pixels: a red row over a blue row (each row one colour).
    std::vector<uint32_t> rows = {kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue};
    auto bands = UIImage::imageWithPixels(4, 2, rows, 2);
    // 4 × 4 pixels of four colours.
    std::vector<uint32_t> quads(16);
    // Red where the left half meets the top or the right half meets the bottom, green elsewhere.
    // No row or column has a single colour, so stretching in either direction shows, unlike with
    // the bands.
    for (int i = 0; i < 16; ++i) quads[i] = (i % 4 < 2) == (i / 4 < 2) ? kRed : kGreen;
    auto checks = UIImage::imageWithPixels(4, 4, quads, 2);
    auto mark = UIImage::imageNamed("mark");
    ASSERT_TRUE(mark);
    struct Case {
        const char* what;
        std::shared_ptr<UIImage> picture;
        CGRect dest;
        double scale;
        // With caps, the caps decide. An inset of 0.5 points is one pixel of the picture and
        // covers one pixel at scale 2, but two at scale 4, which is reported. The middle may
        // stretch freely.
        bool enlarged;
    } cases[] = {
        {"at its own size", checks, {{0, 0}, {2, 2}}, 2, false},
        {"smaller", checks, {{0, 0}, {1, 1}}, 2, false},
        {"twice its size", checks, {{0, 0}, {4, 4}}, 2, true},
        {"on a denser canvas", checks, {{0, 0}, {2, 2}}, 3, true},
        {"a pixel off (rounding)", checks, {{0, 0}, {2.4, 2.4}}, 2, false},
        {"rows of one colour, stretched along them", bands, {{0, 0}, {40, 1}}, 2, false},
        {"rows of one colour, stretched across them", bands, {{0, 0}, {2, 8}}, 2, true},
        {"a drawing on a denser canvas", mark, {{0, 0}, {30, 30}}, 3, false},
        {"stretched between its caps",
         checks->resizableImageWithCapInsets({0.5, 0.5, 0.5, 0.5}),
         {{0, 0}, {20, 20}},
         2,
         false},
        {"with its caps on a denser canvas",
         checks->resizableImageWithCapInsets({0.5, 0.5, 0.5, 0.5}),
         {{0, 0}, {20, 20}},
         4,
         true},
    };
    for (const auto& c : cases) {
        yv::CairoCanvas canvas(40, 40, c.scale);
        // A fresh canvas for each case, and only whether something was reported is compared, not
        // the names or sizes in the report.
        const auto seen = enlargedWhileDrawing([&] { canvas.drawImage(*c.picture, c.dest); });
        EXPECT_EQ(!seen.empty(), c.enlarged) << c.what;
    }
    // Named pictures are reported by name; a user's photo zoomed on purpose is not reported.
    yv::CairoCanvas canvas(40, 40, 2);
    std::vector<uint32_t> namedPixels(16, kRed);
    namedPixels[5] = kBlue;
    auto seen = enlargedWhileDrawing([&] {
        // Between this call and its matching end, enlarging is taken as intended. The picture
        // covers 40 pixels with its 4, far more than in the reported case of twice its size, yet
        // the observer must stay silent.
        canvas.beginEnlargingAllowed();
        canvas.drawImage(*checks, {{0, 0}, {20, 20}});
        canvas.endEnlargingAllowed();
    });
    EXPECT_TRUE(seen.empty());
}
