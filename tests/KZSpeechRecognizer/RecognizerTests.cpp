// The recognizer's states and delegate calls, with the scripted microphone and the loopback test
// server playing the recognition service.
#include <gtest/gtest.h>

#include <future>
#include <map>

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "platform/clients/Microphone.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"
#include "tests/support/TestServer.h"

using namespace speechtest;
using testenv::TestServer;

namespace {
using Reply = TestServer::Reply;

// Drives the process-wide recognizer by hand. Samples go to a scripted microphone, the main run
// loop moves when a test pumps it or forwards its clock, and a delegate records each call as a
// short text. As the recognizer is shared, a test that starts it several times has to let it
// return to idle or expect the busy path.
class Recognizer : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        yv::AppConfig::shared().speechServer = server.url("/speech/");
        recognizer = KZSpeechRecognizer::sharedSpeechRecognizer();
        delegate = std::make_shared<RecordingDelegate>();
        // With no entries, each chunk gets status 0 and the message "continue", until the test
        // sets its own answers.
        answers({});
    }
    void TearDown() override {
        SpeechTest::TearDown();
        server.stop();
    }
    // Answers by sequence number ("1", "2", "-3" …); others get "nothing recognised yet".
    void answers(std::map<std::string, Reply> bySequence) {
        // The map is captured by value, because the handler is called after answers() has
        // returned.
        server.on("/speech/index.cgi", [bySequence](const TestServer::Request& r) {
            auto it = bySequence.find(r.queryValue("sequence_no").value_or(""));
            return it != bySequence.end() ? it->second : Reply::text(answerJSON(0, {}, "continue"));
        });
    }
    // Waits for the recognizer's own queue, not for the main run loop. Delegate calls that go
    // through the run loop are seen after the next pump.
    void start(const std::shared_ptr<KZSpeechRecognizerDelegate>& d) {
        recognizer->start(d);
        ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    }
    // The microphone hears `samples`; returns when the audio thread has handled what it could.
    void hear(const std::vector<int16_t>& samples) {
        yv::Microphone::pushSamples(samples);
        ASSERT_TRUE(yv::Microphone::waitUntilStarved());
    }
    void userStop() {
        recognizer->stop();
        ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    }
    // A failed ASSERT leaves this helper and not the test that called it. The recorded events are
    // printed to show how far the recognition came.
    void pumpUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(yv::RunLoop::main().runUntil(done)) << delegate->joined();
    }
    void pumpUntilEvent(const std::string& prefix) {
        pumpUntil([&] { return delegate->hasPrefix(prefix); });
    }
    // In order of arrival at the server, with repeated attempts included; "?" stands for a request
    // without the parameter.
    std::vector<std::string> sequenceNumbers() {
        std::vector<std::string> out;
        for (auto& r : server.requestsTo("/speech/index.cgi")) out.push_back(r.queryValue("sequence_no").value_or("?"));
        return out;
    }
    // Speech that the detector ends by itself: about 2.3 s of voiced audio, three chunks.
    static std::vector<int16_t> utterance() { return concat({quietRoom(1.0), speechLike(1.0), quietRoom(1.6)}); }
    // Speech the user cuts short: less than 3000 encoded bytes, one chunk.
    static std::vector<int16_t> shortSpeech() { return concat({quietRoom(1.0), speechLike(0.4)}); }

    TestServer server;
    std::shared_ptr<KZSpeechRecognizer> recognizer;
    std::shared_ptr<RecordingDelegate> delegate;
};
}  // namespace

// The shared object is the one way to get a recognizer: init() gives nullptr. Status 0 is the idle
// state that the other tests return to.
TEST_F(Recognizer, IsOneObjectPerProcess) {
    EXPECT_EQ(KZSpeechRecognizer::sharedSpeechRecognizer(), recognizer);
    EXPECT_EQ(KZSpeechRecognizer::init(), nullptr);
    EXPECT_EQ(recognizer->currentStatus(), 0);
    EXPECT_EQ(recognizer->volume(), 0);
}

