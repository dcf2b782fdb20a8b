// The demo service against careless and hostile clients: slow and idle connections do not shut
// others out and are closed in time, over-long and over-size requests are refused without being
// read into memory, kept-alive connections serve request after request, and the service binds
// only names that resolve to loopback addresses. Time-outs are set short; waits are socket
// time-outs, never sleeps.
#include <gtest/gtest.h>

#include <memory>

#include "service/src/DemoService.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

using svctest::RawConnection;
using namespace std::chrono_literals;

namespace {

const std::string kGet = "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class ServiceLimits : public ::testing::Test {
protected:
    // Small sizes, two workers, every time-out `timeout`.
    static demo::HttpLimits limits(std::chrono::milliseconds timeout) {
        demo::HttpLimits l;
        l.headTimeout = l.idleTimeout = l.ioTimeout = l.requestTimeout = timeout;
        l.maxRequestLine = 1024;
        l.maxHead = 4096;
        l.maxHeaders = 20;
        l.maxBody = 64 * 1024;
        l.workers = 2;
        return l;
    }
    void start(const demo::HttpLimits& l) {
        DemoServiceOptions o;
        o.dataDir = testenv::sandbox() + "/limits";
        o.limits = l;
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        port = service->start();
        ASSERT_GT(port, 0);
    }
    std::unique_ptr<DemoService> service;
    int port = 0;
    svctest::LogCapture log;
};

// Partial requests as a slow or stalled client leaves them.
struct Partial {
    const char* what;
    std::string sent;
    int answer;  // what the server says when it gives up: 0 for nothing
};
const std::vector<Partial> kPartials = {
    {"a connection that sends nothing", "", 0},
    {"half a request line", "GET /front/categ", 408},
    {"headers that never end", "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n", 408},
    {"a body shorter than declared",
     "POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
     "Content-Length: 100\r\n\r\ncontent=",
     408},
};

TEST_F(ServiceLimits, SlowAndIdleClientsDoNotShutOthersOut) {
    start(limits(10s));
    // Four of each kind against two workers; none of them is timed out to make room.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 4; ++i)
        for (auto& p : kPartials) {
            slow.push_back(std::make_unique<RawConnection>(port));
            ASSERT_TRUE(slow.back()->send(p.sent)) << p.what;
        }
    svctest::Client client(port);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.get("categories").status(), 0);
    // A connection kept alive between requests holds no worker either.
    std::vector<std::unique_ptr<RawConnection>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(kept.back()->send(kGet));
        auto reply = kept.back()->read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    for (auto& k : kept) {
        ASSERT_TRUE(k->send(kGet));
        auto reply = k->read();
        ASSERT_TRUE(reply) << "the second request on a kept-alive connection is answered";
        EXPECT_EQ(reply->status, 200);
    }
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_TRUE(slow[i]->openAndQuiet()) << kPartials[i % kPartials.size()].what;
}

TEST_F(ServiceLimits, StalledRequestsAreAnsweredWithATimeOutAndClosed) {
    start(limits(200ms));
    for (auto& p : kPartials) {
        SCOPED_TRACE(p.what);
        RawConnection c(port);
        ASSERT_TRUE(c.send(p.sent));
        auto reply = c.read();
        if (p.answer) {
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, p.answer);
        } else {
            EXPECT_FALSE(reply);
        }
        EXPECT_TRUE(c.closedByServer());
    }
    // The head must be whole in time, however steadily it trickles in: one byte per 50 ms
    // does not keep the connection.
    RawConnection trickle(port);
    const std::string line = "GET /front/categories?" + std::string(200, 'x') + " HTTP/1.1\r\n";
    std::optional<RawConnection::Reply> reply;
    size_t sent = 0;
    while (!reply && sent < line.size() && trickle.send(line.substr(sent++, 1))) reply = trickle.read(50ms);
    if (!reply) reply = trickle.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 408);
    EXPECT_LT(sent, line.size());
    // A kept-alive connection that starts no new request is closed.
    RawConnection idle(port);
    ASSERT_TRUE(idle.send(kGet));
    ASSERT_TRUE(idle.read());
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_TRUE(log.contains("refused 408"));
}

