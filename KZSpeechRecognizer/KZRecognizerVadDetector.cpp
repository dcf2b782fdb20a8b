/*
 * Feeds recorded bytes through a Detectwav in slices and returns the voiced ones as bytes. Each
 * slice is turned into samples, processed and checked for the end of speech or for lasting silence
 * before its voiced frames are read, so a stop keeps that slice's audio back. The detector's state
 * runs on between calls, so buffers must come in recording order.
 */
#include "KZSpeechRecognizer/KZRecognizerVadDetector.h"

#include <algorithm>

namespace {
constexpr size_t kSliceBytes = 4096;

void appendSamples(std::vector<uint8_t>& out, const std::vector<int16_t>& samples) {
    for (int16_t s : samples) {
        // Low byte first: -2 is 0xFFFE and goes out as FE, FF.
        auto v = static_cast<uint16_t>(s);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
}
}  // namespace

std::unique_ptr<KZRecognizerVadDetector> KZRecognizerVadDetector::initWithFormat(
    const AudioStreamBasicDescription& format) {
    return std::make_unique<KZRecognizerVadDetector>(format);
}

KZRecognizerVadDetector::KZRecognizerVadDetector(const AudioStreamBasicDescription& format) {
    // At 16000 samples per second this gives frames of 480 samples, 160 apart; voiced audio is
    // also read in units of 160.
    const int samplesPerSecond = static_cast<int>(format.mSampleRate * format.mChannelsPerFrame);
    wavVadDetector_ = std::make_unique<Detectwav>(
        static_cast<int>(format.mBitsPerChannel), samplesPerSecond, 30, 100, static_cast<int>(samplesPerSecond * 0.03),
        static_cast<int>(samplesPerSecond * 0.01), 13, 8, 30, 0.0025, 10.0, 0.0);
    frameSize_ = static_cast<int>(samplesPerSecond * 0.01);
}

std::optional<std::vector<uint8_t>> KZRecognizerVadDetector::appendVadDataResultIsAutoStop(
    const std::vector<uint8_t>& data, int& result, bool isAutoStop) {
    result = 0;
    if (data.empty()) return std::nullopt;
    std::vector<uint8_t> out;
    std::vector<int16_t> samples;
    // The loop runs while the offset has not passed the end, so a length that is a multiple of
    // the slice ends with a slice of no samples (which only updates the history).
    for (size_t offset = 0; offset <= data.size(); offset += kSliceBytes) {
        const size_t bytes = std::min(kSliceBytes, data.size() - offset);
        // An odd last byte is dropped: 5 bytes give 2 samples.
        samples.resize(bytes / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(static_cast<uint16_t>(data[offset + 2 * i]) |
                                              static_cast<uint16_t>(data[offset + 2 * i + 1] << 8));
        wavVadDetectorRes_ = wavVadDetector_->process(samples.data(), static_cast<int>(samples.size()));
        // Without auto-stop the end is ignored and audio keeps coming. With it, what earlier
        // slices of this call yielded is still returned.
        if (isAutoStop && wavVadDetectorRes_->ended) {
            detectEnded_ = true;
            result = 1;
            if (out.empty()) return std::nullopt;
            return out;
        }
        // Frames are 10 ms apart, so this is just over 3 seconds without speech, the pause after a
        // false start included.
        if (!wavVadDetectorRes_->speech && wavVadDetector_->silentFrameCount() > 300) {
            detectEnded_ = true;
            result = 2;
            return std::nullopt;
        }
        appendSamples(out, wavVadDetector_->readVoiced(frameSize_));
    }
    if (detectEnded_ || out.empty()) return std::nullopt;
    return out;
}
