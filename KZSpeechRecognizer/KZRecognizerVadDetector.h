#pragma once
// The voice activity detector as the recorder uses it: one per recording; takes the bytes of
// each recorded buffer and returns the voiced bytes that became available, with a result:
// 0 go on, 1 speech has ended (only with auto-stop), 2 no speech at all (more than 300
// non-speech frames before speech started). After 1 or 2 it returns no more audio.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "KZSpeechRecognizer/Detectwav.h"
#include "platform/clients/AudioQueue.h"

class KZRecognizerVadDetector {
public:
    // For the recording's format: 16-bit samples, sample rate × channels samples per second.
    static std::unique_ptr<KZRecognizerVadDetector> initWithFormat(const AudioStreamBasicDescription& format);
    explicit KZRecognizerVadDetector(const AudioStreamBasicDescription& format);

    // The voiced bytes of `data` (taken in slices of 4096 bytes), or nothing; sets `result`.
    std::optional<std::vector<uint8_t>> appendVadDataResultIsAutoStop(const std::vector<uint8_t>& data, int& result,
                                                                      bool isAutoStop);
    // The same with auto-stop.
    std::optional<std::vector<uint8_t>> appendVadDataResult(const std::vector<uint8_t>& data, int& result) {
        return appendVadDataResultIsAutoStop(data, result, true);
    }

    bool detectEnded() const { return detectEnded_; }
    int frameSize() const { return frameSize_; }
    const Detectwav& detector() const { return *wavVadDetector_; }

private:
    std::unique_ptr<Detectwav> wavVadDetector_;
    std::optional<detectVadRes> wavVadDetectorRes_;
    int frameSize_;
    bool detectEnded_ = false;
};
