#include "platform/graphics/HTMLParseArena.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

// The rehearsal used to take a block of malloc for every block the parser asked for and give it
// back at once: a page of some 500 KB asks for millions, and under AddressSanitizer (the fuzz
// harness) each malloc and free is many times dearer still. Chunks bumped and lists of freed
// blocks make a block a few instructions; the lists serve the parser's habit of growing a vector
// by taking one twice the size and freeing the old one.

namespace yv::html_internal {

namespace {
constexpr size_t kArenaAlign = alignof(std::max_align_t);
constexpr size_t kArenaSmallest = 16;  // the payload of class 0
constexpr size_t kArenaLargest = kArenaSmallest << (ParseArena::kClasses - 1);
constexpr size_t kArenaFirstChunk = 64 << 10, kArenaLastChunk = 1 << 20;
constexpr uint32_t kArenaFreeMark = 0xFFFFFFFFu;
constexpr uint32_t kArenaLargeClass = ParseArena::kClasses;
static_assert(kArenaSmallest % kArenaAlign == 0);

unsigned arenaClassOf(size_t size) {
    return size <= kArenaSmallest
               ? 0
               : static_cast<unsigned>(std::bit_width(size - 1)) - std::bit_width(kArenaSmallest - 1);
}
size_t arenaRoundUp(size_t n) { return (n + kArenaAlign - 1) & ~(kArenaAlign - 1); }
}  // namespace

// Before every block. While the block is the parser's, the header is poisoned: writing before the
// block is caught as writing past the one before it is.
struct ParseArena::Header {
    uint32_t cls;  // its class, kArenaLargeClass, or kArenaFreeMark while in a free list
    uint32_t unused;
    Header* nextFree;
};

struct ParseArena::Chunk {
    Chunk* next;
    size_t size;
};

// Before the header of a block larger than the largest class, which malloc gives on its own.
struct ParseArena::Large {
    Large* prev;
    Large* next;
    size_t bytes;  // as counted
    size_t unused;
};

ParseArena::ParseArena(size_t limit, double seconds)
    : limit_(limit),
      deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(seconds))),
      nextChunk_(kArenaFirstChunk) {
    // Every block stays aligned as malloc aligns.
    static_assert(sizeof(Header) == kArenaSmallest && sizeof(Chunk) % kArenaAlign == 0 &&
                  sizeof(Large) % kArenaAlign == 0);
}

ParseArena::~ParseArena() {
    for (Large* l = large_; l;) {
        Large* next = l->next;
        std::free(l);
        l = next;
    }
    for (Chunk* c = chunks_; c;) {
        Chunk* next = c->next;
        ASAN_UNPOISON_MEMORY_REGION(c, c->size);
        std::free(c);
        c = next;
    }
}

size_t ParseArena::footprint(size_t size) {
    if (size <= kArenaLargest) return sizeof(Header) + (kArenaSmallest << arenaClassOf(size));
    return sizeof(Large) + sizeof(Header) + arenaRoundUp(size);
}

void ParseArena::escape() { std::longjmp(*escape_, 1); }

ParseArena::Header* ParseArena::carve(size_t bytes) {
    if (static_cast<size_t>(end_ - bump_) < bytes) {
        // The rest of the chunk stays unused (and poisoned).
        const size_t size = std::max(nextChunk_, sizeof(Chunk) + bytes);
        if (size > 2 * limit_ - std::min(reserved_, 2 * limit_)) escape();
        auto* c = static_cast<Chunk*>(std::malloc(size));
        if (!c) escape();
        c->size = size;
        c->next = chunks_;
        chunks_ = c;
        reserved_ += size;
        nextChunk_ = std::min(nextChunk_ * 2, kArenaLastChunk);
        bump_ = reinterpret_cast<char*>(c + 1);
        end_ = reinterpret_cast<char*>(c) + size;
        ASAN_POISON_MEMORY_REGION(bump_, end_ - bump_);
    }
    auto* h = reinterpret_cast<Header*>(bump_);
    bump_ += bytes;
    return h;
}

void* ParseArena::allocate(void* arena, size_t size) {
    auto* a = static_cast<ParseArena*>(arena);
    if (size > a->limit_) a->escape();
    const size_t bytes = footprint(size);
    if (bytes > a->limit_ - a->held_) a->escape();
    if (++a->calls_ % 256 == 0 && std::chrono::steady_clock::now() > a->deadline_) a->escape();
    Header* h;
    if (size <= kArenaLargest) {
        const unsigned cls = arenaClassOf(size);
        h = a->free_[cls];
        if (h) {
            ASAN_UNPOISON_MEMORY_REGION(h, sizeof(Header));
            a->free_[cls] = h->nextFree;
        } else {
            h = a->carve(bytes);
            ASAN_UNPOISON_MEMORY_REGION(h, sizeof(Header));
        }
        h->cls = cls;
    } else {
        if (bytes > 2 * a->limit_ - std::min(a->reserved_, 2 * a->limit_)) a->escape();
        auto* l = static_cast<Large*>(std::malloc(bytes));
        if (!l) a->escape();
        l->bytes = bytes;
        l->prev = nullptr;
        l->next = a->large_;
        if (a->large_) a->large_->prev = l;
        a->large_ = l;
        a->reserved_ += bytes;
        h = reinterpret_cast<Header*>(l + 1);
        h->cls = kArenaLargeClass;
    }
    h->nextFree = nullptr;
    ASAN_POISON_MEMORY_REGION(h, sizeof(Header));
    a->held_ += bytes;
    a->peak_ = std::max(a->peak_, a->held_);
    void* block = h + 1;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    // A large block's bytes past those asked for are malloc's, not poisoned by it.
    if (size > kArenaLargest) ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, arenaRoundUp(size) - size);
    return block;
}

void ParseArena::release(void* arena, void* block) {
    if (!block) return;
    auto* a = static_cast<ParseArena*>(arena);
    auto* h = static_cast<Header*>(block) - 1;
    ASAN_UNPOISON_MEMORY_REGION(h, sizeof(Header));
    // A block freed twice would put it in its list twice and hand it out to two owners.
    if (h->cls == kArenaFreeMark) std::abort();
    if (h->cls == kArenaLargeClass) {
        Large* l = reinterpret_cast<Large*>(h) - 1;
        (l->prev ? l->prev->next : a->large_) = l->next;
        if (l->next) l->next->prev = l->prev;
        a->held_ -= l->bytes;
        a->reserved_ -= l->bytes;
        std::free(l);
        return;
    }
    const unsigned cls = h->cls;
    const size_t bytes = sizeof(Header) + (kArenaSmallest << cls);
    a->held_ -= bytes;
    h->cls = kArenaFreeMark;
    h->nextFree = a->free_[cls];
    a->free_[cls] = h;
    ASAN_POISON_MEMORY_REGION(h, bytes);
}

}  // namespace yv::html_internal
