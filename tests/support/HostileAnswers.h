#pragma once
// Answers of a hostile or broken server, made on the fly by the test server (nothing large is
// kept in the tree or in memory: each costs what the client reads of it), and the process's peak
// memory, to show what such an answer costs.
#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/TestServer.h"

namespace testenv {

inline constexpr uint64_t kOneGiB = uint64_t{1} << 30;

// Each answers every request with an answer of its own, made as it is sent:
// "Content-Length: <bytes>" and that many zero bytes;
TestServer::Handler hugeDeclaredBody(uint64_t bytes = kOneGiB, const std::string& contentType = "text/xml");
// a gzip-compressed body that decodes to `decodedBytes` zero bytes (about a thousandth of that
// on the wire), without a declared length;
TestServer::Handler gzipBomb(uint64_t decodedBytes = kOneGiB, const std::string& contentType = "text/xml");
// a chunked body that never ends;
TestServer::Handler endlessChunkedBody(const std::string& contentType = "text/xml");
// a head of `fields` short fields ("a:"), the last of them continued on `foldedLines` folded
// lines ("\tc"), four bytes a line, and the body "<ok/>".
TestServer::Handler foldedHead(size_t fields, size_t foldedLines);

// Pages of a hostile server, each well within the 8 MiB a page may have:
// `levels` nested blocks ("<div class=x>", 1.3 MB for 100,000), never closed, then "最深处";
std::string deeplyNestedPage(size_t levels = 100000);
// "<div><span><b>" repeated to `bytes`, never closed, then "最深处";
std::string unclosedElementsPage(size_t bytes = 466 * 1024);
// a page whose style rule the page library throws std::out_of_range on;
std::string unreadableStylePage();
// `levels` tables nested in one another's cells, then "最深处";
std::string nestedTablesPage(size_t levels = 30);
// 100,000 style rules over 2,000 paragraphs;
std::string styleRuleFloodPage();
// 60,000 "<body>" tags 250 elements deep: each a parse error for which the parser keeps a copy
// of the elements open (some 120 MB in all).
std::string parseErrorFloodPage();

// A valid PNG of width × height transparent pixels (its compressed rows repeat, so a 16000 ×
// 16000 picture is about 1 MB).
std::string transparentPNG(uint32_t width, uint32_t height);
// `jpeg` (a small, valid JPEG) with the size in its frame header replaced: the rest of the file
// still describes the small picture.
std::string jpegClaiming(const std::string& jpeg, uint16_t width, uint16_t height);

// True in a build under AddressSanitizer, whose allocator never grows a block in place.
bool underAddressSanitizer();
// True in a build under ThreadSanitizer, which records every byte a copy touches in its shadow.
bool underThreadSanitizer();

// The process's peak resident memory, from a point on: reset() marks the point (clearing the
// kernel's high-water mark where /proc allows it), growth() says how far the peak went above the
// memory in use then.
class PeakMemory {
public:
    // False when the high-water mark cannot be reset here: growth() is then only an upper bound.
    bool reset();
    // Bytes from the memory in use at reset() to the peak since.
    uint64_t growth() const;
    // The figures of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
    static std::optional<uint64_t> statusBytes(const char* field);
    // A budget of the application's own bytes as resident memory here: the sanitizers' shadow,
    // red zones and quarantine count in the resident size (five times under ThreadSanitizer;
    // half as much again and the quarantine's 256 MiB under AddressSanitizer).
    static uint64_t budget(uint64_t bytes);

private:
    uint64_t idle_ = 0;
};

}  // namespace testenv
