// The recorder over the microphone stand-in: its stop rules and reports, the level meter, the
// recording file, and the microphone's sources.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "KZSpeechRecognizer/Recorder.h"
#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/clients/Microphone.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"

using namespace speechtest;

namespace {
// One completion call as the delegate received it. In these tests status 2 with reason 1 is the
// detector ending the recording, and status 2 with reason 0 is a plain stop or the thirty-second
// limit.
struct Report {
    int status, reason, error;
};

// Collects what the recorder hands out. Audio fields and reports are guarded differently: the
// mutex covers the audio side, while the reports vector has no lock, so it may only be touched
// from the main thread.
class RecorderDelegate : public KZRecognizerRecorderDelegate {
public:
    void onGetVadDataSampleRateChannel(const std::vector<uint8_t>* data, int sampleRate, int channel) override {
        std::lock_guard lk(mu);
        // A null buffer carries no audio; it marks the final flush, so it is counted apart and
        // leaves the last rate and channel untouched.
        if (!data) {
            ++flushes;
            return;
        }
        voiced.insert(voiced.end(), data->begin(), data->end());
        lastRate = sampleRate;
        lastChannel = channel;
    }
    void recordCompleteWithStatusStopReasonErrorCode(int status, int reason, int error) override {
        reports.push_back({status, reason, error});
    }
    size_t voicedBytes() {
        std::lock_guard lk(mu);
        return voiced.size();
    }
    int flushCount() {
        std::lock_guard lk(mu);
        return flushes;
    }
    std::mutex mu;
    std::vector<uint8_t> voiced;
    int flushes = 0, lastRate = 0, lastChannel = 0;
    std::vector<Report> reports;  // main thread
};

class RecorderTest : public SpeechTest {
protected:
    // The base set-up runs first, then each test gets a fresh mono recorder and delegate, but the
    // recording itself is started by the test so that it can choose file name and auto stop.
    void SetUp() override {
        SpeechTest::SetUp();
        recorder = Recorder::initDefault();
        recorder->setChannel(1);
        delegate = std::make_shared<RecorderDelegate>();
    }
    void TearDown() override {
        // Reason 104 ends a recording still running without producing a report. Background work
        // must finish before the base class tears down the state that work may still be using.
        recorder->StopRecordWithError(104, 0);
        yv::waitForBackgroundWork();
        SpeechTest::TearDown();
    }
    // Waits until the audio thread has used every scripted sample it can.
    void drain() { ASSERT_TRUE(yv::Microphone::waitUntilStarved()); }
    // Completion reports arrive through the main run loop, so a test has to pump it before looking
    // at the delegate's reports.
    void pumpMain() { yv::RunLoop::main().runUntilIdle(); }
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<RecorderDelegate> delegate;
};
}  // namespace

TEST(RecorderLevel, DecibelsMapThroughTheMeterTable) {
    // Zero and anything louder clamp to full level; anything below -80 dB, and NaN, gives exactly
    // zero.
    EXPECT_EQ(Recorder::levelForDecibels(0), 1.0f);
    EXPECT_EQ(Recorder::levelForDecibels(6), 1.0f);
    EXPECT_EQ(Recorder::levelForDecibels(-80.5f), 0.0f);
    EXPECT_EQ(Recorder::levelForDecibels(-160), 0.0f);
    EXPECT_EQ(Recorder::levelForDecibels(NAN), 0.0f);
    // At -80 dB the amplitude is 10^-4, which is the floor that gets subtracted, so the result is
    // zero only within rounding.
    EXPECT_NEAR(Recorder::levelForDecibels(-80), 0.0f, 1e-6);
    // -20 dB is entry 99: amplitude 10^(-99 × 80 / 399 / 20), rooted after removing the floor.
    EXPECT_NEAR(Recorder::levelForDecibels(-20), std::sqrt((std::pow(10.0, -0.05 * 99 * 80 / 399) - 1e-4) / (1 - 1e-4)),
                1e-6);
    float previous = 1;
    // Steps of 0.7 dB skip about three table entries at a time. The level may stay equal but must
    // never rise as the input gets quieter.
    for (float db = -0.1f; db > -80; db -= 0.7f) {
        float level = Recorder::levelForDecibels(db);
        EXPECT_LE(level, previous) << db;
        previous = level;
    }
}

