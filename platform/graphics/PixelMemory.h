#pragma once
// Memory of large pixel buffers (internal to platform/graphics). A buffer the size of the
// screen (640 × 1136 pixels, 2.9 MB) takes over 700 page faults when it is first filled, one
// for each 4 kB page, and a page fault costs microseconds (many more in a virtual machine):
// milliseconds of a launch went to the first frame's canvas and to decoding the launch
// picture. Where the system allows transparent huge pages ("madvise" or "always"), the whole
// 2 MB blocks of such a buffer take one fault each instead. Nothing changes what a buffer holds.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yv::PixelMemory {
// Buffers from this size on are worth it.
constexpr size_t kLarge = size_t{2} << 20;

// Advises the whole 2 MB blocks inside [data, data + bytes), not written yet, to be huge pages.
void adviseHugePages(void* data, size_t bytes);

// Zeroed memory for `bytes` of pixels straight from the system, starting on a 2 MB boundary (so
// all but its last part lies in whole blocks) and advised as above; null when refused. Give it
// back with release(data, bytes).
void* allocate(size_t bytes);
void release(void* data, size_t bytes);

// `pixels` made able to hold `count` words without writing them yet; when large, its memory
// (wherever the allocator placed it) is advised as above before the caller resizes it.
void reserve(std::vector<uint32_t>& pixels, size_t count);
}  // namespace yv::PixelMemory
