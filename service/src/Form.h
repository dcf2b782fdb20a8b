#pragma once
// The fields and files of one request: query parameters, url-encoded bodies and the parts of
// multipart/form-data bodies, with bounded sizes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct FormFile {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string data;
};

struct Form {
    std::multimap<std::string, std::string> fields;
    std::vector<FormFile> files;

    bool has(const std::string& key) const { return fields.count(key) > 0; }
    // The first value of a field, or nothing.
    std::optional<std::string> get(const std::string& key) const;
    std::string value(const std::string& key, const std::string& fallback = "") const;
    std::vector<std::string> all(const std::string& key) const;
    const FormFile* file(const std::string& name) const;
};

struct FormLimits {
    size_t maxParts = 40;
    size_t maxFileBytes = 8 * 1024 * 1024;
    size_t maxFieldBytes = 64 * 1024;
};

// Adds the pairs of an application/x-www-form-urlencoded text ("a=1&b=%E4%B8%AD").
void parseURLEncoded(std::string_view text, Form& into);
// Adds the parts of a multipart/form-data body: parts with a file name are files, the others
// fields. A body without parts (empty, or the closing delimiter alone) is a form without parts.
// Returns an error text, or nothing on success.
std::optional<std::string> parseMultipart(std::string_view contentType, std::string_view body, Form& into,
                                          const FormLimits& limits = {});
std::string percentDecode(std::string_view text, bool plusAsSpace);

}  // namespace demo