// Follows one recognition of three chunks. The two partial answers have status 3 and the last one
// status 2, and each report carries the texts so far, so the third shows all three in chunk order.
// The last chunk is numbered -3: its place in the sequence, negated.
TEST_F(Recognizer, PartialAndFinalTextsAccumulateInChunkOrder) {
    answers({{"1", Reply::text(answerJSON(3, {"今天"}))},
             {"2", Reply::text(answerJSON(3, {"北京"}))},
             {"-3", Reply::text(answerJSON(2, {"天气"}))}});
    start(delegate);
    EXPECT_EQ(recognizer->currentStatus(), 1);
    hear(utterance());
    pumpUntilEvent("results:");
    EXPECT_EQ(sequenceNumbers(), (std::vector<std::string>{"1", "2", "-3"}));
    auto sent = server.requestsTo("/speech/index.cgi");
    size_t total = 0;
    for (auto& r : sent) {
        EXPECT_EQ(r.queryValue("start_time"), sent[0].queryValue("start_time"));
        total += std::stoul(r.queryValue("voice_length").value_or("0"));
    }
    // The clock has not been moved yet, so the start time is the value it begins with, and the
    // chunks share it because the service joins them by it.
    EXPECT_EQ(sent[0].queryValue("start_time"), "1767225600000") << "the run loop's clock in milliseconds";
    EXPECT_EQ(sent[0].queryValue("voice_length"), "3000");
    EXPECT_EQ(sent[1].queryValue("voice_length"), "3000");
    // The first two chunks are 3000 bytes, 50 frames of 60 each, so a remainder here would mean
    // that the last chunk was cut inside a frame.
    EXPECT_EQ(total % 60, 0u) << "whole frames";
    // Nine is prepared, start and stop, and a pair of reports for each of the three answers.
    pumpUntil([&] { return delegate->events().size() >= 9; });
    auto e = delegate->events();
    std::vector<std::string> results;
    // The place of "stop" among the partial reports depends on how fast the answers come, so it is
    // left out of this list. Below it is checked just to come before the final result.
    for (auto& x : e)
        if (x.rfind("part:", 0) == 0 || x.rfind("results:", 0) == 0 || x.rfind("total:", 0) == 0) results.push_back(x);
    EXPECT_EQ(results,
              (std::vector<std::string>{"part:[今天]", "total:[今天]:-", "part:[今天|北京]", "total:[今天|北京]:-",
                                        "results:[今天|北京|天气]", "total:[今天|北京|天气]:-"}));
    EXPECT_EQ(e[0], "prepared");
    EXPECT_EQ(e[1], "start");
    auto stop = std::find(e.begin(), e.end(), "stop");
    ASSERT_NE(stop, e.end());
    EXPECT_LT(stop - e.begin(), std::find(e.begin(), e.end(), "results:[今天|北京|天气]") - e.begin());
    // The result has been handed over but the state is still 2; it falls back to 0 within the next
    // quarter of a second on the run loop's clock.
    EXPECT_EQ(recognizer->currentStatus(), 2);
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(recognizer->currentStatus(), 0);
}

// One chunk is both first and last here, so it is numbered -1 and its answer alone decides. Status
// 2 or 8 ends with results, even an empty list, 0 means no match and 5 is reported as a busy
// recognizer. An empty message is replaced by "unknow".
TEST_F(Recognizer, ShortSpeechIsOneLastChunkAndTheFinalAnswerDecides) {
    struct Case {
        const char* name;
        Reply answer;
        bool unreachable;
        // Requests seen by the server: two where the first attempt failed, none where the network
        // is reported as unreachable.
        size_t attempts;
        std::vector<std::string> events;  // after start and stop
    } cases[] = {
        {"final text",
         Reply::text(answerJSON(2, {"附近", "附件"})),
         false,
         1,
         {"results:[附近|附件]", "total:[附近|附件]:-"}},
        {"final answer without text", Reply::text(answerJSON(8, {}, "end")), false, 1, {"results:[]", "total:[]:-"}},
        {"nothing recognised",
         Reply::text(answerJSON(0, {}, "no match")),
         false,
         1,
         {"error:ERROR_NO_MATCH/7/no match", "total:nil:ERROR_NO_MATCH/7"}},
        {"the service fails",
         Reply::text(answerJSON(5, {}, "")),
         false,
         1,
         {"error:ERROR_RECOGNIZER_BUSY/8/unknow", "total:nil:ERROR_RECOGNIZER_BUSY/8"}},
        {"error statuses twice",
         Reply::text("oops", 500),
         false,
         2,
         {"error:ERROR_NO_MATCH/7/unknow", "total:nil:ERROR_NO_MATCH/7"}},
        {"malformed answers twice",
         Reply::text("{\"status\":2,"),
         false,
         2,
         {"error:ERROR_NO_MATCH/7/unknow", "total:nil:ERROR_NO_MATCH/7"}},
        {"the connection drops twice",
         Reply::closing(),
         false,
         2,
         {"error:ERROR_NETWORK_STATUS_CODE/2/unknow", "total:nil:ERROR_NETWORK_STATUS_CODE/2"}},
        {"no network",
         Reply::text(answerJSON(2, {"x"})),
         true,
         0,
         {"error:ERROR_NETWORK_STATUS_CODE/2/unknow", "total:nil:ERROR_NETWORK_STATUS_CODE/2"}},
    };
    for (auto& c : cases) {
        // Counts and events are per case, so the requests are cleared and a new delegate is made
        // before each start.
        server.clearRequests();
        delegate = std::make_shared<RecordingDelegate>();
        answers({{"-1", c.answer}});
        // The answer in this case would be a good one, so the error shows that the service was not
        // asked.
        if (c.unreachable) Reachability::setForcedStatus(NetworkStatus::NotReachable);
        start(delegate);
        hear(shortSpeech());
        userStop();
        pumpUntilEvent("total:");
        auto e = delegate->events();
        EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 3),
                  (std::vector<std::string>{"prepared", "start", "stop"}))
            << c.name;
        EXPECT_EQ(std::vector<std::string>(e.begin() + 3, e.end()), c.events) << c.name;
        EXPECT_EQ(sequenceNumbers(), std::vector<std::string>(c.attempts, "-1")) << c.name;
        // The next case starts the same recognizer. Without this step it would still be in state 2
        // and the start would go through the wait for a busy one.
        yv::RunLoop::main().fastForwardBy(0.25);
        EXPECT_EQ(recognizer->currentStatus(), 0) << c.name;
        Reachability::clearForcedStatus();
    }
}

