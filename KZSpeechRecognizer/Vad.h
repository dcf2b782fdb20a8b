#pragma once
// The frame speech classifier: decides for each analysis frame whether it is speech, by
// comparing the frame's energy with a smoothed signal level and an adaptive noise floor, and
// votes each block of frames as a low zero-crossing block or not.
//
// Owned by one Detectwav, which calls classifyBlock once per block; the classifier reads the
// detector's DC sample count and sets its low zero-crossing mode. The levels run on across
// blocks and pieces of one recording until reset().
#include <cstdint>

class Detectwav;

class Vad {
public:
    Vad(int frameLength, int frameShift, Detectwav* detector, double noiseRate, double speechThreshold,
        double energyFloor, int smoothing);

    // Levels back to their start: signal 0 dB, noise 300 dB, no frame seen.
    void reset();
    // Classifies `frameCount` frames of `samples`, the first at `start`, one frameShift apart,
    // never reading at or beyond `end`; sets the detector's low zero-crossing mode (1 when at
    // least half the frames, rounded down, are low zero-crossing); returns the speech frames.
    // A block that follows a low zero-crossing block starts from the levels saved before that one.
    int classifyBlock(const int16_t* samples, int start, int end, int frameCount);

    // One frame's steps.
    // Energy in dB of the frame at `start`: the mean square over frameLength (fewer samples
    // when the end comes first), at least 1.0, as 10 × log10.
    double frameEnergyDb(const int16_t* samples, int start, int end) const;
    // True when fewer than 2.5 % of frameLength are sign changes (a zero sample breaks a sign
    // change), when there are no samples, or when the detector has counted no DC samples.
    bool isLowZeroCrossing(const int16_t* samples, int start, int end) const;
    // Moves the levels by a frame of energy `energy`; sets isSpeech.
    void updateLevels(double energy);

    double signalLevel() const { return signalLevel_; }
    double noiseLevel() const { return noiseLevel_; }
    bool isSpeech() const { return isSpeech_; }

private:
    double smoothing_;
    double noiseRate_;
    double signalLevel_ = 0.0;
    double noiseLevel_ = 300.0;
    double savedSignalLevel_ = 0.0;
    double savedNoiseLevel_ = 300.0;
    double energyFloor_;
    double speechThreshold_;
    int frameLength_;
    int frameShift_;
    bool isSpeech_ = false;
    bool initialized_ = false;
    Detectwav* detector_;  // not owned: the detector owns this classifier
};
