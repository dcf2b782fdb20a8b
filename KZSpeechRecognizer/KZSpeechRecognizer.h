#pragma once
// The speech recognizer of the maker's speech library: records the microphone, keeps the voiced
// audio, encodes it as wide-band Speex, posts it in chunks of 3000 bytes (the last one with its
// sequence number negated) to the speech recognition service, and reports the recording, the
// input level, partial and final texts and failures to one delegate.
//
// One recognizer per process (sharedSpeechRecognizer). A caller calls start() when the user
// starts speaking, stop() when they are done, and setDelegate(nullptr) when it goes away.
// start(), stop(), cancel(), cancelRecognize() and setDelegate() are called on the main thread.
//
// States (currentStatus): 0 idle, 1 recording, 2 recognizing, 3 cancelled.
//
// Each start() is a recognition of its own: a start while another recognition is still busy
// waits at most 0.3 s (on the main run loop, without blocking it) for that one to end, then
// cancels it; whatever the older recognition still delivers afterwards (answers, reports,
// timers) is dropped. A second start() during that wait is dropped with a log line.
//
// Failures reach the delegate as errors whose domain is the error's name, with "msg" in the
// user info: ERROR_NETWORK_STATUS_CODE (2) a chunk could not reach the service; ERROR_SPEECH_TIMEOUT
// (6) nothing voiced was recorded; ERROR_NO_MATCH (7) the service recognised nothing;
// ERROR_RECOGNIZER_BUSY (8) the service failed; ERROR_NETWORK_UNAVAILABLE (11) no final answer
// within 15 seconds. After partial texts a failure is not an error: the delegate gets
// onQuitQuietlyWithError and onTotalResultsWithError with the texts so far. Any failed chunk
// cancels the recognition.
//
// Threads: the recognizer queue ("com.kazel.KZSpeechRecognizer") starts, stops and cancels;
// the audio thread encodes and hands over chunks; requests run one at a time on their own queue;
// every delegate call but onRecordPrepared comes on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/RunLoop.h"

class KZRecognizeHttpRequest;
class KZSerialQueue;
class Recorder;

// The recognizer's delegate. Every callback is optional (empty by default).
class KZSpeechRecognizerDelegate {
public:
    virtual ~KZSpeechRecognizerDelegate() = default;
    // On the recognizer queue, after the recorder is prepared: milliseconds to wait before
    // recording starts.
    virtual int onRecordPrepared() { return 0; }
    virtual void onRecordStart() {}
    virtual void onRecordStop() {}
    // The result list so far, after a partial answer with texts.
    virtual void onPartResults(const std::vector<std::string>& results) {}
    // The result list after the final answer; nothing when the recording was cancelled.
    virtual void onResults(const std::optional<std::vector<std::string>>& results) {}
    // After every answer with texts, every failure and a cancel.
    virtual void onTotalResultsWithError(const std::optional<std::vector<std::string>>& results,
                                         const std::optional<NSError>& error) {}
    // A failure after at least one answer with texts; the error is always empty.
    virtual void onQuitQuietlyWithError(const std::vector<std::string>& results, const std::optional<NSError>& error) {}
    // A failure before any answer with texts.
    virtual void onError(const NSError& error) {}
};

// A delegate that also wants the input level (0 to 100) at every screen refresh while
// recording. Implementing it adds a second level-meter tick: two values per refresh.
class KZSpeechRecognizerVolumeDelegate {
public:
    virtual ~KZSpeechRecognizerVolumeDelegate() = default;
    virtual void onUpdateVolumn(int volume) = 0;
};

class KZSpeechRecognizer : public NSObject {
public:
    // Error names and codes.
    static constexpr const char* ERROR_NETWORK_STATUS_CODE = "ERROR_NETWORK_STATUS_CODE";
    static constexpr const char* ERROR_SPEECH_TIMEOUT = "ERROR_SPEECH_TIMEOUT";
    static constexpr const char* ERROR_NO_MATCH = "ERROR_NO_MATCH";
    static constexpr const char* ERROR_RECOGNIZER_BUSY = "ERROR_RECOGNIZER_BUSY";
    static constexpr const char* ERROR_NETWORK_UNAVAILABLE = "ERROR_NETWORK_UNAVAILABLE";
    static constexpr int kChunkBytes = 3000;
    static constexpr double kRecognizeTimeout = 15.0;
    static constexpr double kIdleDelay = 0.25;
    static constexpr double kStartWait = 0.3;

