#pragma once
// A JSON value held behind a pointer, so that a header carrying one (an error's or a
// notification's user info, a timer's user info, the user defaults' dictionaries) needs only
// nlohmann/json_fwd.hpp; only the sources that read the value parse the full JSON header.
//
// It behaves as the value it holds: it converts from and to `const nlohmann::json&`, `*`, `->`
// and json() reach the value, `[key]` and `contains(key)` work as on an object. A default-made
// holder holds null (as a default JSON value does); copies are deep; a moved-from one holds null.
// Functions take `const nlohmann::json&` rather than a holder, so that a braced object
// ({{"key", value}}) keeps the JSON library's meaning.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace yv {

class JSONHolder {
public:
    JSONHolder() noexcept;
    JSONHolder(const nlohmann::json& value);  // implicit: callers pass JSON values
    JSONHolder(nlohmann::json&& value);
    JSONHolder(std::nullptr_t) noexcept;
    JSONHolder(const JSONHolder& other);
    JSONHolder(JSONHolder&& other) noexcept;
    JSONHolder& operator=(const JSONHolder& other);
    JSONHolder& operator=(JSONHolder&& other) noexcept;
    ~JSONHolder();

    // An empty object ({}).
    static JSONHolder object();

    const nlohmann::json& json() const;
    nlohmann::json& json();
    operator const nlohmann::json&() const { return json(); }
    const nlohmann::json& operator*() const { return json(); }
    nlohmann::json& operator*() { return json(); }
    const nlohmann::json* operator->() const { return &json(); }
    nlohmann::json* operator->() { return &json(); }

    // As on an object: the member (made null when absent; a null value becomes an object).
    nlohmann::json& operator[](const std::string& key);
    // The member, or null when absent or when the value is not an object.
    const nlohmann::json& operator[](const std::string& key) const;
    bool contains(const std::string& key) const;

    bool operator==(const JSONHolder& other) const;

private:
    std::unique_ptr<nlohmann::json> value_;  // null pointer: the JSON null
};

}  // namespace yv
