/*
 * Advises the kernel about huge pages before a buffer's first write, for a fresh mapping or a
 * vector's reserved storage. A refused mapping comes back as null, while a vector that cannot grow
 * throws.
 */
#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace yv::PixelMemory {
namespace {
constexpr uintptr_t kBlock = kLarge;

size_t wholePages(size_t bytes) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
}  // namespace

void adviseHugePages(void* data, size_t bytes) {
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // Start rounds up and end rounds down, so neighbouring memory is left out: 0x500000 bytes at
    // 0x350000 give 0x400000 to 0x800000, two blocks.
    const uintptr_t first = (begin + kBlock - 1) & ~(kBlock - 1);
    const uintptr_t end = (begin + bytes) & ~(kBlock - 1);
    // Refused where huge pages are off: the buffer then simply keeps small pages.
    if (data && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* allocate(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t length = wholePages(bytes);
    // Mapped one block longer, then cut to start on a block boundary.
    void* mapped = mmap(nullptr, length + kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (begin + kBlock - 1) & ~(kBlock - 1);
    if (start > begin) munmap(mapped, start - begin);
    const uintptr_t end = begin + length + kBlock;
    // The spare block is split between head and tail, leaving exactly `length` bytes mapped.
    if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    adviseHugePages(reinterpret_cast<void*>(start), length);
    return reinterpret_cast<void*>(start);
}

void release(void* data, size_t bytes) {
    // `bytes` must be the count given to allocate, since the mapped length is recomputed from it.
    if (data) munmap(data, wholePages(bytes));
}

void reserve(std::vector<uint32_t>& pixels, size_t count) {
    // 524288 words are the fewest advised; storage already big enough stays as it is.
    if (count * sizeof(uint32_t) < kLarge || pixels.capacity() >= count) return;
    pixels.reserve(count);
    adviseHugePages(pixels.data(), count * sizeof(uint32_t));
}
}  // namespace yv::PixelMemory
