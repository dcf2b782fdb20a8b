#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yv::Base64 {
std::string encode(const uint8_t* data, size_t size);
inline std::string encode(const std::vector<uint8_t>& d) { return encode(d.data(), d.size()); }
inline std::string encode(std::string_view s) { return encode(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
// Standard alphabet with padding; whitespace is ignored. Empty optional on bad input.
std::optional<std::vector<uint8_t>> decode(std::string_view text);
}  // namespace yv::Base64
