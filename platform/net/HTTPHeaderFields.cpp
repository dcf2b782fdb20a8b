/*
 * Keeps the fields in one vector and finds them by linear scan through namesEqual, so a lookup
 * costs time in proportion to the number of fields. Names keep the spelling they were added with;
 * only the comparison ignores case.
 */
#include "platform/net/HTTPHeaderFields.h"

#include <algorithm>
#include <cctype>

yv::HTTPHeaderFields::HTTPHeaderFields(std::initializer_list<Field> fields) : fields_(fields) {}

bool yv::HTTPHeaderFields::namesEqual(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void yv::HTTPHeaderFields::set(const std::string& name, std::optional<std::string> value) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); });
    if (!value) {
        remove(name);
        return;
    }
    if (it == fields_.end()) {
        fields_.emplace_back(name, std::move(*value));
        return;
    }
    // The first match keeps its place and spelling: setting "accept" to "x" on Accept: a, Host: h,
    // ACCEPT: b leaves Accept: x, Host: h.
    it->second = std::move(*value);
    // Drop the later fields of the same name.
    auto next = std::next(it);
    fields_.erase(std::remove_if(next, fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

void yv::HTTPHeaderFields::add(const std::string& name, const std::string& value) { fields_.emplace_back(name, value); }

void yv::HTTPHeaderFields::appendToLastValue(std::string_view more) {
    if (!fields_.empty()) fields_.back().second.append(more);
}

void yv::HTTPHeaderFields::remove(const std::string& name) {
    fields_.erase(
        std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
        fields_.end());
}

// A field present with an empty value gives an empty string, not nullopt, so contains() still
// answers true for it.
std::optional<std::string> yv::HTTPHeaderFields::value(std::string_view name) const {
    for (const auto& f : fields_)
        if (namesEqual(f.first, name)) return f.second;
    return std::nullopt;
}

std::vector<std::string> yv::HTTPHeaderFields::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (namesEqual(f.first, name)) out.push_back(f.second);
    return out;
}
