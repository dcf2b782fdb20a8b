/*
 * Puts its own definitions in front of the C allocation functions and C++'s operator new and
 * delete, adds to an atomic counter on each allocating call and passes the work to the C library.
 * The operator new forms get their memory from the malloc and aligned_alloc defined here, so one
 * such request raises both counters. Releases are not counted: the totals only grow, and the
 * difference of two readings is the figure for the work between them.
 */
#include "bench/support/AllocationCount.h"

#include <atomic>
#include <cstddef>
#include <new>

// The C library's allocator under its own names; the definitions below stand in front of it for
// the whole process, shared libraries included, and only count.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Constant-initialised, so allocations made by static initialisers before main are counted too.
// Relaxed order is enough because no other data is published through these totals.
std::atomic<uint64_t> made{0}, madeByNew{0};
// Must never allocate: malloc calls it, and would recurse.
void count() { made.fetch_add(1, std::memory_order_relaxed); }

void* newed(size_t n) {
    madeByNew.fetch_add(1, std::memory_order_relaxed);
    // Zero bytes become one, since malloc(0) may return null and that would be taken for
    // exhaustion here.
    if (void* p = malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* newedAligned(size_t n, std::align_val_t a) {
    madeByNew.fetch_add(1, std::memory_order_relaxed);
    const auto alignment = static_cast<size_t>(a);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64 =
    // 128.
    if (void* p = aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment)) return p;
    throw std::bad_alloc();
}
}  // namespace

// C++'s allocation, counted apart and then made by the counted malloc above.
void* operator new(size_t n) { return newed(n); }
void* operator new[](size_t n) { return newed(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    madeByNew.fetch_add(1, std::memory_order_relaxed);
    return malloc(n == 0 ? 1 : n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    madeByNew.fetch_add(1, std::memory_order_relaxed);
    return malloc(n == 0 ? 1 : n);
}
void* operator new(size_t n, std::align_val_t a) { return newedAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return newedAligned(n, a); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }

extern "C" {
void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    // Counts once per call, whether the block moves or stays.
    count();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
    count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    count();
    void* p = __libc_memalign(alignment, n);
    // The error is the return value; `*out` stays untouched.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

uint64_t benchalloc::allocations() { return made.load(std::memory_order_relaxed); }
uint64_t benchalloc::newAllocations() { return madeByNew.load(std::memory_order_relaxed); }
