#pragma once
// The parts of a multipart/form-data body, in the order they are appended. The client sends
// them in exactly this order (built with libcurl's MIME API); files given by path are read
// while the body is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSError.h"

class MultipartFormData {
public:
    struct Part {
        enum class Kind { Data, File };
        Kind kind = Kind::Data;
        std::string name;
        std::optional<std::string> fileName;  // none for plain form fields
        std::optional<std::string> mimeType;  // none for plain form fields
        std::vector<uint8_t> data;            // Kind::Data
        std::string filePath;                 // Kind::File
    };

    // A form field: Content-Disposition with the name only.
    void appendPartWithFormData(const std::vector<uint8_t>& data, const std::string& name);
    void appendPartWithFormText(std::string_view text, const std::string& name);
    // A file part from bytes.
    void appendPartWithFileData(const std::vector<uint8_t>& data, const std::string& name, const std::string& fileName,
                                const std::string& mimeType);
    // A file part read from a file; the file name is the path's last component and the content
    // type follows its extension. False (and nothing appended) when the file cannot be read.
    bool appendPartWithFileURL(const std::string& path, const std::string& name, NSError* error = nullptr);
    bool appendPartWithFileURL(const std::string& path, const std::string& name, const std::string& fileName,
                               const std::string& mimeType, NSError* error = nullptr);

    const std::vector<Part>& parts() const { return parts_; }
    bool empty() const { return parts_.empty(); }

    // The content type for a file name's extension ("image/jpeg" for "a.JPG");
    // "application/octet-stream" when unknown.
    static std::string MIMETypeForPath(const std::string& path);

private:
    std::vector<Part> parts_;
};
