#pragma once
// Shortening a text to a length in UTF-16 units, ending with "…" when it was cut.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Yovenaiphone/data/YVStringObject.h"

// A text of at most n units unchanged (bClip false); a longer one as its first n - 1 units and
// "…" (bClip true); the empty text stays empty. A surrogate pair is never split.
std::shared_ptr<YVStringObject> clipStringWithLength(std::string_view text, int64_t n);
inline std::shared_ptr<YVStringObject> clipStringWithLength(const std::string& text, int64_t n) {
    return clipStringWithLength(std::string_view(text), n);
}
inline std::shared_ptr<YVStringObject> clipStringWithLength(const char* text, int64_t n) {
    return clipStringWithLength(std::string_view(text ? text : ""), n);
}
// Nothing for an absent text.
std::shared_ptr<YVStringObject> clipStringWithLength(const std::optional<std::string>& text, int64_t n);
