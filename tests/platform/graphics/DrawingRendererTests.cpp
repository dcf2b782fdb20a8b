// Pictures drawn from documents at other sizes than their own pixels: which pixels serve, the
// renderings asked for and made off the drawing thread, the last rendering drawn meanwhile, the
// disk cache and the sizes the build rendered.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/PictureCache.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"
#include "tests/platform/graphics/PixelColors.h"
#include "tests/support/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;
namespace renderer = yv::DrawingRenderer;

// 10 × 10 points of detail: a disc and a bar.
const char* const kDetailed =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
  <circle cx="6" cy="5" r="3.3" fill="#0000ff"/><rect x="1.3" y="1" width="1.4" height="8" fill="#000"/>
</svg>)";
// 20 × 2 points whose every row is one colour: a red line over a blue one.
const char* const kBands =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="2">
  <rect width="20" height="1" fill="#f00"/><rect y="1" width="20" height="1" fill="#00f"/>
</svg>)";

class DrawingRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("yv-renderer-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "detailed.svg") << kDetailed;
        std::ofstream(folder_ / "bands.svg") << kBands;
        saved_ = yv::Resources::folder();
        yv::Resources::setFolder(folder_.string());
        UIImage::clearNamedCache();
    }
    void TearDown() override {
        renderer::setRequestObserver(nullptr);
        renderer::waitUntilIdle();
        yv::Resources::setFolder(saved_);
        UIImage::clearNamedCache();
        fs::remove_all(folder_);
    }
    // The picture loaded afresh (a new picture, as in a new process).
    static std::shared_ptr<UIImage> fresh(const std::string& name) {
        UIImage::clearNamedCache();
        return UIImage::imageNamed(name);
    }
    static void settle() {
        renderer::waitUntilIdle();
        yv::RunLoop::main().runUntilIdle();
    }
    fs::path folder_;
    std::string saved_;
};

// Asks for a rendering as a canvas does when it draws: what is at hand already is released. (The
// renderer's threads may make it between the request and the answer: a rendering read from the
// disk cache beat the asking thread, and the surface dropped here leaked.)
void ask(const UIImage& image, int w, int h) {
    if (const auto choice = renderer::choose(image, w, h); choice.surface) cairo_surface_destroy(choice.surface);
}

// The pixels of a surface the caller owns (released here).
std::vector<uint32_t> pixelsOf(cairo_surface_t* s) {
    std::vector<uint32_t> px;
    if (!s) return px;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s),
              stride = cairo_image_surface_get_stride(s);
    const auto* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        px.insert(px.end(), row, row + w);
    }
    cairo_surface_destroy(s);
    return px;
}

std::vector<uint32_t> renderedNow(const std::string& svg, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h, 0);
    EXPECT_TRUE(yv::VectorPictures::render(svg, w, h, px.data(), w * 4));
    return px;
}

// A PNG file of w × h pixels of one colour.
void writeSolidPNG(const std::string& path, int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}
}  // namespace

TEST_F(DrawingRendererTest, OwnPixelsServeWhereScalingThemLosesNothing) {
    // "detailed": 20 × 20 pixels; "bands": 40 × 4 pixels, each row one colour.
    struct Case {
        const char* what;
        const char* picture;
        int w, h;
        bool asks;
    } cases[] = {
        {"its own size", "detailed", 20, 20, false},
        {"clearly smaller", "detailed", 14, 14, false},
        {"clearly smaller along one side, the same along the other", "detailed", 10, 20, false},
        {"a little smaller: thin lines would blur", "detailed", 16, 16, true},
        {"clearly smaller along one side, a little along the other", "detailed", 10, 18, true},
        {"larger", "detailed", 30, 30, true},
        {"a pixel larger", "detailed", 21, 21, true},
        {"longer along its rows of one colour", "bands", 80, 4, false},
        {"a little shorter along its rows", "bands", 36, 4, false},
        {"taller: across its rows", "bands", 40, 6, true},
        {"a little lower: across its rows", "bands", 40, 3, true},
        {"half as high", "bands", 40, 2, false},
    };
    for (const auto& c : cases) {
        // Loaded afresh each time: no rendering of it is made yet.
        auto picture = fresh(c.picture);
        ASSERT_TRUE(picture);
        const uint64_t before = renderer::requested();
        const auto choice = renderer::choose(*picture, c.w, c.h);
        EXPECT_EQ(choice.surface, nullptr) << c.what << ": nothing rendered is at hand yet";
        EXPECT_EQ(choice.meanwhile, c.asks) << c.what << ": its own pixels stand in for the rendering";
        EXPECT_EQ(renderer::requested() - before, c.asks ? 1u : 0u) << c.what;
    }
    // A picture of pixels only has no rendering to ask for.
    auto detailed = fresh("detailed");
    auto pixelsOnly = UIImage::imageWithPixels(20, 20, detailed->pixels(), 2);
    const uint64_t before = renderer::requested();
    EXPECT_EQ(renderer::choose(*pixelsOnly, 40, 40).surface, nullptr);
    EXPECT_EQ(renderer::requested(), before);
}

