#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace nettest;

namespace {
// The length is given because the NUL after "ok" would otherwise end the string. The literal
// spells 13 bytes and its own terminating NUL is the 14th. NUL, a line break, dashes and bytes
// that are not UTF-8 show up any handling of a body as text.
const std::string kBinary("ok\0\r\n--\xff\xfe end", 14);

// Seconds since `t`, fractions included. The steady clock is not moved when the system time is
// set, so a time-out measured with it cannot come out short or negative for that reason.
double wallSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

// Adds nothing to NetTest; it only gives these tests a suite name of their own.
class HTTPClient_ : public NetTest {};

// The plain successful path from end to end: one call of one block, on the main thread, with the
// body byte for byte.
TEST_F(HTTPClient_, GETDeliversStatusHeadersAndRawBytesOnTheMainThread) {
    server.on("/answer",
              testenv::TestServer::Reply::text(kBinary).header("Content-Type", "text/xml").header("X-Tag", "7"));
    auto o = get(server.url("/answer"));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_TRUE(o->onMainThread);
    EXPECT_EQ(o->calls, 1);
    EXPECT_EQ(text(o->data), kBinary);
    auto response = o->operation->response();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    // The server sent "X-Tag"; asking for "x-tag" must find it, since header names are compared
    // without regard to case.
    EXPECT_EQ(response->valueForHTTPHeaderField("x-tag"), "7");
    EXPECT_EQ(response->URL, server.url("/answer"));
    EXPECT_FALSE(o->operation->responseWasCached());
    auto r = server.lastRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/answer");
    // Nothing was put in the cookie storage, so the request must have no Cookie header at all, not
    // an empty one.
    EXPECT_FALSE(r.header("Cookie"));
    EXPECT_FALSE(r.header("Expect"));
}

// Parameters are joined to a query the URL already has with "&", not a second "?". A space becomes
// %20 rather than "+", the "&" inside a value becomes %26 so that it does not split the pair, and
// 中 becomes its three UTF-8 bytes, %E4%B8%AD. "b" stays before "a": sorting by name would fail
// here.
TEST_F(HTTPClient_, GETParametersAreEscapedAndKeepTheirOrder) {
    server.on("/q", testenv::TestServer::Reply::text("x"));
    auto o = get(server.url("/q?fixed=1"), 5, {{"b", "a b&c"}, {"a", "中"}});
    ASSERT_TRUE(waitFor(o));
    auto r = server.lastRequest();
    EXPECT_EQ(r.rawQuery, "fixed=1&b=a%20b%26c&a=%E4%B8%AD");
    EXPECT_EQ(r.query, (testenv::TestServer::Fields{{"fixed", "1"}, {"b", "a b&c"}, {"a", "中"}}));
}

// Two kinds of failure share one path to the failure block: an answer whose status is not
// acceptable, and a transfer that ended with no answer. `status` picks the checks: nonzero expects
// a response and its status in userInfo, 0 expects no response and curl's own code instead.
TEST_F(HTTPClient_, FailuresReachTheFailureBlockWithTheirErrorCode) {
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        int64_t code;
        int64_t status;    // 0: no answer at all
        int curlCode = 0;  // the transport failure underneath
    };
    // 52 is curl's "got nothing" (the server closed without a byte) and 56 its "receive error"
    // (here a reset); both are reported as a lost connection. The 302 has no Location to follow,
    // so it is itself the final answer and is refused for its status.
    std::vector<Case> cases = {
        {"server error", testenv::TestServer::Reply::text("<error/>", 500), NSURLErrorBadServerResponse, 500},
        {"not found", testenv::TestServer::Reply::text("missing", 404), NSURLErrorBadServerResponse, 404},
        {"redirect without location", testenv::TestServer::Reply::text("", 302), NSURLErrorBadServerResponse, 302},
        {"closed without answer", testenv::TestServer::Reply::closing(), NSURLErrorNetworkConnectionLost, 0, 52},
        {"closed after a wait", testenv::TestServer::Reply::closing(0.2), NSURLErrorNetworkConnectionLost, 0, 52},
        {"connection reset", testenv::TestServer::Reply::resetting(0.1), NSURLErrorNetworkConnectionLost, 0, 56},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance of `c` from the start of the vector is its index, so the cases use "/0" to
        // "/5" and the request counts below belong to one case each. This needs `c` to be a
        // reference; a copy would not lie inside the vector.
        std::string path = "/" + std::to_string(&c - cases.data());
        server.on(path, c.reply);
        auto o = get(server.url(path));
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(o->calls, 1);
        EXPECT_TRUE(o->onMainThread);
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->domain, NSURLErrorDomain);
        EXPECT_EQ(o->error->code, c.code);
        EXPECT_EQ(o->error->userInfo[NSURLErrorFailingURLStringErrorKey], server.url(path));
        if (c.status) {
            EXPECT_EQ(o->error->userInfo[NSURLErrorStatusCodeErrorKey], c.status);
            ASSERT_TRUE(o->operation->response());
            EXPECT_EQ(o->operation->response()->statusCode, c.status);
            // The refused answer's body stays readable beside the error.
            EXPECT_EQ(text(o->operation->responseData()), c.reply.body);
        } else {
            // Without an answer there must be no response object, not one with status 0.
            EXPECT_FALSE(o->operation->response());
            EXPECT_EQ(o->error->userInfo["curlCode"], c.curlCode);
        }
        // A GET whose kept connection closes without an answer is sent once more on a new one.
        EXPECT_GE(server.requestCountTo(path), 1u);
        // An answered GET is sent exactly once, however bad its status: only a connection that
        // ended without an answer may lead to a second sending.
        EXPECT_LE(server.requestCountTo(path), c.status ? 1u : 2u);
    }
}

