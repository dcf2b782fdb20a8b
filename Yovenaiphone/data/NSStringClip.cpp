/*
 * Measures a text in UTF-16 units and returns it whole or cut, with a flag telling which.
 */
#include "Yovenaiphone/data/NSStringClip.h"

#include "platform/foundation/Text.h"

std::shared_ptr<YVStringObject> clipStringWithLength(std::string_view text, int64_t n) {
    auto result = std::make_shared<YVStringObject>();
    if (text.empty()) return result;
    size_t length = yv::Text::utf16Length(text);
    if (n > 0 && length <= static_cast<uint64_t>(n)) {
        result->string = std::string(text);
        return result;
    }
    // One unit is kept for the ellipsis: with n 5, "abcdefg" becomes "abcd…". With n zero or
    // negative a non-empty text becomes "…" alone.
    size_t keep = n > 1 ? static_cast<size_t>(n - 1) : 0;
    result->string = yv::Text::utf16Prefix(text, keep) + "…";
    result->bClip = true;
    return result;
}

std::shared_ptr<YVStringObject> clipStringWithLength(const std::optional<std::string>& text, int64_t n) {
    if (!text) return nullptr;
    return clipStringWithLength(std::string_view(*text), n);
}