TEST_F(RecorderTest, RecordsVoicedAudioAndEndsWhenTheDetectorHearsTheEnd) {
    EXPECT_TRUE(recorder->PrepareRecord());
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayAndRecord);
    EXPECT_TRUE(AVAudioSession::sharedInstance()->overrideCategoryEnableBluetoothInput());
    // The second argument names an optional recording file, and the last turns on ending by the
    // detector.
    ASSERT_TRUE(recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, true));
    EXPECT_EQ(recorder->recordFormat().mChannelsPerFrame, 1u);
    // 0.1 s × 16000 samples × 2 bytes × 1 channel = 3200 bytes, the buffer size the sample counts
    // in later tests build on.
    EXPECT_EQ(Recorder::ComputeRecordBufferSizeWithSeconds(recorder->recordFormat(), 0.1), 3200u);
    yv::Microphone::pushSamples(concat({quietRoom(1.0), speechLike(1.0), quietRoom(2.0)}));
    drain();
    pumpMain();
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].status, 2);
    EXPECT_EQ(delegate->reports[0].reason, 1);
    // The bound is two seconds of 16-bit mono, 64000 bytes: one second of speech and about one of
    // pause, with the pre-roll taking the total above it.
    EXPECT_GT(delegate->voicedBytes(), 2u * 16000 * 2) << "pre-roll, speech and about a second of pause";
    EXPECT_EQ(delegate->lastRate, 16000);
    EXPECT_EQ(delegate->lastChannel, 1);
    EXPECT_EQ(delegate->flushCount(), 1) << "the stopped queue hands back one buffer: the final flush";
    EXPECT_FALSE(recorder->mIsRunning());
    EXPECT_FALSE(recorder->mIsPrepared()) << "the next start prepares again";
    EXPECT_GT(yv::Microphone::pendingSamples(), 0u) << "what came after the end was not used";
}

TEST_F(RecorderTest, NoSpeechAtAllEndsLikeTheEndOfSpeech) {
    recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, true);
    // Half a second more than the three seconds of silence after which the detector gives up.
    yv::Microphone::pushSamples(quietRoom(3.5));
    drain();
    pumpMain();
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].status, 2);
    EXPECT_EQ(delegate->reports[0].reason, 1);
    // Quiet input is never passed on, not even as pre-roll, when no speech follows it.
    EXPECT_EQ(delegate->voicedBytes(), 0u);
}

TEST_F(RecorderTest, ABufferAfterThirtySecondsIsNotUsedAndEndsTheRecordingLikeAStop) {
    // Auto stop is off here, so only the time limit can end the recording.
    recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, false);
    // Speech without a pause never ends by itself.
    yv::Microphone::pushSamples(speechLike(30.5));
    drain();
    pumpMain();
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].status, 2);
    EXPECT_EQ(delegate->reports[0].reason, 0);
    // 300 buffers of 0.1 s were used; the 301st was not.
    EXPECT_EQ(yv::Microphone::pendingSamples(), static_cast<size_t>(30.5 * 16000) - 301 * 1600);
    // 300 buffers × 3200 bytes = 960000 bytes is the most that can have been delivered.
    EXPECT_LE(delegate->voicedBytes(), 30u * 16000 * 2);
}