TEST_F(ServiceLimits, OverLimitRequestsAreRefusedUnread) {
    start(limits(5s));
    auto requestLine = [](size_t length) {
        std::string start = "GET /front/categories?pad=", end = " HTTP/1.1";
        return start + std::string(length - start.size() - end.size(), 'x') + end + "\r\n";
    };
    auto headers = [](int count) {
        std::string h = "Host: 127.0.0.1\r\n";
        for (int i = 1; i < count; ++i) h += "X-Filler-" + std::to_string(i) + ": 1\r\n";
        return h;
    };
    auto feedback = [](const std::string& extraHeaders, size_t body) {
        return "POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\n" +
               extraHeaders + "\r\n" + (body ? "content=" + std::string(body - 8, 'x') : "");
    };
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"request line at the limit", requestLine(1024) + headers(1) + "\r\n", 200},
        {"request line over the limit", requestLine(1025) + headers(1) + "\r\n", 414},
        {"headers at the count limit", requestLine(100) + headers(20) + "\r\n", 200},
        {"one header line too many", requestLine(100) + headers(21) + "\r\n", 431},
        {"headers over the size limit", requestLine(100) + "X-Big: " + std::string(4096, 'x') + "\r\n\r\n", 431},
        {"body at the limit", feedback("Content-Length: 65536\r\n", 65536), 200},
        {"body over the limit, declared and not sent", feedback("Content-Length: 65537\r\n", 0), 413},
        {"400 MB body declared", feedback("Content-Length: 400000000\r\n", 0), 413},
        {"unreadable length", feedback("Content-Length: 12abc\r\n", 0), 400},
        {"two different lengths", feedback("Content-Length: 10\r\nContent-Length: 11\r\n", 0), 400},
        {"a length and a transfer coding", feedback("Content-Length: 10\r\nTransfer-Encoding: chunked\r\n", 0), 400},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(port);
        ASSERT_TRUE(conn.send(c.request));
        auto reply = conn.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(reply->header("connection"), "close");
            EXPECT_TRUE(conn.closedByServer());
        }
    }
    // Endless request lines and headers are cut off after the limit (and the short linger),
    // not collected: the sender is stopped long before 64 MB.
    for (std::string start : {"GET /", "GET / HTTP/1.1\r\nX-Endless: "}) {
        RawConnection endless(port);
        ASSERT_TRUE(endless.send(start));
        EXPECT_LT(endless.sendFiller(64 << 20), size_t(16) << 20) << start;
        auto reply = endless.read();
        ASSERT_TRUE(reply) << start;
        EXPECT_EQ(reply->status, start == "GET /" ? 414 : 431);
    }
    EXPECT_TRUE(log.contains("refused 413"));
    // The service is still there.
    EXPECT_EQ(svctest::Client(port).get("categories").status(), 0);
}

// With the default sizes: a single header line over 8 KiB (with its line end) is a 431 like a
// head over 32 KiB, not the 400 the HTTP library gives it; every refusal carries a result record
// whose message the application can show.
TEST_F(ServiceLimits, RefusalsSayWhyInAResultRecord) {
    auto l = limits(5s);
    l.maxRequestLine = demo::HttpLimits().maxRequestLine;
    l.maxHead = demo::HttpLimits().maxHead;
    l.maxHeaderLine = demo::HttpLimits().maxHeaderLine;
    start(l);
    auto withHeaderLine = [](size_t length) {  // one "X-Big" line of `length` bytes with its CRLF
        return "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(length - 9, 'x') +
               "\r\n\r\n";
    };
    std::string manyLines = "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 5; ++i) manyLines += "X-Big-" + std::to_string(i) + ": " + std::string(7000, 'x') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int http;
        int result;  // the result record's status
    };
    const std::vector<Case> cases = {
        {"a header line of 8 KiB", withHeaderLine(8192), 200, 0},
        {"a header line over 8 KiB", withHeaderLine(8193), 431, 5},
        {"a header line of 20 KiB", withHeaderLine(20 * 1024), 431, 5},
        {"headers over 32 KiB in lines under 8 KiB", manyLines + "\r\n", 431, 5},
        {"request line over 8 KiB", "GET /front/categories?pad=" + std::string(8200, 'x') + " HTTP/1.1\r\n\r\n", 414,
         5},
        {"a body over the limit", "POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 65537\r\n\r\n",
         413, 5},
        {"an unreadable length", "POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: x\r\n\r\n", 400,
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(port);
        ASSERT_TRUE(conn.send(c.request));
        auto reply = conn.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.http);
        auto root = svctest::parseXML(reply->body);
        ASSERT_TRUE(root) << reply->body;
        EXPECT_EQ(root->at("result/status"), std::to_string(c.result));
        if (c.http != 200) {
            EXPECT_FALSE(root->at("result/message").empty());
            EXPECT_EQ(reply->header("content-type"), "text/xml; charset=utf-8");
            EXPECT_EQ(reply->header("x-yovena-status"), std::to_string(c.result));
        }
    }
    EXPECT_TRUE(log.contains("refused 431"));
}

