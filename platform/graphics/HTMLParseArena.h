#pragma once
// The memory of the page budget's parse rehearsal (HTMLPageBudget::rehearseParse): every block the
// parser asks for, within a budget of bytes held at once and of time. Past either, the parse is
// left by longjmp to the escape set (the parser is C and holds nothing else) and every block it
// held is freed with the arena.
//
// Blocks come from chunks taken from malloc (64 KiB, growing to 1 MiB) in power-of-two classes of
// 16 bytes to 32 KiB, each class with a list of the blocks the parser freed, reused first; larger
// blocks are malloc's own. A block counts against the budget with everything it takes: its class
// (or its size) and its header. Blocks are aligned as malloc aligns. Under AddressSanitizer a
// chunk's unused bytes, every header and every freed block are poisoned, and exactly the bytes
// the parser asked for are not, so that it sees the parser's misuse of its blocks as it sees a
// misuse of malloc's.
#include <chrono>
#include <csetjmp>
#include <cstddef>

namespace yv::html_internal {

class ParseArena {
public:
    // At most `limit` bytes held at once, for at most `seconds` from now.
    ParseArena(size_t limit, double seconds);
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // Where allocate() leaves to when the budget runs out (or malloc fails). Must be set before
    // the first allocate().
    void setEscape(std::jmp_buf* escape) { escape_ = escape; }

    // The parser's allocator and deallocator (`arena` is the ParseArena): malloc's and free's
    // contract, except that a block past the budget is not returned but escaped from.
    static void* allocate(void* arena, size_t size);
    static void release(void* arena, void* block);

    // Bytes the blocks held now take (headers and classes included), and the most they took.
    size_t held() const { return held_; }
    size_t peak() const { return peak_; }
    // Bytes taken from malloc: chunks and large blocks.
    size_t reserved() const { return reserved_; }
    // What a block of `size` bytes counts against the budget.
    static size_t footprint(size_t size);

    static constexpr unsigned kClasses = 12;  // 16 B .. 32 KiB

private:
    struct Header;
    struct Chunk;
    struct Large;
    [[noreturn]] void escape();
    Header* carve(size_t bytes);

    const size_t limit_;
    const std::chrono::steady_clock::time_point deadline_;
    size_t held_ = 0, peak_ = 0, reserved_ = 0;
    unsigned calls_ = 0;
    std::jmp_buf* escape_ = nullptr;
    Header* free_[kClasses] = {};
    Chunk* chunks_ = nullptr;
    char* bump_ = nullptr;  // the free tail of the newest chunk
    char* end_ = nullptr;
    size_t nextChunk_;
    Large* large_ = nullptr;
};

}  // namespace yv::html_internal