// Broken answers must end as a bad server response instead of a success with a guessed body. The
// last three cases are the counterpart: repeated lengths that agree are accepted.
TEST_F(HTTPClient_, AnswersThatAreNotWellFormedHTTPAreBadServerResponses) {
    // One single header line of 200,009 bytes: 7 for the name, 200,000 of value and 2 for the line
    // end.
    const std::string bigLine = "X-Big: " + std::string(200 * 1000, 'a') + "\r\n";
    std::string manyLines;
    // The opposite shape: 400 lines of about 1,010 bytes each, none of them remarkable alone,
    // which together make some 404,000 bytes. It reaches a limit on the whole header, not one on a
    // line.
    for (int i = 0; i < 400; ++i) manyLines += "X-H" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
    // Each line in `head` brings its own line end, so the "\r\n" added after it is the blank line
    // that closes the header.
    auto answer = [](const std::string& head, const std::string& body) {
        return testenv::TestServer::Reply::rawBytes("HTTP/1.1 200 OK\r\n" + head + "\r\n" + body);
    };
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::optional<std::string> body;  // a success with this body, or else a bad server response
    };
    // Lengths are compared as numbers: 5 and 005 agree, as do "5 , 5" with its blanks, while 5 and
    // 6 do not. "hello!" has six bytes, so it would fit one of the two lengths given, and the
    // answer must be refused all the same.
    const Case cases[] = {
        {"not HTTP at all", testenv::TestServer::Reply::rawBytes("hello there\r\n\r\n"), std::nullopt},
        {"unknown HTTP version", testenv::TestServer::Reply::rawBytes("HTTP/7.1 200 OK\r\n\r\n"), std::nullopt},
        {"a header line too large", answer(bigLine + "Content-Length: 2\r\n", "ok"), std::nullopt},
        {"a header too large", answer(manyLines + "Content-Length: 2\r\n", "ok"), std::nullopt},
        {"two different lengths", answer("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!"), std::nullopt},
        {"a list of different lengths", answer("Content-Length: 5, 6\r\n", "hello!"), std::nullopt},
        {"a length that is no number", answer("Content-Length: five\r\n", "hello"), std::nullopt},
        {"a negative length", answer("Content-Length: -5\r\n", "hello"), std::nullopt},
        {"the same length twice", answer("Content-Length: 5\r\nContent-Length: 005\r\n", "hello"), "hello"},
        {"a list of the same length", answer("Content-Length: 5 , 5\r\n", "hello"), "hello"},
        {"a plain answer", answer("Content-Length: 5\r\n", "hello"), "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `cases` is an array and `c` a reference into it, so the difference is the index and each
        // case has a path of its own.
        const std::string path = "/" + std::to_string(&c - cases);
        server.on(path, c.reply);
        auto o = get(server.url(path));
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(o->calls, 1);
        if (c.body) {
            EXPECT_TRUE(o->succeeded);
            EXPECT_EQ(text(o->data), *c.body);
            continue;
        }
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->domain, NSURLErrorDomain);
        EXPECT_EQ(o->error->code, NSURLErrorBadServerResponse);
        EXPECT_EQ(o->error->userInfo[NSURLErrorFailingURLStringErrorKey], server.url(path));
    }
}

// A POST may have taken effect on the server before the connection closed, so it must not be
// repeated as a GET may be. The caller gets the lost connection as an error and decides for
// itself.
TEST_F(HTTPClient_, PostsAreSentOnceEvenWhenTheConnectionClosesWithoutAnAnswer) {
    server.on("/warm", testenv::TestServer::Reply::text("w"));
    server.on("/post", testenv::TestServer::Reply::closing());
    // A kept connection to the server first, which a repeated request could use.
    auto warm = get(server.url("/warm"));
    ASSERT_TRUE(waitFor(warm));
    auto o = std::make_shared<Outcome>();
    // The nullptr stands where a block that builds a multipart form could be given; the only
    // content here is the parameter a=1.
    HTTPRequestOperationManager::manager()->POST(server.url("/post"), {{"a", "1"}}, nullptr, successInto(o),
                                                 failureInto(o));
    ASSERT_TRUE(waitFor(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, NSURLErrorNetworkConnectionLost);
    // Exactly one, where the failing GETs above are allowed two.
    EXPECT_EQ(server.requestCountTo("/post"), 1u);
}

// Each request is waited for before the next is sent, so the connection is idle again each time
// and one connection must serve all five. Requests in flight together could not show this.
TEST_F(HTTPClient_, ConnectionsAreKeptBetweenRequests) {
    server.on("/k", testenv::TestServer::Reply::text("k"));
    for (int i = 0; i < 5; ++i) {
        auto o = get(server.url("/k?i=" + std::to_string(i)));
        ASSERT_TRUE(waitFor(o));
        EXPECT_TRUE(o->succeeded);
    }
    EXPECT_EQ(server.requestCountTo("/k"), 5u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST_F(HTTPClient_, OutcomesArriveInTheOrderTheRequestsFinished) {
    server.on("/late", testenv::TestServer::Reply::text("late").after(0.3));
    server.on("/soon", testenv::TestServer::Reply::text("soon"));
    std::vector<std::string> order;
    // `name` is captured by value because the returned block runs long after this call has ended.
    // `order` is captured by reference and needs no lock: the blocks run on the main thread,
    // inside the runUntil below.
    auto record = [&](std::string name) {
        return [&order, name](const std::shared_ptr<HTTPRequestOperation>&, std::vector<uint8_t>&) {
            order.push_back(name);
        };
    };
    auto ignore = [](const std::shared_ptr<HTTPRequestOperation>&, const NSError&) {};
    auto m = HTTPRequestOperationManager::manager();
    // Sent first but answered 0.3 s later, so the order of sending and the order of finishing
    // differ and the test can tell which one delivery follows.
    m->GET(server.url("/late"), {}, record("late"), ignore);
    m->GET(server.url("/soon"), {}, record("soon"), ignore);
    ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return order.size() == 2; }, 10));
    EXPECT_EQ(order, (std::vector<std::string>{"soon", "late"}));
}

TEST_F(HTTPClient_, CancellingOneManagersRequestsLeavesTheOthers) {
    server.on("/hold", testenv::TestServer::Reply::text("held").after(0.3));
    // The two managers must have separate queues: cancelling through one queue would otherwise
    // take the other manager's requests with it.
    auto mine = HTTPRequestOperationManager::manager(), theirs = HTTPRequestOperationManager::manager();
    std::vector<std::shared_ptr<Outcome>> cancelled, kept;
    for (int i = 0; i < 3; ++i) {
        cancelled.push_back(std::make_shared<Outcome>());
        mine->GET(server.url("/hold?m=" + std::to_string(i)), {}, successInto(cancelled.back()),
                  failureInto(cancelled.back()));
        kept.push_back(std::make_shared<Outcome>());
        theirs->GET(server.url("/hold?t=" + std::to_string(i)), {}, successInto(kept.back()), failureInto(kept.back()));
    }
    // All six requests have reached the server before the cancel, so it meets requests already
    // sent and not ones still waiting in a queue.
    ASSERT_TRUE(server.waitForRequests(6));
    mine->operationQueue()->cancelAllOperations();
    ASSERT_TRUE(yv::RunLoop::main().runUntil(
        [&] { return std::all_of(kept.begin(), kept.end(), [](const auto& o) { return o->done(); }); }, 10));
    // Cancelled operations must still count as finished, or this wait would run into its 10 s.
    EXPECT_TRUE(mine->operationQueue()->waitUntilAllOperationsAreFinished(10));
    // Delivers whatever is still queued for the main thread. Without it, an unwanted call for a
    // cancelled request could be pending unseen when the counts are checked.
    yv::RunLoop::main().runUntilIdle();
    for (const auto& o : kept) EXPECT_TRUE(o->succeeded);
    for (const auto& o : cancelled) EXPECT_EQ(o->calls, 0);
}

