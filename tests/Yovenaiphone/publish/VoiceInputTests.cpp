// The voice input of the composer's bar against the recognizer, with the microphone scripted
// and the loopback test server playing the recognition service; and, end to end, a spoken WAV
// file through the microphone stand-in into the bar and the text box, answered by the demo
// service's recognizer stand-in.
#include <gtest/gtest.h>

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/clients/AudioSession.h"
#include "platform/clients/Microphone.h"
#include "platform/clients/PrivacyPermission.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"
#include "tests/support/TestServer.h"

using namespace publishtest;
using testenv::TestServer;
using Reply = TestServer::Reply;

namespace {
// Writes down every voice result the bar posts.
class VoiceResults : public NSObject {
public:
    void listen() {
        NSNotificationCenter::defaultCenter().addObserver(
            self<VoiceResults>(), YVNewPublishBottomView::kVoiceResultNotification, [this](const NSNotification& n) {
                auto text = std::dynamic_pointer_cast<yv::TextObject>(n.object);
                // An object that is no TextObject is written down as "(none)" instead of being
                // dropped, so a malformed notification still fails the comparisons with the
                // expected texts.
                texts.push_back(text ? text->text : "(none)");
            });
    }
    std::vector<std::string> texts;
};

// Fixture with a scripted microphone on one side and a scripted service on the other: a test sets
// the replies with answers(), presses the round button, feeds samples with hear(), lifts the
// finger with release() and then reads the hint and the posted texts.
class VoiceInput : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        yv::Microphone::script();
        yv::Microphone::setRealTime(false);
        yv::AppConfig::shared().speechServer = server.url("/speech/");
        bar = addBar();
        results = std::make_shared<VoiceResults>();
        results->listen();
        recorder = bar->recorderView;
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*bar->voiceBarButton));
    }
    void TearDown() override {
        PublishTest::TearDown();
        server.stop();
    }
    // Scripts the service by the packet's sequence number. The last packet of a recording carries
    // its number negated: an utterance cut into three packets asks for "1", "2" and "-3", a short
    // one for "-1" alone. A number left out of the map gets an empty "continue" answer, so a test
    // lists the packets that matter to it. The map is copied into the handler, which outlives this
    // call.
    void answers(std::map<std::string, Reply> bySequence) {
        server.on("/speech/index.cgi", [bySequence](const TestServer::Request& r) {
            auto it = bySequence.find(r.queryValue("sequence_no").value_or(""));
            return it != bySequence.end() ? it->second : Reply::text(speechtest::answerJSON(0, {}, "continue"));
        });
    }
    // A press on the round button; true when it was accepted.
    int press() {
        touch_ = yv::UITouchSimulation::touchDown(yv::UITouchSimulation::screenCenterOf(*recorder->recoderLabel));
        // The recognizer works on its own queue and reports back through the main loop, so the
        // queue is drained first and the loop second; the other way round, a start could still be
        // waiting to reach the view when the test reads the hint.
        KZSpeechRecognizer::sharedSpeechRecognizer()->waitUntilQueueIdleForTesting();
        yv::RunLoop::main().runUntilIdle();
        return touch_;
    }
    void hear(const std::vector<int16_t>& samples) {
        yv::Microphone::pushSamples(samples);
        ASSERT_TRUE(yv::Microphone::waitUntilStarved());
    }
    // Lifts the finger, moves the clock over the view's stop delay and drains the recognizer's
    // queue. The main loop is not run after that, so a result may still be on its way when this
    // returns; the callers run the loop themselves.
    void release() {
        yv::UITouchSimulation::touchUp(touch_);
        yv::RunLoop::main().fastForwardBy(YVRecorderView::kStopDelay);
        KZSpeechRecognizer::sharedSpeechRecognizer()->waitUntilQueueIdleForTesting();
    }
    std::string hint() const { return recorder->indicatorLabel->text(); }
    void pumpUntil(const std::function<bool()>& done) { ASSERT_TRUE(yv::RunLoop::main().runUntil(done, 20)) << hint(); }

    TestServer server;
    std::shared_ptr<YVNewPublishBottomView> bar;
    std::shared_ptr<YVRecorderView> recorder;
    std::shared_ptr<VoiceResults> results;
    int touch_ = 0;
};

// 3.6 seconds in total. The 1.6 quiet seconds at the end let the recognizer close the utterance by
// itself: the test using it gets its text before the finger is lifted.
std::vector<int16_t> utterance() {
    using namespace speechtest;
    return concat({quietRoom(1.0), speechLike(1.0), quietRoom(1.6)});
}
}  // namespace

TEST_F(VoiceInput, PartialTextsAreNotInsertedOnlyTheWholeResult) {
    answers({{"1", Reply::text(speechtest::answerJSON(3, {"今天"}))},
             {"2", Reply::text(speechtest::answerJSON(3, {"北京"}))},
             {"-3", Reply::text(speechtest::answerJSON(2, {"天气"}))}});
    EXPECT_EQ(hint(), YVRecorderView::kIdleText);
    ASSERT_TRUE(press());
    EXPECT_EQ(hint(), YVRecorderView::kRecordingText);
    EXPECT_TRUE(recorder->isRecording);
    hear(utterance());
    pumpUntil([&] { return !results->texts.empty(); });
    release();
    yv::RunLoop::main().fastForwardBy(1);
    // One entry holding the three pieces joined proves both halves of the test's name: a partial
    // text posted on its own would add an entry.
    EXPECT_EQ(results->texts, std::vector<std::string>{"今天北京天气"});
    EXPECT_EQ(hint(), YVRecorderView::kIdleText);
    EXPECT_FALSE(recorder->isSearching);
}

