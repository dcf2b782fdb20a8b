// The Speex frame encoder: framing of its input and output, and its frames decoded again.
#include <gtest/gtest.h>
#include <speex/speex.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KZSpeechRecognizer/KZSpeexHelper.h"
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"

using namespace speechtest;

namespace {
// The encoder runs at a constant bit rate: every frame has this size.
size_t frameSize() {
    KZSpeexHelper h;
    auto one = h.encode(std::make_unique<std::vector<uint8_t>>(640, 0).get());
    return one ? one->size() : 0;
}

std::vector<int16_t> decode(const std::vector<uint8_t>& speex, size_t frameBytes, int* frames) {
    void* dec = speex_decoder_init(&speex_wb_mode);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> out;
    *frames = 0;
    for (size_t at = 0; at + frameBytes <= speex.size(); at += frameBytes) {
        speex_bits_read_from(&bits, reinterpret_cast<char*>(const_cast<uint8_t*>(speex.data() + at)),
                             static_cast<int>(frameBytes));
        spx_int16_t pcm[320];
        if (speex_decode_int(dec, &bits, pcm) != 0) break;
        out.insert(out.end(), pcm, pcm + 320);
        ++*frames;
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(dec);
    return out;
}

double energy(const std::vector<int16_t>& s, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) e += static_cast<double>(s[i]) * s[i];
    return e;
}
}  // namespace

TEST(SpeexEncoder, FramesAreWideBandAtQualitySevenAndFitTheirBuffer) {
    const size_t size = frameSize();
    // Wide band at quality 7 is 23.8 kbit/s: 476 bits, 60 bytes with the padding.
    EXPECT_EQ(size, 60u);
    EXPECT_LE(size, static_cast<size_t>(KZSpeexHelper::kMaxFrameBytes));
}

TEST(SpeexEncoder, PendingBytesWaitForAWholeFrame) {
    const size_t size = frameSize();
    auto pcm = bytesOf(speechLike(0.1));
    struct Step {
        size_t bytes;  // fed in this call (0: the end of the recording)
        std::optional<size_t> frames;
        size_t pending;
    } steps[] = {
        {639, 0, 639},  // nothing complete: an empty result, the bytes wait
        {1, 1, 0},      // one more byte completes the frame
        {1280, 2, 0},   // two frames in one call
        {100, 0, 100},
        {0, 1, 0},             // the end: 50 samples and 270 zero samples as one last frame
        {0, std::nullopt, 0},  // nothing pending: nothing
    };
    KZSpeexHelper h;
    size_t at = 0;
    for (auto& s : steps) {
        std::optional<std::vector<uint8_t>> out;
        if (s.bytes == 0) {
            out = h.encode(nullptr);
        } else {
            std::vector<uint8_t> chunk(pcm.begin() + static_cast<long>(at),
                                       pcm.begin() + static_cast<long>(at + s.bytes));
            at += s.bytes;
            out = h.encode(&chunk);
        }
        ASSERT_EQ(out.has_value(), s.frames.has_value()) << s.bytes;
        if (out) {
            EXPECT_EQ(out->size(), *s.frames * size) << s.bytes;
        }
        EXPECT_EQ(h.pendingBytes(), s.pending) << s.bytes;
    }
    std::vector<uint8_t> none;
    EXPECT_FALSE(KZSpeexHelper().encode(&none).has_value()) << "no bytes at all";
}

TEST(SpeexEncoder, TheLastPartialFrameIsPaddedWithSilence) {
    // 100 bytes pending: the frame is those 50 samples followed by 270 zero samples, so it is the
    // same frame as 640 bytes holding them.
    auto pcm = bytesOf(tone(0.02, 440, 6000));
    std::vector<uint8_t> head(pcm.begin(), pcm.begin() + 100), padded(640, 0);
    std::copy(head.begin(), head.end(), padded.begin());
    KZSpeexHelper a, b;
    a.encode(&head);
    EXPECT_EQ(a.encode(nullptr), b.encode(&padded));
    EXPECT_EQ(KZSpeexHelper().encodeLastRawToSpeex(head), KZSpeexHelper().encodeLastRawToSpeex(padded));
}

TEST(SpeexEncoder, DecodedFramesGiveBackTheSpeechWithinABoundedError) {
    const auto spoken = fixtureSpeech();
    ASSERT_FALSE(spoken.empty());
    const size_t size = frameSize();
    KZSpeexHelper h;
    std::vector<uint8_t> speex;
    // Fed in uneven pieces, as the detector hands them over.
    auto pcm = bytesOf(spoken);
    for (size_t at = 0, step = 1000; at < pcm.size(); at += step, step = step == 1000 ? 3200 : 1000) {
        std::vector<uint8_t> piece(pcm.begin() + static_cast<long>(at),
                                   pcm.begin() + static_cast<long>(std::min(pcm.size(), at + step)));
        auto out = h.encode(&piece);
        ASSERT_TRUE(out);
        speex.insert(speex.end(), out->begin(), out->end());
    }
    if (auto last = h.encode(nullptr)) speex.insert(speex.end(), last->begin(), last->end());

    const size_t expectedFrames = (spoken.size() + 319) / 320;
    ASSERT_EQ(speex.size(), expectedFrames * size);
    int frames = 0;
    auto decoded = decode(speex, size, &frames);
    EXPECT_EQ(static_cast<size_t>(frames), expectedFrames);

    // The codec is lossy and delays its output a little: compare the energy of the speech and
    // of the error per 0.1 s, after finding the decoder's delay.
    size_t bestDelay = 0;
    double bestError = -1;
    for (size_t delay = 0; delay < 400; ++delay) {
        double err = 0;
        for (size_t i = 8000; i < 24000; ++i) {
            double d = static_cast<double>(decoded[i + delay]) - spoken[i];
            err += d * d;
        }
        if (bestError < 0 || err < bestError) {
            bestError = err;
            bestDelay = delay;
        }
    }
    const double signal = energy(spoken, 8000, 24000);
    const double snr = 10 * std::log10(signal / bestError);
    EXPECT_GT(snr, 6.0) << "delay " << bestDelay;
    // The loudness of every tenth of a second is kept within 6 dB where there is speech.
    for (size_t at = 0; at + 1600 + bestDelay < decoded.size() && at + 1600 <= spoken.size(); at += 1600) {
        double in = energy(spoken, at, at + 1600);
        if (in < 1600.0 * 500 * 500) continue;
        double out = 0;
        for (size_t i = at; i < at + 1600; ++i)
            out += static_cast<double>(decoded[i + bestDelay]) * decoded[i + bestDelay];
        EXPECT_NEAR(10 * std::log10(out / in), 0.0, 6.0) << at;
    }
}
