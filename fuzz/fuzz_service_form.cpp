// Fuzzes the demo service's form readers: the input is a url-encoded text or a multipart body
// (the first byte picks which; for a multipart body the first line is the Content-Type value).
// Beyond "no crash, no sanitizer report", what a reader read survives a writer: the fields
// written url-encoded, or the fields and files written as a new multipart body, read back the
// same.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "service/src/Form.h"

namespace {
// Escapes each byte, letters included, so no '&', '=', '+' or '%' in a name or value can pass for
// syntax: "a&" becomes "%61%26". The unsigned char keeps c >> 4 within 0 to 15 for bytes from 0x80
// up.
std::string encoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

// Puts a backslash before quotes and backslashes only; other bytes, line breaks included, go out
// as they are.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Gives a file's data by size alone, so two files of equal length and different bytes look alike
// in a failure message.
std::string describeForm(const demo::Form& form) {
    std::string out;
    for (const auto& [k, v] : form.fields) out += "field [" + k + "] = [" + v + "]\n";
    for (const auto& f : form.files)
        out += "file [" + f.name + "] [" + f.filename + "] [" + f.contentType + "] " + std::to_string(f.data.size()) +
               " bytes\n";
    return out;
}

// Compares by position, so order counts; the size check first keeps b.files[i] in range.
bool sameFiles(const demo::Form& a, const demo::Form& b) {
    if (a.files.size() != b.files.size()) return false;
    for (size_t i = 0; i < a.files.size(); ++i) {
        const auto &x = a.files[i], &y = b.files[i];
        if (x.name != y.name || x.filename != y.filename || x.contentType != y.contentType || x.data != y.data)
            return false;
    }
    return true;
}

// A boundary that occurs in none of the form's texts.
std::string boundaryFor(const demo::Form& form) {
    // Ends because the texts are finite. The search is for substrings: texts holding
    // "fuzz-boundary-0" and "fuzz-boundary-12" rule out 0, 1 and 12, so 2 is returned.
    for (int n = 0;; ++n) {
        const std::string b = "fuzz-boundary-" + std::to_string(n);
        bool clash = false;
        for (const auto& [k, v] : form.fields)
            clash = clash || k.find(b) != std::string::npos || v.find(b) != std::string::npos;
        for (const auto& f : form.files)
            clash = clash || f.data.find(b) != std::string::npos || f.name.find(b) != std::string::npos ||
                    f.filename.find(b) != std::string::npos || f.contentType.find(b) != std::string::npos;
        if (!clash) return b;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no choice of reader, and size - 1 below would wrap.
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    demo::Form form;
    // The lowest bit decides: '1' (0x31) picks url-encoded, '0' (0x30) multipart.
    if (data[0] & 1) {
        demo::parseURLEncoded(input, form);
        std::string text;
        // Even an empty name with an empty value writes "=", so text is no longer empty and the
        // next pair gets its "&".
        for (const auto& [k, v] : form.fields) text += (text.empty() ? "" : "&") + encoded(k) + "=" + encoded(v);
        demo::Form again;
        demo::parseURLEncoded(text, again);
        YV_FUZZ_CHECK(again.fields == form.fields, describeForm(form) + "---\n" + describeForm(again));
        return 0;
    }
    const size_t lineEnd = input.find('\n');
    const std::string_view contentType = input.substr(0, lineEnd);
    // With no newline the whole input is the Content-Type; npos + 1 would wrap to 0 and make it
    // the body too.
    const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    // A body the reader refuses leaves nothing to compare.
    if (demo::parseMultipart(contentType, body, form)) return 0;

    const std::string boundary = boundaryFor(form);
    std::string rebuilt;
    // Fields go before files whatever their order in the input; the check below compares the two
    // lists separately.
    for (const auto& [k, v] : form.fields)
        rebuilt += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(k) + "\r\n\r\n" + v + "\r\n";
    for (const auto& f : form.files) {
        rebuilt += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(f.name) +
                   "; filename=" + quoted(f.filename) + "\r\n";
        if (!f.contentType.empty()) rebuilt += "Content-Type: " + f.contentType + "\r\n";
        rebuilt += "\r\n" + f.data + "\r\n";
    }
    rebuilt += "--" + boundary + "--\r\n";
    demo::Form again;
    // Here a refusal is a finding, since the harness wrote this body itself.
    if (auto problem = demo::parseMultipart("multipart/form-data; boundary=" + boundary, rebuilt, again))
        yvfuzz::fail("a written multipart body does not read back", *problem + "\n" + describeForm(form));
    YV_FUZZ_CHECK(again.fields == form.fields && sameFiles(again, form),
                  describeForm(form) + "---\n" + describeForm(again));
    return 0;
}
