// What one answer may cost the client: its request's kind bounds the bytes received and decoded
// (and how far a compressed body may expand), a declared length over the limit is refused before
// the body is read, and a hostile answer (a declared gigabyte, a gzip bomb, a body without end)
// fails its request at once, within a bounded peak of memory, leaving the URL cache as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/net/HTTPAnswerReading.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/Allocations.h"
#include "tests/support/HostileAnswers.h"

namespace {
// windowBits as zlib takes them: 16 + 15 gzip, 15 zlib-wrapped deflate, -15 bare deflate.
std::string limitsCompressed(const std::string& text, int windowBits) {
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

// Text that hardly compresses.
std::string limitsNoise(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

struct LimitsRead {
    bool ok = false;
    std::string bytes;
    int64_t problem = 0;
    size_t kept = 0;  // bytes still held after a refusal
};

// `wire` fed to a body in pieces of `piece` bytes.
LimitsRead limitsReadBody(const yv::HTTPAnswerLimits& limits, std::optional<std::string> encoding,
                          const std::string& wire, size_t piece, std::optional<uint64_t> declared = {}) {
    yv::HTTPAnswerBody body(limits);
    LimitsRead r;
    r.ok = body.begin(encoding, declared);
    for (size_t at = 0; r.ok && at < wire.size(); at += piece)
        r.ok = body.take(reinterpret_cast<const uint8_t*>(wire.data()) + at, std::min(piece, wire.size() - at));
    r.ok = r.ok && body.finish();
    if (body.problem()) r.problem = body.problem()->code;
    auto bytes = body.takeBytes();
    r.kept = bytes.capacity();
    r.bytes.assign(bytes.begin(), bytes.end());
    return r;
}

constexpr yv::HTTPAnswerLimits kLimitsWide{1 << 20, 1 << 20, 100};
}  // namespace

TEST(AnswerBody, CompressedBodiesDecodeWhateverTheirPieces) {
    const std::string text = "<yovena><result><status>0</status></result>" + std::string(3000, 'a') + "</yovena>";
    struct Case {
        const char* encoding;
        std::string wire;
    } cases[] = {
        {nullptr, text},
        {"identity", text},
        {"gzip", limitsCompressed(text, 16 + MAX_WBITS)},
        {"X-GZIP", limitsCompressed(text, 16 + MAX_WBITS)},
        {"gzip, identity", limitsCompressed(text, 16 + MAX_WBITS)},
        {"deflate", limitsCompressed(text, MAX_WBITS)},   // as HTTP says: zlib-wrapped
        {"deflate", limitsCompressed(text, -MAX_WBITS)},  // as some servers send it: bare
    };
    for (const auto& c : cases)
        for (size_t piece : {size_t{1}, size_t{7}, c.wire.size()}) {
            SCOPED_TRACE(std::string(c.encoding ? c.encoding : "none") + " in pieces of " + std::to_string(piece));
            const auto encoding = c.encoding ? std::optional<std::string>(c.encoding) : std::nullopt;
            const LimitsRead r = limitsReadBody(kLimitsWide, encoding, c.wire, piece);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.bytes, text);
        }
}

TEST(AnswerBody, BodiesOverTheirLimitsAreRefusedAndFreed) {
    const yv::HTTPAnswerLimits limits{1000, 500, 10};
    const std::string zeros(1000, '\0');
    struct Case {
        const char* name;
        const char* encoding;
        std::string wire;
        std::optional<uint64_t> declared;
        int64_t problem;  // 0: read
    } cases[] = {
        {"exactly the limit", nullptr, limitsNoise(1000), 1000, 0},
        {"a byte over the limit", nullptr, limitsNoise(1001), std::nullopt, NSURLErrorDataLengthExceedsMaximum},
        {"declared over the limit", nullptr, "", 1001, NSURLErrorDataLengthExceedsMaximum},
        {"compressed within the ratio", "gzip", limitsCompressed(limitsNoise(900), 16 + MAX_WBITS), std::nullopt, 0},
        {"small enough to expand freely", "gzip", limitsCompressed(std::string(500, '\0'), 16 + MAX_WBITS),
         std::nullopt, 0},
        {"expanding beyond the ratio", "gzip", limitsCompressed(zeros, 16 + MAX_WBITS), std::nullopt,
         NSURLErrorDataLengthExceedsMaximum},
        {"decoding beyond the limit", "gzip", limitsCompressed(limitsNoise(1001), 16 + MAX_WBITS), std::nullopt,
         NSURLErrorDataLengthExceedsMaximum},
        {"a coding the client did not ask for", "br", "abc", std::nullopt, NSURLErrorCannotParseResponse},
        {"two codings", "gzip, deflate", "abc", std::nullopt, NSURLErrorCannotParseResponse},
        {"damaged gzip (an unknown method)", "gzip",
         std::string("\x1f\x8b\x09\x00\x00\x00\x00\x00\x00\x03"
                     "abc",
                     13),
         std::nullopt, NSURLErrorCannotParseResponse},
        {"a single deflate byte", "deflate", "x", std::nullopt, NSURLErrorCannotParseResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoding = c.encoding ? std::optional<std::string>(c.encoding) : std::nullopt;
        const LimitsRead r = limitsReadBody(limits, encoding, c.wire, 64, c.declared);
        EXPECT_EQ(r.ok, c.problem == 0);
        EXPECT_EQ(r.problem, c.problem);
        if (c.problem != 0) {
            EXPECT_EQ(r.kept, 0u) << "a refused body holds nothing";
        }
    }
}

TEST(AnswerHead, ADeclaredLengthIsJudgedWhenTheHeadEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool bodyless;
        int64_t problem;  // 0: read
    } cases[] = {
        {"within the limit", {"HTTP/1.1 200 OK", "Content-Length: 1000"}, false, 0},
        {"over the limit", {"HTTP/1.1 200 OK", "Content-Length: 1001"}, false, NSURLErrorDataLengthExceedsMaximum},
        {"beyond any number",
         {"HTTP/1.1 200 OK", "Content-Length: 99999999999999999999999"},
         false,
         NSURLErrorDataLengthExceedsMaximum},
        {"leading zeros", {"HTTP/1.1 200 OK", "Content-Length: 0000000000000000000001000"}, false, 0},
        {"the length of a HEAD answer's body that does not come",
         {"HTTP/1.1 200 OK", "Content-Length: 5000000000"},
         true,
         0},
        {"not modified", {"HTTP/1.1 304 Not Modified", "Content-Length: 5000000000"}, false, 0},
        {"no content", {"HTTP/1.1 204 No Content", "Content-Length: 5000000000"}, false, 0},
        {"after an interim answer",
         {"HTTP/1.1 100 Continue", "", "HTTP/1.1 200 OK", "Content-Length: 5000"},
         false,
         NSURLErrorDataLengthExceedsMaximum},
        {"lengths that differ", {"HTTP/1.1 200 OK", "Content-Length: 10, 12"}, false, NSURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        yv::HTTPAnswerHead head(1000, c.bodyless);
        bool ok = true;
        for (const auto& line : c.lines) ok = ok && head.takeLine(line + "\r\n");
        ok = ok && head.takeLine("\r\n");
        EXPECT_EQ(ok, c.problem == 0);
        EXPECT_EQ(head.problem() ? head.problem()->code : 0, c.problem);
        if (ok) {
            EXPECT_TRUE(head.complete());
        }
    }
    // libcurl hands a chunked body's trailers to the same reader, after the head: they are kept
    // as fields, but frame nothing.
    yv::HTTPAnswerHead head(1000);
    for (const char* line : {"HTTP/1.1 200 OK", "Transfer-Encoding: chunked", "", "Content-Length: 99999", ""})
        ASSERT_TRUE(head.takeLine(std::string(line) + "\r\n")) << line;
    EXPECT_FALSE(head.contentLength());
    EXPECT_EQ(head.fields().value("Content-Length"), "99999");
}

// Folded lines continue the field before them; a head may hold 500 fields, and a hostile one
// with more is refused as it is read.
TEST(AnswerHead, FoldedLinesContinueTheirFieldAndFieldsAreCounted) {
    yv::HTTPAnswerHead folded(1000);
    for (const char* line : {"HTTP/1.1 200 OK", "X-Long: one", " two", "\t three  ", "X-Next: four", ""})
        ASSERT_TRUE(folded.takeLine(std::string(line) + "\r\n")) << line;
    EXPECT_EQ(folded.fields().value("X-Long"), "one two three");
    EXPECT_EQ(folded.fields().value("X-Next"), "four");

    for (size_t count : {size_t{500}, size_t{501}}) {
        SCOPED_TRACE(count);
        yv::HTTPAnswerHead head(1000);
        bool ok = head.takeLine("HTTP/1.1 200 OK\r\n");
        for (size_t i = 0; ok && i < count; ++i) ok = head.takeLine("X-" + std::to_string(i) + ": v\r\n");
        ok = ok && head.takeLine("\r\n");
        EXPECT_EQ(ok, count == 500);
        if (count == 500) {
            EXPECT_EQ(head.fields().size(), 500u);
        } else {
            ASSERT_TRUE(head.problem());
            EXPECT_EQ(head.problem()->code, NSURLErrorBadServerResponse);
            EXPECT_EQ(head.problem()->description, "服务器响应的标头字段过多。");
        }
    }
}

// The reading of a hostile head is linear in its bytes: what its thread allocates while reading it
// stays within a few times the head's bytes, however it is folded (appending each folded line to
// a copy of the field made gigabytes of copies and tens of seconds of work).
TEST(AnswerHead, FoldedHeadsAreReadInWorkProportionalToTheirBytes) {
    struct Case {
        const char* name;
        size_t fields, foldedLines;
        bool read;
    } cases[] = {
        {"20,000 fields and 40,000 folded lines", 20000, 40000, false},
        {"400 fields and 60,000 folded lines", 400, 60000, true},
        {"one field and 60,000 folded lines", 1, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines{"HTTP/1.1 200 OK\r\n"};
        for (size_t i = 0; i < c.fields; ++i) lines.emplace_back("a:\r\n");
        for (size_t i = 0; i < c.foldedLines; ++i) lines.emplace_back("\tc\r\n");
        lines.emplace_back("\r\n");
        size_t headBytes = 0;
        for (const auto& line : lines) headBytes += line.size();
        yv::HTTPAnswerHead head(1000);
        const testenv::AllocationsSince allocated(testenv::Allocations::ofThisThread);
        bool ok = true;
        for (const auto& line : lines) ok = ok && head.takeLine(line);
        const auto work = allocated();
        EXPECT_EQ(ok, c.read);
        if (testenv::Allocations::counted()) {
            EXPECT_LT(work.bytes, 64 * headBytes + (1u << 20)) << work.bytes << " bytes for a head of " << headBytes;
        }
        if (c.read) {
            EXPECT_EQ(head.fields().values("a").back().size(), 2 * c.foldedLines);
        }
        RecordProperty(std::string("bytes allocated: ") + c.name, std::to_string(work.bytes));
    }
}

namespace {
// A GET of the kind, through a manager as the upper layers make them.
std::shared_ptr<nettest::Outcome> limitsGet(const std::string& url, yv::HTTPAnswerKind kind) {
    auto o = std::make_shared<nettest::Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    m->requestSerializer.timeoutInterval = 60;
    m->requestSerializer.answerKind = kind;
    o->operation = m->GET(url, {}, nettest::successInto(o), nettest::failureInto(o));
    return o;
}

// What a hostile answer may cost the process at most, above its memory before the request: the
// largest limit is 10 MB, held at most twice while its buffer grows.
constexpr uint64_t kHostileAnswerMemoryBudget = 64ull << 20;
}  // namespace

class AnswerLimits : public nettest::NetTest {};

TEST_F(AnswerLimits, HostileAnswersFailAtOnceWithinBoundedMemory) {
    struct Case {
        const char* name;
        testenv::TestServer::Handler answer;
        yv::HTTPAnswerKind kind;
    } cases[] = {
        {"a declared gigabyte", testenv::hugeDeclaredBody(), yv::HTTPAnswerKind::ModelAnswer},
        {"a declared gigabyte of picture", testenv::hugeDeclaredBody(testenv::kOneGiB, "image/png"),
         yv::HTTPAnswerKind::Picture},
        {"a gigabyte of zeros gzipped", testenv::gzipBomb(), yv::HTTPAnswerKind::ModelAnswer},
        {"a gzipped gigabyte of page", testenv::gzipBomb(testenv::kOneGiB, "text/html"), yv::HTTPAnswerKind::WebPage},
        {"a chunked body without end", testenv::endlessChunkedBody(), yv::HTTPAnswerKind::ModelAnswer},
        {"a chunked picture without end", testenv::endlessChunkedBody("image/jpeg"), yv::HTTPAnswerKind::Picture},
    };
    auto cache = NSURLCache::sharedURLCache();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The address answered well once: the refused answer must not take its place.
        const std::string url = server.url("/hostile/" + std::to_string(&c - cases));
        server.on("/hostile/" + std::to_string(&c - cases), testenv::TestServer::Reply::text("<kept/>"));
        auto first = limitsGet(url, c.kind);
        ASSERT_TRUE(nettest::waitFor(first));
        ASSERT_TRUE(first->succeeded);
        server.on("/hostile/" + std::to_string(&c - cases), c.answer);

        testenv::PeakMemory memory;
        memory.reset();
        auto o = limitsGet(url, c.kind);
        // A hang guard only: the answer fails by its limit (the error says so), not by the 60 s
        // time-out.
        ASSERT_TRUE(nettest::waitFor(o, 50));
        EXPECT_FALSE(o->succeeded);
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->code, NSURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(o->error->localizedDescription, "请求的资源超过了最大大小。");
        EXPECT_TRUE(o->operation->responseData().empty());
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostileAnswerMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
        RecordProperty(std::string("MB above idle at the peak: ") + c.name, std::to_string(memory.growth() >> 20));
        cache->flush();
        auto kept = cache->cachedResponseForURL(url);
        ASSERT_TRUE(kept);
        EXPECT_EQ(nettest::text(kept->data), "<kept/>");
    }
}

TEST_F(AnswerLimits, CompressedAnswersAreAskedForAndDecodedByTheClient) {
    const std::string xml = "<yovena>" + std::string(20000, 'x') + "</yovena>";
    server.on(
        "/zipped",
        testenv::TestServer::Reply::text(limitsCompressed(xml, 16 + MAX_WBITS)).header("Content-Encoding", "gzip"));
    server.on(
        "/deflated",
        testenv::TestServer::Reply::text(limitsCompressed(xml, -MAX_WBITS)).header("Content-Encoding", "deflate"));
    server.on("/unknown", testenv::TestServer::Reply::text("abc").header("Content-Encoding", "br"));
    for (const char* path : {"/zipped", "/deflated"}) {
        SCOPED_TRACE(path);
        auto o = limitsGet(server.url(path), yv::HTTPAnswerKind::ModelAnswer);
        ASSERT_TRUE(nettest::waitFor(o));
        EXPECT_TRUE(o->succeeded);
        EXPECT_EQ(nettest::text(o->data), xml);
        EXPECT_EQ(server.lastRequest().header("Accept-Encoding"), "gzip, deflate");
    }
    auto unknown = limitsGet(server.url("/unknown"), yv::HTTPAnswerKind::ModelAnswer);
    ASSERT_TRUE(nettest::waitFor(unknown));
    ASSERT_TRUE(unknown->error);
    EXPECT_EQ(unknown->error->code, NSURLErrorCannotParseResponse);
}

TEST_F(AnswerLimits, EachKindTakesAnswersUpToItsLimit) {
    for (auto kind : {yv::HTTPAnswerKind::ModelAnswer, yv::HTTPAnswerKind::UploadAnswer, yv::HTTPAnswerKind::Picture,
                      yv::HTTPAnswerKind::WebPage, yv::HTTPAnswerKind::StyleSheet, yv::HTTPAnswerKind::Speech}) {
        const uint64_t limit = yv::HTTPAnswerLimits::forKind(kind).maxBytes;
        SCOPED_TRACE(limit);
        server.on("/whole", testenv::TestServer::Reply::text(std::string(limit, 'a')));
        server.on("/over", testenv::TestServer::Reply::text(std::string(limit + 1, 'a')));
        auto whole = limitsGet(server.url("/whole"), kind);
        auto over = limitsGet(server.url("/over"), kind);
        ASSERT_TRUE(nettest::waitFor(whole));
        ASSERT_TRUE(nettest::waitFor(over));
        EXPECT_TRUE(whole->succeeded);
        EXPECT_EQ(whole->data.size(), limit);
        ASSERT_TRUE(over->error);
        EXPECT_EQ(over->error->code, NSURLErrorDataLengthExceedsMaximum);
    }
}

// A head folded over tens of thousands of lines (within the 256 KiB a head may have) is read in
// work proportional to its bytes, on the transfer loop's thread, while the other requests of the
// application go on: one with more fields than a head may have is refused, one within the count is
// read whole (it took 85 s, the transfer loop's thread busy throughout, every other request
// waiting for it). The whole exchange, the request beside it included, allocates at most 64 MiB in
// this process (every thread: the transfer loop, the test server, the main thread); copying the
// field for each folded line allocated gigabytes. The reading itself is bounded on its own thread
// in FoldedHeadsAreReadInWorkProportionalToTheirBytes.
TEST_F(AnswerLimits, FoldedHeadsAnswerAtOnceAndHoldNothingElseUp) {
    struct Case {
        const char* name;
        size_t fields, foldedLines;
        int64_t problem;  // 0: read
    } cases[] = {
        {"20,000 fields and 40,000 folded lines", 20000, 40000, NSURLErrorBadServerResponse},
        {"400 fields and 60,000 folded lines", 400, 60000, 0},
    };
    server.on("/beside", testenv::TestServer::Reply::text("<beside/>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/folded", testenv::foldedHead(c.fields, c.foldedLines));
        testenv::PeakMemory memory;
        memory.reset();
        const testenv::AllocationsSince allocated(testenv::Allocations::ofProcess);
        auto folded = limitsGet(server.url("/folded"), yv::HTTPAnswerKind::ModelAnswer);
        auto beside = limitsGet(server.url("/beside"), yv::HTTPAnswerKind::ModelAnswer);
        // A hang guard only.
        yv::RunLoop::main().runUntil([&] { return folded->done() && beside->done(); }, 50);
        const auto work = allocated();
        ASSERT_TRUE(folded->done() && beside->done());
        EXPECT_TRUE(beside->succeeded);
        EXPECT_EQ(folded->succeeded, c.problem == 0);
        if (c.problem) {
            ASSERT_TRUE(folded->error);
            EXPECT_EQ(folded->error->code, c.problem);
            EXPECT_EQ(folded->error->localizedDescription, "服务器响应的标头字段过多。");
        } else {
            EXPECT_EQ(nettest::text(folded->data), "<ok/>");
            ASSERT_TRUE(folded->operation->response());
            const auto fields = folded->operation->response()->allHeaderFields.values("a");
            ASSERT_EQ(fields.size(), c.fields);
            EXPECT_EQ(fields.back().size(), 2 * c.foldedLines);
        }
        if (testenv::Allocations::counted()) {
            EXPECT_LT(work.bytes, 64ull << 20) << work.bytes / (1 << 20) << " MiB allocated";
        }
        // The head itself is under 256 KiB; what it costs, with its copies, stays within a few MB.
        // Not under AddressSanitizer: libcurl keeps each field for its header interface and
        // reallocates it for every folded line, which that allocator always does by a new block of
        // a larger size class, so gigabytes of blocks freed at once stay resident.
        if (!testenv::underAddressSanitizer()) {
            EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(16ull << 20))
                << memory.growth() / (1 << 20) << " MB";
        }
        RecordProperty(std::string("bytes allocated: ") + c.name, std::to_string(work.bytes));
    }
}
