#include "platform/foundation/LogRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {
constexpr std::string_view kRedactedValue = "***";

bool isRedactNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isRedactBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isRedactedName(std::string_view name) {
    if (name.size() > 64) return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 14> kNames = {"secret",    "ticket",   "skey",   "lskey", "vkey",
                                                                "y_key",     "kzid",     "code",   "sig",   "sigs",
                                                                "signature", "password", "passwd", "pwd"};
    if (std::find(kNames.begin(), kNames.end(), lower) != kNames.end()) return true;
    const std::string_view l = lower;
    for (std::string_view suffix : {"token", "secret", "password", "skey"})
        if (l.size() >= suffix.size() && l.substr(l.size() - suffix.size()) == suffix) return true;
    return false;
}

// The secret value after a name: each function gets the text, the name's end, and appends to
// `out` what follows the name up to the value's end (the value itself as kRedactedValue), answering
// where the scan goes on; or answers `end` and appends nothing when the form is not its own.

// <name attrs>VALUE< : the text of an element (or a CDATA section) up to the next tag.
size_t redactElement(std::string_view text, size_t end, std::string& out) {
    const size_t close = text.find_first_of("<>", end);
    if (close == std::string_view::npos || text[close] != '>' || text[close - 1] == '/') return end;
    // The attributes: a quote left open among them ends at the tag's ">".
    out += yv::redactSecrets(text.substr(end, close - end));
    out += '>';
    size_t valueEnd = text.find('<', close + 1);
    if (valueEnd == std::string_view::npos) valueEnd = text.size();
    std::string_view value = text.substr(close + 1, valueEnd - close - 1);
    if (value.find_first_not_of(" \t\r\n") == std::string_view::npos &&
        text.substr(valueEnd).rfind("<![CDATA[", 0) == 0) {
        const size_t cdataEnd = text.find("]]>", valueEnd);
        out += value;
        out += "<![CDATA[";
        out += kRedactedValue;
        out += "]]>";
        return cdataEnd == std::string_view::npos ? text.size() : cdataEnd + 3;
    }
    if (value.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        out += value;
    } else {
        out += kRedactedValue;
    }
    return valueEnd;
}

// A quoted value from its opening quote (backslash escapes kept inside).
size_t redactQuoted(std::string_view text, size_t quote, std::string& out) {
    const char q = text[quote];
    size_t i = quote + 1;
    while (i < text.size() && text[i] != q) i += text[i] == '\\' ? 2 : 1;
    out += q;
    out += kRedactedValue;
    if (i >= text.size()) return text.size();
    out += q;
    return i + 1;
}

// "name": VALUE, after the name's closing quote at `end`.
size_t redactMember(std::string_view text, size_t end, std::string& out) {
    size_t i = end + 1;
    while (i < text.size() && isRedactBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != ':') return end;
    ++i;
    while (i < text.size() && isRedactBlank(text[i])) ++i;
    if (i >= text.size()) return end;
    out += text.substr(end, i - end);
    if (text[i] == '"') return redactQuoted(text, i, out);
    // A number or a word: true, false and null say nothing.
    size_t valueEnd = i;
    while (valueEnd < text.size() && !isRedactBlank(text[valueEnd]) && text[valueEnd] != ',' && text[valueEnd] != '}' &&
           text[valueEnd] != ']')
        ++valueEnd;
    const std::string_view value = text.substr(i, valueEnd - i);
    if (value.empty() || value == "true" || value == "false" || value == "null" || value[0] == '{' || value[0] == '[')
        return i;
    out += kRedactedValue;
    return valueEnd;
}

// name=VALUE: to the next separator of a query, a form, a cookie header or a tag.
size_t redactPair(std::string_view text, size_t end, std::string& out) {
    out += '=';
    const size_t i = end + 1;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) return redactQuoted(text, i, out);
    size_t valueEnd = i;
    // An attribute's value written without quotes ends before the tag's "/>".
    while (valueEnd < text.size() && !isRedactBlank(text[valueEnd]) &&
           std::string_view("&;,\"'<>").find(text[valueEnd]) == std::string_view::npos &&
           text.substr(valueEnd, 2) != "/>")
        ++valueEnd;
    if (valueEnd > i) out += kRedactedValue;
    return valueEnd;
}

bool isAuthorizationName(std::string_view name) {
    if (name.size() != 13) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != "authorization"[i]) return false;
    return true;
}
}  // namespace

namespace yv {
std::string redactSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (!isRedactNameByte(text[i]) || (i > 0 && isRedactNameByte(text[i - 1]))) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && isRedactNameByte(text[end])) ++end;
        const std::string_view name = text.substr(i, end - i);
        out += name;
        const char before = i > 0 ? text[i - 1] : '\0';
        const char after = end < text.size() ? text[end] : '\0';
        size_t next = end;
        if (isAuthorizationName(name) && after == ':') {
            next = text.find('\n', end);
            if (next == std::string_view::npos) next = text.size();
            out += ": ";
            out += kRedactedValue;
        } else if (isRedactedName(name)) {
            if (before == '<') next = redactElement(text, end, out);
            // Not an element after all ("<skey=VALUE"): the value is still hidden.
            if (next == end && before == '"' && after == '"')
                next = redactMember(text, end, out);
            else if (next == end && after == '=')
                next = redactPair(text, end, out);
        }
        i = next;
    }
    return out;
}
}  // namespace yv