// The description is built from the status: its name in Chinese ("internal server error") and the
// number in brackets. The body is empty, so none of the text can come from the server.
TEST_F(HTTPClient_, ServerErrorDescriptionNamesTheStatus) {
    server.on("/e", testenv::TestServer::Reply::text("", 500));
    auto o = get(server.url("/e"));
    ASSERT_TRUE(waitFor(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->localizedDescription, "请求失败：内部服务器错误（500）");
}

TEST_F(HTTPClient_, RefusedConnectionAndBadURLsFail) {
    int closedPort;
    {
        // Lives only to the end of the block. Its port was in use a moment ago and has no listener
        // afterwards, so connecting there is refused at once instead of timing out.
        testenv::TestServer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        int64_t code;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", NSURLErrorCannotConnectToHost},
        {"not a url", NSURLErrorBadURL},
        {"", NSURLErrorBadURL},
        {"ftp://127.0.0.1/x", NSURLErrorUnsupportedURL},
    };
    // Even a URL that can never be sent fails through the failure block on the main thread, so
    // callers have one place to handle errors. The code tells a malformed or empty URL from a
    // well-formed one with a scheme that is not supported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto o = get(c.url);
        ASSERT_TRUE(waitFor(o));
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->code, c.code);
        EXPECT_TRUE(o->onMainThread);
    }
}

// The time-out covers the load from start to end. It is not an idle limit that starts again with
// each byte, nor a limit that starts again with each redirect.
TEST_F(HTTPClient_, TheTimeOutBoundsTheWholeLoad) {
    server.on("/silent", testenv::TestServer::Reply::text("late").after(30));
    // A byte every 50 ms: never idle for long, but the whole answer takes 2 seconds.
    server.on("/drip", testenv::TestServer::Reply::text(std::string(35, 'x')).dripping(0.05));
    // Each hop of the chain answers in time; together they do not.
    server.on("/hop1", testenv::TestServer::Reply::text("", 302).header("Location", "/hop2").after(0.25));
    server.on("/hop2", testenv::TestServer::Reply::text("", 302).header("Location", "/hop3").after(0.25));
    server.on("/hop3", testenv::TestServer::Reply::text("end").after(0.25));
    struct Case {
        const char* path;
        double timeout;
    } cases[] = {{"/silent", 0.3}, {"/drip", 0.5}, {"/hop1", 0.6}};
    // The limits lie between a part and the whole. The body of /drip is 35 bytes at 0.05 s, about
    // 1.75 s against 0.5 s; the hops take 0.25 s each, 0.75 s together against 0.6 s. A limit per
    // byte or per hop would let both succeed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Taken before the request is made, so the time measured includes the whole time-out; the
        // 0.05 s allowed below is slack for timer and clock rounding.
        auto started = std::chrono::steady_clock::now();
        auto o = get(server.url(c.path), c.timeout);
        ASSERT_TRUE(waitFor(o));
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->code, NSURLErrorTimedOut);
        // Not before its time-out; the error says the time-out ended it (the silent server answers
        // after 30 s, the dripping one after 2 s, the chain after 0.75 s), so the bound above is a
        // hang guard only.
        double took = wallSince(started);
        EXPECT_GE(took, c.timeout - 0.05);
        EXPECT_LT(took, 25.0);
    }
}

// The counterpart to the test above: a wait of 0.2 s under a limit of 3 s must not be cut short.
TEST_F(HTTPClient_, AnswerWithinTheTimeOutSucceeds) {
    server.on("/slowish", testenv::TestServer::Reply::text("fine").after(0.2));
    auto o = get(server.url("/slowish"), 3);
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_EQ(text(o->data), "fine");
}

TEST_F(HTTPClient_, CancelledRunningRequestStopsAtOnceAndCallsNothing) {
    server.on("/hang", testenv::TestServer::Reply::text("never").after(60));
    auto o = get(server.url("/hang"), 60);
    // The request is at the server, so the cancel has to stop a transfer that is running and not
    // merely take an operation out of a queue.
    ASSERT_TRUE(server.waitForRequests(1));
    auto started = std::chrono::steady_clock::now();
    o->operation->cancel();
    // A hang guard (the server answers after 60 s).
    EXPECT_TRUE(yv::HTTPClient::waitUntilAllOperationsAreFinished(30));
    // Gives an unwanted delivery its chance to happen before the calls are counted.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(o->calls, 0);
    // A cancelled operation is both cancelled and finished. Waiters depend on the second: without
    // it they would never be released.
    EXPECT_TRUE(o->operation->isCancelled());
    EXPECT_TRUE(o->operation->isFinished());
}

// Being finished and being delivered are two steps: the operation finishes off the main thread,
// and its outcome then waits for the run loop. A caller that cancels on the main thread between
// the two must still get no call.
TEST_F(HTTPClient_, CancelAfterTheAnswerArrivedButBeforeDeliveryCallsNothing) {
    server.on("/fast", testenv::TestServer::Reply::text("x"));
    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    auto op = m->GET(server.url("/fast"), {}, successInto(o), failureInto(o));
    // Blocks the main thread without pumping: the outcome is queued but not delivered.
    ASSERT_TRUE(m->operationQueue()->waitUntilAllOperationsAreFinished(10));
    EXPECT_TRUE(op->isFinished());
    // The operation is already finished, so there is no transfer left to stop; the cancel can only
    // act on the outcome that is waiting for the main thread.
    op->cancel();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(o->calls, 0);
}

TEST_F(HTTPClient_, DroppedManagerStillDeliversAndCancelledQueuedOperationNeverRuns) {
    server.on("/a", testenv::TestServer::Reply::text("a"));
    auto o = get(server.url("/a"));  // its manager is already gone
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);

    auto queue = std::make_shared<yv::OperationQueue>();
    // One at a time: while the first operation is held for 0.3 s, the second stays queued, which
    // is the state the cancel below has to find it in.
    queue->setMaxConcurrentOperationCount(1);
    server.on("/hold", testenv::TestServer::Reply::text("h").after(0.3));
    auto first = std::make_shared<Outcome>(), second = std::make_shared<Outcome>();
    auto op1 = HTTPRequestOperation::operationWithRequest(NSURLRequest(server.url("/hold")));
    op1->setCompletionBlockWithSuccess(successInto(first), failureInto(first));
    auto op2 = HTTPRequestOperation::operationWithRequest(NSURLRequest(server.url("/a")));
    op2->setCompletionBlockWithSuccess(successInto(second), failureInto(second));
    EXPECT_TRUE(queue->addOperation(op1));
    EXPECT_TRUE(queue->addOperation(op2));
    EXPECT_FALSE(queue->addOperation(op2));  // the same operation only once
    // Cancelled before its turn. It must never be sent, yet it must still leave the queue, or the
    // wait for all operations below would not end in time.
    op2->cancel();
    ASSERT_TRUE(waitFor(first));
    EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(10));
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(second->calls, 0);
    // "/a" was also the target of the cancelled operation, so a count of 2 would mean that it ran
    // after all.
    EXPECT_EQ(server.requestCountTo("/a"), 1u);  // only the first GET of /a
}