// No text has come yet when chunk 1 fails, so the failure is reported as an error at once, and the
// recording is stopped after that. This is why "stop" is the last event and not the third.
TEST_F(Recognizer, AFailedChunkWhileRecordingEndsTheRecognition) {
    answers({{"1", Reply::text(answerJSON(-5, {}, "overloaded"))}});
    start(delegate);
    // Speech goes on: the first chunk fails while the user still speaks.
    hear(concat({quietRoom(1.0), speechLike(1.5)}));
    pumpUntilEvent("total:");
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    pumpUntil([&] { return delegate->has("stop"); });
    EXPECT_EQ(delegate->events(),
              (std::vector<std::string>{"prepared", "start", "error:ERROR_RECOGNIZER_BUSY/8/overloaded",
                                        "total:nil:ERROR_RECOGNIZER_BUSY/8", "stop"}));
    // State 3 is the cancelled one, also seen after cancelRecognize(). It too gives way to 0 when
    // the clock moves on.
    EXPECT_EQ(recognizer->currentStatus(), 3);
    // Later chunks are discarded.
    yv::Microphone::pushSamples(concat({speechLike(1.0), quietRoom(1.5)}));
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(recognizer->currentStatus(), 0);
    // The voice after the failure would fill more chunks, yet the server has seen the first alone.
    EXPECT_EQ(sequenceNumbers(), std::vector<std::string>{"1"});
    EXPECT_GT(yv::Microphone::pendingSamples(), 0u) << "the recording ended";
}

// The last chunk fails after a partial text has been delivered. The texts so far are worth more
// than an error, so they are handed over again as "quit" and no error is reported.
TEST_F(Recognizer, AFailingLastAnswerAfterPartialTextsEndsQuietlyWithTheTexts) {
    answers({{"1", Reply::text(answerJSON(3, {"今天"}))}, {"-3", Reply::text(answerJSON(-1, {}, "bad"))}});
    start(delegate);
    hear(utterance());
    pumpUntilEvent("quit:");
    // Seven is prepared, start and stop, the two reports of the partial text and the two of the
    // quit.
    pumpUntil([&] { return delegate->events().size() >= 7; });
    std::vector<std::string> results;
    for (auto& x : delegate->events())
        if (x != "prepared" && x != "start" && x != "stop") results.push_back(x);
    EXPECT_EQ(results, (std::vector<std::string>{"part:[今天]", "total:[今天]:-", "quit:[今天]", "total:[今天]:-"}));
    EXPECT_FALSE(delegate->hasPrefix("error:"));
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(recognizer->currentStatus(), 0);
}

