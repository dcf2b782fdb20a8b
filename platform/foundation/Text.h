#pragma once
// Text helpers. Text is UTF-8; wherever the application counts characters it counts UTF-16
// code units, as the phone platform did.
#include <cstddef>
#include <string>
#include <string_view>

namespace yv::Text {
std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);

// Number of UTF-16 units of a UTF-8 text.
size_t utf16Length(std::string_view utf8);
// Substring by UTF-16 units (clamped to the text). A cut through a surrogate pair keeps
// neither half of it.
std::string utf16Substring(std::string_view utf8, size_t start, size_t length = std::string::npos);
// The first `maxUnits` UTF-16 units, never splitting a surrogate pair (the pair is dropped
// when only its first half would fit).
std::string utf16Prefix(std::string_view utf8, size_t maxUnits);
// Byte offset in the UTF-8 text of a UTF-16 index (clamped); and the reverse.
size_t utf16IndexToByteOffset(std::string_view utf8, size_t utf16Index);
size_t byteOffsetToUTF16Index(std::string_view utf8, size_t byteOffset);

// Percent-escapes UTF-8 bytes: letters, digits and "-._~" stay, every other byte and
// every character of `extraToEscape` is escaped as %XX (upper-case hex). Characters in
// `leaveUnescaped` stay as they are unless also in `extraToEscape`.
std::string percentEscape(std::string_view text, std::string_view leaveUnescaped = "",
                          std::string_view extraToEscape = "");
std::string percentUnescape(std::string_view text);

// True when every character is ASCII (the text converts to ASCII without loss).
bool canBeConvertedToASCIILossless(std::string_view text);
// True when the bytes are valid UTF-8.
bool isValidUTF8(std::string_view text);

std::string trim(std::string_view text);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
}  // namespace yv::Text