TEST_F(RecorderTest, StopReasonsAndTheirReports) {
    // Each row is a sequence of stop reasons and the reports it must yield. The first stop or
    // cancel settles the outcome, but a failure stays silent until a later stop or cancel reports
    // it, with the status still 104 and the reason taken from that later call.
    struct Case {
        const char* name;
        std::vector<int> stops;
        std::vector<std::pair<int, int>> reports;  // status, reason
    } cases[] = {
        {"the user's stop", {0}, {{2, 0}}},
        {"cancel", {100}, {{100, 100}}},
        {"a failure makes no report", {104}, {}},
        {"a stop after a failure reports the failure", {104, 0}, {{104, 0}}},
        {"a cancel after a failure", {104, 100}, {{104, 100}}},
        {"a second stop changes nothing", {0, 0}, {{2, 0}}},
        {"a cancel after a stop changes nothing", {0, 100}, {{2, 0}}},
    };
    for (auto& c : cases) {
        // The recorder is reused from row to row, so a fresh delegate keeps the counts of one row
        // out of the next.
        delegate = std::make_shared<RecorderDelegate>();
        recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, true);
        // 0.35 s is 5600 samples: three full buffers of 1600 and one holding 800, so every stop
        // meets a partly filled buffer.
        yv::Microphone::pushSamples(quietRoom(0.35));
        drain();
        // All stops are issued before the main loop runs, so a later one arrives while the report
        // of an earlier one may still be waiting.
        for (int reason : c.stops) recorder->StopRecordWithError(reason, 0);
        pumpMain();
        std::vector<std::pair<int, int>> got;
        for (auto& r : delegate->reports) got.emplace_back(r.status, r.reason);
        EXPECT_EQ(got, c.reports) << c.name;
        // However the recording ends, and however many stops follow, the delegate sees exactly one
        // final flush.
        EXPECT_EQ(delegate->flushCount(), 1) << c.name;
        EXPECT_EQ(yv::Microphone::pendingSamples(), 0u) << "the partly filled buffer came back";
    }
}

TEST_F(RecorderTest, EachRecordingHasItsOwnDelegateAndFinalFlush) {
    auto first = delegate;
    recorder->StartRecordWithCFStringRefIsAutoStop(first, std::nullopt, true);
    yv::Microphone::pushSamples(concat({quietRoom(0.5), speechLike(1.0)}));
    drain();
    recorder->StopRecordWithError(0, 0);
    // Taken right after the stop, so any audio that reached the first delegate later would show up
    // as a difference.
    const size_t firstBytes = first->voicedBytes();
    auto second = std::make_shared<RecorderDelegate>();
    // The second recording starts before the main loop has run, so the first one's report is still
    // outstanding and must go to the first delegate, not to the current one.
    recorder->StartRecordWithCFStringRefIsAutoStop(second, std::nullopt, true);
    drain();
    pumpMain();
    EXPECT_EQ(first->voicedBytes(), firstBytes);
    EXPECT_EQ(first->flushCount(), 1);
    EXPECT_EQ(second->flushCount(), 0);
    EXPECT_EQ(second->voicedBytes(), 0u);
    ASSERT_EQ(first->reports.size(), 1u);
    EXPECT_TRUE(second->reports.empty());
}

TEST_F(RecorderTest, TheLevelFollowsTheInputWhileRecording) {
    // Starting at 1 makes the zeros below prove that the call writes both values even when idle.
    float average = 1, peak = 1;
    recorder->CurrentLevelMeterWithPeakPower(average, peak);
    EXPECT_EQ(average, 0.0f) << "not recording";
    EXPECT_EQ(peak, 0.0f);
    recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, true);
    // 0.1 s is exactly one whole buffer. Half scale is -6.02 dB, and the average power of a sine
    // lies another 3.01 dB lower, hence -9.03.
    yv::Microphone::pushSamples(tone(0.1, 1000, 16384));  // a sine at half scale: -9 dB average, -6 dB peak
    drain();
    recorder->CurrentLevelMeterWithPeakPower(average, peak);
    EXPECT_NEAR(average, Recorder::levelForDecibels(-9.03f), 0.01);
    EXPECT_NEAR(peak, Recorder::levelForDecibels(-6.02f), 0.01);
    recorder->StopRecordWithError(0, 0);
    recorder->CurrentLevelMeterWithPeakPower(average, peak);
    EXPECT_EQ(average, 0.0f) << "stopped";
}

