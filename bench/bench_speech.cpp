// Speech input on the audio thread: one minute of 16-kHz speech-like audio encoded as wide-band
// Speex (and, in the second case, first passed through the voice activity detector), measured
// against real time. The counter "realtime" is how many times faster than real time it runs
// (wall time).
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_speech.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KZSpeechRecognizer/KZRecognizerVadDetector.h"
#include "KZSpeechRecognizer/KZSpeexHelper.h"

namespace {
constexpr int kRate = 16000;
constexpr double kSeconds = 60;

// Voiced syllables over 120 Hz with breath noise, as the recorder delivers them: 0.1-s buffers.
std::vector<std::vector<uint8_t>> oneMinuteOfBuffers() {
    std::vector<std::vector<uint8_t>> buffers;
    uint32_t state = 7;
    const int total = static_cast<int>(kSeconds * kRate);
    std::vector<uint8_t> buffer;
    for (int i = 0; i < total; ++i) {
        double t = static_cast<double>(i) / kRate;
        double envelope = 0.55 - 0.45 * std::cos(2 * M_PI * 4 * t);
        double buzz = 0;
        for (int h = 1; h <= 8; ++h) buzz += std::sin(2 * M_PI * 120 * h * t) / h;
        state = state * 1664525u + 1013904223u;
        double breath = 400 * ((static_cast<double>(state >> 8) / (1u << 24)) * 2 - 1);
        auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(8000 * envelope * buzz / 2.2 + breath)));
        buffer.push_back(static_cast<uint8_t>(s & 0xFF));
        buffer.push_back(static_cast<uint8_t>(s >> 8));
        if (buffer.size() == 3200) buffers.push_back(std::move(buffer)), buffer.clear();
    }
    return buffers;
}

void report(benchmark::State& state, size_t bytes) {
    state.counters["realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["speex_bytes"] = static_cast<double>(bytes);
}
}  // namespace

static void BM_EncodeOneMinuteOfSpeech(benchmark::State& state) {
    const auto buffers = oneMinuteOfBuffers();
    size_t bytes = 0;
    for (auto _ : state) {
        KZSpeexHelper encoder;
        bytes = 0;
        for (const auto& b : buffers)
            if (auto out = encoder.encode(&b)) bytes += out->size();
        if (auto last = encoder.encode(nullptr)) bytes += last->size();
    }
    report(state, bytes);
}
BENCHMARK(BM_EncodeOneMinuteOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DetectAndEncodeOneMinuteOfSpeech(benchmark::State& state) {
    const auto buffers = oneMinuteOfBuffers();
    AudioStreamBasicDescription format;
    format.mSampleRate = kRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.mChannelsPerFrame = 1;
    format.mBitsPerChannel = 16;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = format.mBytesPerPacket = 2;
    size_t bytes = 0;
    for (auto _ : state) {
        KZRecognizerVadDetector detector(format);
        KZSpeexHelper encoder;
        bytes = 0;
        for (const auto& b : buffers) {
            int result = 0;
            // Without auto-stop, so the whole minute is detected; the detector keeps at most 30
            // seconds of voice (the recorder's limit), so half of it is encoded.
            if (auto voiced = detector.appendVadDataResultIsAutoStop(b, result, false))
                if (auto out = encoder.encode(&*voiced)) bytes += out->size();
        }
        if (auto last = encoder.encode(nullptr)) bytes += last->size();
    }
    report(state, bytes);
}
BENCHMARK(BM_DetectAndEncodeOneMinuteOfSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();