TEST_F(DrawingRendererTest, ARenderingIsAskedForOnceAndMadeOffTheDrawingThread) {
    auto detailed = UIImage::imageNamed("detailed");
    ASSERT_TRUE(detailed);
    std::vector<std::string> heard;
    renderer::setRequestObserver([&](const renderer::Request& r) {
        heard.push_back(r.name + " " + std::to_string(r.pictureWidth) + "x" + std::to_string(r.pictureHeight) + " at " +
                        std::to_string(r.width) + "x" + std::to_string(r.height));
    });
    const uint64_t rendersHere = yv::VectorPictures::rendersOnThisThread(), made = renderer::made();
    for (int frame = 0; frame < 3; ++frame)
        if (auto choice = renderer::choose(*detailed, 30, 30); choice.surface) cairo_surface_destroy(choice.surface);
    EXPECT_EQ(heard, std::vector<std::string>{"detailed 20x20 at 30x30"}) << "asked for once";
    renderer::waitUntilIdle();
    EXPECT_EQ(renderer::made() - made, 1u);
    EXPECT_TRUE(yv::RunLoop::main().hasPendingWork()) << "the main loop is woken to draw it";
    yv::RunLoop::main().runUntilIdle();
    const auto choice = renderer::choose(*detailed, 30, 30);
    EXPECT_EQ(yv::VectorPictures::rendersOnThisThread(), rendersHere) << "rendered on the renderer's thread";
    EXPECT_TRUE(choice.exact);
    EXPECT_EQ(choice.width, 30);
    EXPECT_EQ(pixelsOf(choice.surface), renderedNow(kDetailed, 30, 30));
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(DrawingRendererTest, TheLastRenderingServesWhileAnotherSizeIsMade) {
    auto detailed = UIImage::imageNamed("detailed");
    ASSERT_TRUE(detailed);
    ask(*detailed, 30, 30);
    settle();
    // A window made larger: the rendering at 30 × 30 is drawn until the one at 40 × 40 is made.
    auto meanwhile = renderer::choose(*detailed, 40, 40);
    EXPECT_FALSE(meanwhile.exact);
    EXPECT_EQ(meanwhile.width, 30);
    EXPECT_EQ(pixelsOf(meanwhile.surface), renderedNow(kDetailed, 30, 30));
    settle();
    auto made = renderer::choose(*detailed, 40, 40);
    EXPECT_TRUE(made.exact);
    EXPECT_EQ(made.width, 40);
    cairo_surface_destroy(made.surface);
}

TEST_F(DrawingRendererTest, RenderingsAreKeptOnDiskByNameSizeAndDocument) {
    auto detailed = UIImage::imageNamed("detailed");
    ASSERT_TRUE(detailed);
    ask(*detailed, 30, 30);
    settle();
    const std::string file = renderer::diskFile(renderer::diskFolder(), "detailed", *detailed->vectorDrawing(), 30, 30);
    EXPECT_EQ(fs::path(file).filename().string(), "detailed@30x30-" + yv::Digest::md5Hex(kDetailed) + ".png");
    EXPECT_EQ(fs::path(file).parent_path().string(), yv::Sandbox::caches() + "/RenderedPictures");
    ASSERT_TRUE(fs::exists(file));
    auto kept = renderer::readKept(file, 30, 30);
    EXPECT_EQ(pixelsOf(kept), renderedNow(kDetailed, 30, 30)) << "the file holds the rendering";

    // The picture loaded again (as by another process) reads the file instead of rendering: made
    // red here, it draws red.
    writeSolidPNG(file, 30, 30, 1, 0, 0);
    auto again = fresh("detailed");
    ask(*again, 30, 30);
    settle();
    const auto fromDisk = pixelsOf(renderer::choose(*again, 30, 30).surface);
    ASSERT_EQ(fromDisk.size(), 900u);
    EXPECT_EQ(fromDisk[450], kRed);

    // Another document under the same name is another file.
    std::ofstream(folder_ / "detailed.svg") << kBands;
    auto edited = fresh("detailed");
    ASSERT_TRUE(edited);
    ask(*edited, 60, 6);
    settle();
    EXPECT_EQ(pixelsOf(renderer::choose(*edited, 60, 6).surface), renderedNow(kBands, 60, 6));
    EXPECT_TRUE(fs::exists(renderer::diskFolder() + "/detailed@60x6-" + yv::Digest::md5Hex(kBands) + ".png"));
}

TEST_F(DrawingRendererTest, AKeptFileServesOnlyAsAPictureOfItsSize) {
    const std::string folder = testenv::sandbox() + "/kept";
    fs::create_directories(folder);
    const std::string png = folder + "/right.png";
    writeSolidPNG(png, 30, 20, 0, 0, 1);
    auto read = pixelsOf(renderer::readKept(png, 30, 20));
    ASSERT_EQ(read.size(), 600u);
    EXPECT_EQ(read[0], kBlue);

    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
        bool stays;         // the file is left (only a missing one)
    } cases[] = {
        {"no file", "", true},
        {"not a picture", "not a picture at all", false},
        {"a PNG of another size", *yv::Files::read(png), false},
        {"far larger than a picture of the size", std::string(30 * 10 * 4 + 70000, 'x'), false},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/case.png";
        if (!c.bytes.empty()) ASSERT_TRUE(yv::Files::writeAtomically(path, c.bytes));
        EXPECT_EQ(renderer::readKept(path, 30, 10), nullptr) << c.what;
        EXPECT_FALSE(fs::exists(path)) << c.what << ": a file that does not serve is removed";
    }
    EXPECT_EQ(renderer::readKept(png, 0, 20), nullptr);
}