TEST_F(RecorderTest, TheRecordingCanBeCopiedIntoAFile) {
    recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::string("recordedFile.wav"), true);
    yv::Microphone::pushSamples(quietRoom(0.5));
    drain();
    recorder->StopRecordWithError(0, 0);
    const std::string path = yv::Sandbox::tmp() + "/recordedFile.wav";
    // A bare file name is placed in the temporary folder.
    EXPECT_EQ(recorder->recordFilePath(), path);
    auto bytes = yv::Files::read(path);
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 68u);
    // The container is CAF whatever the extension says. Its 8-byte file header and the description
    // chunk of 12 + 32 bytes put the data chunk at 52; that chunk's 12-byte header and 4-byte edit
    // count put the samples at 68.
    EXPECT_EQ(bytes->substr(0, 4), "caff");
    EXPECT_EQ(bytes->substr(8, 4), "desc");
    EXPECT_EQ(bytes->substr(52, 4), "data");
    EXPECT_EQ(bytes->size(), 68u + 5 * 3200) << "five whole buffers";
    // The file holds the raw input, including quiet that the detector withholds from the delegate.
    // The comparison relies on quietRoom giving the same samples on each call.
    auto quiet = bytesOf(quietRoom(0.5));
    EXPECT_EQ(bytes->substr(68), std::string(quiet.begin(), quiet.end()));
}

TEST_F(RecorderTest, ADeniedMicrophoneRecordsSilence) {
    AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Denied);
    EXPECT_EQ(yv::Microphone::currentSource(), yv::Microphone::Source::Denied);
    recorder->StartRecordWithCFStringRefIsAutoStop(delegate, std::nullopt, true);
    // Digital silence never sounds like speech: the detector ends the recording after 3 seconds.
    ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return !delegate->reports.empty(); }));
    EXPECT_EQ(delegate->reports[0].reason, 1);
    EXPECT_EQ(delegate->voicedBytes(), 0u);
    EXPECT_EQ(yv::Microphone::pendingSamples(), 0u);
}

TEST(MicrophoneStandIn, PermissionIsAskedOnceAndAnsweredOnTheMainQueue) {
    AVAudioSession::resetForTesting();
    auto session = AVAudioSession::sharedInstance();
    EXPECT_EQ(session->recordPermission(), AVAudioSessionRecordPermission::Undetermined);
    session->setPermissionAnswer(false);
    std::vector<bool> answers;
    // The callback captures the local vector by reference, so the main loop has to run it before
    // this test returns.
    session->requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty()) << "never inside the request";
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Changing the prepared answer after the first decision must have no effect: the second
    // request still hears false.
    session->setPermissionAnswer(true);
    session->requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "the decision stands";
    AVAudioSession::resetForTesting();
}

TEST(MicrophoneStandIn, AWavFileIsHeardAtSixteenKilohertzThenAQuietRoom) {
    yv::Microphone::resetForTesting();
    yv::Microphone::setRealTime(false);
    // A stereo file at 32 kHz: its channels are averaged and every second sample kept.
    std::vector<int16_t> stereo;
    // 6400 frames at 32 kHz last 0.2 s and become 3200 samples at 16 kHz. The channels hold 10 and
    // 30 times the same counter, so their average is 20 times it.
    for (int i = 0; i < 6400; ++i) {
        stereo.push_back(static_cast<int16_t>(i % 100 * 10));
        stereo.push_back(static_cast<int16_t>(i % 100 * 30));
    }
    const std::string path = yv::Sandbox::tmp() + "/mic.wav";
    ASSERT_TRUE(yv::WAV::write(path, stereo, 32000, 2));
    yv::AppConfig::shared().microphoneWavFile = path;
    EXPECT_EQ(yv::Microphone::currentSource(), yv::Microphone::Source::WavFile);
    auto capture = yv::Microphone::open();
    // 800 samples more than the file can supply, so a single read crosses from the file into the
    // quiet room.
    std::vector<int16_t> heard(4000);
    ASSERT_EQ(capture->read(heard.data(), heard.size()), heard.size());
    // Output sample i comes from frame 2i: for i = 51 that is frame 102, whose counter is 2,
    // giving 40.
    for (int i = 0; i < 3200; ++i) EXPECT_EQ(heard[static_cast<size_t>(i)], (2 * i) % 100 * 20) << i;
    for (size_t i = 3200; i < heard.size(); ++i) EXPECT_LE(std::abs(heard[i]), 3) << "quiet room " << i;
    capture->close();
    EXPECT_EQ(capture->read(heard.data(), 10), 0u) << "closed";

    // A configured file that does not exist is no error: opening still succeeds and delivers quiet
    // room noise.
    yv::AppConfig::shared().microphoneWavFile = path + ".missing";
    auto quiet = yv::Microphone::open();
    ASSERT_EQ(quiet->read(heard.data(), 100), 100u);
    for (size_t i = 0; i < 100; ++i) EXPECT_LE(std::abs(heard[i]), 3);
    // The configuration is shared by the whole process, so the path must not leak into later
    // tests.
    yv::AppConfig::shared().microphoneWavFile.clear();
    EXPECT_EQ(yv::Microphone::currentSource(), yv::Microphone::Source::QuietRoom);
    yv::Microphone::resetForTesting();
}

