// The demo service's recognizer stand-in: its checks of the framing, and a spoken WAV file
// recognised through the whole recognizer against it.
#include <gtest/gtest.h>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"
#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "KZSpeechRecognizer/KZSpeexHelper.h"
#include "platform/clients/Microphone.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "service/src/DemoService.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"

namespace demo {
std::string speechStandInText(int frames);
}

using namespace speechtest;

namespace {
class SpeechStandIn : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        service = std::make_unique<DemoService>(yv::Sandbox::makeTemporaryFolder("yv-speech-service"));
        ASSERT_GT(service->start(), 0);
        yv::AppConfig::shared().speechServer = service->serverURL() + "/speech/";
    }
    void TearDown() override {
        SpeechTest::TearDown();
        service->stop();
    }
    std::shared_ptr<KZRecognizeHttpRequest> send(const std::string& start, std::vector<uint8_t> voice, int sequence) {
        auto r = KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue(start, std::move(voice),
                                                                                        sequence, true);
        r->main();
        return r;
    }
    static std::vector<uint8_t> speex(double seconds) {
        KZSpeexHelper h;
        auto pcm = bytesOf(speechLike(seconds));
        return *h.encode(&pcm);
    }
    std::unique_ptr<DemoService> service;
};
}  // namespace

TEST_F(SpeechStandIn, RecognisesAWholeRecognitionByTheLengthOfItsAudio) {
    auto one = speex(1.0), two = speex(0.6);  // 50 and 30 frames
    auto a = send("100", std::vector<uint8_t>(one.begin(), one.begin() + 3000), 1);
    EXPECT_EQ(a->responseStatus, 0);
    EXPECT_TRUE(a->recognizeResults.empty());
    EXPECT_EQ(a->responseMsg, "continue");
    auto b = send("100", two, -2);
    EXPECT_EQ(b->responseStatus, 2);
    EXPECT_EQ(b->recognizeResults, std::vector<std::string>{demo::speechStandInText(80)});
    EXPECT_FALSE(b->isMany);
    // A chunk sent again (a retry) gets the same answer again.
    auto again = send("100", two, -2);
    EXPECT_EQ(again->recognizeResults, b->recognizeResults);
    // An empty last chunk alone: nothing was said.
    auto empty = send("200", {}, -1);
    EXPECT_EQ(empty->responseStatus, 0);
    EXPECT_EQ(empty->responseMsg, "no voice");
    // The texts are the demo's own questions, chosen per second of audio.
    EXPECT_NE(demo::speechStandInText(49), demo::speechStandInText(50));
    EXPECT_EQ(demo::speechStandInText(0), demo::speechStandInText(6 * 50));
}

TEST_F(SpeechStandIn, RefusesChunksThatAreFramedWrongly) {
    auto frames = speex(0.2);  // 10 frames of 60 bytes
    struct Case {
        const char* name;
        std::string start;
        std::vector<uint8_t> voice;
        int sequence;
        std::string message;
    } cases[] = {
        {"a chunk out of order", "300", frames, 2, "chunk out of order"},
        {"a cut frame", "301", std::vector<uint8_t>(frames.begin(), frames.end() - 1), 1,
         "not whole wide-band Speex frames"},
        {"more than 3000 bytes", "302", std::vector<uint8_t>(3060, 0), 1, "chunk too large"},
    };
    for (auto& c : cases) {
        auto r = send(c.start, c.voice, c.sequence);
        EXPECT_EQ(r->responseStatus, -2) << c.name;
        EXPECT_EQ(r->responseMsg, c.message) << c.name;
    }
    // After the last chunk the recognition is over.
    send("303", frames, -1);
    EXPECT_EQ(send("303", frames, 2)->responseMsg, "recognition already ended");
}

TEST_F(SpeechStandIn, ASpokenWavFileIsRecognisedEndToEnd) {
    // The microphone plays the fixture (as the demo configuration can name one), as fast as the
    // recorder takes it; the detector ends the recording after the question.
    yv::Microphone::resetForTesting();
    yv::Microphone::setRealTime(false);
    yv::AppConfig::shared().microphoneWavFile = fixturePath();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto recognizer = KZSpeechRecognizer::sharedSpeechRecognizer();
    recognizer->start(delegate);
    ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return delegate->hasPrefix("total:"); })) << delegate->joined();
    auto e = delegate->events();
    EXPECT_EQ(e, (std::vector<std::string>{"prepared", "start", "stop", "results:[今天北京天气怎么样]",
                                           "total:[今天北京天气怎么样]:-"}));
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(recognizer->currentStatus(), 0);
}
