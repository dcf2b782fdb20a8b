#pragma once
// The size of an uploaded picture, read from its header alone (PNG's IHDR, a JPEG's frame
// header), so that a picture is judged before anything keeps it. Uploads larger than the
// service takes (kMaxPictureBytes, kMaxPictureSide on either side, kMaxPicturePixels) are
// refused; the application's readers decode what passes within their own pixel budget.
#include <cstdint>
#include <optional>
#include <string_view>

namespace demo {

inline constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;
inline constexpr uint32_t kMaxPictureSide = 4096;
inline constexpr uint64_t kMaxPicturePixels = uint64_t{kMaxPictureSide} * kMaxPictureSide;

struct PictureSize {
    enum class Format { PNG, JPEG } format = Format::PNG;
    uint32_t width = 0, height = 0;
};

// The format and size a PNG or JPEG says it has; nothing for other bytes, a header cut short, or
// a JPEG without a frame header before its first scan.
std::optional<PictureSize> readPictureSize(std::string_view bytes);

}  // namespace demo
