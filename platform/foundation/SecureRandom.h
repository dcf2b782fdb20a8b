#pragma once
// Random bytes for identifiers, tokens and states that must not be guessed, from the kernel's
// generator (getrandom).
#include <cstddef>

namespace yv::SecureRandom {

// Fills `size` bytes at `out`; false (the bytes then undefined) only when the kernel refuses,
// which a running system does not do.
bool fill(void* out, size_t size);

}  // namespace yv::SecureRandom
