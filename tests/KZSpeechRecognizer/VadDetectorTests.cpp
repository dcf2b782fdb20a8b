// The frame classifier and the voice activity detector on synthetic audio and the spoken fixture.
#include <gtest/gtest.h>

#include <cmath>

#include "KZSpeechRecognizer/Detectwav.h"
#include "KZSpeechRecognizer/KZRecognizerVadDetector.h"
#include "KZSpeechRecognizer/Vad.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"

using namespace speechtest;

namespace {
AudioStreamBasicDescription monoFormat() {
    AudioStreamBasicDescription f;
    f.mSampleRate = 16000;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    f.mChannelsPerFrame = 1;
    f.mBitsPerChannel = 16;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = f.mBytesPerPacket = 2;
    return f;
}

Detectwav makeDetectwav() { return Detectwav(16, 16000, 30, 100, 480, 160, 13, 8, 30, 0.0025, 10.0, 0.0); }

// What the detector made of a stream fed in the recorder's 0.1-second buffers.
struct Detection {
    int result = 0;
    int resultBuffer = -1;             // the buffer that first gave a non-zero result
    std::vector<int16_t> voiced;       // everything returned, in order
    int firstVoicedBuffer = -1;        // the buffer that returned audio first
    std::vector<int16_t> firstVoiced;  // what it returned
};

Detection feed(const std::vector<int16_t>& stream, bool autoStop = true) {
    KZRecognizerVadDetector vad(monoFormat());
    Detection run;
    for (size_t at = 0, buffer = 0; at + 1600 <= stream.size(); at += 1600, ++buffer) {
        std::vector<int16_t> piece(stream.begin() + static_cast<long>(at),
                                   stream.begin() + static_cast<long>(at + 1600));
        int result = -1;
        auto out = vad.appendVadDataResultIsAutoStop(bytesOf(piece), result, autoStop);
        if (out) {
            auto samples = samplesOf(*out);
            if (run.firstVoicedBuffer < 0) {
                run.firstVoicedBuffer = static_cast<int>(buffer);
                run.firstVoiced = samples;
            }
            run.voiced.insert(run.voiced.end(), samples.begin(), samples.end());
        }
        if (result != 0) {
            run.result = result;
            run.resultBuffer = static_cast<int>(buffer);
            break;
        }
    }
    return run;
}

// Where `needle` starts in `hay`, or -1.
long find(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? -1 : it - hay.begin();
}
}  // namespace

// ---- the frame classifier ------------------------------------------------------------------

TEST(FrameClassifier, FrameEnergyIsTheMeanSquareOverTheFrameLengthInDecibels) {
    Detectwav owner = makeDetectwav();
    Vad vad(480, 160, &owner, 0.0025, 10.0, 0.0, 8);
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int end;
        double db;
    } cases[] = {
        {"digital silence", std::vector<int16_t>(480, 0), 480, 0.0},
        {"one step", std::vector<int16_t>(480, 1), 480, 0.0},
        {"constant 100", std::vector<int16_t>(480, 100), 480, 40.0},
        {"half a frame before the end", std::vector<int16_t>(480, 100), 240, 10 * std::log10(5000.0)},
        {"full scale", std::vector<int16_t>(480, -32768), 480, 10 * std::log10(32768.0 * 32768.0)},
    };
    for (auto& c : cases) EXPECT_NEAR(vad.frameEnergyDb(c.samples.data(), 0, c.end), c.db, 1e-9) << c.name;
}

