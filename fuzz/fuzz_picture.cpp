// Fuzzes picture decoding (platform/graphics/PictureDecoding.h): PNG through libpng and JPEG
// through libjpeg-turbo with its EXIF orientation, within the pixel budget, as UIImage reads every
// downloaded or stored picture; and the demo service's reading of an upload's size from its header
// (service/src/PictureHeader.h). The input is the picture's bytes. Beyond "no crash, no sanitizer
// report, no leak" (libFuzzer's -malloc_limit_mb makes a large allocation a finding too):
// - a picture decoded holds width × height pixels, within the budget, premultiplied (no colour
//   above its alpha), from a header within the largest size decoded;
// - one within the budget is decoded whole, one beyond it scaled down in proportion;
// - the image made of it keeps the picture's size in points (to within a pixel) and orientation;
// - the service reads the same size from the header as the decoder did, so that its limits judge
//   what readers will decode.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/graphics/PictureDecoding.h"
#include "platform/graphics/UIImage.h"
#include "service/src/PictureHeader.h"

namespace pd = yv::PictureDecoding;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto header = pd::readHeader(data, size);
    const auto picture = pd::decode(data, size);
    if (!picture) return 0;
    YV_FUZZ_CHECK(header.has_value(), "decoded without a header");
    YV_FUZZ_CHECK(picture->sourceWidth == header->width && picture->sourceHeight == header->height);
    const uint64_t source = uint64_t(picture->sourceWidth) * picture->sourceHeight;
    YV_FUZZ_CHECK(source > 0 && source <= pd::kLargestPicture);
    YV_FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    YV_FUZZ_CHECK(uint64_t(picture->width) * picture->height <= pd::kPixelBudget);
    YV_FUZZ_CHECK(picture->pixels.size() == size_t(picture->width) * picture->height);
    if (source <= pd::kPixelBudget) {
        YV_FUZZ_CHECK(picture->width == picture->sourceWidth && picture->height == picture->sourceHeight,
                      "a picture within the budget is decoded whole");
    } else {
        // Both sides by the same factor, to within the rounding of a side.
        const double fx = double(picture->width) / picture->sourceWidth;
        const double fy = double(picture->height) / picture->sourceHeight;
        YV_FUZZ_CHECK(fx < 1 && fy < 1);
        YV_FUZZ_CHECK(std::fabs(fx - fy) <= 1.0 / picture->width + 1.0 / picture->height + 1e-9);
    }
    for (uint32_t p : picture->pixels) {
        const uint32_t a = p >> 24;
        YV_FUZZ_CHECK(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a, "not premultiplied");
    }
    if (header->format == pd::Format::PNG)
        YV_FUZZ_CHECK(picture->orientation == UIImageOrientation::Up, "only a JPEG says how it is turned");

    if (auto uploaded = demo::readPictureSize(std::string_view(reinterpret_cast<const char*>(data), size))) {
        YV_FUZZ_CHECK(
            int64_t(uploaded->width) == picture->sourceWidth && int64_t(uploaded->height) == picture->sourceHeight,
            "the service reads another size: " + std::to_string(uploaded->width) + "x" +
                std::to_string(uploaded->height));
    }
    // UIImage decodes the same way again: worth it only where decoding is quick.
    if (uint64_t(picture->width) * picture->height > 65536) return 0;
    auto image = UIImage::imageWithData(std::string(reinterpret_cast<const char*>(data), size));
    YV_FUZZ_CHECK(image != nullptr);
    YV_FUZZ_CHECK(image->imageOrientation() == picture->orientation);
    const bool turned = picture->orientation == UIImageOrientation::Left ||
                        picture->orientation == UIImageOrientation::Right ||
                        picture->orientation == UIImageOrientation::LeftMirrored ||
                        picture->orientation == UIImageOrientation::RightMirrored;
    // In the stored pixels' orientation: the width exact, the height to within a decoded row.
    const double storedW = turned ? image->size().height : image->size().width;
    const double storedH = turned ? image->size().width : image->size().height;
    const double row = double(picture->sourceWidth) / picture->width;
    YV_FUZZ_CHECK(std::fabs(storedW - picture->sourceWidth) <= 1e-6 * picture->sourceWidth + 1e-9);
    YV_FUZZ_CHECK(std::fabs(storedH - picture->sourceHeight) <= 2 * row + 1);

    return 0;
}
