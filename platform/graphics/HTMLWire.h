#pragma once
// The byte format of the page engine's messages (HTMLPageEngine.h) and display lists: numbers
// little-endian as the machine keeps them (both ends are the same program's build), strings as a
// 32-bit length and their bytes. A Reader never reads past its bytes: a read that would fails
// the reader, and every later read gives zero or empty.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace yv::htmlwire {

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    template <class T>
    void put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putString(std::string_view s) {
        put<uint32_t>(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    void putBytes(const void* data, size_t size) {
        if (size > 0) out_.append(static_cast<const char*>(data), size);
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
    template <class T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (!ok_ || in_.size() < sizeof value) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, in_.data(), sizeof value);
        in_.remove_prefix(sizeof value);
        return value;
    }
    std::string getString() {
        const uint32_t size = get<uint32_t>();
        if (!ok_ || in_.size() < size) {
            ok_ = false;
            return {};
        }
        std::string s(in_.substr(0, size));
        in_.remove_prefix(size);
        return s;
    }
    bool getBytes(void* data, size_t size) {
        if (size == 0) return ok_;
        if (!ok_ || in_.size() < size) {
            ok_ = false;
            return false;
        }
        std::memcpy(data, in_.data(), size);
        in_.remove_prefix(size);
        return true;
    }

private:
    std::string_view& in_;
    bool ok_ = true;
};

}  // namespace yv::htmlwire
