/*
 * Classifies audio frames as speech by how far a smoothed signal level stands above a tracked
 * noise level. classifyBlock measures each frame's energy, feeds it to updateLevels and counts the
 * speech frames. The block's zero-crossing vote is kept in the detector and decides whether the
 * next block keeps or discards the level changes.
 */
#include "KZSpeechRecognizer/Vad.h"

#include <algorithm>
#include <cmath>

#include "KZSpeechRecognizer/Detectwav.h"

Vad::Vad(int frameLength, int frameShift, Detectwav* detector, double noiseRate, double speechThreshold,
         double energyFloor, int smoothing)
    : smoothing_(smoothing),
      noiseRate_(noiseRate),
      energyFloor_(energyFloor),
      speechThreshold_(speechThreshold),
      frameLength_(frameLength),
      frameShift_(frameShift),
      detector_(detector) {
    reset();
}

void Vad::reset() {
    signalLevel_ = savedSignalLevel_ = 0.0;
    // 300 dB lies above any 16-bit energy (about 90 dB), so the first frame over the energy floor
    // pulls the noise level down to itself.
    noiseLevel_ = savedNoiseLevel_ = 300.0;
    isSpeech_ = false;
    initialized_ = false;
}

double Vad::frameEnergyDb(const int16_t* samples, int start, int end) const {
    const int stop = std::min(end, start + frameLength_);
    // 480 squares of 16-bit samples stay far below 2^63.
    int64_t sum = 0;
    for (int i = start; i < stop; ++i) sum += static_cast<int64_t>(samples[i]) * samples[i];
    // Dividing by the full frame length makes a cut-off frame read lower: half a frame at
    // amplitude 1000 gives about 57 dB, not 60.
    double mean = static_cast<double>(sum) / frameLength_;
    if (mean < 1.0) mean = 1.0;
    return 10.0 * std::log10(mean);
}

bool Vad::isLowZeroCrossing(const int16_t* samples, int start, int end) const {
    if (detector_->dcCount() == 0 || start >= end) return true;
    const int stop = std::min(end, start + frameLength_);
    int changes = 0;
    int32_t previous = 0;
    for (int i = start; i < stop; ++i) {
        int32_t s = samples[i];
        if (s * previous < 0) ++changes;
        previous = s;
    }
    // With 480-sample frames, 11 changes count as low and 12 do not.
    return static_cast<double>(changes) / frameLength_ < 0.025;
}

void Vad::updateLevels(double energy) {
    isSpeech_ = false;
    if (energy > energyFloor_) {
        // With smoothing 3, a level of 40 and an energy of 60 give (60 + 120) / 4 = 45.
        signalLevel_ = initialized_ ? (energy + smoothing_ * signalLevel_) / (smoothing_ + 1.0) : energy;
        if (energy < noiseLevel_)
            noiseLevel_ = energy;
        else if (energy > noiseLevel_)
            noiseLevel_ += (energy - noiseLevel_) * noiseRate_;
        if (signalLevel_ < noiseLevel_) signalLevel_ = noiseLevel_;
        isSpeech_ = signalLevel_ - noiseLevel_ > speechThreshold_;
    }
    initialized_ = true;
}

int Vad::classifyBlock(const int16_t* samples, int start, int end, int frameCount) {
    // Levels are saved only in this branch, so a run of low blocks keeps returning to the same
    // saved pair.
    if (detector_->lowZcMode() != 1) {
        savedSignalLevel_ = signalLevel_;
        savedNoiseLevel_ = noiseLevel_;
    } else {
        // The previous block was voted low zero-crossing: what it did to the levels is undone.
        signalLevel_ = savedSignalLevel_;
        noiseLevel_ = savedNoiseLevel_;
    }
    int lowFrames = 0, speechFrames = 0;
    for (int k = 0; k < frameCount; ++k) {
        const int at = start + k * frameShift_;
        if (isLowZeroCrossing(samples, at, end)) ++lowFrames;
        updateLevels(frameEnergyDb(samples, at, end));
        if (isSpeech_) ++speechFrames;
    }
    detector_->setLowZcMode(lowFrames >= frameCount / 2 ? 1 : 0);
    return speechFrames;
}