    // The single recognizer, made on first use (safe from any thread).
    static std::shared_ptr<KZSpeechRecognizer> sharedSpeechRecognizer();
    // Makes the shared recognizer; null when there already is one.
    static std::shared_ptr<KZSpeechRecognizer> init();

    void start(const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate);
    // Ends recording; what was recorded is recognised. Only while recording.
    void stop();
    // Ends recording without recognition and abandons the chunk requests.
    void cancel();
    // Like cancel(), and marks the recognition cancelled (state 3).
    void cancelRecognize();
    // Replaces the delegate (not owned); null silences every callback.
    void setDelegate(const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate);
    std::shared_ptr<KZSpeechRecognizerDelegate> delegate() const;
    // Also writes each recording to "recordedFile.wav" in the temporary folder.
    void setEnableRecordFile(bool enable);
    static void setEnableRecordFileForShared(bool enable);
    // The input level from 0 to 100.
    int volume() const;
    int currentStatus() const { return currentStatus_.load(); }

    // Tests: ends whatever runs without callbacks, waits for the recognizer's threads and
    // forgets the delegate and the settings.
    static void resetForTesting();
    // Tests: waits (wall time, without running the main run loop) until the recognizer queue has
    // finished what was posted to it.
    bool waitUntilQueueIdleForTesting(double wallTimeout = 10) const;
    const std::shared_ptr<Recorder>& recorder() const { return recorder_; }

    KZSpeechRecognizer();
    ~KZSpeechRecognizer() override;

    struct Recognition;

private:
    using RecognitionPtr = std::shared_ptr<Recognition>;
    using Results = std::vector<std::string>;

    bool isCurrent(const RecognitionPtr& rec) const;
    RecognitionPtr current() const;
    // Runs `step` on the main queue if the recognizer lives and `rec` is still the current
    // recognition then.
    void onMain(const RecognitionPtr& rec, std::function<void(KZSpeechRecognizer&)> step);
    void beginPendingStart();
    void startRecognition(const RecognitionPtr& rec, const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate);
    void stopRecognition();
    void cancelRecognition(const RecognitionPtr& rec, bool markCancelled);
    void abandon(const RecognitionPtr& rec);
    void setIdleLater(const RecognitionPtr& rec);
    void setIdle(const RecognitionPtr& rec);
    void updateVolume();
    void stopVolumeTimers(Recognition& rec);
    void restartRecognizeTimer(const RecognitionPtr& rec);
    void stopRecognizeTimer(Recognition& rec);
    void recognizeTimeout(const RecognitionPtr& rec);
    void cancelRequests(Recognition& rec);

    // Audio thread.
    void voicedAudio(const RecognitionPtr& rec, const std::vector<uint8_t>* data);
    void appendEncodedDataIsLast(const RecognitionPtr& rec, const std::vector<uint8_t>& data, bool isLast);
    // Inside a call holding the recognition's encoding state.
    struct Encoding;
    void postRequestWithDataIsLast(const RecognitionPtr& rec, Encoding& encoding, std::vector<uint8_t> data,
                                   bool isLast);
    void postFullChunks(const RecognitionPtr& rec, Encoding& encoding);
    // Main thread.
    void recordComplete(const RecognitionPtr& rec, int status);
    // Request threads.
    void chunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request);
    void lastChunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request);
    // `partial`: the results of a partial answer, which leave the recognition time-out running.
    void setResultsWithError(const RecognitionPtr& rec, const std::optional<Results>& results,
                             const std::optional<NSError>& error, bool partial = false);
    void failAfterTexts(const RecognitionPtr& rec);

    std::shared_ptr<Recorder> recorder_;
    std::unique_ptr<KZSerialQueue> operationQueue_;
    std::atomic<int> currentStatus_{0};
    std::atomic<bool> saveRecordFile_{false};
    const bool isAutoStop_ = true;
    const bool isContinue_ = true;

    // The delegate and the current recognition: set on the main thread and the recognizer
    // queue, read by every thread that reports.
    struct Bindings {
        std::weak_ptr<KZSpeechRecognizerDelegate> delegate;
        RecognitionPtr current;
    };
    yv::Locked<Bindings> bindings_;

    // Main thread only.
    bool startPending_ = false;
    bool stopPending_ = false;
    RecognitionPtr pending_;
    std::weak_ptr<KZSpeechRecognizerDelegate> pendingDelegate_;
    yv::RunLoop::TaskId pendingDeadline_ = 0;
};
