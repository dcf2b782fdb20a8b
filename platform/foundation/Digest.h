#pragma once
// Message digests of bytes (cache file names, signatures the service checks).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace yv::Digest {

// The 16 bytes of the MD5 of `bytes`.
std::array<uint8_t, 16> md5(std::string_view bytes);
// The same as 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);

}  // namespace yv::Digest