TEST(FrameClassifier, LowZeroCrossingCountsSignChangesThatZerosBreak) {
    Detectwav owner = makeDetectwav();
    Vad vad(480, 160, &owner, 0.0025, 10.0, 0.0, 8);
    // The classifier treats everything as low zero-crossing until the detector counted samples.
    auto t410 = tone(0.03, 410, 1000);
    EXPECT_TRUE(vad.isLowZeroCrossing(t410.data(), 0, 480));
    auto primer = noise(0.1, 3000);
    owner.process(primer.data(), 1600);
    ASSERT_GT(owner.dcCount(), 0);

    std::vector<int16_t> alternating(480), zeroBroken(480);
    for (int i = 0; i < 480; ++i) {
        alternating[static_cast<size_t>(i)] = i % 2 ? 5 : -5;
        zeroBroken[static_cast<size_t>(i)] = static_cast<int16_t>(i % 4 == 0 ? 5 : i % 4 == 2 ? -5 : 0);
    }
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        bool low;
    } cases[] = {
        {"DC", std::vector<int16_t>(480, 300), true},
        {"155 Hz: 9 changes", tone(0.03, 155, 1000), true},
        {"410 Hz: 24 changes", t410, false},
        {"400 Hz: its zero crossings fall on zero samples", tone(0.03, 400, 1000), true},
        {"every sample changes sign", alternating, false},
        {"zeros between the signs", zeroBroken, true},
    };
    for (auto& c : cases) EXPECT_EQ(vad.isLowZeroCrossing(c.samples.data(), 0, 480), c.low) << c.name;
    EXPECT_TRUE(vad.isLowZeroCrossing(t410.data(), 480, 480)) << "no samples";
}

TEST(FrameClassifier, SpeechIsASmoothedLevelMoreThanTenDecibelsAboveTheNoiseFloor) {
    Detectwav owner = makeDetectwav();
    Vad vad(480, 160, &owner, 0.0025, 10.0, 0.0, 8);
    // energy in, then signal, noise and decision after the frame.
    struct Step {
        double energy, signal, noise;
        bool speech;
    } steps[] = {
        {50, 50, 50, false},                      // the first frame sets the floor: never speech
        {0, 50, 50, false},                       // at the energy floor nothing moves
        {20, 50 * 8 / 9.0 + 20 / 9.0, 20, true},  // a quieter frame drops the floor at once
        {110, (110 + 8 * (50 * 8 / 9.0 + 20 / 9.0)) / 9, 20 + 90 * 0.0025, true},
    };
    for (auto& s : steps) {
        vad.updateLevels(s.energy);
        EXPECT_NEAR(vad.signalLevel(), s.signal, 1e-9) << s.energy;
        EXPECT_NEAR(vad.noiseLevel(), s.noise, 1e-9) << s.energy;
        EXPECT_EQ(vad.isSpeech(), s.speech) << s.energy;
    }
    // After a long quiet stretch the floor climbs towards a louder sound by 0.25 % of the gap.
    Vad quiet(480, 160, &owner, 0.0025, 10.0, 0.0, 8);
    for (int i = 0; i < 50; ++i) quiet.updateLevels(20);
    quiet.updateLevels(110);
    EXPECT_FALSE(quiet.isSpeech()) << "one loud frame lifts the smoothed level by 10 dB only";
    quiet.updateLevels(110);
    EXPECT_TRUE(quiet.isSpeech());
    EXPECT_NEAR(quiet.noiseLevel(), 20 + 90 * 0.0025 + (110 - 20 - 90 * 0.0025) * 0.0025, 1e-9);
}

