#pragma once
// The HTTP client's own reading of an answer, apart from the transfer: the header lines libcurl
// hands over (HTTPAnswerHead) and the body bytes as they arrive, decoded and bounded
// (HTTPAnswerBody). libcurl frames the answer (status line, header lines, Content-Length and
// chunked bodies); everything read from the answer past that framing is read here, so the
// fuzz harness of the answers links these alone.
//
// Every answer is bounded by the limits of its request's kind, whatever the server says: its
// declared length is checked when the header ends, before a body byte is read, and the bytes
// received and the bytes decoded are counted as they come. An answer over a limit is refused at
// once (NSURLErrorDataLengthExceedsMaximum) and what it held is freed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HTTPAnswerKind.h"
#include "platform/net/HTTPHeaderFields.h"

namespace yv {

struct HTTPAnswerLimits {
    // The most body bytes received, and the most decoded, each.
    uint64_t maxBytes = 0;
    // A compressed body may decode to this many bytes whatever its ratio...
    uint64_t expansionAllowance = 0;
    // ...and beyond that to at most this many bytes per byte received.
    uint64_t maxExpansion = 0;

    static HTTPAnswerLimits forKind(HTTPAnswerKind kind);
};

// Why an answer was refused: an NSURLErrorDomain code and its description (Chinese).
struct HTTPAnswerProblem {
    int64_t code = 0;
    std::string description;
};

// The header fields of one answer, from the lines libcurl hands over one at a time (status line
// first, then fields, then the empty line). A later status line (after "100 Continue") starts
// the fields again.
class HTTPAnswerHead {
public:
    // `maxBodyBytes`: the most a body may declare; `bodyless`: the request asks for no body
    // (HEAD), so a declared length says nothing about what comes.
    explicit HTTPAnswerHead(uint64_t maxBodyBytes = UINT64_MAX, bool bodyless = false);

    // One line with its line end; false once the answer is refused (problem()).
    bool takeLine(std::string_view raw);

    // The status of the last status line (0 before one).
    int status() const { return status_; }
    const HTTPHeaderFields& fields() const { return fields_; }
    HTTPHeaderFields takeFields() { return std::move(fields_); }
    // The length every Content-Length field agrees on; none when absent or beyond 2^64.
    std::optional<uint64_t> contentLength() const;
    // The empty line after a final (non-1xx) answer's fields has come.
    bool complete() const { return complete_; }
    const std::optional<HTTPAnswerProblem>& problem() const { return problem_; }

private:
    void refuse(int64_t code, const char* description);

    uint64_t maxBodyBytes_;
    bool bodyless_;
    int status_ = 0;
    bool complete_ = false;
    size_t headerBytes_ = 0;
    HTTPHeaderFields fields_;
    std::string contentLength_;  // the digits every Content-Length so far agrees on
    std::optional<HTTPAnswerProblem> problem_;
};

// The body of one answer, decoded as it arrives (gzip and deflate, as this client asks for) and
// bounded by its limits.
class HTTPAnswerBody {
public:
    explicit HTTPAnswerBody(HTTPAnswerLimits limits);
    ~HTTPAnswerBody();
    HTTPAnswerBody(const HTTPAnswerBody&) = delete;
    HTTPAnswerBody& operator=(const HTTPAnswerBody&) = delete;

    // Before the first bytes: the answer's Content-Encoding (none: the bytes as they are) and its
    // declared length, if any (room for it is made at once). False for an encoding this client
    // cannot read.
    bool begin(const std::optional<std::string>& contentEncoding, std::optional<uint64_t> declaredLength = {});
    // The next bytes as received; false once the body is refused (problem()), which frees it.
    bool take(const uint8_t* bytes, size_t count);
    // After the last bytes; false when they do not end a body that can be read.
    bool finish();

    // The decoded bytes, taken away.
    std::vector<uint8_t> takeBytes();
    // Frees everything the body holds.
    void discard();

    uint64_t received() const { return received_; }
    uint64_t decoded() const { return decoded_; }
    const std::optional<HTTPAnswerProblem>& problem() const { return problem_; }

private:
    struct Inflater;
    bool refuse(int64_t code, const char* description);
    bool append(const uint8_t* bytes, size_t count);
    bool inflateSome(const uint8_t* bytes, size_t count);

    HTTPAnswerLimits limits_;
    enum class Coding { Identity, Gzip, Deflate } coding_ = Coding::Identity;
    bool begun_ = false;
    uint64_t received_ = 0, decoded_ = 0;
    std::vector<uint8_t> bytes_;
    // Deflate bodies come zlib-wrapped or bare; the first two bytes tell which.
    std::string deflateStart_;
    std::unique_ptr<Inflater> inflater_;
    std::optional<HTTPAnswerProblem> problem_;
};

}  // namespace yv
