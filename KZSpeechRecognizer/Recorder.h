#pragma once
// The microphone recorder: records 16-kHz 16-bit linear PCM through an input audio queue in
// ten 0.1-second buffers, passes each buffer through a new voice activity detector per
// recording, hands the voiced audio to its delegate on the audio thread, stops by itself at the
// detector's end of speech (or when no speech came) and after 30 seconds, reports the end of
// recording on the main thread and meters the input level. It can also copy the raw recording
// into a CAF file in the temporary folder.
//
// Stop reasons: 0 the user's stop or the 30-second limit, 1 the detector ended the recording,
// 100 cancel, 104 a failure while recording (no report). Reported statuses: 2 for a normal end,
// the reason itself otherwise. A second stop reports again (with the first status) only while
// the delegate has not been cleared by the first report, that is after a stop with reason 104.
//
// Thread safety: every operation may be called from any thread. Each recording keeps its own
// queue, detector, file and delegate, so the last buffer of an ended recording never mixes with
// the next one, and a report reaches only the delegate that was current when it was posted.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/AudioQueue.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/NSObject.h"

class KZRecognizerRecorderDelegate {
public:
    virtual ~KZRecognizerRecorderDelegate() = default;
    // Voiced PCM on the audio thread; nothing (with 0, 0) is the recording's final flush.
    virtual void onGetVadDataSampleRateChannel(const std::vector<uint8_t>* data, int sampleRate, int channel) {}
    // The end of recording, on the main thread.
    virtual void recordCompleteWithStatusStopReasonErrorCode(int status, int stopReason, int errorCode) {}
};

class Recorder : public NSObject {
public:
    // Not running, not prepared, auto-stop, no delegate, 2 channels, 16000 Hz.
    static std::shared_ptr<Recorder> initDefault();
    Recorder();
    ~Recorder() override;

    int channel() const { return channel_.load(); }
    void setChannel(int channel) { channel_ = channel; }
    int sampleRate() const { return sampleRate_; }
    bool isAutoStop() const { return isAutoStop_.load(); }
    void setIsAutoStop(bool autoStop) { isAutoStop_ = autoStop; }
    bool mIsRunning() const;
    void setMIsRunning(bool running);
    bool mIsPrepared() const;

    // Sets up the audio session and the format unless done since the last stop; returns true.
    bool PrepareRecord();
    // Starts recording for `delegate` (kept until the report), into the file `fileName` in the
    // temporary folder when given; returns true (a queue that cannot be made records nothing).
    bool StartRecordWithCFStringRefIsAutoStop(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate,
                                              const std::optional<std::string>& fileName, bool isAutoStop);
    // Ends recording (see the file comment). From another thread than the audio thread it
    // returns once the audio thread has handed over its last buffer.
    void StopRecordWithError(int stopReason, int errorCode);
    // StopRecordWithError, only while `delegate` is the delegate of the last recording started
    // (and has not had its report yet).
    void StopRecordOfDelegateWithError(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate, int stopReason,
                                       int errorCode);
    // The current average and peak input level from 0 to 1; 0 when not recording.
    void CurrentLevelMeterWithPeakPower(float& averagePower, float& peakPower) const;

    // The buffer size for `seconds` of `format`: frames rounded up, times the bytes per frame
    // (or, without fixed frame sizes, packets times the largest packet size).
    static uint32_t ComputeRecordBufferSizeWithSeconds(const AudioStreamBasicDescription& format, double seconds);
    void CopyEncoderCookieToFile();
    // The meter table: decibels to a level from 0 to 1 (floor −80 dB, 400 entries, root 2).
    static float levelForDecibels(float decibels);

    AudioStreamBasicDescription recordFormat() const;
    int mStatus() const;
    // The path of the file of the last recording made with a file name, or empty.
    std::string recordFilePath() const;

    struct Recording;

private:
    // What the recorder's operations share across threads (callers, the audio thread, the main
    // thread's reports).
    struct State {
        std::shared_ptr<KZRecognizerRecorderDelegate> recordDelegate;
        AudioStreamBasicDescription mRecordForm{};
        std::shared_ptr<Recording> current;
        std::string mFileName;
        bool mIsPrepared = false;
        bool mIsRunning = false;
        bool mIsStopped = false;
        int mStatus = 0;
    };

    void SetupAudioFormat(State& state, uint32_t formatID) const;
    void doPrepareRecord(State& state) const;
    void handleBuffer(const std::shared_ptr<Recording>& recording, AudioQueueBuffer* buffer, uint32_t packets,
                      AudioQueue& queue);
    // Stops `recording` only if it is still the current one.
    void stopIfCurrent(const std::shared_ptr<Recording>& recording, int stopReason, int errorCode);
    // Stops the current recording, or only `expected` when given.
    void stop(const Recording* expected, const KZRecognizerRecorderDelegate* expectedDelegate, int stopReason,
              int errorCode);
    void postReport(const State& state, int status, int stopReason, int errorCode, bool onlyIfStillSet);

    yv::Locked<State> state_;
    std::atomic<int> channel_{2};
    const int sampleRate_ = 16000;
    std::atomic<bool> isAutoStop_{true};
};