TEST(FrameClassifier, HalfTheFramesOfABlockVoteItLowZeroCrossingAndTheNextBlockUndoesItsLevels) {
    Detectwav owner = makeDetectwav();
    auto primer = noise(0.1, 3000);
    owner.process(primer.data(), 1600);  // the detector has counted samples now
    ASSERT_GT(owner.dcCount(), 0);
    Vad vad(480, 160, &owner, 0.0025, 10.0, 0.0, 8);
    // Frames 160 samples apart over 3200 samples: 10 frames; the low ones are DC, the others noise.
    auto block = [](int lowFrames) {
        auto s = noise(0.2 + 0.02, 3000);
        for (int k = 0; k < lowFrames; ++k)
            std::fill(s.begin() + k * 160, s.begin() + k * 160 + 480, static_cast<int16_t>(4000));
        return s;
    };
    for (auto [low, mode] : {std::pair{4, 0}, std::pair{5, 1}, std::pair{10, 1}, std::pair{0, 0}}) {
        owner.setLowZcMode(0);
        auto s = block(low);
        vad.classifyBlock(s.data(), 0, static_cast<int>(s.size()), 10);
        EXPECT_EQ(owner.lowZcMode(), mode) << low << " low frames";
    }
    // A block after a low zero-crossing block starts from the levels saved before that one.
    owner.setLowZcMode(0);
    auto quiet = noise(0.22, 30);
    vad.classifyBlock(quiet.data(), 0, static_cast<int>(quiet.size()), 10);
    const double signal = vad.signalLevel(), noiseLevel = vad.noiseLevel();
    auto dc = std::vector<int16_t>(3520, 20000);
    vad.classifyBlock(dc.data(), 0, 3520, 10);
    ASSERT_EQ(owner.lowZcMode(), 1);
    EXPECT_NE(vad.signalLevel(), signal);
    vad.classifyBlock(quiet.data(), 0, 0, 0);  // no frames: only the levels are put back
    EXPECT_EQ(vad.signalLevel(), signal);
    EXPECT_EQ(vad.noiseLevel(), noiseLevel);
}

// ---- the detector ----------------------------------------------------------------------------

TEST(VoiceActivityDetector, StreamsWithoutSpeechEndAfterThreeHundredFramesWithNothingReturned) {
    // 8 frames in the first buffer and 10 in each further one: the count passes 300 in buffer 30.
    struct Case {
        const char* name;
        std::vector<int16_t> stream;
    } cases[] = {
        {"digital silence", silence(4)},
        {"quiet room", quietRoom(4)},
        {"steady tone", tone(4, 1000, 8000)},
        {"steady noise", noise(4, 6000)},
    };
    for (auto& c : cases) {
        Detection run = feed(c.stream);
        EXPECT_EQ(run.result, 2) << c.name;
        EXPECT_EQ(run.resultBuffer, 30) << c.name;
        EXPECT_TRUE(run.voiced.empty()) << c.name;
    }
}

TEST(VoiceActivityDetector, SpeechIsReturnedWithItsPrerollUntilASecondOfSilenceEndsIt) {
    const auto stream = concat({quietRoom(1.0), speechLike(1.5), quietRoom(2.5)});
    Detection run = feed(stream);
    ASSERT_EQ(run.result, 1);
    ASSERT_GE(run.firstVoicedBuffer, 10);
    ASSERT_LE(run.firstVoicedBuffer, 11);
    // The first audio: the 4800 samples before the block in which speech was found (the block
    // starts 320 samples before the buffer's own), then the block; one stretch of the stream.
    const long blockStart = run.firstVoicedBuffer * 1600L - 320;
    ASSERT_EQ(run.firstVoiced.size(), 4800u + 1600u);
    EXPECT_EQ(std::vector<int16_t>(run.firstVoiced),
              std::vector<int16_t>(stream.begin() + blockStart - 4800, stream.begin() + blockStart + 1600));
    // Everything after it continues the stream without a gap, pauses included, and ends with
    // about a second of the silence (without the piece that ended it).
    EXPECT_EQ(find(stream, run.voiced), blockStart - 4800);
    const long end = blockStart - 4800 + static_cast<long>(run.voiced.size());
    EXPECT_GE(end, static_cast<long>(2.5 * kRate) + 16000);
    EXPECT_LE(end, static_cast<long>(2.5 * kRate) + 20800);
    EXPECT_EQ(run.resultBuffer * 1600L - 320, end) << "the ending piece is not returned";
}

