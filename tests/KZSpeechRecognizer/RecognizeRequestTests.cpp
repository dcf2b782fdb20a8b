// One chunk request against the loopback test server: what is sent, how answers are read, and
// what happens on failures.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"
#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "platform/foundation/Config.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/Reachability.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"
#include "tests/support/TestServer.h"

using namespace speechtest;
using testenv::TestServer;

namespace {
// Runs requests against a loopback server. The speech server setting is changed after the base
// class has set up, and each test registers its own answer for the script's path before it runs a
// request.
class RecognizeRequest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        yv::AppConfig::shared().speechServer = server.url("/speech/");
    }
    // Builds a request without running it. The start time is fixed so that a test can compare the
    // whole query string; a negative sequence number marks the last chunk.
    std::shared_ptr<KZRecognizeHttpRequest> request(std::vector<uint8_t> voice, int sequence, bool isContinue = true) {
        return KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue("1767225600123", std::move(voice),
                                                                                      sequence, isContinue);
    }
    TestServer server;
};
}  // namespace

// Eight hex digits stand for four bytes. The upper-case and lower-case spellings have to give one
// value. What this process's own identifier is cannot be known here, so its length, its alphabet
// and its being the same on a second call are checked instead.
TEST(RecognizerDeviceIdentifier, IsFourBytesOfTheDigestOfTheDashlessUpperCaseVendorIdentifier) {
    EXPECT_EQ(KZRecognizerLogItem::imeiFor("6B29FC40-CA47-1067-B31D-00DD010662DA"), "1A82B41E");
    EXPECT_EQ(KZRecognizerLogItem::imeiFor("6b29fc40-ca47-1067-b31d-00dd010662da"), "1A82B41E");
    EXPECT_EQ(KZRecognizerLogItem::imeiFor(""), "00000000");
    const std::string imei = KZRecognizerLogItem::imei();
    EXPECT_EQ(imei.size(), 8u);
    EXPECT_EQ(imei.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(KZRecognizerLogItem::imei(), imei) << "worked out once";
}

TEST_F(RecognizeRequest, SendsTheChunkAsAFormBodyWithItsQueryInOrder) {
    // Cookies of the API server (the same host here) do not travel to the speech service.
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromResponseHeaderFields(
        yv::HTTPHeaderFields{{"Set-Cookie", "y_key=secret; Path=/"}}, server.url("/front/"));
    server.on("/speech/index.cgi", TestServer::Reply::text(answerJSON(0, {})));
    std::vector<uint8_t> voice(3000);
    // 7 has no factor in common with 256, so the pattern runs through all byte values, zero
    // included. With '&' and '=' put in at 5 and 6, form escaping, a text conversion or a cut at a
    // zero byte would change the body.
    for (size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<uint8_t>(i * 7);
    voice[5] = '&';
    voice[6] = '=';
    auto r = request(voice, 2);
    r->main();

    ASSERT_EQ(server.requestCount(), 1u);
    auto sent = server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/speech/index.cgi");
    // The raw query is compared as one string, so a parameter that is moved, added or left out
    // fails here. voice_length counts the voice bytes alone, 3000, without the field name in front
    // of them in the body.
    EXPECT_EQ(sent.rawQuery, "area=0&base_no=&cancel=0&imei_no=" + KZRecognizerLogItem::imei() +
                                 "&start_time=1767225600123&sequence_no=2&voice_length=3000&result_amount=4"
                                 "&type_no=21536&v=3300");
    EXPECT_EQ(sent.body, "voice_content=" + std::string(voice.begin(), voice.end())) << "raw bytes, unescaped";
    EXPECT_EQ(sent.header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    // The cookie set above is for the same host with path /, so it would match this address too;
    // its absence shows that the request leaves the cookie store out.
    EXPECT_FALSE(sent.header("Cookie").has_value());
    EXPECT_EQ(r->requestURL(), server.url("/speech/index.cgi?" + sent.rawQuery));
}

// A recognition may end with no voice left to send. The last chunk still goes out, with length 0
// and the field name and its equals sign as the body, so that the service learns of the end.
TEST_F(RecognizeRequest, AnEmptyLastChunkSendsTheFieldNameAlone) {
    server.on("/speech/index.cgi", TestServer::Reply::text(answerJSON(0, {})));
    request({}, -1)->main();
    auto sent = server.lastRequest();
    EXPECT_EQ(sent.queryValue("sequence_no"), "-1");
    EXPECT_EQ(sent.queryValue("voice_length"), "0");
    EXPECT_EQ(sent.body, "voice_content=");
}

// Each case sends one body and compares the fields read from it. In the newer format content is a
// list of objects with a res text; in the old one content is a single text. A mixed list keeps its
// usable texts, and isMany may be true with one text left, as in the case with amount 2.
TEST_F(RecognizeRequest, ReadsTheAnswerFieldsByFormatAndType) {
    const std::string weather = "今天天气怎么样", rain = "今天会下雨吗", cold = "今天冷不冷";
    struct Case {
        const char* name;
        std::string body;  // UTF-8 JSON, sent as GB18030
        int sequence;
        // With this false, a body that has an amount is still read in the old way: its content "c"
        // becomes the one result.
        bool isContinue;
        int status;
        bool isMany;
        std::vector<std::string> results;
        // Absent and empty are different things here: a message of the wrong type gives no value.
        // An old-format answer before the last chunk also gives none, and no texts, though its
        // status is read.
        std::optional<std::string> message;
    } cases[] = {
        {"one partial text",
         R"({"amount":1,"status":3,"message":"ok","content":[{"res":")" + weather + R"(","con":80}]})",
         1,
         true,
         3,
         false,
         {weather},
         "ok"},
        {"three final texts in order",
         R"({"amount":3,"status":2,"message":"ok","content":[{"res":")" + weather + R"("},{"res":")" + rain +
             R"("},{"res":")" + cold + R"("}]})",
         -2,
         true,
         2,
         true,
         {weather, rain, cold},
         "ok"},
        {"status 8 has no text",
         R"({"amount":1,"status":8,"message":"end","content":[{"res":"x"}]})",
         -1,
         true,
         8,
         false,
         {},
         "end"},
        {"no match", R"({"amount":0,"status":0,"message":"none","content":[]})", -1, true, 0, false, {}, "none"},
        {"a text that is not a string",
         R"({"amount":2,"status":2,"message":"ok","content":[{"res":5},{"res":"a"},7]})",
         -1,
         true,
         2,
         true,
         {"a"},
         "ok"},
        {"fields of the wrong type count as absent",
         R"({"amount":"1","status":"2","message":3,"content":{"res":"a"}})",
         -1,
         true,
         0,
         false,
         {},
         std::nullopt},
        {"a whole number written as a float",
         R"({"amount":1.0,"status":3.0,"message":"ok","content":[{"res":"b"}]})",
         1,
         true,
         3,
         false,
         {"b"},
         "ok"},
        {"old format before the last chunk",
         R"({"status":2,"message":"m","content":"a","confidence":1,"x":0})",
         1,
         true,
         2,
         false,
         {},
         std::nullopt},
        {"old format, last chunk",
         R"({"status":2,"message":"m","content":")" + rain + R"(","confidence":1,"x":0})",
         -3,
         true,
         2,
         false,
         {rain},
         "m"},
        {"old format when not continuing",
         R"({"amount":1,"status":2,"message":"m","content":"c"})",
         -1,
         false,
         2,
         false,
         {"c"},
         "m"},
        {"old format, content not a text",
         R"({"status":2,"message":"m","content":["a"],"confidence":1,"x":0})",
         -1,
         true,
         2,
         false,
         {},
         "m"},
    };
    for (auto& c : cases) {
        // The table is in UTF-8 and the service answers in GB18030, so the Chinese results compare
        // equal only if the request converts the body before it parses the JSON.
        server.on("/speech/index.cgi", TestServer::Reply::text(toGB18030(c.body)));
        auto r = request({1, 2, 3}, c.sequence, c.isContinue);
        r->main();
        EXPECT_EQ(r->responseStatus, c.status) << c.name;
        EXPECT_EQ(r->isMany, c.isMany) << c.name;
        EXPECT_EQ(r->recognizeResults, c.results) << c.name;
        EXPECT_EQ(r->responseMsg, c.message) << c.name;
        // An answer with odd fields is still an answer, so none of these cases may count as a
        // network failure.
        EXPECT_FALSE(r->failedForNetwork()) << c.name;
    }
}