TEST_F(VoiceInput, FailuresShowTheirHintAndInsertNothing) {
    // The short utterance below has no quiet tail, so it ends with the release and goes out as
    // packet "-1". Two cases fail as soon as the answer is in; the third holds its answer for
    // three seconds while the run loop's clock is moved one second past the recognizer's time-out.
    struct Case {
        const char* name;
        Reply last;
        double wait;  // run-loop seconds after the release
        std::string hint;
    } cases[] = {
        {"the service fails", Reply::text("busy", 500), 0, "识别错误，请重试"},
        {"the service recognises nothing", Reply::text(speechtest::answerJSON(-1, {}, "no match")), 0,
         "识别错误，请重试"},
        {"no answer within the time-out", Reply::text(speechtest::answerJSON(2, {"太晚"})).after(3),
         KZSpeechRecognizer::kRecognizeTimeout + 1, "网络不给力"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers({{"-1", c.last}});
        ASSERT_TRUE(press());
        hear(speechtest::concat({speechtest::quietRoom(1.0), speechtest::speechLike(0.4)}));
        release();
        // A failure that comes back quickly may already have been handled by the time release()
        // returns, so both states are accepted and the hint of the searching state is checked in
        // that state alone.
        EXPECT_TRUE(recorder->isSearching || recorder->isOver);
        if (recorder->isSearching) {
            EXPECT_EQ(hint(), YVRecorderView::kRecognizingText);
        }
        yv::RunLoop::main().fastForwardBy(c.wait);
        pumpUntil([&] { return !recorder->isSearching; });
        EXPECT_EQ(hint(), c.hint);
        EXPECT_TRUE(results->texts.empty());
        // Back at rest before the next case.
        KZSpeechRecognizer::sharedSpeechRecognizer()->waitUntilQueueIdleForTesting();
        yv::RunLoop::main().fastForwardBy(1);
        // The recognizer is shared by the cases; the next press starts from status 0.
        pumpUntil([] { return KZSpeechRecognizer::sharedSpeechRecognizer()->currentStatus() == 0; });
    }
}

TEST_F(VoiceInput, ADeniedMicrophoneExplainsAndRecordsNothing) {
    AVCaptureDevice::permissionForMediaType(AVMediaTypeAudio)->setStatus(yv::PrivacyPermission::Status::Denied);
    press();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_EQ(hint(), YVRecorderView::kIdleText);
    EXPECT_EQ(KZSpeechRecognizer::sharedSpeechRecognizer()->currentStatus(), 0);
    yv::UITouchSimulation::touchUp(touch_);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(takeAlertMessage(), YVRecorderView::kMicrophoneDeniedText);
    EXPECT_EQ(hint(), YVRecorderView::kIdleText);
    EXPECT_FALSE(recorder->isSearching);
}

TEST_F(VoiceInput, RecognizingNeverOutlivesItsGuard) {
    // The service holds the last answer back for longer than the run loop waits: the view's own
    // guard (beyond the recognizer's time-out) brings it back to idle even if no answer comes.
    answers({{"-1", Reply::text(speechtest::answerJSON(2, {"太晚"})).after(3)}});
    ASSERT_TRUE(press());
    hear(speechtest::concat({speechtest::quietRoom(1.0), speechtest::speechLike(0.4)}));
    release();
    ASSERT_TRUE(recorder->isSearching);
    KZSpeechRecognizer::sharedSpeechRecognizer()->setDelegate(nullptr);  // the answer will never arrive
    // One tenth of a second past the guard is enough: with the delegate gone, the view's own guard
    // is what ends the search, and it shows the idle text, not a failure hint.
    yv::RunLoop::main().fastForwardBy(YVRecorderView::kRecognizingTimeout + 0.1);
    EXPECT_FALSE(recorder->isSearching);
    EXPECT_EQ(hint(), YVRecorderView::kIdleText);
    EXPECT_TRUE(results->texts.empty());
}

// ---- end to end ----

namespace {
// Kept apart from VoiceInput, whose SetUp scripts the microphone and points the recognizer at the
// loopback server; here the samples come from a file and the answers from the demo service.
class SpokenQuestion : public PublishTest {};
}  // namespace

TEST_F(SpokenQuestion, AWavFileSpokenIntoTheComposerGivesTheStandInsText) {
    // The microphone plays the fixture as fast as the recorder takes it; the demo service's
    // recognizer stand-in answers; the bar posts the text and the text box inserts it at its
    // cursor.
    yv::Microphone::resetForTesting();
    yv::Microphone::setRealTime(false);
    yv::AppConfig::shared().microphoneWavFile = speechtest::fixturePath();
    yv::AppConfig::shared().speechServer = service->serverURL() + "/speech/";
    auto box = YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, 64, 320, 175));
    composer->view()->addSubview(box);
    box->textView->setText("问：");
    box->textView->setSelectedRange(NSMakeRange(2, 0));
    auto bar = addBar();
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*bar->voiceBarButton));
    auto recorder = bar->recorderView;
    const int touch = yv::UITouchSimulation::touchDown(yv::UITouchSimulation::screenCenterOf(*recorder->recoderLabel));
    ASSERT_NE(touch, 0);
    // The finger stays down until the recorder is over, so the recording ends by itself and not
    // through the release.
    ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return recorder->isOver; }, 30)) << recorder->indicatorLabel->text();
    yv::UITouchSimulation::touchUp(touch);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(box->textView->text(), "问：今天北京天气怎么样");
    EXPECT_EQ(recorder->indicatorLabel->text(), YVRecorderView::kIdleText);
}
