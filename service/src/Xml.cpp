/*
 * Builds XML by appending to one string. open() pushes the element's name and close() pops it, so
 * end tags come in the reverse order of the start tags, and finish() closes what is left before it
 * moves the string out. Text and attribute values pass through escape(); element names, attribute
 * names and raw() markup are written as given.
 */
#include "service/src/Xml.h"

#include <cstdint>

namespace demo {

Xml::Xml(bool fragment) {
    if (!fragment) out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}

Xml& Xml::raw(std::string_view markup) {
    out_ += markup;
    return *this;
}

// Escapes markup characters and replaces whatever XML 1.0 cannot carry (control characters,
// malformed UTF-8, surrogates, U+FFFE and U+FFFF) by U+FFFD, so that no stored text can ever
// make an answer unreadable.
std::string Xml::escape(std::string_view text) {
    static const char* replacement = "\xEF\xBF\xBD";
    std::string r;
    r.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&':
                    r += "&amp;";
                    break;
                case '<':
                    r += "&lt;";
                    break;
                case '>':
                    r += "&gt;";
                    break;
                case '"':
                    r += "&quot;";
                    break;
                case '\'':
                    r += "&apos;";
                    break;
                default:
                    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                        r += replacement;
                    else
                        r.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x80 matches none and leaves n at 0, which fails below.
        size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = n != 0 && i + n <= text.size();
        for (size_t k = 1; ok && k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            ok = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The least value for each length turns away overlong forms: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        ok = ok && cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
        if (ok) {
            r.append(text.substr(i, n));
            i += n;
        } else {
            r += replacement;
            // Skipping one byte, not n, keeps a good character behind a broken lead: C3 41 becomes
            // U+FFFD and then A.
            ++i;
        }
    }
    return r;
}

Xml& Xml::open(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs) {
    out_ += '<';
    out_ += name;
    for (auto& [k, v] : attrs) {
        out_ += ' ';
        out_ += k;
        out_ += "=\"";
        out_ += escape(v);
        out_ += '"';
    }
    out_ += '>';
    // The stack keeps its own copy of the name, as the caller's view may be gone by the time of
    // close().
    stack_.emplace_back(name);
    return *this;
}

Xml& Xml::close() {
    // A close() too many writes nothing.
    if (stack_.empty()) return *this;
    out_ += "</";
    out_ += stack_.back();
    out_ += '>';
    stack_.pop_back();
    return *this;
}

Xml& Xml::leaf(std::string_view name, std::string_view text) {
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += escape(text);
    out_ += "</";
    out_ += name;
    out_ += '>';
    return *this;
}

Xml& Xml::leaf(std::string_view name, int64_t value) { return leaf(name, std::to_string(value)); }
Xml& Xml::leaf(std::string_view name, bool value) { return leaf(name, value ? "true" : "false"); }

Xml& Xml::leafIf(std::string_view name, std::string_view text) {
    if (!text.empty()) leaf(name, text);
    return *this;
}

std::string Xml::finish() {
    while (!stack_.empty()) close();
    // The string is moved out, so the writer is not to be used for another document afterwards.
    return std::move(out_);
}

}  // namespace demo
