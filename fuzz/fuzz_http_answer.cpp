// Fuzzes the HTTP client's own reading of an answer (platform/net/HTTPAnswerReading.h): the
// header lines libcurl hands over (status line, fields, folding, Content-Length) and the body as it
// arrives (gzip and deflate decoding, the limits of received and decoded bytes and of expansion).
// libcurl's framing (the status line's syntax, chunks) is not ours and is not fuzzed here.
//
// Input: four bytes of settings, then the head's lines (up to an empty line), then the body, with
// repetition written compactly (yvfuzz::expandRepeats, up to 1 MiB), so that heads of tens of
// thousands of fields or folded lines are a few bytes away.
//   byte 0: bit 0 a HEAD request; bit 1 the harness compresses the body itself, as the head's
//           Content-Encoding says (so that valid streams of any content are common); bit 2 the
//           limits of a real kind of request (byte 3 picks it) instead of small ones
//   byte 1: the size of the pieces the body arrives in (1 to 64 bytes)
//   byte 2: the small limit on bytes (64 × (1 + byte))
//   byte 3: the small limit on expansion (1 + byte), or the kind
// Beyond "no crash, no sanitizer report, no leak":
// - a head that ends complete declares no body over the limit (unless no body comes), and holds
//   at most 500 fields;
// - a body read holds what was decoded and never more than the limit, received or decoded; a
//   refused one holds nothing;
// - a plain body reads as the bytes sent; a body the harness compressed reads as what it
//   compressed, and is refused only for a limit it breaks;
// - the pieces a body arrives in change nothing about what a read body holds.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/net/HTTPAnswerReading.h"
#include "platform/net/NSURLError.h"

namespace {
struct Read {
    bool ok = false;
    std::string bytes;
    yv::HTTPAnswerBody* body = nullptr;
};

Read readIn(yv::HTTPAnswerBody& body, const std::optional<std::string>& encoding, std::optional<uint64_t> declared,
            std::string_view wire, size_t piece) {
    Read r;
    r.body = &body;
    r.ok = body.begin(encoding, declared);
    for (size_t at = 0; r.ok && at < wire.size(); at += piece)
        r.ok = body.take(reinterpret_cast<const uint8_t*>(wire.data()) + at, std::min(piece, wire.size() - at));
    r.ok = r.ok && body.finish();
    auto bytes = body.takeBytes();
    r.bytes.assign(bytes.begin(), bytes.end());
    return r;
}

std::string compress(std::string_view text, int windowBits) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const bool bodyless = data[0] & 1, compressHere = data[0] & 2, realKind = data[0] & 4;
    const size_t piece = 1 + data[1] % 64;
    yv::HTTPAnswerLimits limits{64u * (1u + data[2]), 32u * (1u + data[2]), 1u + data[3]};
    if (realKind) limits = yv::HTTPAnswerLimits::forKind(static_cast<yv::HTTPAnswerKind>(data[3] % 6));
    const std::string expanded =
        yvfuzz::expandRepeats(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4), 1 << 20);
    std::string_view input(expanded);

    // The head, line by line as libcurl hands it over.
    yv::HTTPAnswerHead head(limits.maxBytes, bodyless);
    size_t at = 0;
    bool headRead = true;
    for (;;) {
        const size_t end = input.find('\n', at);
        if (end == std::string_view::npos) {
            at = input.size();
            break;
        }
        std::string_view line = input.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        headRead = head.takeLine(std::string(line) + "\r\n");
        if (!headRead || head.complete()) break;
    }
    YV_FUZZ_CHECK(headRead == !head.problem().has_value());
    if (!headRead) return 0;
    if (head.complete() && !bodyless && head.status() != 204 && head.status() != 304 && head.contentLength())
        YV_FUZZ_CHECK(*head.contentLength() <= limits.maxBytes);
    YV_FUZZ_CHECK(head.fields().size() <= 500, std::to_string(head.fields().size()));

    const std::optional<std::string> encoding = head.fields().value("Content-Encoding");
    const std::string_view sent = input.substr(at);
    // What goes on the wire: the bytes as they are, or compressed here as the head says.
    std::string wire(sent);
    bool compressed = false;
    if (compressHere && encoding) {
        const std::string coding = lowered(*encoding);
        if (coding == "gzip" || coding == "x-gzip") {
            wire = compress(sent, 16 + MAX_WBITS);
            compressed = true;
        } else if (coding == "deflate") {
            wire = compress(sent, data[1] & 1 ? MAX_WBITS : -MAX_WBITS);
            compressed = true;
        }
    }

    yv::HTTPAnswerBody inPieces(limits), whole(limits);
    const Read a = readIn(inPieces, encoding, head.contentLength(), wire, piece);
    const Read b = readIn(whole, encoding, head.contentLength(), wire, wire.size() + 1);
    for (const Read* r : {&a, &b}) {
        YV_FUZZ_CHECK(r->ok == !r->body->problem().has_value());
        YV_FUZZ_CHECK(r->body->received() <= limits.maxBytes || !r->ok);
        YV_FUZZ_CHECK(r->body->decoded() <= limits.maxBytes || !r->ok);
        if (r->ok) YV_FUZZ_CHECK(r->bytes.size() == r->body->decoded());
        if (!r->ok) YV_FUZZ_CHECK(r->bytes.empty(), "a refused body holds nothing");
        if (r->ok && !encoding) YV_FUZZ_CHECK(r->bytes == wire);
        if (r->ok && compressed) YV_FUZZ_CHECK(r->bytes == sent, "what was compressed reads back");
    }
    if (a.ok && b.ok) YV_FUZZ_CHECK(a.bytes == b.bytes, "the pieces change nothing");
    if (!encoding) YV_FUZZ_CHECK(a.ok == b.ok);
    // A stream the harness made is refused only for a limit it breaks.
    if (compressed && !b.ok) {
        const int64_t code = b.body->problem()->code;
        const bool overLimit =
            wire.size() > limits.maxBytes || sent.size() > limits.maxBytes ||
            (sent.size() > limits.expansionAllowance && sent.size() / limits.maxExpansion > wire.size());
        const bool declaredOver = head.contentLength() && *head.contentLength() > limits.maxBytes;
        YV_FUZZ_CHECK(code == NSURLErrorDataLengthExceedsMaximum && (overLimit || declaredOver), std::to_string(code));
    }
    return 0;
}
