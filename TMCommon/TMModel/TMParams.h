#pragma once
// Query parameters and form fields: text keys with text values, kept in the order they were
// first set. Setting a key again replaces its value in place, so a request built from the same
// calls always yields the same URL (the URL cache is keyed by the full URL).
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TMParams {
public:
    using Entry = std::pair<std::string, std::string>;
    using const_iterator = std::vector<Entry>::const_iterator;

    TMParams() = default;
    // Later entries with a key seen before replace its value, keeping the first place.
    TMParams(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) set(e.first, e.second);
    }

    // Appends the key, or replaces its value where it stands.
    void set(const std::string& key, std::string value) {
        for (auto& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(key, std::move(value));
    }
    void remove(const std::string& key) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; }),
                       entries_.end());
    }
    std::optional<std::string> value(const std::string& key) const {
        for (const auto& e : entries_)
            if (e.first == key) return e.second;
        return std::nullopt;
    }
    bool contains(const std::string& key) const { return value(key).has_value(); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    // The entries in ascending order of their keys (byte order of the UTF-8 texts).
    std::vector<Entry> sortedByKey() const {
        auto sorted = entries_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        return sorted;
    }

    bool operator==(const TMParams& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
};