// RFC 9112's framing: a field name is a token right up to its colon, a body is framed by its
// length or by "chunked" alone and last, lines end with CR LF, and one Host names the host. What
// breaks these is answered at once (400, or 501 for a coding the front end cannot undo) and
// closed, whether or not its answer is kept, and never left waiting for the time-out; what keeps
// them is served.
TEST_F(ServiceLimits, RequestsWhoseFramingCannotBeTrustedAreRefusedAtOnce) {
    auto l = limits(30s);  // a request left waiting would outlast the connection's patience
    start(l);
    RawConnection warm(port);  // the categories' answer is kept: refusals come before it is sent
    ASSERT_TRUE(warm.send(kGet));
    ASSERT_TRUE(warm.read());
    const std::string line = "GET /front/categories HTTP/1.1\r\n";
    auto post = [](const std::string& framing, const std::string& body) {
        return "POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\n" +
               framing + "\r\n" + body;
    };
    const std::string chunks = "9\r\ncontent=a\r\n0\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"a blank before a field name's colon", line + "Host : 127.0.0.1\r\n\r\n", 400},
        {"a tab before a field name's colon", line + "Host\t: 127.0.0.1\r\n\r\n", 400},
        {"a folded header line", line + "Host: 127.0.0.1\r\nX-Note: a\r\n  b\r\n\r\n", 400},
        {"a header line without a colon", line + "Host: 127.0.0.1\r\nX-Note\r\n\r\n", 400},
        {"an empty field name", line + "Host: 127.0.0.1\r\n: 127.0.0.1\r\n\r\n", 400},
        {"a NUL in a value", line + "Host: 127.0.0.1\r\nX-Note: a" + std::string(1, '\0') + "b\r\n\r\n", 400},
        {"lines ending in a bare LF", "GET /front/categories HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"a request line ending in a bare LF", "GET /front/categories HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a head ending in a bare LF", line + "Host: 127.0.0.1\r\n\n", 400},
        {"a bare CR", line + "Host: 127.0.0.1\rX-Note: a\r\n\r\n", 400},
        {"Transfer-Encoding: gzip", post("Transfer-Encoding: gzip\r\n", "xxxx"), 400},
        {"gzip, then chunked", post("Transfer-Encoding: gzip, chunked\r\n", chunks), 501},
        {"gzip and chunked on two lines", post("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunks),
         501},
        {"chunked, then gzip", post("Transfer-Encoding: chunked, gzip\r\n", chunks), 400},
        {"chunked twice", post("Transfer-Encoding: chunked, chunked\r\n", chunks), 400},
        {"an empty transfer coding", post("Transfer-Encoding: \r\n", chunks), 400},
        {"chunked in HTTP/1.0",
         "POST /front/feedback HTTP/1.0\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, 400},
        {"chunked alone", post("Transfer-Encoding: chunked\r\n", chunks), 200},
        {"chunked in capitals", post("Transfer-Encoding: CHUNKED\r\n", chunks), 200},
        {"blanks around a value", line + "Host:   127.0.0.1 \t\r\n\r\n", 200},
        // One Host naming a host (RFC 9112 3.2); an HTTP/1.0 request may go without.
        {"no Host", line + "\r\n", 400},
        {"two Host fields", line + "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"two Host fields naming two hosts", line + "Host: 127.0.0.1\r\nhost: example.com\r\n\r\n", 400},
        {"an empty Host", line + "Host: \r\n\r\n", 400},
        {"a Host with a path", line + "Host: 127.0.0.1/front\r\n\r\n", 400},
        {"a Host with user information", line + "Host: me@127.0.0.1\r\n\r\n", 400},
        {"a Host whose port is no number", line + "Host: 127.0.0.1:http\r\n\r\n", 400},
        {"a Host of two words", line + "Host: local host\r\n\r\n", 400},
        {"a Host and a port", line + "Host: localhost:18080\r\n\r\n", 200},
        {"an IPv6 literal", line + "Host: [::1]:18080\r\n\r\n", 200},
        {"no Host in HTTP/1.0", "GET /front/categories HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(port, "127.0.0.1", 5s);
        ASSERT_TRUE(conn.send(c.request));
        auto reply = conn.read();
        ASSERT_TRUE(reply) << "no answer";
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 200) continue;
        auto root = svctest::parseXML(reply->body);
        ASSERT_TRUE(root) << reply->body;
        EXPECT_EQ(root->at("result/status"), "7");
        EXPECT_EQ(root->at("result/message"), c.status == 501 ? "不支持的传输编码" : "请求格式错误");
        EXPECT_EQ(reply->header("connection"), "close");
        EXPECT_TRUE(conn.closedByServer());
    }
    EXPECT_TRUE(log.contains("refused 501"));
}

TEST_F(ServiceLimits, KeptAliveConnectionsServeRequestAfterRequest) {
    auto l = limits(5s);
    l.maxRequestsPerConnection = 4;
    start(l);
    RawConnection c(port);
    // Two requests in one go are answered in order.
    ASSERT_TRUE(c.send(kGet + "GET /front/nosuchthing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    auto first = c.read(), second = c.read();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(second->status, 404);
    // A body that no handler reads is not taken for the next request.
    const std::string smuggled = "GET /front/nosuchthing HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(c.send("GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                       std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled));
    auto withBody = c.read();
    ASSERT_TRUE(withBody);
    EXPECT_EQ(withBody->status, 200);
    // A client that waits for "100 Continue" gets it before it sends the body; the fourth
    // request is the last on the connection.
    ASSERT_TRUE(
        c.send("POST /front/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n"));
    auto interim = c.read();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    ASSERT_TRUE(c.send("content=a"));
    auto last = c.read();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, 200);
    EXPECT_NE(last->body.find("<status>0</status>"), std::string::npos) << last->body;
    EXPECT_EQ(last->header("connection"), "close");
    EXPECT_TRUE(c.closedByServer());
}

// Kept answers are sent by the loop that reads the request, the others by a worker: on one
// connection, answers keep the order of the requests whoever sends them, and an answer the socket
// cannot take at once (a client that sends and does not read) is sent as it makes room.
TEST_F(ServiceLimits, AnswersKeepTheirRequestsOrderWhoeverSendsThem) {
    auto l = limits(5s);
    l.maxRequestsPerConnection = 100000;
    start(l);
    // The first answer makes the kept one; the kept answer is what every later GET gets (the
    // first carries the milliseconds its handler took, a kept one none).
    RawConnection warm(port);
    ASSERT_TRUE(warm.send(kGet));
    ASSERT_TRUE(warm.read());
    const uint64_t beforeKept = service->answersFromCache();
    ASSERT_TRUE(warm.send(kGet));
    auto first = warm.read();
    ASSERT_TRUE(first);
    const std::string kept = first->body;
    const uint64_t fromCache = service->answersFromCache();
    ASSERT_EQ(fromCache, beforeKept + 1) << "the second answer is the kept one";

    RawConnection c(port);
    const std::string missing = "GET /front/nosuchthing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(c.send(kGet + kGet + missing + kGet + missing + kGet));
    for (int expected : {200, 200, 404, 200, 404, 200}) {
        auto reply = c.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, expected);
        if (expected == 200) {
            EXPECT_EQ(reply->body, kept);
        }
    }
    EXPECT_EQ(service->answersFromCache(), fromCache + 4);

    // Far more than a socket holds, asked at once.
    std::string many;
    const int count = 1 + static_cast<int>((4 << 20) / kept.size());
    for (int i = 0; i < count; ++i) many += kGet;
    ASSERT_TRUE(c.send(many));
    for (int i = 0; i < count; ++i) {
        auto reply = c.read();
        ASSERT_TRUE(reply) << "answer " << i << " of " << count << ", " << kept.size() << " bytes each";
        ASSERT_EQ(reply->status, 200);
        ASSERT_EQ(reply->body.size(), kept.size());
    }
    EXPECT_TRUE(c.openAndQuiet());
}

// A connection ends after its last answer (the request count reached, "Connection: close")
// even when the client has sent more: every answer given arrives whole, not cut off by a reset
// for what the server left unread, whoever sent the last one. (Answers that have not left the
// server when it closes are what a reset destroys: they pile up as the client sends on.)
TEST_F(ServiceLimits, ALastAnswerArrivesWholeWhateverFollowsIt) {
    auto l = limits(5s);
    l.maxRequestsPerConnection = 1000;
    start(l);
    RawConnection warm(port);
    ASSERT_TRUE(warm.send(kGet));
    ASSERT_TRUE(warm.read());
    // With a session cookie, the kept answer goes through a handler.
    const std::string handled = "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: a=b\r\n";
    const std::string closing = "Connection: close\r\n\r\n";
    auto times = [](const std::string& request, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += request;
        return all;
    };
    struct Case {
        const char* what;
        std::string requests;
        int answers;  // the last says "Connection: close"
    };
    const std::vector<Case> cases = {
        {"past the request count, kept answers", times(kGet, 1100), 1000},
        {"past the request count, a handler's answers", times(handled + "\r\n", 1100), 1000},
        {"after a kept answer that closes",
         times(kGet, 990) + "GET /front/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n" + closing + times(kGet, 50), 991},
        {"after a handler's answer that closes", times(kGet, 990) + handled + closing + times(kGet, 50), 991},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(port);
        ASSERT_TRUE(conn.send(c.requests));
        for (int i = 1; i <= c.answers; ++i) {
            auto reply = conn.read();
            ASSERT_TRUE(reply) << "answer " << i;
            ASSERT_EQ(reply->status, 200);
            ASSERT_EQ(reply->header("connection") == "close", i == c.answers) << "answer " << i;
        }
        EXPECT_TRUE(conn.closedByServer());
    }
}

TEST_F(ServiceLimits, ConnectionsOverTheLimitAreTurnedAway) {
    auto l = limits(5s);
    l.maxConnections = 3;
    start(l);
    // Each loop accepts its share of the connections: an answer shows a connection was taken.
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(open.back()->send(kGet));
        auto answer = open.back()->read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    RawConnection extra(port);
    ASSERT_TRUE(extra.send("GET /front/cat"));
    auto reply = extra.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_TRUE(extra.closedByServer());
    for (auto& o : open) EXPECT_TRUE(o->openAndQuiet());
}

TEST(DemoServiceHost, OnlyNamesThatResolveToLoopbackAreListenedOn) {
    struct Case {
        std::string host;
        bool listens;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true},
        {"localhost", true},
        {"127.0.0.2", true},
        {"::1", true},
        {"0.0.0.0", false},
        {"::", false},
        {"192.168.1.1", false},
        {"::ffff:10.0.0.1", false},
        {"127.any.example", false},  // a name is judged by what it resolves to, not by how it starts
        {"", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.host);
        DemoService svc(testenv::sandbox() + "/host");
        int port = svc.start(0, c.host);
        EXPECT_EQ(port > 0, c.listens);
        if (port <= 0) continue;
        const std::string address = c.host == "localhost" ? "127.0.0.1" : c.host;
        EXPECT_EQ(svc.serverURL(), "http://" + (address == "::1" ? "[::1]" : address) + ":" + std::to_string(port));
        RawConnection conn(port, address);
        ASSERT_TRUE(conn.send(kGet));
        auto reply = conn.read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
}

}  // namespace
