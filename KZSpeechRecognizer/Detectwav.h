#pragma once
// The voice activity detector's core, free of platform dependencies: keeps the stream's
// history, removes the DC offset, groups 30-ms analysis frames (10 ms apart) into blocks, asks
// the classifier (Vad) which frames of a block are speech, applies the start and end rules and
// stores the voiced samples: up to 0.3 s before the first speech block (pre-roll), then every
// block, speech and pauses alike, until more than endSilenceFrames non-speech frames follow
// more than 19 speech frames. A shorter burst is a false start: the detector starts over.
#include <cstdint>
#include <memory>
#include <vector>

class Vad;

// The outcome of one piece: processed, speech going on, end of speech found in this piece.
struct detectVadRes {
    bool valid = false;
    bool speech = false;
    bool ended = false;
};

class Detectwav {
public:
    // The recorder's numbers: 16-bit, 16000 samples per second, history of 30 frames, 100 frames
    // of silence end speech, frames of 480 samples 160 apart, blocks of 13 frames, smoothing 8,
    // 30 seconds of voice, noise rate 0.0025, threshold 10 dB, energy floor 0 dB.
    Detectwav(int bitsPerSample, int samplesPerSecond, int historyFrames, int endSilenceFrames, int frameLength,
              int frameShift, int blockFrames, int smoothing, int voiceSeconds, double noiseRate,
              double speechThreshold, double energyFloor);
    ~Detectwav();
    Detectwav(const Detectwav&) = delete;
    Detectwav& operator=(const Detectwav&) = delete;

    // Analyses one piece of `count` samples.
    detectVadRes process(const int16_t* samples, int count);
    // The voiced samples not yet returned, in whole frames of `frameSize` (zero padded at the
    // capacity's end); empty before speech has started.
    std::vector<int16_t> readVoiced(int frameSize);
    int silentFrameCount() const { return silentFrames_; }

    // Read and set by the classifier.
    int dcCount() const { return dcCount_; }
    int lowZcMode() const { return lowZcMode_; }
    void setLowZcMode(int mode) { lowZcMode_ = mode; }

    // State, for inspection.
    int speechFrameCount() const { return speechFrames_; }
    bool speechStarted() const { return speechStarted_; }
    int voicedCount() const { return voicedCount_; }
    int historyCount() const { return historyCount_; }
    // The DC sum as the 32-bit signed value it wraps to.
    int32_t dcSum() const { return static_cast<int32_t>(dcSum_); }
    const Vad& vad() const { return *vad_; }

private:
    std::vector<int16_t> joinHistory(const int16_t* samples, int count);
    std::vector<int16_t> removeDc(const std::vector<int16_t>& buffer, int count);
    void copyPreroll(const std::vector<int16_t>& buffer, int blockStart);
    void appendFrames(const std::vector<int16_t>& buffer, int blockStart, int frames);
    void updateHistory(const std::vector<int16_t>& buffer, int frames, int count);
    void startOver();

    std::unique_ptr<Vad> vad_;
    int historyFrames_;
    int endSilenceFrames_;
    int frameLength_;
    int frameShift_;
    int blockFrames_;

    int silentFrames_ = 0;
    int speechFrames_ = 0;
    int voicedCount_ = 0;
    bool speechStarted_ = false;
    std::vector<int16_t> voiceBuffer_;
    int voiceCapacity_;
    int historyCapacity_;
    std::vector<int16_t> history_;
    int historyCount_ = 0;
    int historyTail_ = 0;
    int voicedRead_ = 0;
    int dcCount_ = 0;
    // A 32-bit sum that wraps on overflow: kept unsigned, read as signed.
    uint32_t dcSum_ = 0;
    int lowZcMode_ = 0;
};
