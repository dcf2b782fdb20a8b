/*
 * Holds a JSON value that is allocated only when there is something to hold. Const reads of an
 * empty holder share one static null, while mutable access allocates first, even if the caller
 * only reads. Lookups and comparison go through json(), so none of them tests the pointer itself.
 */
#include "platform/foundation/JSONHolder.h"

#include <nlohmann/json.hpp>

namespace yv {

JSONHolder::JSONHolder() noexcept = default;
JSONHolder::JSONHolder(std::nullptr_t) noexcept {}
JSONHolder::JSONHolder(const nlohmann::json& value)
    : value_(value.is_null() ? nullptr : std::make_unique<nlohmann::json>(value)) {}
JSONHolder::JSONHolder(nlohmann::json&& value)
    : value_(value.is_null() ? nullptr : std::make_unique<nlohmann::json>(std::move(value))) {}
JSONHolder::JSONHolder(const JSONHolder& other)
    : value_(other.value_ ? std::make_unique<nlohmann::json>(*other.value_) : nullptr) {}
JSONHolder::JSONHolder(JSONHolder&& other) noexcept = default;
JSONHolder& JSONHolder::operator=(JSONHolder&& other) noexcept = default;
JSONHolder::~JSONHolder() = default;

JSONHolder& JSONHolder::operator=(const JSONHolder& other) {
    // The copy is complete before the old value is freed, so a failed allocation leaves this
    // holder unchanged.
    if (this != &other) value_ = other.value_ ? std::make_unique<nlohmann::json>(*other.value_) : nullptr;
    return *this;
}

JSONHolder JSONHolder::object() { return JSONHolder(nlohmann::json::object()); }

namespace {
const nlohmann::json& nullValue() {
    static const nlohmann::json null;
    return null;
}
}  // namespace

const nlohmann::json& JSONHolder::json() const { return value_ ? *value_ : nullValue(); }

nlohmann::json& JSONHolder::json() {
    // Writers get a value of their own; the null stands for "nothing allocated yet".
    if (!value_) value_ = std::make_unique<nlohmann::json>();
    return *value_;
}

// Throws the library's type_error when the value is neither null nor an object, unlike the const
// overload.
nlohmann::json& JSONHolder::operator[](const std::string& key) { return json()[key]; }

const nlohmann::json& JSONHolder::operator[](const std::string& key) const {
    const nlohmann::json& v = json();
    if (!v.is_object()) return nullValue();
    // The library's own const [] requires the key to exist, hence find().
    auto it = v.find(key);
    return it == v.end() ? nullValue() : *it;
}

bool JSONHolder::contains(const std::string& key) const { return json().contains(key); }

// Compares values, so a holder whose json() allocated a null still equals an empty one.
bool JSONHolder::operator==(const JSONHolder& other) const { return json() == other.json(); }

}  // namespace yv
