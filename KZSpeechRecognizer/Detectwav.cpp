/*
 * Finds the speech in a stream of samples and stores it for the caller. Each process() call joins
 * the unanalysed end of the history to the new samples, lets the Vad classify a copy without DC
 * offset block by block, stores voiced samples from the untouched buffer and then saves the
 * history for the next call. The Vad answers partly through lowZcMode_, which can undo the piece's
 * share of the DC sum. Pieces must therefore come in stream order; readVoiced() hands out stored
 * samples in between.
 */
#include "KZSpeechRecognizer/Detectwav.h"

#include <algorithm>

#include "KZSpeechRecognizer/Vad.h"

// vad_ is the first member, so it receives this before the other fields are set; reading them
// while the Vad is constructed would be undefined. With the recorder's numbers the voice buffer
// holds 30 * 16 * 2000 / 2 = 480000 samples and the history 480 + 29 * 160 = 5120.
Detectwav::Detectwav(int bitsPerSample, int samplesPerSecond, int historyFrames, int endSilenceFrames, int frameLength,
                     int frameShift, int blockFrames, int smoothing, int voiceSeconds, double noiseRate,
                     double speechThreshold, double energyFloor)
    : vad_(std::make_unique<Vad>(frameLength, frameShift, this, noiseRate, speechThreshold, energyFloor, smoothing)),
      historyFrames_(historyFrames),
      endSilenceFrames_(endSilenceFrames),
      frameLength_(frameLength),
      frameShift_(frameShift),
      blockFrames_(blockFrames),
      voiceCapacity_(voiceSeconds * bitsPerSample * (samplesPerSecond / 8) / 2),
      historyCapacity_(frameLength + (historyFrames - 1) * frameShift) {
    // Sized in the body because voiceBuffer_ is declared, and so initialised, before
    // voiceCapacity_.
    voiceBuffer_.assign(static_cast<size_t>(std::max(0, voiceCapacity_)), 0);
    history_.assign(static_cast<size_t>(std::max(0, historyCapacity_)), 0);
}

Detectwav::~Detectwav() = default;

std::vector<int16_t> Detectwav::joinHistory(const int16_t* samples, int count) {
    // A full history of 5120 samples holds 30 frames starting 160 apart, so 4800 samples are done
    // with and the last 320, where the next frame starts, are joined again.
    const int h = historyCount_;
    // Only the part of the history that does not make up whole analysed frames is analysed again.
    historyTail_ = h < frameLength_ ? h : h - (h - frameLength_ + frameShift_) / frameShift_ * frameShift_;
    std::vector<int16_t> buffer(static_cast<size_t>(historyTail_ + count));
    std::copy(history_.begin() + (h - historyTail_), history_.begin() + h, buffer.begin());
    if (count > 0) std::copy(samples, samples + count, buffer.begin() + historyTail_);
    return buffer;
}

std::vector<int16_t> Detectwav::removeDc(const std::vector<int16_t>& buffer, int count) {
    dcCount_ += count;
    for (int i = 0; i < count; ++i)
        dcSum_ += static_cast<uint32_t>(static_cast<int32_t>(buffer[static_cast<size_t>(historyTail_ + i)]));
    // The offset is the signed 32-bit sum over the count, truncated toward zero, as 16 bits.
    const int32_t sum = static_cast<int32_t>(dcSum_);
    const int32_t offset = dcCount_ == 0 ? 0 : sum / dcCount_;
    const auto offset16 = static_cast<int16_t>(offset);
    std::vector<int16_t> out(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i) out[i] = static_cast<int16_t>(buffer[i] - offset16);
    return out;
}

void Detectwav::copyPreroll(const std::vector<int16_t>& buffer, int blockStart) {
    const int stored = voicedCount_;
    // The tail is left out because the buffer begins with it; it would be stored twice.
    const int fromHistory = historyCount_ - historyTail_;
    for (int i = 0; i < fromHistory && voicedCount_ < voiceCapacity_; ++i)
        voiceBuffer_[static_cast<size_t>(voicedCount_++)] = history_[static_cast<size_t>(i)];
    if (voicedCount_ == stored) {
        for (int i = 0; i < blockStart && voicedCount_ < voiceCapacity_; ++i)
            voiceBuffer_[static_cast<size_t>(voicedCount_++)] = buffer[static_cast<size_t>(i)];
        historyCount_ = 0;
    }
}

void Detectwav::appendFrames(const std::vector<int16_t>& buffer, int blockStart, int frames) {
    // Frames overlap, so a block adds only its shifts: 13 frames give 13 * 160 = 2080 samples, and
    // the next block goes on right there. Once the voice buffer is full, further samples are
    // dropped.
    const int n = frameShift_ * frames;
    for (int i = 0; i < n && voicedCount_ < voiceCapacity_; ++i)
        voiceBuffer_[static_cast<size_t>(voicedCount_++)] = buffer[static_cast<size_t>(blockStart + i)];
}

