#pragma once
// Golden screenshots: a canvas compared with a PNG kept under the source tree, with a tolerance.
// With YV_UPDATE_GOLDENS=1 the golden is written instead. On a mismatch the actual and diff
// images go to "<suite>-failures/" in the working folder, "/" in the suite's path read as "_".
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageComparison.h"
#include "tests/support/TestEnvironment.h"

namespace testenv {
// Empty when the canvas matches tests/<suite>/goldens/<name>.png (or the golden was written);
// otherwise what went wrong.
inline std::string compareWithGolden(const yv::CairoCanvas& canvas, const std::string& suite, const std::string& name,
                                     int channelTolerance = 8, double maxBadFraction = 0.002) {
    namespace fs = std::filesystem;
    std::string golden = sourcePath("tests/" + suite + "/goldens/" + name + ".png");
    if (const char* update = std::getenv("YV_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        fs::create_directories(fs::path(golden).parent_path());
        return canvas.writePNG(golden) ? std::string() : "could not write " + golden;
    }
    auto expected = UIImage::imageWithContentsOfFile(golden);
    if (!expected) return "missing golden " + golden + " (run with YV_UPDATE_GOLDENS=1 to create it)";
    auto actual = canvas.snapshot();
    if (!actual) return "nothing rendered";
    std::string failures = suite + "-failures";
    std::replace(failures.begin(), failures.end(), '/', '_');
    std::string failureBase = (fs::current_path() / failures / name).string();
    fs::create_directories(fs::path(failureBase).parent_path());
    auto result = yv::compareImages(*actual, *expected, channelTolerance, maxBadFraction, failureBase);
    return result.same ? std::string() : result.message;
}
// The pixel at (x, y) of a canvas (premultiplied ARGB, as drawn).
inline uint32_t pixelAt(const yv::CairoCanvas& c, int x, int y) {
    return c.pixelData()[static_cast<size_t>(y) * c.pixelWidth() + x];
}

}  // namespace testenv
