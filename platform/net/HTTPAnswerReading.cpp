#include "platform/net/HTTPAnswerReading.h"

#include <zlib.h>

#include <algorithm>

#include "platform/net/NSURLError.h"

namespace {
// The most header bytes one answer may have (libcurl itself refuses a single line over 100 kB),
// and the most fields (docs/decisions/platform.md, "Bad answers").
constexpr size_t kAnswerHeadMaxBytes = 256 * 1024;
constexpr size_t kAnswerHeadMaxFields = 500;

std::string_view answerTrimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool answerDigitsOnly(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string answerLowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

namespace yv {

// Why these figures: docs/decisions/platform.md, "Answer limits".
HTTPAnswerLimits HTTPAnswerLimits::forKind(HTTPAnswerKind kind) {
    constexpr uint64_t MB = 1024 * 1024;
    switch (kind) {
        case HTTPAnswerKind::ModelAnswer:
            return {4 * MB, 1 * MB, 100};
        case HTTPAnswerKind::UploadAnswer:
            return {1 * MB, 1 * MB, 100};
        case HTTPAnswerKind::Picture:
            return {10 * MB, 1 * MB, 100};
        case HTTPAnswerKind::WebPage:
            return {8 * MB, 1 * MB, 100};
        case HTTPAnswerKind::StyleSheet:
            return {2 * MB, 1 * MB, 100};
        case HTTPAnswerKind::Speech:
            return {1 * MB, 1 * MB, 100};
    }
    return {4 * MB, 1 * MB, 100};
}

// ---- head -------------------------------------------------------------------------------------

HTTPAnswerHead::HTTPAnswerHead(uint64_t maxBodyBytes, bool bodyless)
    : maxBodyBytes_(maxBodyBytes), bodyless_(bodyless) {}

void HTTPAnswerHead::refuse(int64_t code, const char* description) {
    if (!problem_) problem_ = HTTPAnswerProblem{code, description};
}

std::optional<uint64_t> HTTPAnswerHead::contentLength() const {
    if (contentLength_.empty() || contentLength_.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char c : contentLength_) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool HTTPAnswerHead::takeLine(std::string_view raw) {
    if (problem_) return false;
    headerBytes_ += raw.size();
    if (headerBytes_ > kAnswerHeadMaxBytes) {
        refuse(NSURLErrorBadServerResponse, "服务器响应的标头过大。");
        return false;
    }
    std::string_view line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer (after "100 Continue"): its own status and fields.
        fields_ = HTTPHeaderFields();
        contentLength_.clear();
        complete_ = false;
        headerBytes_ = raw.size();
        status_ = 0;
        const size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            if (code.size() == 3 && answerDigitsOnly(code))
                status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        }
        return true;
    }
    if (line.empty()) {
        // The end of a head. An interim answer (1xx) is followed by another.
        if (status_ >= 100 && status_ < 200) return true;
        complete_ = true;
        // A length declared for a body that comes is checked before any of it is read; an answer
        // to HEAD, a 204 and a 304 bring none, whatever they declare.
        const bool bodyComes = !bodyless_ && status_ != 204 && status_ != 304;
        if (bodyComes && !contentLength_.empty()) {
            const auto declared = contentLength();
            if (!declared || *declared > maxBodyBytes_) {
                refuse(NSURLErrorDataLengthExceedsMaximum, "");
                return false;
            }
        }
        return true;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // Folded continuation of the last field: appended where it stands, so that a head costs
        // time in proportion to its bytes however it is folded.
        if (fields_.empty()) return true;
        std::string more = " ";
        more += answerTrimmed(line);
        fields_.appendToLastValue(more);
        return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    if (fields_.size() >= kAnswerHeadMaxFields) {
        refuse(NSURLErrorBadServerResponse, "服务器响应的标头字段过多。");
        return false;
    }
    std::string name(answerTrimmed(line.substr(0, colon)));
    std::string_view value = answerTrimmed(line.substr(colon + 1));
    // Fields after the head are a chunked body's trailers: kept, but they frame nothing.
    if (!complete_ && HTTPHeaderFields::namesEqual(name, "Content-Length")) {
        // RFC 9112 section 6.3: a Content-Length that is not a number, or several that differ
        // (in one field as a list or in several fields), leave the answer's length unknown.
        size_t start = 0;
        for (;;) {
            const size_t comma = value.find(',', start);
            std::string_view item =
                answerTrimmed(value.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (!answerDigitsOnly(item)) {
                refuse(NSURLErrorBadServerResponse, "服务器响应的Content-Length无效。");
                return false;
            }
            while (item.size() > 1 && item.front() == '0') item.remove_prefix(1);
            if (contentLength_.empty()) {
                contentLength_ = std::string(item);
            } else if (contentLength_ != item) {
                refuse(NSURLErrorBadServerResponse, "服务器响应的Content-Length字段相互矛盾。");
                return false;
            }
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    fields_.add(name, std::string(value));
    return true;
}

// ---- body -------------------------------------------------------------------------------------

struct HTTPAnswerBody::Inflater {
    z_stream z{};
    bool ended = false;  // the compressed stream ended: what follows it is not read

    ~Inflater() { inflateEnd(&z); }
};

HTTPAnswerBody::HTTPAnswerBody(HTTPAnswerLimits limits) : limits_(limits) {}

HTTPAnswerBody::~HTTPAnswerBody() = default;

bool HTTPAnswerBody::refuse(int64_t code, const char* description) {
    if (!problem_) problem_ = HTTPAnswerProblem{code, description};
    discard();
    return false;
}

void HTTPAnswerBody::discard() {
    std::vector<uint8_t>().swap(bytes_);
    std::string().swap(deflateStart_);
    inflater_.reset();
}

std::vector<uint8_t> HTTPAnswerBody::takeBytes() { return std::exchange(bytes_, {}); }

bool HTTPAnswerBody::begin(const std::optional<std::string>& contentEncoding, std::optional<uint64_t> declaredLength) {
    if (begun_) return !problem_;
    begun_ = true;
    // "gzip, identity" and the like: every coding but identity is applied in turn; this client
    // asks for gzip or deflate, and reads one of them.
    std::vector<std::string> codings;
    if (contentEncoding) {
        std::string_view rest = *contentEncoding;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            std::string coding = answerLowered(answerTrimmed(rest.substr(0, comma)));
            if (!coding.empty() && coding != "identity") codings.push_back(std::move(coding));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (codings.size() > 1) return refuse(NSURLErrorCannotParseResponse, "");
    if (!codings.empty()) {
        if (codings[0] == "gzip" || codings[0] == "x-gzip")
            coding_ = Coding::Gzip;
        else if (codings[0] == "deflate")
            coding_ = Coding::Deflate;
        else
            return refuse(NSURLErrorCannotParseResponse, "");
    }
    if (declaredLength && *declaredLength > limits_.maxBytes) return refuse(NSURLErrorDataLengthExceedsMaximum, "");
    if (coding_ == Coding::Identity && declaredLength) bytes_.reserve(static_cast<size_t>(*declaredLength));
    if (coding_ == Coding::Gzip) {
        inflater_ = std::make_unique<Inflater>();
        if (inflateInit2(&inflater_->z, 16 + MAX_WBITS) != Z_OK) {
            inflater_.reset();  // nothing to end
            return refuse(NSURLErrorCannotParseResponse, "");
        }
    }
    return true;
}

bool HTTPAnswerBody::append(const uint8_t* bytes, size_t count) {
    decoded_ += count;
    if (decoded_ > limits_.maxBytes) return refuse(NSURLErrorDataLengthExceedsMaximum, "");
    // A small body that decodes to far more than a compressor makes of real text or pictures is a
    // bomb, refused before it reaches the size limit.
    if (coding_ != Coding::Identity && decoded_ > limits_.expansionAllowance &&
        decoded_ / limits_.maxExpansion > received_)
        return refuse(NSURLErrorDataLengthExceedsMaximum, "");
    if (bytes_.size() + count > bytes_.capacity()) {
        // Grown by doubling, but never past the limit.
        const size_t wanted = std::max({bytes_.capacity() * 2, bytes_.size() + count, size_t{16 * 1024}});
        bytes_.reserve(static_cast<size_t>(std::min<uint64_t>(wanted, limits_.maxBytes)));
    }
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    return true;
}

bool HTTPAnswerBody::inflateSome(const uint8_t* bytes, size_t count) {
    Inflater& in = *inflater_;
    if (in.ended) return true;
    in.z.next_in = const_cast<Bytef*>(bytes);
    in.z.avail_in = static_cast<uInt>(count);
    uint8_t out[16 * 1024];
    for (;;) {
        in.z.next_out = out;
        in.z.avail_out = sizeof out;
        const int r = inflate(&in.z, Z_NO_FLUSH);
        const size_t got = sizeof out - in.z.avail_out;
        if (got > 0 && !append(out, got)) return false;
        if (r == Z_STREAM_END) {
            in.ended = true;
            return true;
        }
        if (r == Z_BUF_ERROR) return true;  // wants more input
        if (r != Z_OK) return refuse(NSURLErrorCannotParseResponse, "");
        if (in.z.avail_in == 0 && in.z.avail_out != 0) return true;
    }
}

bool HTTPAnswerBody::take(const uint8_t* bytes, size_t count) {
    if (!begun_) begin(std::nullopt);
    if (problem_) return false;
    if (count == 0) return true;
    received_ += count;
    if (received_ > limits_.maxBytes) return refuse(NSURLErrorDataLengthExceedsMaximum, "");
    switch (coding_) {
        case Coding::Identity:
            return append(bytes, count);
        case Coding::Gzip:
            return inflateSome(bytes, count);
        case Coding::Deflate:
            break;
    }
    if (inflater_) return inflateSome(bytes, count);
    // HTTP's deflate is the zlib format, but servers also send the bare stream: a zlib header
    // (method 8, its check) tells them apart, as libcurl and browsers do.
    const size_t wanted = std::min(count, 2 - deflateStart_.size());
    deflateStart_.append(reinterpret_cast<const char*>(bytes), wanted);
    if (deflateStart_.size() < 2) return true;
    const auto b0 = static_cast<uint8_t>(deflateStart_[0]), b1 = static_cast<uint8_t>(deflateStart_[1]);
    const bool wrapped = (b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0;
    inflater_ = std::make_unique<Inflater>();
    if (inflateInit2(&inflater_->z, wrapped ? MAX_WBITS : -MAX_WBITS) != Z_OK) {
        inflater_.reset();
        return refuse(NSURLErrorCannotParseResponse, "");
    }
    const std::string start = std::exchange(deflateStart_, {});
    if (!inflateSome(reinterpret_cast<const uint8_t*>(start.data()), start.size())) return false;
    return inflateSome(bytes + wanted, count - wanted);
}

bool HTTPAnswerBody::finish() {
    if (!begun_) begin(std::nullopt);
    if (problem_) return false;
    // A deflate body of a single byte is no stream at all. A compressed stream that stops short of
    // its end keeps what it decoded, as libcurl did.
    if (!deflateStart_.empty()) return refuse(NSURLErrorCannotParseResponse, "");
    inflater_.reset();
    return true;
}

}  // namespace yv
