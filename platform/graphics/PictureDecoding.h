#pragma once
// PNG and JPEG decoding within a pixel budget (internal to platform/graphics: UIImage decodes
// through it). A picture's size is read from its header before any pixel is decoded:
// - up to kPixelBudget pixels, it is decoded whole;
// - larger, up to kLargestPicture pixels, it is decoded scaled down to fit the budget (a JPEG by
//   libjpeg's scaled decoding, a PNG by keeping every n-th row and column; an interlaced PNG
//   cannot be read so and is refused);
// - larger still, or with a side over kLargestSide, it is refused as damaged.
// Every allocation is bounded by these (libjpeg's own included), and running out of memory is a
// refusal, never the end of the process. Why these figures: docs/decisions/platform.md,
// "Picture budget".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/UIImage.h"

namespace yv::PictureDecoding {

inline constexpr uint64_t kPixelBudget = uint64_t{2048} * 2048;
inline constexpr uint64_t kLargestPicture = 16 * kPixelBudget;
inline constexpr int kLargestSide = 32767;

enum class Format { PNG, JPEG };

// What a picture's header says.
struct Header {
    Format format = Format::PNG;
    int width = 0, height = 0;  // the stored pixels
    bool interlaced = false;    // PNG only
};

struct Picture {
    int width = 0, height = 0;                                // the pixels decoded
    int sourceWidth = 0, sourceHeight = 0;                    // the pixels the header says the picture has
    std::vector<uint32_t> pixels;                             // premultiplied ARGB32, width × height
    UIImageOrientation orientation = UIImageOrientation::Up;  // from a JPEG's EXIF orientation
};

// The header of PNG or JPEG bytes; nothing for other bytes or a header that cannot be read.
std::optional<Header> readHeader(const uint8_t* bytes, size_t size);
// The picture, within the budget; nothing for other formats, damaged bytes and refused sizes.
std::optional<Picture> decode(const uint8_t* bytes, size_t size);

}  // namespace yv::PictureDecoding