// Chunk 2 is not the last, so the recording is still running when it fails. The partial text is
// handed over as in the test above, and then the recording is cancelled, which adds a report of
// its own with nil results.
TEST_F(Recognizer, AFailedChunkAfterPartialTextsCancelsTheRecognitionQuietly) {
    answers({{"1", Reply::text(answerJSON(3, {"今天"}))}, {"2", Reply::text(answerJSON(-1, {}, "bad"))}});
    start(delegate);
    // Still speaking when the second chunk fails.
    hear(concat({quietRoom(1.0), speechLike(2.5)}));
    pumpUntilEvent("quit:");
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    pumpUntil([&] { return delegate->hasPrefix("results:"); });
    std::vector<std::string> results;
    // "stop" stays in this list, unlike in the tests where the detector ends the speech: here the
    // failure causes it, so its place after the quit is fixed.
    for (auto& x : delegate->events())
        if (x != "prepared" && x != "start") results.push_back(x);
    // The cancel ends the recording: its report comes as for any cancelled recording.
    EXPECT_EQ(results, (std::vector<std::string>{"part:[今天]", "total:[今天]:-", "quit:[今天]", "total:[今天]:-",
                                                 "stop", "results:nil", "total:nil:-"}));
    EXPECT_FALSE(delegate->hasPrefix("error:"));
    EXPECT_EQ(recognizer->currentStatus(), 3);
    EXPECT_EQ(sequenceNumbers(), (std::vector<std::string>{"1", "2"}));
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(recognizer->currentStatus(), 0);
}

// The last chunk's answer is held back, so the wait for it runs out. The limit is 15 s on the run
// loop's clock: nothing at 14.9 s, the outcome 0.1 s later. What the outcome is depends on whether
// a partial text has come.
TEST_F(Recognizer, TimeOutsAfterTheLastPiece) {
    struct Case {
        const char* name;
        bool partial;
        std::vector<std::string> events;
    } cases[] = {
        {"after partial texts the texts are the result",
         true,
         {"part:[今天]", "total:[今天]:-", "quit:[今天]", "total:[今天]:-"}},
        {"without texts the network is unavailable",
         false,
         {"error:ERROR_NETWORK_UNAVAILABLE/11/", "total:[]:ERROR_NETWORK_UNAVAILABLE/11"}},
    };
    for (auto& c : cases) {
        server.clearRequests();
        delegate = std::make_shared<RecordingDelegate>();
        std::map<std::string, Reply> replies{{"-3", Reply::text(answerJSON(2, {"太迟"})).after(30)}};
        if (c.partial) replies["1"] = Reply::text(answerJSON(3, {"今天"}));
        answers(replies);
        start(delegate);
        hear(utterance());
        // Three requests mean that the last chunk is on its way.
        ASSERT_TRUE(server.waitForRequests(3));
        pumpUntil([&] { return !c.partial || delegate->hasPrefix("part:"); });
        // Work already queued on the main loop runs before the clock is moved, so that the 14.9 s
        // are counted from the right state.
        yv::RunLoop::main().runUntilIdle();
        yv::RunLoop::main().fastForwardBy(14.9);
        EXPECT_FALSE(delegate->hasPrefix("quit:") || delegate->hasPrefix("error:")) << c.name;
        yv::RunLoop::main().fastForwardBy(0.1);
        std::vector<std::string> results;
        for (auto& x : delegate->events())
            if (x != "prepared" && x != "start" && x != "stop") results.push_back(x);
        EXPECT_EQ(results, c.events) << c.name;
        yv::RunLoop::main().fastForwardBy(0.25);
        EXPECT_EQ(recognizer->currentStatus(), 0) << c.name << ": back to idle";
    }
}

// A stop races with the audio thread over the last buffer. The microphone's setting fixes each
// order in turn, as the two end differently: one without a request, the other with an empty last
// chunk.
TEST_F(Recognizer, NothingVoicedBeforeTheStop) {
    // When the main thread finishes first (the stopped queue hands back no buffer), nothing was
    // encoded: no request, and the speech time-out error at once.
    yv::Microphone::setPartialBufferOnStop(false);
    start(delegate);
    hear(quietRoom(0.5));
    userStop();
    pumpUntilEvent("total:");
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"prepared", "start", "stop",
                                                            "error:ERROR_SPEECH_TIMEOUT/6/there is no effective voice",
                                                            "total:nil:ERROR_SPEECH_TIMEOUT/6"}));
    // Idle at once, with no quarter of a second to wait for, because no request was made.
    EXPECT_EQ(recognizer->currentStatus(), 0);
    EXPECT_EQ(server.requestCount(), 0u);

    // When the audio thread's last buffer comes first, an empty last chunk asks the service.
    yv::Microphone::setPartialBufferOnStop(true);
    delegate = std::make_shared<RecordingDelegate>();
    start(delegate);
    hear(quietRoom(0.5));
    userStop();
    pumpUntilEvent("total:");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest().queryValue("sequence_no"), "-1");
    EXPECT_EQ(server.lastRequest().body, "voice_content=");
    // The default answer has status 0, so its message "continue" comes back as the text of the
    // no-match error.
    EXPECT_TRUE(delegate->has("error:ERROR_NO_MATCH/7/continue"));
}

