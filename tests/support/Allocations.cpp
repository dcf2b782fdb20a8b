#include "tests/support/Allocations.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// Under a sanitizer its allocator keeps operator new (it checks that blocks are freed as they
// were made): nothing is counted there.
#if defined(__has_feature)
#define YV_ALLOC_HAS_FEATURE(x) __has_feature(x)
#else
#define YV_ALLOC_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || YV_ALLOC_HAS_FEATURE(address_sanitizer) || \
    YV_ALLOC_HAS_FEATURE(thread_sanitizer) || YV_ALLOC_HAS_FEATURE(memory_sanitizer)
#define YV_COUNT_ALLOCATIONS 0
#else
#define YV_COUNT_ALLOCATIONS 1
#endif
#undef YV_ALLOC_HAS_FEATURE

namespace {
std::atomic<uint64_t> gCalls{0}, gBytes{0};
thread_local uint64_t tCalls = 0, tBytes = 0;

#if YV_COUNT_ALLOCATIONS
void count(std::size_t size) {
    ++tCalls;
    tBytes += size;
    gCalls.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    count(size);
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    count(size);
    const std::size_t a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
#endif
}  // namespace

#if YV_COUNT_ALLOCATIONS
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace testenv {

bool Allocations::counted() { return YV_COUNT_ALLOCATIONS != 0; }

Allocations Allocations::ofThisThread() { return {tCalls, tBytes}; }

Allocations Allocations::ofProcess() {
    return {gCalls.load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed)};
}

}  // namespace testenv
