#pragma once
// A keyless archive: an entry writes its fields one after the other and reads them back in the
// same order. The robot cards copy their entries (places, idioms, poems) through it, so a
// copy carries exactly the fields its class archives.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class YVKeylessCoder {
public:
    void encodeObject(const std::optional<std::string>& text) { values_.emplace_back(text); }
    void encodeBool(bool value) { values_.emplace_back(value); }

    // The next value in order; a value of another kind, or none left, reads as absent / NO.
    std::optional<std::string> decodeObject() {
        if (next_ >= values_.size()) return std::nullopt;
        auto& v = values_[next_++];
        if (auto t = std::get_if<std::optional<std::string>>(&v)) return *t;
        return std::nullopt;
    }
    bool decodeBool() {
        if (next_ >= values_.size()) return false;
        auto& v = values_[next_++];
        if (auto b = std::get_if<bool>(&v)) return *b;
        return false;
    }

    size_t count() const { return values_.size(); }
    bool atEnd() const { return next_ >= values_.size(); }

private:
    std::vector<std::variant<std::optional<std::string>, bool>> values_;
    size_t next_ = 0;
};

// Archives every entry of a list and reads the archive back into new entries: the copy the
// robot cards keep of a list they received. Absent entries stay absent.
template <class T>
std::vector<std::shared_ptr<T>> YVArchivedCopy(const std::vector<std::shared_ptr<T>>& list) {
    YVKeylessCoder coder;
    for (auto& e : list) coder.encodeBool(e != nullptr);
    for (auto& e : list)
        if (e) e->encodeWithCoder(coder);
    std::vector<bool> present;
    for (size_t i = 0; i < list.size(); ++i) present.push_back(coder.decodeBool());
    std::vector<std::shared_ptr<T>> out;
    for (bool p : present) out.push_back(p ? T::createWithCoder(coder) : nullptr);
    return out;
}