// Half a second of speech has been heard, but it does not fill a chunk, and a cancel throws it
// away where a stop would have sent it as the last chunk. The delegate still gets its closing
// calls, with nil results and no error.
TEST_F(Recognizer, CancelDuringRecording) {
    start(delegate);
    hear(concat({quietRoom(1.0), speechLike(0.5)}));
    recognizer->cancelRecognize();
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    pumpUntilEvent("total:");
    EXPECT_EQ(delegate->events(),
              (std::vector<std::string>{"prepared", "start", "stop", "results:nil", "total:nil:-"}));
    EXPECT_EQ(recognizer->currentStatus(), 3);
    EXPECT_EQ(server.requestCount(), 0u);
    // A second cancel and a stop change nothing.
    recognizer->cancelRecognize();
    recognizer->stop();
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    yv::RunLoop::main().runUntilIdle();
    // Still the five events from above: a recognition that has been cancelled is not reported or
    // stopped twice.
    EXPECT_EQ(delegate->events().size(), 5u);
    EXPECT_EQ(recognizer->currentStatus(), 3);
}

// Both stops are queued before either is waited for. The second must not report another "stop" or
// send a second last chunk.
TEST_F(Recognizer, ADoubleStopIsHarmless) {
    answers({{"-1", Reply::text(answerJSON(2, {"好"}))}});
    start(delegate);
    hear(shortSpeech());
    recognizer->stop();
    recognizer->stop();
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    pumpUntilEvent("total:");
    yv::RunLoop::main().fastForwardBy(0.25);
    auto e = delegate->events();
    EXPECT_EQ(std::count(e.begin(), e.end(), "stop"), 1);
    EXPECT_EQ(sequenceNumbers(), std::vector<std::string>{"-1"});
    EXPECT_EQ(recognizer->currentStatus(), 0);
}

// A start while an older recognition waits for its answer does not fail. It is put off for 0.3 s,
// and if the older one is still there it is cancelled without a word to its delegate, and the new
// one begins.
TEST_F(Recognizer, ARestartWhileBusyWaitsBrieflyThenCancelsTheOldRecognition) {
    auto first = delegate, second = std::make_shared<RecordingDelegate>();
    std::vector<std::string> log;
    KZRecognizerLogItem::setObserverForTesting([&](const std::string& line) { log.push_back(line); });
    // The old recognition's answer is held back until the end of the test.
    auto release = std::make_shared<std::promise<void>>();
    // The handler is copied into the server and may be called for several requests; a shared
    // future can be copied and waited on more than once.
    std::shared_future<void> released = release->get_future().share();
    // Lets the old answer go exactly once. A second set_value() would throw, so the promise is
    // dropped after the first.
    struct Releaser {
        std::shared_ptr<std::promise<void>> p;
        void operator()() {
            if (p) p->set_value();
            p.reset();
        }
        // A failed ASSERT leaves the test early. The destructor then still frees the handler,
        // which would otherwise wait for ever.
        ~Releaser() { (*this)(); }
    } releaser{release};
    server.on("/speech/index.cgi", [released](const TestServer::Request& r) {
        // Tells the two recognitions apart. The old one began before the clock was moved; the new
        // one begins 0.3 s later and so has another start time.
        if (r.queryValue("start_time") == "1767225600000") {
            released.wait();
            return Reply::text(answerJSON(2, {"旧的"}));
        }
        return Reply::text(answerJSON(2, {"新的"}));
    });
    start(first);
    hear(shortSpeech());
    userStop();
    ASSERT_TRUE(server.waitForRequests(1));
    yv::RunLoop::main().runUntilIdle();
    ASSERT_EQ(recognizer->currentStatus(), 2) << "waiting for the old answer";

    recognizer->start(second);
    recognizer->start(second);  // a second start during the wait is dropped
    // One line for two calls: the first start logs the warning, and the second is dropped without
    // one.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Warning:no more than one recognizer");
    // 0.29 s and then 0.01 s bracket the 0.3 s wait from both sides.
    yv::RunLoop::main().fastForwardBy(0.29);
    EXPECT_EQ(recognizer->currentStatus(), 2) << "still waiting";
    EXPECT_FALSE(second->has("prepared"));
    yv::RunLoop::main().fastForwardBy(0.01);
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    EXPECT_EQ(recognizer->currentStatus(), 1);
    hear(shortSpeech());
    userStop();
    pumpUntil([&] { return second->hasPrefix("total:"); });
    // The old answer is released after the new recognition has finished, to show that a late text
    // does not reach either delegate.
    releaser();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(second->events(),
              (std::vector<std::string>{"prepared", "start", "stop", "results:[新的]", "total:[新的]:-"}));
    EXPECT_EQ(first->events(), (std::vector<std::string>{"prepared", "start", "stop"})) << "the old one ends silently";
    EXPECT_EQ(server.requestCount(), 2u);
}