TEST_F(DrawingRendererTest, ADocumentThatCannotBeRenderedIsAskedForOnce) {
    auto broken = std::make_shared<yv::VectorDrawing>();
    broken->document = "<svg width='10' height='10'><g";
    broken->width = broken->height = 10;
    broken->path = (folder_ / "broken.svg").string();
    std::vector<uint32_t> checks(400);
    for (int i = 0; i < 400; ++i) checks[i] = (i % 20 < 10) == (i / 20 < 10) ? kGreen : kRed;
    auto picture = UIImage::imageOfDrawing(broken, 20, 20, checks, 2);
    ASSERT_TRUE(picture);
    const uint64_t asked = renderer::requested(), made = renderer::made();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(renderer::choose(*picture, 30, 30).surface, nullptr);
        settle();
    }
    EXPECT_EQ(renderer::requested() - asked, 1u);
    EXPECT_EQ(renderer::made(), made);
}

TEST_F(DrawingRendererTest, ARenderingOfAPictureThatWentIsNotKept) {
    auto detailed = UIImage::imageNamed("detailed");
    ASSERT_TRUE(detailed);
    const yv::PictureKey key = yv::PictureKey::rendered(detailed->pixelsId(), 30, 30);
    ask(*detailed, 30, 30);
    UIImage::clearNamedCache();
    detailed.reset();  // while it is made, or after: either way its rendering goes with it
    settle();
    cairo_surface_t* kept = yv::PictureCache::shared().find(key);
    EXPECT_EQ(kept, nullptr);
    if (kept) cairo_surface_destroy(kept);
}

TEST_F(DrawingRendererTest, PicturesScaledOnItsThreadsAreKeptWhileThePictureLivesAndAreNoRenderings) {
    // A scaling is not a rendering: neither counted nor heard by the observer. Kept under its key
    // while the picture lives; a picture gone meanwhile takes it with it.
    int heard = 0;
    renderer::setRequestObserver([&](const renderer::Request&) { ++heard; });
    std::atomic<int> scaled{0};
    const auto scale = [&scaled](const yv::PicturePixels& pixels) -> cairo_surface_t* {
        ++scaled;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
        cairo_surface_flush(s);
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s))[0] = pixels.argb[0];
        cairo_surface_mark_dirty(s);
        return s;
    };
    for (const bool goes : {false, true}) {
        SCOPED_TRACE(goes ? "the picture goes at once" : "the picture lives");
        scaled = 0;
        auto picture = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFF336699u));
        const yv::PictureKey key{picture->pixelsId(), yv::PictureKey::Scaled, 0, 0, 0, 2, 2};
        const uint64_t asked = renderer::requested();
        renderer::requestScaled(*picture, key, scale);
        renderer::requestScaled(*picture, key, scale);  // asked for already: one scaling
        if (goes) picture.reset();
        settle();
        cairo_surface_t* kept = yv::PictureCache::shared().find(key);
        if (goes) {
            EXPECT_EQ(kept, nullptr);
            EXPECT_LE(scaled.load(), 1);
        } else {
            EXPECT_EQ(pixelsOf(kept).at(0), 0xFF336699u);
            kept = nullptr;
            EXPECT_EQ(scaled.load(), 1);
            renderer::requestScaled(*picture, key, scale);  // kept: not scaled again
            settle();
            EXPECT_EQ(scaled.load(), 1);
        }
        if (kept) cairo_surface_destroy(kept);
        EXPECT_EQ(renderer::requested(), asked);
    }
    EXPECT_EQ(heard, 0);
}

TEST(DrawingRenderer, TheSizesTheBuildRenderedAreReadNotRendered) {
    // The shipped pictures: "female" is listed at 28 × 28 (resources/rendered-sizes.txt).
    UIImage::clearNamedCache();
    auto female = UIImage::imageNamed("female");
    ASSERT_TRUE(female && female->vectorDrawing());
    ASSERT_EQ(female->pixelWidth(), 30);
    const uint64_t asked = renderer::requested();
    const auto choice = renderer::choose(*female, 28, 28);
    ASSERT_NE(choice.surface, nullptr);
    EXPECT_TRUE(choice.exact);
    const auto px = pixelsOf(choice.surface);
    auto file =
        UIImage::imageWithContentsOfFile(yv::VectorPictures::renderedFileFor(female->vectorDrawing()->path, 28, 28));
    ASSERT_TRUE(file);
    EXPECT_EQ(px, file->pixels());
    EXPECT_EQ(renderer::requested(), asked);
    UIImage::clearNamedCache();
}