// A failed attempt is followed by one more, whatever the failure was: an error status, a body that
// cannot be read or a dropped connection. The bytes 81 20 fail in the decoding, because 0x20
// cannot follow a lead byte in GB18030. A good first answer ends the matter, and the 500 queued
// behind it is not fetched.
TEST_F(RecognizeRequest, AFailedAttemptIsRepeatedOnce) {
    const std::string good = answerJSON(2, {"好"});
    struct Case {
        const char* name;
        std::vector<TestServer::Reply> replies;  // per attempt
        size_t requests;
        int status;
        std::vector<std::string> results;
        // True just for the dropped connections. Error statuses and unreadable bodies came from a
        // server that was reached, and the recognizer reports the two kinds with different errors.
        bool network;
    } cases[] = {
        {"an error status, then an answer",
         {TestServer::Reply::text("busy", 500), TestServer::Reply::text(good)},
         2,
         2,
         {"好"},
         false},
        {"two error statuses", {TestServer::Reply::text("", 503), TestServer::Reply::text("", 404)}, 2, 0, {}, false},
        {"malformed JSON twice",
         {TestServer::Reply::text("{\"status\":"), TestServer::Reply::text("<html>")},
         2,
         0,
         {},
         false},
        {"JSON that is not an object",
         {TestServer::Reply::text("[1,2]"), TestServer::Reply::text("3")},
         2,
         0,
         {},
         false},
        {"bytes that are not GB18030",
         {TestServer::Reply::text("\x81\x20"), TestServer::Reply::text(good)},
         2,
         2,
         {"好"},
         false},
        {"the connection closes twice", {TestServer::Reply::closing(), TestServer::Reply::resetting()}, 2, 0, {}, true},
        {"the first answer counts",
         {TestServer::Reply::text(good), TestServer::Reply::text("", 500)},
         1,
         2,
         {"好"},
         false},
    };
    for (auto& c : cases) {
        server.clearRequests();
        // The handler outlives this turn of the loop, so it shares ownership of the replies and
        // the counter instead of referring to locals.
        auto replies = std::make_shared<std::vector<TestServer::Reply>>(c.replies);
        auto served = std::make_shared<std::atomic<size_t>>(0);
        server.on("/speech/index.cgi", [replies, served](const TestServer::Request&) {
            size_t i = (*served)++;
            // A request beyond the list gets the last reply again. A third attempt would so show
            // as a wrong request count, not as a read past the end.
            return (*replies)[std::min(i, replies->size() - 1)];
        });
        auto r = request({1, 2, 3}, -1);
        r->main();
        EXPECT_EQ(server.requestCount(), c.requests) << c.name;
        EXPECT_EQ(r->responseStatus, c.status) << c.name;
        EXPECT_EQ(r->recognizeResults, c.results) << c.name;
        EXPECT_EQ(r->failedForNetwork(), c.network) << c.name;
    }
}