void Detectwav::updateHistory(const std::vector<int16_t>& buffer, int frames, int count) {
    const int total = static_cast<int>(buffer.size());
    if (speechStarted_) {
        // From the start of the next frame on.
        const int from = std::clamp(frames * frameShift_, 0, total);
        historyCount_ = std::min(total - from, historyCapacity_);
        std::copy(buffer.begin() + from, buffer.begin() + from + historyCount_, history_.begin());
        return;
    }
    // The most recent samples of the stream: what the history holds, then the new samples.
    const int keep = std::min(historyCount_, std::max(0, historyCapacity_ - count));
    // With 5120 samples held and 2048 new ones, the last 3072 old ones move to the front and the
    // new ones fill the rest.
    std::copy(history_.begin() + (historyCount_ - keep), history_.begin() + historyCount_, history_.begin());
    const int take = std::min(count, historyCapacity_);
    std::copy(buffer.end() - take, buffer.end(), history_.begin() + keep);
    historyCount_ = keep + take;
}

// silentFrames_ keeps its value, so the pause after a false start still counts towards the
// no-speech limit that KZRecognizerVadDetector checks.
void Detectwav::startOver() {
    // Every state field but the history's count and the silence count just reached.
    speechFrames_ = 0;
    voicedCount_ = 0;
    speechStarted_ = false;
    historyTail_ = 0;
    voicedRead_ = 0;
    dcCount_ = 0;
    dcSum_ = 0;
    lowZcMode_ = 0;
    vad_->reset();
}

detectVadRes Detectwav::process(const int16_t* samples, int count) {
    detectVadRes res;
    res.valid = true;
    count = std::max(0, count);
    // Taken before removeDc() adds this piece, so that putting them back undoes the piece's whole
    // contribution.
    const int savedDcCount = dcCount_;
    const uint32_t savedDcSum = dcSum_;

    std::vector<int16_t> buffer = joinHistory(samples, count);
    const int total = static_cast<int>(buffer.size());
    std::vector<int16_t> input = total > historyTail_ ? removeDc(buffer, count) : buffer;

    // A tail of 448 and 2048 new samples make (2496 - 480 + 160) / 160 = 13 frames, one full
    // block; a piece's last block may be shorter.
    const int frames = (total - frameLength_ + frameShift_) / frameShift_;
    const int blocks = (frames + blockFrames_ - 1) / blockFrames_;
    if (blocks >= 1) {
        int p = 0;
        for (int b = 0; b < blocks; ++b) {
            const int f = std::min(frames - blockFrames_ * b, blockFrames_);
            const int lowZcBefore = lowZcMode_;
            const int s = vad_->classifyBlock(input.data(), p, total, f);
            if (lowZcMode_ == 1) {
                // A low zero-crossing piece does not count towards the DC offset.
                dcCount_ = savedDcCount;
                dcSum_ = savedDcSum;
            }
            // A strict majority is needed: 7 of 13 frames, or 6 of 10.
            if (2 * s > f && lowZcMode_ == 0) {
                silentFrames_ = 0;
                speechFrames_ += s;
                if (!speechStarted_) {
                    speechStarted_ = true;
                    if (lowZcBefore == 0) copyPreroll(buffer, p);
                }
                appendFrames(buffer, p, f);
            } else if (speechStarted_) {
                appendFrames(buffer, p, f);
                silentFrames_ += f;
                // Eight full non-speech blocks in a row, 104 frames, pass a limit of 100; a speech
                // block in between sets the count back to zero.
                if (silentFrames_ > endSilenceFrames_) {
                    if (speechFrames_ > 19) {
                        res.ended = true;
                        break;
                    }
                    startOver();
                }
            } else {
                silentFrames_ += f;
            }
            p += frameShift_ * f;
        }
    }
    res.speech = speechStarted_;
    updateHistory(buffer, std::max(0, frames), count);
    return res;
}

std::vector<int16_t> Detectwav::readVoiced(int frameSize) {
    if (!speechStarted_ || frameSize < 1) return {};
    // Whole frames only: of 400 unread samples with a frame size of 160, 320 go out and 80 wait
    // for a later call.
    int amount = (voicedCount_ - voicedRead_) / frameSize * frameSize;
    if (amount <= 0) return {};
    amount = std::min(amount, voiceCapacity_ - voicedRead_);
    if (amount <= 0) return {};
    const int length = (amount + frameSize - 1) / frameSize * frameSize;
    std::vector<int16_t> out(static_cast<size_t>(length), 0);
    std::copy(voiceBuffer_.begin() + voicedRead_, voiceBuffer_.begin() + voicedRead_ + amount, out.begin());
    voicedRead_ += amount;
    return out;
}