TEST(VoiceActivityDetector, WithoutAutoStopSpeechNeverEndsAndPausesKeepComing) {
    const auto stream = concat({quietRoom(1.0), speechLike(1.5), quietRoom(2.5)});
    Detection run = feed(stream, false);
    EXPECT_EQ(run.result, 0);
    const long blockStart = run.firstVoicedBuffer * 1600L - 320;
    EXPECT_EQ(find(stream, run.voiced), blockStart - 4800);
    EXPECT_EQ(blockStart - 4800 + static_cast<long>(run.voiced.size()),
              static_cast<long>(stream.size()) / 1600 * 1600 - 320);
}

TEST(VoiceActivityDetector, AShortBurstIsAFalseStartAndTheSilenceCountRunsOn) {
    // A cough of 0.1 s: at most 19 speech frames, then more than 100 frames of quiet.
    const auto stream = concat({quietRoom(1.0), speechLike(0.1, 12000), quietRoom(4.0)});
    KZRecognizerVadDetector vad(monoFormat());
    int endedBy = 0, buffer = 0, startOverBuffer = -1;
    size_t returned = 0;
    bool speech = false;
    for (size_t at = 0; at + 1600 <= stream.size() && endedBy == 0; at += 1600, ++buffer) {
        std::vector<int16_t> piece(stream.begin() + static_cast<long>(at),
                                   stream.begin() + static_cast<long>(at + 1600));
        auto out = vad.appendVadDataResultIsAutoStop(bytesOf(piece), endedBy, true);
        if (out) returned += out->size() / 2;
        if (vad.detector().speechStarted()) speech = true;
        if (speech && !vad.detector().speechStarted() && startOverBuffer < 0) startOverBuffer = buffer;
    }
    EXPECT_TRUE(speech);
    EXPECT_GT(returned, 4800u) << "the cough with its pre-roll and pause is returned while it lasts";
    ASSERT_GT(startOverBuffer, 0) << "the detector starts over";
    EXPECT_EQ(endedBy, 2) << "no speech after the start over: the silence count that ran on ends it";
    EXPECT_LT(buffer, static_cast<int>(stream.size() / 1600));
}

TEST(VoiceActivityDetector, TheDcSumWrapsAsThirtyTwoBitsWithoutOverflowing) {
    // A tone riding on a large offset: never low zero-crossing once the offset is removed, so
    // every sample counts; the sum passes 2^31 after about 8.4 seconds.
    auto stream = tone(12, 410, 8000);
    for (auto& s : stream) s = static_cast<int16_t>(s + 16000);
    Detectwav d = makeDetectwav();
    uint32_t expected = 0;
    bool wrapped = false;
    for (size_t at = 0; at + 1600 <= stream.size() && !wrapped; at += 1600) {
        d.process(stream.data() + at, 1600);
        for (size_t i = at; i < at + 1600; ++i) expected += static_cast<uint32_t>(static_cast<int32_t>(stream[i]));
        ASSERT_EQ(d.dcCount(), static_cast<int>(at + 1600)) << "every piece counts until the sum wraps";
        EXPECT_EQ(d.dcSum(), static_cast<int32_t>(expected)) << at;
        wrapped = d.dcSum() < 0;
    }
    EXPECT_TRUE(wrapped);
    // Past the wrap the offset is nonsense, as the arithmetic says, but every step stays defined.
    for (size_t at = 0; at + 1600 <= stream.size(); at += 1600) d.process(stream.data() + at, 1600);
}

TEST(VoiceActivityDetector, TheSpokenFixtureIsFoundAndEnds) {
    const auto spoken = fixtureSpeech();
    ASSERT_GT(spoken.size(), 3u * kRate);
    const auto stream = concat({spoken, quietRoom(2.0)});
    Detection run = feed(stream);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(find(stream, run.voiced), run.firstVoicedBuffer * 1600L - 320 - 4800);
    // The voice of the fixture lies within what was returned.
    const double seconds = static_cast<double>(run.voiced.size()) / kRate;
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 5.0);
}
