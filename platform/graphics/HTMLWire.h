#pragma once
// The byte format of the page engine's messages (HTMLPageEngine.h) and display lists: numbers
// little-endian as the machine keeps them (both ends are the same program's build), strings as a
// 32-bit length and their bytes. Requests and answers each begin with kVersion; records are read
// field by field, each field checked as it is read (never a struct or a bool copied from the
// bytes). A Reader never reads past its bytes: a read that would, or a field out of its range,
// fails the reader, and every later read gives zero or empty.
//
// The answers come from the page helper process, which a hostile page may have taken over: every
// count, length and number in them has its cap here (Caps), and each is checked against it, and
// against the bytes left, before anything is made from it. An answer past a cap is not a snapshot:
// its page fails as one that cannot be shown. Why these figures: docs/decisions/platform.md, "The
// page helper's answers".
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace yv::htmlwire {

// The format's version, the first word of every request and answer: both ends are built together,
// so any other word means the bytes are not ours.
inline constexpr uint32_t kVersion = 2;

// What one answer (one document's snapshot) may hold at most. The engine keeps an honest page's
// snapshot within them (what does not fit fails the page as too complex, or is left out where the
// web view would not use it); the reader refuses any answer past one.
struct Caps {
    // The answer's bytes, as its length word says (read as they arrive, never allocated ahead).
    static constexpr uint32_t kAnswerBytes = 48u << 20;
    // One string: a page is 8 MiB at most, and a picture's address (a data: address) or the page's
    // text is no longer than its page.
    static constexpr uint32_t kStringBytes = 8u << 20;
    // The failure's description.
    static constexpr uint32_t kFailureBytes = 4096;
    // Every string of the answer together (title, addresses, text, links, frames, the display
    // list's texts and addresses).
    static constexpr uint64_t kStringBytesInAll = 32ull << 20;
    // Resources named (the web view asks for 256 pictures and 16 frames a page at most).
    static constexpr uint32_t kResources = 2048;
    // Links, and the boxes of all links together.
    static constexpr uint32_t kLinks = 32768;
    static constexpr uint32_t kLinkBoxes = 262144;
    // Frames laid out in the document.
    static constexpr uint32_t kFrames = 256;
    // Display list items, and its strings (texts and picture addresses).
    static constexpr uint32_t kItems = 1u << 19;
    static constexpr uint32_t kListStrings = 1u << 19;
    // Saves open at once, and translations and clips in force at once.
    static constexpr uint32_t kSaveDepth = 1024;
    static constexpr uint32_t kStateDepth = 2048;
    // Every coordinate and length (page sizes, boxes, radii, line widths): within ±kCoordinate;
    // sizes and heights not below 0.
    static constexpr double kCoordinate = 1e8;
    // A text's font size, in points: 0 (drawn as nothing) to kFontSize.
    static constexpr double kFontSize = 1000;
};

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    template <class T>
    void put(T value) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putFlag(bool value) { put<uint8_t>(value ? 1 : 0); }
    void putString(std::string_view s) {
        put<uint32_t>(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }

private:
    std::string& out_;
};

class Reader {
public:
    explicit Reader(std::string_view& in) : in_(in) {}
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    size_t left() const { return ok_ ? in_.size() : 0; }
    // One number (never a bool: getFlag).
    template <class T>
    T get() {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        T value{};
        if (!ok_ || in_.size() < sizeof value) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, in_.data(), sizeof value);
        in_.remove_prefix(sizeof value);
        return value;
    }
    // A byte that is 0 or 1.
    bool getFlag() {
        const uint8_t v = get<uint8_t>();
        if (v > 1) ok_ = false;
        return ok_ && v == 1;
    }
    // A number within [low, high] (never NaN nor infinite).
    double getNumber(double low, double high) {
        const double v = get<double>();
        if (!(v >= low && v <= high)) ok_ = false;
        return ok_ ? v : 0;
    }
    float getSingle(float low, float high) {
        const float v = get<float>();
        if (!(v >= low && v <= high)) ok_ = false;
        return ok_ ? v : 0;
    }
    // A count of at most `most` records of at least `smallest` bytes each (checked against the
    // bytes left too, before anything is made for them).
    uint32_t getCount(uint32_t most, size_t smallest) {
        const uint32_t n = get<uint32_t>();
        if (n > most || (smallest > 0 && n > left() / smallest)) ok_ = false;
        return ok_ ? n : 0;
    }
    // A string of at most `most` bytes, counted towards the reader's budget of string bytes.
    std::string getString(uint32_t most = Caps::kStringBytes) {
        const uint32_t size = get<uint32_t>();
        if (!ok_ || size > most || in_.size() < size || size > stringBudget_) {
            ok_ = false;
            return {};
        }
        stringBudget_ -= size;
        std::string s(in_.substr(0, size));
        in_.remove_prefix(size);
        return s;
    }
    void setStringBudget(uint64_t bytes) { stringBudget_ = bytes; }
    uint64_t stringBudget() const { return stringBudget_; }

private:
    std::string_view& in_;
    bool ok_ = true;
    uint64_t stringBudget_ = UINT64_MAX;
};

}  // namespace yv::htmlwire