TEST(MicrophoneStandIn, WavFilesOfOtherSampleFormatsAreRead) {
    const std::string dir = yv::Sandbox::tmp();
    // Writes a mono 16 kHz WAV with the given format tag and sample width, and returns its path.
    // The data goes in as raw bytes, so a case can use formats that a 16-bit writer cannot
    // produce.
    auto writeRaw = [&](const std::string& name, int format, int bits, const std::string& data) {
        std::string h = "RIFF";
        // Appends the low n bytes of v, lowest first, as RIFF fields require: 16000 in four bytes
        // is 80 3e 00 00.
        auto le = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) h.push_back(static_cast<char>(v >> (8 * i)));
        };
        // The RIFF size leaves out its own 8 bytes: 4 for the WAVE tag, 24 for the format chunk
        // and 8 for the data chunk header make 36.
        le(36 + static_cast<uint32_t>(data.size()), 4);
        h += "WAVEfmt ";
        le(16, 4);
        le(static_cast<uint32_t>(format), 2);
        le(1, 2);
        le(16000, 4);
        le(16000 * bits / 8, 4);
        le(static_cast<uint32_t>(bits / 8), 2);
        le(static_cast<uint32_t>(bits), 2);
        h += "data";
        le(static_cast<uint32_t>(data.size()), 4);
        h += data;
        yv::Files::writeAtomically(dir + "/" + name, h);
        return dir + "/" + name;
    };
    float f[2] = {0.5f, -1.0f};
    // Everything is converted to 16 bits. 8-bit samples are unsigned around 128, so 255 becomes
    // 127 × 256 = 32512. 24-bit samples lose their lowest byte. Float -1.0 gives -32767, not
    // -32768. The files are written while the array is being initialised, and the explicit string
    // lengths keep embedded zero bytes.
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::vector<int16_t>> samples;
    } cases[] = {
        {"8-bit", writeRaw("a.wav", 1, 8, std::string("\x80\xff\x00", 3)), std::vector<int16_t>{0, 32512, -32768}},
        {"24-bit", writeRaw("b.wav", 1, 24, std::string("\x00\x00\x40\x00\x00\xc0", 6)),
         std::vector<int16_t>{16384, -16384}},
        {"float", writeRaw("c.wav", 3, 32, std::string(reinterpret_cast<char*>(f), 8)),
         std::vector<int16_t>{16384, -32767}},
        {"a-law is refused", writeRaw("d.wav", 6, 8, "ab"), std::nullopt},
        {"no file", dir + "/nothing.wav", std::nullopt},
    };
    for (auto& c : cases) {
        auto audio = yv::WAV::read(c.path);
        // Fatal on a mismatch, because the comparison below dereferences the expected samples
        // whenever audio was read.
        ASSERT_EQ(audio.has_value(), c.samples.has_value()) << c.name;
        if (audio) {
            EXPECT_EQ(audio->samples, *c.samples) << c.name;
        }
    }
}
