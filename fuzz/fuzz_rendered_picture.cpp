// Fuzzes the reading of renderings kept on disk (platform/graphics/DrawingRenderer.h, readKept):
// the input's last two bytes pick the size asked for (1 to 64 pixels a side), the rest is the
// file. Beyond "no crash, no sanitizer report, no leak":
// - a rendering read has exactly the size asked for and premultiplied pixels;
// - a file that does not serve is removed, so the next look-up renders anew.
#include <cairo.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/graphics/DrawingRenderer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange<int>(1, 64), height = in.ConsumeIntegralInRange<int>(1, 64);
    const std::string path = yvfuzz::freshFolder("rendered") + "/kept.png";
    yvfuzz::writeFile(path, in.ConsumeRemainingBytesAsString());
    cairo_surface_t* kept = yv::DrawingRenderer::readKept(path, width, height);
    if (!kept) {
        YV_FUZZ_CHECK(!std::filesystem::exists(path), "a file that does not serve stays");
        return 0;
    }
    YV_FUZZ_CHECK(cairo_image_surface_get_width(kept) == width && cairo_image_surface_get_height(kept) == height);
    cairo_surface_flush(kept);
    const auto* bytes = cairo_image_surface_get_data(kept);
    const int stride = cairo_image_surface_get_stride(kept);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(bytes + size_t(y) * stride)[x];
            const uint32_t a = p >> 24;
            YV_FUZZ_CHECK(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a, "not premultiplied");
        }
    cairo_surface_destroy(kept);
    return 0;
}
