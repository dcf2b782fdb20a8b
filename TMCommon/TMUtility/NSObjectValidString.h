#pragma once
// True only for a text of at least one character; false for anything else (numbers, objects,
// absent values).
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

inline bool isValidString(const std::string& text) { return !text.empty(); }
inline bool isValidString(std::string_view text) { return !text.empty(); }
inline bool isValidString(const char* text) { return text && *text; }
inline bool isValidString(const std::optional<std::string>& text) { return text && !text->empty(); }
bool isValidString(const nlohmann::json& value);
template <class T>
inline bool isValidString(const T&) {
    return false;
}