// The server has a good answer ready, so status -1009 and a request count of 0 together show that
// the attempt ended before anything was sent.
TEST_F(RecognizeRequest, WithoutAConnectionThereIsOneAttemptAndStatusMinus1009) {
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    server.on("/speech/index.cgi", TestServer::Reply::text(answerJSON(2, {"x"})));
    auto r = request({1}, 1);
    r->main();
    EXPECT_EQ(r->responseStatus, -1009);
    EXPECT_TRUE(r->failedForNetwork());
    EXPECT_EQ(server.requestCount(), 0u);
}

// The request runs on a thread of its own so that this one can cancel it.
TEST_F(RecognizeRequest, CancellingStopsATransferInFlight) {
    // Answered only when the server stops.
    server.on("/speech/index.cgi", TestServer::Reply::text(answerJSON(2, {"x"})).after(600));
    auto r = request({1}, -1);
    bool completedCancelled = false;
    r->setCompletionBlock([&](KZRecognizeHttpRequest& done) { completedCancelled = done.isCancelled(); });
    std::thread runner([&] { r->run(); });
    // Cancelling before the request has reached the server would test a request that had not begun
    // its transfer, so the test waits for it to arrive.
    ASSERT_TRUE(server.waitForRequests(1));
    const auto began = std::chrono::steady_clock::now();
    r->cancel();
    runner.join();
    // A hang guard: without the cancel the transfer waits for the server's answer.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    // Read after the join, when run() has returned. The completion block is called for a cancelled
    // request too, and isCancelled() is already true in it.
    EXPECT_TRUE(completedCancelled);
    EXPECT_EQ(server.requestCount(), 1u) << "no second attempt after a cancel";
    // A cancel leaves the status at 0, unlike a missing connection, which sets -1009.
    EXPECT_EQ(r->responseStatus, 0);
}

// Sequence -1 gets a readable answer with a private text, other numbers get broken JSON, so both
// the success path and the failure path write their log lines. The same search is then repeated
// with debug logging on.
TEST_F(RecognizeRequest, AddressesAndTextsAreLoggedOnlyInDebugRuns) {
    std::vector<std::string> lines;
    std::mutex mu;
    KZRecognizerLogItem::setObserverForTesting([&](const std::string& line) {
        std::lock_guard lk(mu);
        lines.push_back(line);
    });
    server.on("/speech/index.cgi", [](const TestServer::Request& req) {
        return req.queryValue("sequence_no") == "-1" ? TestServer::Reply::text(answerJSON(2, {"秘密的问题"}))
                                                     : TestServer::Reply::text("{bad");
    });
    // Looks for a piece of the answer's text or of the address in the lines so far. The mutex is
    // the one the observer takes when it adds a line.
    auto mentionsPrivate = [&] {
        std::lock_guard lk(mu);
        for (auto& l : lines)
            if (l.find("秘密") != std::string::npos || l.find("index.cgi") != std::string::npos) return true;
        return false;
    };
    KZRecognizerLogItem::setDebugLoggingForTesting(false);
    request({1}, -1)->main();
    request({1}, 1)->main();
    EXPECT_FALSE(mentionsPrivate());
    {
        std::lock_guard lk(mu);
        // Without this check an empty log would pass the search above for the wrong reason.
        ASSERT_FALSE(lines.empty()) << "the JSON failure is logged";
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(lines.back().rfind("http response to json error:", 0), 0u);
    }
    KZRecognizerLogItem::setDebugLoggingForTesting(true);
    request({1}, -1)->main();
    // Finding the text now shows that the search does work and that the earlier lines lacked it
    // because of the setting.
    EXPECT_TRUE(mentionsPrivate());
}
