#pragma once
// A small XML writer for the service's answers: elements are opened and closed in order,
// text and attribute values are escaped, and the document is UTF-8 without indentation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

class Xml {
public:
    // A document starts with the XML declaration; a fragment is a part to be placed in one.
    explicit Xml(bool fragment = false);
    Xml& raw(std::string_view markup);
    // Opens an element; attributes are (name, value) pairs written in order.
    Xml& open(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs = {});
    Xml& close();
    // <name>text</name>
    Xml& leaf(std::string_view name, std::string_view text);
    Xml& leaf(std::string_view name, const char* text) { return leaf(name, std::string_view(text)); }
    Xml& leaf(std::string_view name, int64_t value);
    Xml& leaf(std::string_view name, int value) { return leaf(name, static_cast<int64_t>(value)); }
    Xml& leaf(std::string_view name, bool value);
    // A leaf only when the text is not empty.
    Xml& leafIf(std::string_view name, std::string_view text);
    // Closes everything still open and returns the document.
    std::string finish();

    static std::string escape(std::string_view text);

private:
    std::string out_;
    std::vector<std::string> stack_;
};

}  // namespace demo