// Once waitUntilFinished returns, status, error and body must be there to read, without the main
// run loop being pumped. A cancelled operation ends with none of them: no response, no error and
// an empty body.
TEST_F(HTTPClient_, WaitUntilFinishedReturnsWithTheOutcomeComplete) {
    server.on("/ok", testenv::TestServer::Reply::text("fine"));
    server.on("/gone", testenv::TestServer::Reply::text("missing", 404));
    server.on("/slow", testenv::TestServer::Reply::text("late").after(5));
    struct Case {
        const char* path;
        bool cancelWhileRunning;
        std::optional<int64_t> status;
        bool failed;
        const char* body;
    } cases[] = {
        {"/ok", false, 200, false, "fine"},
        {"/gone", false, 404, true, "missing"},
        {"/slow", true, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto op = HTTPRequestOperation::operationWithRequest(NSURLRequest(server.url(c.path)));
        // Taken before the worker starts, as the server's count includes the earlier cases;
        // `before + 1` is then this case's request and no other.
        const size_t before = server.requestCount();
        // A worker thread running requests one after another, as the speech chunks do.
        std::thread worker([&] {
            op->start();
            op->waitUntilFinished();
        });
        if (c.cancelWhileRunning) {
            // Waits until the request is at the server, so that the cancel reaches an operation
            // that is running and whose worker is waiting for it.
            ASSERT_TRUE(server.waitForRequests(before + 1));
            op->cancel();
        }
        // This thread is blocked here and delivers nothing, so the worker would hang if finishing
        // needed the main thread. Joining also makes what the worker saw visible to the checks
        // below.
        worker.join();
        EXPECT_TRUE(op->isFinished());
        EXPECT_EQ(op->isCancelled(), c.cancelWhileRunning);
        EXPECT_EQ(op->response() ? std::optional<int64_t>(op->response()->statusCode) : std::nullopt, c.status);
        EXPECT_EQ(op->error().has_value(), c.failed);
        EXPECT_EQ(text(op->responseData()), c.body);
    }
    // An operation that cannot run (not owned by a shared_ptr) never blocks its waiter.
    HTTPRequestOperation unowned{NSURLRequest(server.url("/ok"))};
    // start refuses by returning false, but leaves the operation finished; that is what lets
    // waitUntilFinished return.
    EXPECT_FALSE(unowned.start());
    unowned.waitUntilFinished();
    EXPECT_TRUE(unowned.isFinished());
}

// The server measures the overlap itself: a handler counts itself in, stays for 100 ms and counts
// itself out, and `peak` keeps the highest count seen.
TEST_F(HTTPClient_, QueueRunsAtMostItsConcurrentCount) {
    // Atomic because the handlers run on the server's threads, two of them at a time.
    std::atomic<int> active{0}, peak{0};
    server.on("/w", [&](const testenv::TestServer::Request&) {
        int now = ++active;
        // Raises `peak` to `now` unless it is already as high. When another handler changes `peak`
        // in between, the failed exchange loads the new value into `p` and the test is repeated:
        // with now = 2 and p = 1, a peak that has just become 2 ends the loop with nothing to
        // store.
        for (int p = peak.load(); now > p && !peak.compare_exchange_weak(p, now);) {
        }
        // Keeps requests at the server long enough to overlap; handlers that returned at once
        // could hide a queue that runs too many.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // on the server's thread
        --active;
        return testenv::TestServer::Reply::text("w");
    });
    auto queue = std::make_shared<yv::OperationQueue>();
    queue->setMaxConcurrentOperationCount(2);
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 6; ++i) {
        auto o = std::make_shared<Outcome>();
        auto op = HTTPRequestOperation::operationWithRequest(NSURLRequest(server.url("/w")));
        op->setCompletionBlockWithSuccess(successInto(o), failureInto(o));
        queue->addOperation(op);
        outcomes.push_back(o);
    }
    ASSERT_TRUE(yv::RunLoop::main().runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done(); }); }, 20));
    for (const auto& o : outcomes) EXPECT_TRUE(o->succeeded);
    // Exactly 2: more would break the limit, and 1 would mean that the queue never used it.
    EXPECT_EQ(peak.load(), 2);
    EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(5));
    // Finished operations must leave the queue, not just stop running.
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(HTTPClient_, ManyConcurrentRequestsAllArrive) {
    // Echoes the request's own number, so an answer delivered to the wrong request shows in its
    // body. The dereference relies on "n" being in each URL sent below.
    server.on("/many", [](const testenv::TestServer::Request& r) {
        return testenv::TestServer::Reply::text("n=" + *r.queryValue("n"));
    });
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 40; ++i) outcomes.push_back(get(server.url("/many?n=" + std::to_string(i))));
    ASSERT_TRUE(yv::RunLoop::main().runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done(); }); }, 30));
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(outcomes[i]->succeeded);
        EXPECT_EQ(text(outcomes[i]->data), "n=" + std::to_string(i));
        EXPECT_EQ(outcomes[i]->calls, 1);
    }
}

