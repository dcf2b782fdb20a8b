/*
 * Each append call builds one Part and moves it to the end of the list. Byte parts carry their own
 * copy of the data, while file parts carry only a path, which is checked on appending but not read
 * here. The text overload and the shorter file overload work out the missing arguments and forward
 * to the fuller ones.
 */
#include "platform/net/MultipartFormData.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/foundation/Text.h"
#include "platform/net/NSURLError.h"

void MultipartFormData::appendPartWithFormData(const std::vector<uint8_t>& data, const std::string& name) {
    // Kind keeps its default, Data, and the file name and type stay unset, which marks a plain
    // field.
    Part p;
    p.name = name;
    p.data = data;
    parts_.push_back(std::move(p));
}

void MultipartFormData::appendPartWithFormText(std::string_view text, const std::string& name) {
    appendPartWithFormData(std::vector<uint8_t>(text.begin(), text.end()), name);
}

void MultipartFormData::appendPartWithFileData(const std::vector<uint8_t>& data, const std::string& name,
                                               const std::string& fileName, const std::string& mimeType) {
    Part p;
    p.name = name;
    p.fileName = fileName;
    p.mimeType = mimeType;
    p.data = data;
    parts_.push_back(std::move(p));
}

bool MultipartFormData::appendPartWithFileURL(const std::string& path, const std::string& name, NSError* error) {
    // "/tmp/b.PNG" gives the file name "b.PNG" and the type "image/png".
    return appendPartWithFileURL(path, name, std::filesystem::path(path).filename().string(), MIMETypeForPath(path),
                                 error);
}

bool MultipartFormData::appendPartWithFileURL(const std::string& path, const std::string& name,
                                              const std::string& fileName, const std::string& mimeType,
                                              NSError* error) {
    // With an error code, a failed status query yields false instead of throwing. A directory can
    // pass the access check, so the regular-file test is needed too.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ::access(path.c_str(), R_OK) != 0) {
        if (error) *error = NSURLErrorMake(NSURLErrorFileDoesNotExist, path);
        return false;
    }
    Part p;
    p.kind = Part::Kind::File;
    p.name = name;
    p.fileName = fileName;
    p.mimeType = mimeType;
    p.filePath = path;
    parts_.push_back(std::move(p));
    return true;
}

std::string MultipartFormData::MIMETypeForPath(const std::string& path) {
    // Keys are lower case without a dot, matching how the lookup below prepares the extension.
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},     {"png", "image/png"},
        {"gif", "image/gif"},         {"bmp", "image/bmp"},       {"webp", "image/webp"},
        {"txt", "text/plain"},        {"log", "text/plain"},      {"xml", "text/xml"},
        {"html", "text/html"},        {"htm", "text/html"},       {"json", "application/json"},
        {"pdf", "application/pdf"},   {"zip", "application/zip"}, {"wav", "audio/wav"},
        {"spx", "audio/ogg"},         {"mp3", "audio/mpeg"},      {"mp4", "video/mp4"},
        {"plist", "application/xml"},
    };
    std::string ext = std::filesystem::path(path).extension().string();
    // extension() keeps the dot and only the last suffix: "a.tar.gz" gives ".gz", then "gz", which
    // is not in the table.
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    auto it = types.find(yv::Text::toLower(ext));
    return it == types.end() ? "application/octet-stream" : it->second;
}
