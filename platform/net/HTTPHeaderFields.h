#pragma once
// An ordered list of HTTP header fields. Names compare without regard to case; a field may
// occur more than once (Set-Cookie), and the order of arrival is kept.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yv {

class HTTPHeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaderFields() = default;
    HTTPHeaderFields(std::initializer_list<Field> fields);

    // Replaces every field of that name by one (an empty optional removes them).
    void set(const std::string& name, std::optional<std::string> value);
    // Appends a field, keeping the ones of the same name.
    void add(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    // Appends to the last field's value (nothing when there is no field): a folded header line.
    void appendToLastValue(std::string_view more);

    // The first value of the name.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of the name, in order.
    std::vector<std::string> values(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    size_t size() const { return fields_.size(); }
    bool operator==(const HTTPHeaderFields& o) const { return fields_ == o.fields_; }

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

}  // namespace yv