// The recognizer is busy because cancel(), unlike cancelRecognize(), ends the recognition but
// leaves the state at 1. The next start therefore has to wait, and a stop given in that time must
// not be lost or spent on the old recognition.
TEST_F(Recognizer, AStopDuringTheWaitBelongsToTheWaitingStart) {
    answers({{"-1", Reply::text(answerJSON(2, {"好"}))}});
    recognizer->cancel();  // (nothing to cancel)
    start(delegate);
    hear(quietRoom(0.3));
    recognizer->cancel();  // cancel leaves the state as it is
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    pumpUntilEvent("total:");
    ASSERT_EQ(recognizer->currentStatus(), 1);

    auto next = std::make_shared<RecordingDelegate>();
    recognizer->start(next);
    recognizer->stop();
    yv::RunLoop::main().fastForwardBy(0.3);
    ASSERT_TRUE(recognizer->waitUntilQueueIdleForTesting());
    yv::RunLoop::main().runUntilIdle();
    auto e = next->events();
    ASSERT_GE(e.size(), 3u) << next->joined();
    // The stop was called before the new recording existed, yet it arrives after "start" and not
    // in place of it.
    EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 3),
              (std::vector<std::string>{"prepared", "start", "stop"}));
    EXPECT_EQ(recognizer->currentStatus(), 2);
}

// One refresh is a sixtieth of a second on the run loop's clock. It gives the delegate the same
// level twice, and volume() returns that level as well.
TEST_F(Recognizer, TheLevelReachesAVolumeDelegateTwicePerRefresh) {
    auto volumeDelegate = std::make_shared<VolumeRecordingDelegate>();
    start(volumeDelegate);
    hear(tone(0.2, 1000, 16384));
    yv::RunLoop::main().runUntilIdle();
    yv::RunLoop::main().fastForwardBy(1.0 / 60);
    ASSERT_EQ(volumeDelegate->volumes.size(), 2u);
    EXPECT_EQ(volumeDelegate->volumes[0], volumeDelegate->volumes[1]);
    EXPECT_GT(volumeDelegate->volumes[0], 30);
    EXPECT_EQ(volumeDelegate->volumes[0], recognizer->volume());
    userStop();
    yv::RunLoop::main().runUntilIdle();
    // Levels from before or during the stop are dropped here. The half second that follows would
    // hold thirty refreshes if the meter were still running.
    volumeDelegate->volumes.clear();
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_TRUE(volumeDelegate->volumes.empty()) << "the meter stops with the recording";
}

// The delegate is removed in the middle of a recognition that goes on to its end: the chunk is
// still sent and the state still comes back to 0.
TEST_F(Recognizer, WithoutADelegateNothingIsCalled) {
    answers({{"-1", Reply::text(answerJSON(2, {"好"}))}});
    start(delegate);
    recognizer->setDelegate(nullptr);
    hear(shortSpeech());
    userStop();
    ASSERT_TRUE(server.waitForRequests(1));
    // The condition is never true, so this runs the loop for its full 0.3 s and gives the answer
    // time to arrive. There is no event to wait for without a delegate.
    yv::RunLoop::main().runUntil([] { return false; }, 0.3);
    yv::RunLoop::main().fastForwardBy(0.25);
    // "prepared" is delivered during the start itself. "start" comes by way of the run loop, which
    // is first pumped after the delegate has gone.
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"prepared"})) << "only what came before";
    EXPECT_EQ(recognizer->currentStatus(), 0);
}
