/*
 * Turns the two body formats of web forms, URL-encoded and multipart, into a Form and looks values
 * up in it. Both parsers only add to the Form they are given, so what it already holds stays and
 * several calls can gather in one. Text values go to its fields and parts with a file name to its
 * files. The multipart parser finds the boundary in the content type, then walks the body from
 * delimiter to delimiter. There is no state outside the Form.
 */
#include "service/src/Form.h"

#include <algorithm>
#include <cctype>

namespace demo {

// A key sent with an empty value gives an empty string; only a missing key gives nullopt. So
// value() uses its fallback for missing keys alone.
std::optional<std::string> Form::get(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    return it->second;
}

std::string Form::value(const std::string& key, const std::string& fallback) const {
    auto v = get(key);
    return v ? *v : fallback;
}

std::vector<std::string> Form::all(const std::string& key) const {
    std::vector<std::string> r;
    auto [b, e] = fields.equal_range(key);
    for (auto it = b; it != e; ++it) r.push_back(it->second);
    return r;
}

// The first file with the name wins. The pointer refers to an element the form owns, so don't keep
// it past the form or past a change to its files.
const FormFile* Form::file(const std::string& name) const {
    for (auto& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
    std::string r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape that is cut short or not hexadecimal is kept as literal text: "%4" and "%zz"
        // come out unchanged, while "%41" gives 4 * 16 + 1 = 65, "A".
        if (c == '%' && i + 2 < text.size()) {
            int h = hexValue(text[i + 1]), l = hexValue(text[i + 2]);
            if (h >= 0 && l >= 0) {
                r.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                // Skips the plus handling below, so an escaped "%2B" stays a plus sign even when
                // plusAsSpace is set.
                continue;
            }
        }
        if (c == '+' && plusAsSpace) c = ' ';
        r.push_back(c);
    }
    return r;
}

void parseURLEncoded(std::string_view text, Form& into) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        std::string_view pair = text.substr(pos, amp - pos);
        if (!pair.empty()) {
            // Splitting comes before decoding, so an escaped "&" or "=" stays inside its key or
            // value. Only the first "=" separates: "a=1=2" gives "1=2" for a, and "a" alone gives
            // an empty value.
            size_t eq = pair.find('=');
            std::string key = percentDecode(pair.substr(0, eq), true);
            std::string val = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1), true);
            if (!key.empty()) into.fields.emplace(std::move(key), std::move(val));
        }
        pos = amp + 1;
    }
}

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Value of a parameter such as boundary=... or name="..." inside a header value. Quoted values
// are skipped while looking for the parameter: a file name holding "; name=x" names no field.
std::optional<std::string> headerParam(std::string_view header, std::string_view param) {
    const std::string key = lower(param) + "=";
    bool inQuotes = false;
    for (size_t pos = 0; pos < header.size(); ++pos) {
        const char c = header[pos];
        if (inQuotes) {
            // Steps over the escaped character, so that \" does not end the quoted value.
            if (c == '\\')
                ++pos;
            else if (c == '"')
                inQuotes = false;
            continue;
        }
        if (c == '"') {
            inQuotes = true;
            continue;
        }
        // The key must start a parameter, so "filename=" does not match "name=".
        bool start = pos == 0 || header[pos - 1] == ';' || header[pos - 1] == ' ' || header[pos - 1] == '\t';
        if (!start || lower(header.substr(pos, key.size())) != key) continue;
        size_t v = pos + key.size();
        if (v < header.size() && header[v] == '"') {
            std::string out;
            for (size_t i = v + 1; i < header.size(); ++i) {
                if (header[i] == '\\' && i + 1 < header.size()) {
                    out.push_back(header[++i]);
                } else if (header[i] == '"') {
                    return out;
                } else {
                    out.push_back(header[i]);
                }
            }
            return std::nullopt;  // unterminated quote
        }
        size_t e = header.find(';', v);
        return trim(header.substr(v, e == std::string_view::npos ? std::string_view::npos : e - v));
    }
    return std::nullopt;
}

}  // namespace

// Returns nullopt on success, otherwise a text saying what is wrong. On an error the parts read
// before it remain in the form.
std::optional<std::string> parseMultipart(std::string_view contentType, std::string_view body, Form& into,
                                          const FormLimits& limits) {
    auto boundary = headerParam(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::string("multipart boundary missing");
    const std::string delim = "--" + *boundary;

    size_t first = body.find(delim);
    if (first == std::string_view::npos) {
        // A body that is empty or only blanks and line breaks counts as a form without parts, not
        // as an error.
        bool blank = std::all_of(body.begin(), body.end(), [](char c) { return c == '\r' || c == '\n' || c == ' '; });
        if (blank) return std::nullopt;
        return std::string("multipart delimiter missing");
    }
    size_t pos = first + delim.size();
    size_t parts = 0;
    while (true) {
        // pos is just behind a delimiter here, at most at the end of the body, so substr cannot
        // throw; a body that ends there fails the next check.
        if (body.substr(pos, 2) == "--") return std::nullopt;  // closing delimiter
        if (body.substr(pos, 2) != "\r\n") return std::string("malformed multipart delimiter line");
        pos += 2;
        size_t headerEnd = body.find("\r\n\r\n", pos);
        if (headerEnd == std::string_view::npos) return std::string("multipart part headers not terminated");
        std::string_view headers = body.substr(pos, headerEnd - pos);
        size_t dataStart = headerEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is not part of the
        // data.
        size_t next = body.find("\r\n" + delim, dataStart);
        if (next == std::string_view::npos) return std::string("multipart part not terminated");
        if (++parts > limits.maxParts) return std::string("too many parts");

        FormFile part;
        bool haveDisposition = false, haveFilename = false;
        size_t lineStart = 0;
        while (lineStart <= headers.size()) {
            size_t lineEnd = headers.find("\r\n", lineStart);
            if (lineEnd == std::string_view::npos) lineEnd = headers.size();
            std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
            // A lone CR or LF inside a header line (bare, or escaped in a quoted value) would come
            // back as a line break wherever the name or file name is written.
            if (line.find_first_of("\r\n") != std::string_view::npos)
                return std::string("line break inside a multipart part header");
            size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string name = lower(trim(line.substr(0, colon)));
                std::string value = trim(line.substr(colon + 1));
                if (name == "content-disposition") {
                    haveDisposition = true;
                    if (auto n = headerParam(value, "name")) part.name = *n;
                    if (auto f = headerParam(value, "filename")) {
                        part.filename = *f;
                        haveFilename = true;
                    }
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            lineStart = lineEnd + 2;
        }
        if (!haveDisposition || part.name.empty()) return std::string("multipart part without a name");
        std::string_view data = body.substr(dataStart, next - dataStart);
        // The presence of a file name decides, not its content: filename="" still makes the part a
        // file.
        if (haveFilename) {
            if (data.size() > limits.maxFileBytes) return std::string("file part too large: ") + part.name;
            part.data.assign(data);
            into.files.push_back(std::move(part));
        } else {
            if (data.size() > limits.maxFieldBytes) return std::string("field too large: ") + part.name;
            into.fields.emplace(part.name, std::string(data));
        }
        // next is at the line break before the delimiter; with boundary "b" this skips 2 + 3
        // characters, to what follows "--b".
        pos = next + 2 + delim.size();
    }
}

}  // namespace demo
