#include "service/src/PictureHeader.h"

namespace demo {

namespace {
uint32_t pictureBigEndian(std::string_view b, size_t at, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<PictureSize> pictureSizeOfPNG(std::string_view b) {
    // Signature, then the first chunk, which must be IHDR: length 13, type, width, height.
    if (b.size() < 24 || b.substr(0, 8) != "\x89PNG\r\n\x1a\n" || pictureBigEndian(b, 8, 4) != 13 ||
        b.substr(12, 4) != "IHDR")
        return std::nullopt;
    PictureSize s{PictureSize::Format::PNG, pictureBigEndian(b, 16, 4), pictureBigEndian(b, 20, 4)};
    return s.width && s.height ? std::optional(s) : std::nullopt;
}

std::optional<PictureSize> pictureSizeOfJPEG(std::string_view b) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    size_t at = 2;
    for (;;) {
        // A marker: 0xFF, any fill bytes 0xFF, then its code.
        if (at >= b.size() || static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
        if (at >= b.size()) return std::nullopt;
        const auto code = static_cast<unsigned char>(b[at++]);
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;           // no segment
        if (code == 0xD8 || code == 0xD9 || code == 0xDA) return std::nullopt;  // no frame before the data
        if (at + 2 > b.size()) return std::nullopt;
        const uint32_t length = pictureBigEndian(b, at, 2);
        if (length < 2 || at + length > b.size()) return std::nullopt;
        // Start of frame, in every coding but the ones whose codes mean something else
        // (C4 Huffman tables, C8 reserved, CC arithmetic conditioning).
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            if (length < 8) return std::nullopt;
            PictureSize s{PictureSize::Format::JPEG, pictureBigEndian(b, at + 5, 2), pictureBigEndian(b, at + 3, 2)};
            return s.width && s.height ? std::optional(s) : std::nullopt;
        }
        at += length;
    }
}
}  // namespace

std::optional<PictureSize> readPictureSize(std::string_view bytes) {
    if (auto png = pictureSizeOfPNG(bytes)) return png;
    return pictureSizeOfJPEG(bytes);
}

}  // namespace demo