TEST_F(HTTPClient_, CustomHeadersAreSentAndFieldsWithLineBreaksAreDropped) {
    server.on("/h", testenv::TestServer::Reply::text("h"));
    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    // The value comes first and the field name second; swapped, the call would still compile.
    m->requestSerializer.setValueForHTTPHeaderField("YovenaApp/1.0 (iPhone)", "User-Agent");
    m->requestSerializer.setValueForHTTPHeaderField("zh_CN", "Accept-Language");
    // Written out as it stands, this value would end its header line and start another one,
    // X-Injected. The whole field is left out rather than cut at the line break, so neither name
    // may reach the server.
    m->requestSerializer.setValueForHTTPHeaderField("v\r\nX-Injected: 1", "X-Bad");
    m->requestSerializer.setValueForHTTPHeaderField("\"abc\"", "If-None-Match");
    m->GET(server.url("/h"), {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    auto r = server.lastRequest();
    EXPECT_EQ(r.header("User-Agent"), "YovenaApp/1.0 (iPhone)");
    EXPECT_EQ(r.header("Accept-Language"), "zh_CN");
    EXPECT_EQ(r.header("If-None-Match"), "\"abc\"");
    EXPECT_FALSE(r.header("X-Bad"));
    EXPECT_FALSE(r.header("X-Injected"));
    size_t agents = 0;
    // Adds 1 for each header with this name in any case. The default agent must be replaced by the
    // given one, not sent beside it.
    for (const auto& [k, v] : r.headers) agents += yv::HTTPHeaderFields::namesEqual(k, "User-Agent");
    EXPECT_EQ(agents, 1u);
}

TEST_F(HTTPClient_, DefaultUserAgentWhenNoneIsSet) {
    server.on("/ua", testenv::TestServer::Reply::text("u"));
    auto o = get(server.url("/ua"));
    ASSERT_TRUE(waitFor(o));
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "Yovena/360");
}

TEST_F(HTTPClient_, AcceptableStatusCodesCanBeWidened) {
    server.on("/nm", testenv::TestServer::Reply::text("", 304).header("ETag", "\"v1\""));
    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    // 304 is not among the defaults, as the second manager below shows, so without this the same
    // answer would reach the failure block.
    m->acceptableStatusCodes.insert(304);
    m->GET(server.url("/nm"), {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_EQ(o->operation->response()->statusCode, 304);
    EXPECT_EQ(o->operation->response()->valueForHTTPHeaderField("ETag"), "\"v1\"");
    // The statuses are shared until changed: another manager still has the default.
    auto other = HTTPRequestOperationManager::manager();
    EXPECT_FALSE(other->acceptableStatusCodes.contains(304));
    EXPECT_EQ(other->acceptableStatusCodes.codes(), HTTPRequestOperation::defaultAcceptableStatusCodes());
    EXPECT_TRUE(m->acceptableStatusCodes.contains(304));
}

// --- multipart posts ---

TEST_F(HTTPClient_, MultipartPartsArriveInTheGivenOrderWithTheirBytes) {
    server.on("/post", testenv::TestServer::Reply::text("<ok/>"));
    std::string photoPath = yv::Sandbox::tmp() + "/photo.JPG";
    // The literal's own terminating NUL is the last of the 22 bytes. A line break with dashes
    // looks like the start of a multipart boundary, and the NUL inside would cut the data short if
    // it were handled as a C string.
    std::string photoBytes("\xff\xd8\xff\xe0\r\n--boundary\0tail", 22);
    ASSERT_TRUE(yv::Files::writeAtomically(photoPath, photoBytes));
    // Exactly the eight bytes spelled out, beginning with a NUL: even the first byte would be lost
    // to code that measures the length as of a C string.
    std::string binary("\0\x01\r\n\r\n--", 8);

    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    m->POST(
        server.url("/post"), {{"b", "2"}, {"a", "中文 & ="}},
        [&](MultipartFormData& form) {
            form.appendPartWithFileData(bytes(binary), "pic", "pic", "*/*");
            form.appendPartWithFileData(bytes("second"), "pic", "pic", "*/*");
            NSError err;
            // Only the path and the field name are given; the file name "photo.JPG" and the type
            // "image/jpeg" expected below are taken from the path, whose extension is in capitals.
            EXPECT_TRUE(form.appendPartWithFileURL(photoPath, "upload", &err));
            form.appendPartWithFormData(bytes("12"), "id");
            form.appendPartWithFormData(bytes(""), "id");
        },
        successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_EQ(text(o->data), "<ok/>");

    auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    ASSERT_TRUE(r.header("Content-Type"));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix; the boundary after it is left open.
    EXPECT_EQ(r.header("Content-Type")->rfind("multipart/form-data; boundary=", 0), 0u);
    struct Expected {
        std::string name;
        std::optional<std::string> fileName, contentType;
        std::string data;
    };
    // The parameters come first, in their given order, then the parts in the order the block added
    // them. Names that repeat stay separate parts, plain fields have neither file name nor type,
    // and an empty part is still sent.
    std::vector<Expected> expected = {
        {"b", std::nullopt, std::nullopt, "2"},
        {"a", std::nullopt, std::nullopt, "中文 & ="},
        {"pic", "pic", "*/*", binary},
        {"pic", "pic", "*/*", "second"},
        {"upload", "photo.JPG", "image/jpeg", photoBytes},
        {"id", std::nullopt, std::nullopt, "12"},
        {"id", std::nullopt, std::nullopt, ""},
    };
    ASSERT_EQ(r.parts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.parts[i].name, expected[i].name);
        EXPECT_EQ(r.parts[i].fileName, expected[i].fileName);
        EXPECT_EQ(r.parts[i].contentType, expected[i].contentType);
        EXPECT_EQ(r.parts[i].data, expected[i].data);
    }
}

TEST_F(HTTPClient_, MissingFileIsRefusedWhenAppendedAndFailsWhenRemovedBeforeSending) {
    MultipartFormData form;
    NSError err;
    EXPECT_FALSE(form.appendPartWithFileURL(yv::Sandbox::tmp() + "/none.png", "f", &err));
    EXPECT_EQ(err.code, NSURLErrorFileDoesNotExist);
    // A refused file leaves nothing behind in the form, so the caller can go on with the other
    // parts.
    EXPECT_TRUE(form.empty());

    server.on("/up", testenv::TestServer::Reply::text("ok"));
    std::string path = yv::Sandbox::tmp() + "/gone.txt";
    ASSERT_TRUE(yv::Files::writeAtomically(path, "data"));
    auto m = HTTPRequestOperationManager::manager();
    // The file is there when it is appended, so the append succeeds. The request does not hold the
    // file's bytes: taking the file away afterwards makes the load fail, and a caller must
    // therefore keep it until the request is done.
    NSURLRequest request = m->multipartFormRequestWithMethod(
        "POST", server.url("/up"), {}, [&](MultipartFormData& f) { EXPECT_TRUE(f.appendPartWithFileURL(path, "f")); });
    std::filesystem::remove(path);
    auto o = std::make_shared<Outcome>();
    // With the file gone, the request fails through the failure block with the same code that
    // appending a missing file gives.
    m->enqueue(m->HTTPRequestOperationWithRequest(request, successInto(o), failureInto(o)));
    ASSERT_TRUE(waitFor(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->domain, NSURLErrorDomain);
    EXPECT_EQ(o->error->code, NSURLErrorFileDoesNotExist);
}

TEST_F(HTTPClient_, PlainBodyIsSentAsGivenAlsoInChunks) {
    server.on("/raw", testenv::TestServer::Reply::text("got"));
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        NSURLRequest request(server.url("/raw"));
        request.HTTPMethod = "POST";
        request.HTTPBody = bytes(kBinary);
        request.setValueForHTTPHeaderField("application/octet-stream", "Content-Type");
        // The request's own header chooses how the body is sent. In chunks there is no
        // Content-Length, otherwise there is one; the body the server puts together must be the
        // same in both cases.
        if (chunked) request.setValueForHTTPHeaderField("chunked", "Transfer-Encoding");
        auto o = std::make_shared<Outcome>();
        auto op = HTTPRequestOperation::operationWithRequest(request);
        op->setCompletionBlockWithSuccess(successInto(o), failureInto(o));
        yv::OperationQueue queue;
        queue.addOperation(op);
        ASSERT_TRUE(waitFor(o));
        EXPECT_TRUE(o->succeeded);
        auto r = server.lastRequest();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, kBinary);
        EXPECT_EQ(r.header("Content-Length").has_value(), !chunked);
        EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
    }
}

// Capitals in the extension do not matter, and a name without an extension gets the general type
// for bytes.
TEST_F(HTTPClient_, MIMETypesFollowTheExtension) {
    EXPECT_EQ(MultipartFormData::MIMETypeForPath("/a/b.jpeg"), "image/jpeg");
    EXPECT_EQ(MultipartFormData::MIMETypeForPath("x.PNG"), "image/png");
    EXPECT_EQ(MultipartFormData::MIMETypeForPath("ios_statistics.log"), "text/plain");
    EXPECT_EQ(MultipartFormData::MIMETypeForPath("noext"), "application/octet-stream");
}

// --- cookies on the wire ---

TEST_F(HTTPClient_, CookieHeaderIsSentOnlyWhereStoredCookiesMatch) {
    auto store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    // The value is the name with "v" added ("root" gives "rootv"), so the expected lists below can
    // be read off the names. The expiry an hour ahead keeps the cookies valid for the whole test.
    auto cookie = [](std::string name, std::string domain, std::string path) {
        NSHTTPCookie c;
        c.name = name;
        c.value = name + "v";
        c.domain = domain;
        c.path = path;
        c.expiresDate = NSDateNow() + std::chrono::hours(1);
        return c;
    };
    // A domain with a leading dot also matches the bare host, here 127.0.0.1.
    store->setCookie(cookie("root", ".127.0.0.1", "/"));
    // The path matches whole segments only: "/api" covers "/api/list" but not "/apix", though both
    // begin with the same letters. Where both cookies apply, the one with the longer path goes
    // first, so "api" comes before "root".
    store->setCookie(cookie("api", "127.0.0.1", "/api"));
    store->setCookie(cookie("elsewhere", ".example.com", "/"));
    for (const char* p : {"/api/list", "/web", "/apix"}) server.on(p, testenv::TestServer::Reply::text("x"));

    struct Case {
        const char* path;
        testenv::TestServer::Fields cookies;
    } cases[] = {
        {"/api/list", {{"api", "apiv"}, {"root", "rootv"}}},
        {"/web", {{"root", "rootv"}}},
        {"/apix", {{"root", "rootv"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto o = get(server.url(c.path));
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(server.lastRequest().cookies, c.cookies);
    }
    store->removeAllCookies();
    auto o = get(server.url("/web"));
    ASSERT_TRUE(waitFor(o));
    EXPECT_FALSE(server.lastRequest().header("Cookie"));
}

TEST_F(HTTPClient_, SetCookieAnswersAreStoredAndSentBack) {
    // The first cookie has a lifetime; the second has none and so lasts only for the session.
    // Neither names a domain, so they belong to the host that set them.
    server.on("/login", testenv::TestServer::Reply::text("in")
                            .header("Set-Cookie", "sid=abc; Path=/; Max-Age=3600")
                            .header("Set-Cookie", "pref=1; Path=/settings"));
    server.on("/settings/x", testenv::TestServer::Reply::text("s"));
    auto o = get(server.url("/login"));
    ASSERT_TRUE(waitFor(o));
    auto stored = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "sid");
    EXPECT_EQ(stored[0].domain, "127.0.0.1");
    EXPECT_TRUE(stored[1].isSessionOnly());
    auto o2 = get(server.url("/settings/x"));
    ASSERT_TRUE(waitFor(o2));
    // "pref" goes first although it was stored second, because its path "/settings" is longer than
    // "/".
    EXPECT_EQ(server.lastRequest().cookies, (testenv::TestServer::Fields{{"pref", "1"}, {"sid", "abc"}}));
}

// RFC 6265 section 5.2 keeps a blank inside a name and a tab inside a value; both go back to
// the server exactly as they came.
TEST_F(HTTPClient_, BlanksInNamesAndTabsInValuesGoBackAsTheyCame) {
    server.on("/in", testenv::TestServer::Reply::text("in")
                         .header("Set-Cookie", "my pref=dark\tmode; Path=/")
                         .header("Set-Cookie", "sid=a b\tc; Path=/"));
    server.on("/next", testenv::TestServer::Reply::text("n"));
    auto o = get(server.url("/in"));
    ASSERT_TRUE(waitFor(o));
    ASSERT_EQ(NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies().size(), 2u);
    auto o2 = get(server.url("/next"));
    ASSERT_TRUE(waitFor(o2));
    // Compares the raw header, as a parsed list could hide a change to the blanks. Both cookies
    // have the path "/", so they go in the order they came.
    EXPECT_EQ(server.lastRequest().header("Cookie"), "my pref=dark\tmode; sid=a b\tc");
}

// Sending stored cookies and storing new ones are separate switches. "k" is there to be sent,
// "fresh" comes with the answer to be stored, and each case checks both.
TEST_F(HTTPClient_, CookieHandlingIsControlledPerRequest) {
    NSHTTPCookie c;
    c.name = "k";
    c.value = "v";
    c.domain = "127.0.0.1";
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(c);
    server.on("/p", testenv::TestServer::Reply::text("p").header("Set-Cookie", "fresh=1"));

    struct Case {
        bool send, store;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.send) + std::to_string(k.store));
        // The first case stores "fresh"; unless it is removed again, the second case, which must
        // not store it, would find it left over. The cookie given here has no value, as deleting
        // goes by its other fields.
        NSHTTPCookie fresh;
        fresh.name = "fresh";
        fresh.domain = "127.0.0.1";
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteCookie(fresh);
        NSURLRequest request(server.url("/p"));
        request.HTTPShouldSendCookies = k.send;
        request.HTTPShouldStoreCookies = k.store;
        auto o = std::make_shared<Outcome>();
        auto op = HTTPRequestOperation::operationWithRequest(request);
        op->setCompletionBlockWithSuccess(successInto(o), failureInto(o));
        yv::OperationQueue queue;
        queue.addOperation(op);
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(server.lastRequest().cookie("k").has_value(), k.send);
        auto names = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies();
        bool hasFresh = std::any_of(names.begin(), names.end(), [](const auto& x) { return x.name == "fresh"; });
        EXPECT_EQ(hasFresh, k.store);
    }
}

// A Cookie header set by hand is used instead of the stored cookies, not merged with them:
// "stored" matches the host and would otherwise be sent too.
TEST_F(HTTPClient_, ExplicitCookieHeaderReplacesTheStoredCookies) {
    NSHTTPCookie c;
    c.name = "stored";
    c.value = "1";
    c.domain = "127.0.0.1";
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(c);
    server.on("/c", testenv::TestServer::Reply::text("c"));
    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    m->requestSerializer.setValueForHTTPHeaderField("own=2", "Cookie");
    m->GET(server.url("/c"), {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_EQ(server.lastRequest().cookies, (testenv::TestServer::Fields{{"own", "2"}}));
}

TEST_F(HTTPClient_, RedirectsAreFollowedWithTheirCookies) {
    // The cookie is set by the redirect itself and must be stored in time for the next hop; the
    // final response then has the URL arrived at, not the one asked for.
    server.on(
        "/old",
        testenv::TestServer::Reply::text("", 302).header("Location", "/new?x=1").header("Set-Cookie", "hop=1; Path=/"));
    server.on("/new", testenv::TestServer::Reply::text("arrived"));
    // An absolute Location, where "/old" gives one without a host. Status 303 asks for the result
    // to be fetched with GET, so the POST must not be repeated at the new place.
    server.on("/form", testenv::TestServer::Reply::text("", 303).header("Location", server.url("/new")));
    auto o = get(server.url("/old"));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_EQ(text(o->data), "arrived");
    EXPECT_EQ(o->operation->response()->URL, server.url("/new?x=1"));
    EXPECT_EQ(server.lastRequest().cookie("hop"), "1");

    auto p = std::make_shared<Outcome>();
    HTTPRequestOperationManager::manager()->POST(server.url("/form"), {{"a", "1"}}, nullptr, successInto(p),
                                                 failureInto(p));
    ASSERT_TRUE(waitFor(p));
    EXPECT_TRUE(p->succeeded);
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(server.lastRequest().path, "/new");
}

// Credentials set by hand were meant for the server asked and must not be handed to whichever one
// it points to. Other headers set by hand do go along.
TEST_F(HTTPClient_, HandSetCredentialsDoNotFollowARedirectToAnotherServer) {
    testenv::TestServer other;
    other.on("/there", testenv::TestServer::Reply::text("there"));
    server.on("/here", testenv::TestServer::Reply::text("", 302).header("Location", other.url("/there")));
    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    m->requestSerializer.setValueForHTTPHeaderField("own=2", "Cookie");
    m->requestSerializer.setValueForHTTPHeaderField("Basic eDp5", "Authorization");
    m->requestSerializer.setValueForHTTPHeaderField("kept", "X-Other");
    m->GET(server.url("/here"), {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    // Shows that the header did reach the first server, so its absence at the other one is due to
    // the redirect and not to its never being sent.
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Basic eDp5");
    auto r = other.lastRequest();
    EXPECT_EQ(r.path, "/there");
    EXPECT_FALSE(r.header("Cookie"));
    EXPECT_FALSE(r.header("Authorization"));
    EXPECT_EQ(r.header("X-Other"), "kept");
}

TEST_F(HTTPClient_, EndlessRedirectsFail) {
    server.on("/loop", testenv::TestServer::Reply::text("", 302).header("Location", "/loop"));
    auto o = get(server.url("/loop"));
    ASSERT_TRUE(waitFor(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, NSURLErrorHTTPTooManyRedirects);
    // The first request and ten redirects followed; the eleventh answer is again a redirect and
    // ends the load with the error.
    EXPECT_EQ(server.requestCount(), 11u);
}

// --- the URL cache on the wire ---

TEST_F(HTTPClient_, SuccessfulGETAnswersWithABodyAreCachedUnlessForbidden) {
    struct Case {
        const char* path;
        testenv::TestServer::Reply reply;
        bool cached;
    };
    // Only "no-store" forbids storing, and it must be found within a list of directives;
    // "no-cache" still allows the answer to be kept. An empty body or a refused status leaves no
    // entry.
    std::vector<Case> cases = {
        {"/plain", testenv::TestServer::Reply::text("<a/>"), true},
        {"/nostore", testenv::TestServer::Reply::text("<a/>").header("Cache-Control", "private, no-store"), false},
        {"/nocache", testenv::TestServer::Reply::text("<a/>").header("Cache-Control", "no-cache"), true},
        {"/empty", testenv::TestServer::Reply::text(""), false},
        {"/error", testenv::TestServer::Reply::text("<e/>", 500), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.on(c.path, c.reply);
        auto o = get(server.url(c.path));
        ASSERT_TRUE(waitFor(o));
        // Asks the cache directly, without a request, so a hit can come only from the load just
        // made.
        auto hit = NSURLCache::sharedURLCache()->cachedResponseForURL(server.url(c.path));
        EXPECT_EQ(hit.has_value(), c.cached);
        if (hit) {
            EXPECT_EQ(text(hit->data), c.reply.body);
            EXPECT_EQ(hit->response.statusCode, 200);
        }
    }
    // POST answers are never cached.
    server.on("/posted", testenv::TestServer::Reply::text("<p/>"));
    auto p = std::make_shared<Outcome>();
    HTTPRequestOperationManager::manager()->POST(server.url("/posted"), {}, nullptr, successInto(p), failureInto(p));
    ASSERT_TRUE(waitFor(p));
    EXPECT_FALSE(NSURLCache::sharedURLCache()->cachedResponseForURL(server.url("/posted")));
}

// What was stored for the URL differs from what the server would say, so the body shows where an
// answer came from.
TEST_F(HTTPClient_, CachedGETAnswersFromTheCacheWithoutTouchingTheNetwork) {
    // Capacities of 1 MiB (1 << 20) and 100 MiB (100 << 20).
    NSURLCache::setSharedURLCache(std::make_shared<NSURLCache>(1 << 20, 100 << 20, "YVCache"));
    server.on("/list", testenv::TestServer::Reply::text("<fresh/>"));
    std::string url = server.url("/list?offset=0");

    NSCachedURLResponse stored;
    stored.response.statusCode = 200;
    stored.response.URL = url;
    stored.data = bytes("<stored/>");
    NSURLCache::sharedURLCache()->storeCachedResponse(stored, NSURLRequest(url));

    auto o = std::make_shared<Outcome>();
    auto m = HTTPRequestOperationManager::manager();
    m->GETWithCache(url, {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_TRUE(o->succeeded);
    EXPECT_EQ(text(o->data), "<stored/>");
    EXPECT_TRUE(o->operation->responseWasCached());
    // Having found a stored answer, GETWithCache makes the request cache-only, so it cannot fall
    // through to the network.
    EXPECT_EQ(o->operation->request().cachePolicy, NSURLRequestCachePolicy::ReturnCacheDataDontLoad);
    EXPECT_EQ(server.connectionCount(), 0u);

    // Another URL (other query) is not in the cache: the network answers and fills it.
    auto o2 = std::make_shared<Outcome>();
    // The query is part of what the cache goes by: offset=20 must not be answered with what was
    // stored for offset=0.
    m->GETWithCache(server.url("/list?offset=20"), {}, successInto(o2), failureInto(o2));
    ASSERT_TRUE(waitFor(o2));
    EXPECT_EQ(text(o2->data), "<fresh/>");
    EXPECT_FALSE(o2->operation->responseWasCached());
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(NSURLCache::sharedURLCache()->cachedResponseForURL(server.url("/list?offset=20")));
}

TEST_F(HTTPClient_, CachedGETWithAnEmptyCachedAnswerGoesToTheNetwork) {
    server.on("/e", testenv::TestServer::Reply::text("<net/>"));
    NSCachedURLResponse empty;
    // A stored answer without a body counts as none. Were it used, the caller would get an empty
    // success and the server would never be asked.
    empty.response.statusCode = 200;
    NSURLCache::sharedURLCache()->storeCachedResponse(empty, NSURLRequest(server.url("/e")));
    auto o = std::make_shared<Outcome>();
    HTTPRequestOperationManager::manager()->GETWithCache(server.url("/e"), {}, successInto(o), failureInto(o));
    ASSERT_TRUE(waitFor(o));
    EXPECT_EQ(text(o->data), "<net/>");
    EXPECT_EQ(server.requestCount(), 1u);
}

// Cache-only is strict: with nothing stored the request fails with an error of its own, and not
// even a connection is opened.
TEST_F(HTTPClient_, CacheOnlyRequestWithoutACachedAnswerFailsWithoutLoading) {
    NSURLRequest request(server.url("/none"));
    request.cachePolicy = NSURLRequestCachePolicy::ReturnCacheDataDontLoad;
    auto o = std::make_shared<Outcome>();
    auto op = HTTPRequestOperation::operationWithRequest(request);
    op->setCompletionBlockWithSuccess(successInto(o), failureInto(o));
    yv::OperationQueue queue;
    queue.addOperation(op);
    ASSERT_TRUE(waitFor(o));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, NSURLErrorResourceUnavailable);
    EXPECT_EQ(server.connectionCount(), 0u);
}

// A manager's preparer is the operation's before the request leaves: however fast the answer,
// it is read before its delivery.
TEST_F(HTTPClient_, AManagersPreparerReadsEveryAnswerItsOperationsGet) {
    server.on("/quick", testenv::TestServer::Reply::text("<q/>"));
    auto m = HTTPRequestOperationManager::manager();
    // Set on the manager before any request is made; it turns the answer into an object that the
    // operation then holds for the success block to pick up.
    m->answerPreparer = [](const std::vector<uint8_t>& answer) { return std::make_shared<std::string>(text(answer)); };
    // Repeated because a preparer handed over too late would lose the race only now and then. The
    // number gives each request its own URL.
    for (int i = 0; i < 20; ++i) {
        auto o = std::make_shared<Outcome>();
        m->GET(server.url("/quick"), {{"n", std::to_string(i)}}, successInto(o), failureInto(o));
        ASSERT_TRUE(waitFor(o));
        // The prepared object has lost its type on the way, so the cast must name exactly the type
        // the preparer made; nothing checks it at run time.
        auto prepared = std::static_pointer_cast<std::string>(o->operation->preparedAnswer());
        ASSERT_TRUE(prepared) << "request " << i;
        EXPECT_EQ(*prepared, "<q/>");
    }
}

// Preparing is worth doing only for a success of limited size, whether it came from the network or
// the cache. In the other cases the preparer must not run at all, and preparedAnswer stays empty.
TEST_F(HTTPClient_, SmallSuccessfulAnswersArePreparedOffTheMainThreadBeforeDelivery) {
    NSURLCache::setSharedURLCache(std::make_shared<NSURLCache>(1 << 20, 100 << 20, "PreparedCache"));
    server.on("/small", testenv::TestServer::Reply::text("<a/>"));
    // One byte over the limit, the smallest answer that must be left unprepared.
    server.on("/large",
              testenv::TestServer::Reply::text(std::string(HTTPRequestOperation::kPreparedAnswerLimit + 1, 'x')));
    server.on("/missing", testenv::TestServer::Reply::text("<gone/>", 404));
    NSCachedURLResponse stored;
    stored.response.statusCode = 200;
    stored.data = bytes("<stored/>");
    NSURLCache::sharedURLCache()->storeCachedResponse(stored, NSURLRequest(server.url("/cached")));

    using P = NSURLRequestCachePolicy;
    struct Case {
        const char* path;
        P policy;
        bool prepared;
    } cases[] = {
        {"/small", P::UseProtocolCachePolicy, true},
        {"/large", P::UseProtocolCachePolicy, false},
        {"/missing", P::UseProtocolCachePolicy, false},
        {"/cached", P::ReturnCacheDataDontLoad, true},
    };
    // NotRun is the starting value, so a preparer that was never called can be told from one that
    // ran on the wrong thread.
    enum { NotRun, OnMain, OffMain };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        NSURLRequest request(server.url(c.path));
        request.cachePolicy = c.policy;
        auto o = std::make_shared<Outcome>();
        auto op = HTTPRequestOperation::operationWithRequest(request);
        op->setCompletionBlockWithSuccess(successInto(o), failureInto(o));
        // Written on another thread, hence atomic, and held by a shared_ptr that the preparer
        // copies, so it lasts as long as the operation may still call it.
        auto ranOn = std::make_shared<std::atomic<int>>(NotRun);
        op->setAnswerPreparer([ranOn](const std::vector<uint8_t>& answer) {
            ranOn->store(yv::RunLoop::main().isMainThread() ? OnMain : OffMain);
            return std::make_shared<std::string>(text(answer));
        });
        yv::OperationQueue queue;
        queue.addOperation(op);
        ASSERT_TRUE(waitFor(o));
        EXPECT_EQ(ranOn->load(), c.prepared ? OffMain : NotRun);
        auto prepared = std::static_pointer_cast<std::string>(op->preparedAnswer());
        if (c.prepared) {
            ASSERT_TRUE(prepared);
            // The preparer must have been given the same bytes that were delivered, also when they
            // came from the cache.
            EXPECT_EQ(*prepared, text(o->data));
        } else {
            EXPECT_FALSE(prepared);
        }
    }
}
