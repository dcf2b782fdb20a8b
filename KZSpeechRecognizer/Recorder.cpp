/*
 * Runs microphone recordings on an audio queue and ties together three threads: callers, the audio
 * thread and the main thread. A start builds a Recording under the state lock and makes it
 * current; the queue's callback then feeds buffers through handleBuffer to the file, the detector
 * and the delegate. The various ways to end a recording meet in stop, which detaches the current
 * Recording under the lock, posts the report to the main thread and tears the queue down outside
 * the lock.
 */
#include "KZSpeechRecognizer/Recorder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "KZSpeechRecognizer/KZRecognizerVadDetector.h"
#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WeakBind.h"

namespace {
constexpr int kBufferCount = 10;
constexpr double kBufferSeconds = 0.1;
constexpr double kMaxSeconds = 30.0;
}  // namespace

// What belongs to one recording. The audio thread uses the detector and the file without a
// lock: the recorder lets go of them only after the queue has handed back its last buffer.
struct Recorder::Recording {
    std::shared_ptr<AudioQueue> queue;
    std::shared_ptr<KZRecognizerRecorderDelegate> delegate;
    std::unique_ptr<KZRecognizerVadDetector> detector;
    std::unique_ptr<AudioFile> file;
    int64_t recordPacket = 0;
    // Set by the stopping thread and read by the audio thread, which from then on treats buffers
    // as the final flush.
    std::atomic<bool> stopped{false};
    bool autoStop = true;
    int sampleRate = 16000;
    int channel = 1;
};

std::shared_ptr<Recorder> Recorder::initDefault() { return std::make_shared<Recorder>(); }

Recorder::Recorder() = default;

Recorder::~Recorder() {
    // Moving the recording out under the lock and disposing of the queue outside it keeps the lock
    // free for a callback that is still running.
    auto rec = state_.withLocked([](State& s) { return std::move(s.current); });
    if (rec) {
        rec->stopped = true;
        if (rec->queue) rec->queue->dispose(true);
    }
}

bool Recorder::mIsRunning() const {
    return state_.withLocked([](const State& s) { return s.mIsRunning; });
}

// Changes only the flag, not the queue; while it is false the level meter reads 0.
void Recorder::setMIsRunning(bool running) {
    state_.withLocked([&](State& s) { s.mIsRunning = running; });
}

bool Recorder::mIsPrepared() const {
    return state_.withLocked([](const State& s) { return s.mIsPrepared; });
}

int Recorder::mStatus() const {
    return state_.withLocked([](const State& s) { return s.mStatus; });
}

AudioStreamBasicDescription Recorder::recordFormat() const {
    return state_.withLocked([](const State& s) { return s.mRecordForm; });
}

std::string Recorder::recordFilePath() const {
    return state_.withLocked(
        [](const State& s) { return s.mFileName.empty() ? std::string() : yv::Sandbox::tmp() + "/" + s.mFileName; });
}

// The caller holds the state lock. For PCM a packet is one frame, so two channels give 2 × 2 = 4
// bytes per packet; other formats keep zero sizes.
void Recorder::SetupAudioFormat(State& s, uint32_t formatID) const {
    const auto channels = static_cast<uint32_t>(channel_.load());
    auto& form = s.mRecordForm;
    form = AudioStreamBasicDescription{};
    form.mSampleRate = sampleRate_;
    form.mChannelsPerFrame = channels;
    form.mFormatID = formatID;
    if (formatID == kAudioFormatLinearPCM) {
        form.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        form.mBitsPerChannel = 16;
        form.mBytesPerPacket = form.mBytesPerFrame = 2 * channels;
        form.mFramesPerPacket = 1;
    }
}

// Called with the state lock held. The channel count is read here, so a setChannel after
// preparation takes effect only once a stop has cleared mIsPrepared.
void Recorder::doPrepareRecord(State& s) const {
    SetupAudioFormat(s, kAudioFormatLinearPCM);
    auto session = AVAudioSession::sharedInstance();
    session->setCategory(AVAudioSessionCategoryPlayAndRecord);
    session->setOverrideCategoryEnableBluetoothInput(true);
    s.mIsPrepared = true;
}

bool Recorder::PrepareRecord() {
    state_.withLocked([&](State& s) {
        if (!s.mIsPrepared) doPrepareRecord(s);
    });
    return true;
}

// For 0.1 seconds of 16000 Hz stereo PCM this gives 1600 frames × 4 bytes = 6400 bytes.
uint32_t Recorder::ComputeRecordBufferSizeWithSeconds(const AudioStreamBasicDescription& format, double seconds) {
    const auto frames = static_cast<uint32_t>(std::ceil(seconds * format.mSampleRate));
    if (format.mBytesPerFrame > 0) return frames * format.mBytesPerFrame;
    // Formats without a fixed frame size are sized by packets (not used for linear PCM).
    uint32_t packets = format.mFramesPerPacket > 0 ? std::max(1u, frames / format.mFramesPerPacket) : frames;
    return packets * std::max(1u, format.mBytesPerPacket);
}

bool Recorder::StartRecordWithCFStringRefIsAutoStop(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate,
                                                    const std::optional<std::string>& fileName, bool isAutoStop) {
    // The audio thread's buffers reach the recorder while it lives; a recorder that is going away
    // hands the recording's delegate the final flush instead.
    auto toRecorder = yv::weakBind(this, [](Recorder& self, const std::shared_ptr<Recording>& rec, AudioQueue& queue,
                                            AudioQueueBuffer* buffer, uint32_t packets) {
        self.handleBuffer(rec, buffer, packets, queue);
        return true;
    });
    state_.withLocked([&](State& s) {
        isAutoStop_ = isAutoStop;
        // A null delegate does not clear the field: a delegate still waiting for its report is
        // used again.
        if (delegate) s.recordDelegate = delegate;
        if (!s.mIsPrepared) doPrepareRecord(s);

        auto rec = std::make_shared<Recording>();
        rec->delegate = s.recordDelegate;
        rec->autoStop = isAutoStop;
        rec->sampleRate = sampleRate_;
        rec->channel = static_cast<int>(s.mRecordForm.mChannelsPerFrame);
        // The callback holds the Recording itself rather than looking up the current one, so late
        // buffers still find their own detector, file and delegate.
        rec->queue = AudioQueue::newInput(
            s.mRecordForm, [toRecorder, rec](AudioQueue& queue, AudioQueueBuffer* buffer, double, uint32_t packets) {
                if (!toRecorder(rec, queue, buffer, packets) && rec->delegate)
                    rec->delegate->onGetVadDataSampleRateChannel(nullptr, 0, 0);
            });
        if (rec->queue) {
            // The queue's own description replaces the requested one before the buffer size, the
            // detector and the file are derived from it, so that all three agree.
            s.mRecordForm = rec->queue->streamDescription();
            const uint32_t bytes = ComputeRecordBufferSizeWithSeconds(s.mRecordForm, kBufferSeconds);
            for (int i = 0; i < kBufferCount; ++i) rec->queue->enqueueBuffer(rec->queue->allocateBuffer(bytes));
        }
        s.mIsRunning = true;
        s.mIsStopped = false;
        // The detector and the file must exist before the queue starts, because handleBuffer uses
        // the detector without a null check.
        rec->detector = KZRecognizerVadDetector::initWithFormat(s.mRecordForm);
        if (fileName) {
            s.mFileName = *fileName;
            rec->file = AudioFile::createCAF(yv::Sandbox::tmp() + "/" + s.mFileName, s.mRecordForm);
        }
        s.current = rec;
        if (rec->queue) {
            rec->queue->start();
            rec->queue->setLevelMeteringEnabled(true);
        }
    });
    CopyEncoderCookieToFile();
    return true;
}

void Recorder::CopyEncoderCookieToFile() {
    // Linear PCM has no magic cookie, so there is never one to copy; the step stays for formats
    // that have one.
}

// Runs on the audio thread for each buffer the queue delivers. A buffer goes back to the queue
// only at the end, so the early returns take it out of circulation.
void Recorder::handleBuffer(const std::shared_ptr<Recording>& rec, AudioQueueBuffer* buffer, uint32_t packets,
                            AudioQueue& queue) {
    if (rec->stopped) {
        // A buffer delivered while or after the queue stops: the final flush.
        if (rec->delegate) rec->delegate->onGetVadDataSampleRateChannel(nullptr, 0, 0);
        return;
    }
    // The sample time divided by the rate gives seconds: 480000 / 16000 = 30 is still within the
    // limit. The buffer that finds the limit passed is neither written nor analysed.
    if (auto t = queue.currentSampleTime(); t && *t / rec->sampleRate > kMaxSeconds) {
        stopIfCurrent(rec, 0, 0);
        return;
    }
    if (packets > 0) {
        if (rec->file) {
            // recordPacket is the file position of this buffer's first packet, so it advances only
            // after the write.
            rec->file->writePackets(rec->recordPacket, packets, buffer->mAudioData.data());
            rec->recordPacket += packets;
        }
        // Only the first mAudioDataByteSize bytes hold audio; the rest of the buffer's capacity
        // must not reach the detector.
        std::vector<uint8_t> bytes(buffer->mAudioData.begin(), buffer->mAudioData.begin() + buffer->mAudioDataByteSize);
        int result = 0;
        auto voiced = rec->detector->appendVadDataResultIsAutoStop(bytes, result, rec->autoStop);
        // Voiced audio is handed over before the result is checked, so the delegate gets the last
        // speech ahead of the stop.
        if (voiced && !voiced->empty() && rec->delegate)
            rec->delegate->onGetVadDataSampleRateChannel(&*voiced, rec->sampleRate, rec->channel);
        if (result == 1 || result == 2) {
            stopIfCurrent(rec, 1, 0);
            return;
        }
    }
    // Checked again because another thread may have stopped the recording while this buffer was
    // being processed.
    if (!rec->stopped) queue.enqueueBuffer(buffer);
}

void Recorder::stopIfCurrent(const std::shared_ptr<Recording>& rec, int stopReason, int errorCode) {
    stop(rec.get(), nullptr, stopReason, errorCode);
}

void Recorder::StopRecordOfDelegateWithError(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate,
                                             int stopReason, int errorCode) {
    // A null delegate must be refused here, since stop takes a null expectation to mean whichever
    // recording is current.
    if (delegate) stop(nullptr, delegate.get(), stopReason, errorCode);
}

void Recorder::StopRecordWithError(int stopReason, int errorCode) { stop(nullptr, nullptr, stopReason, errorCode); }

// The caller holds the state lock and has checked that the delegate is set. Posting lets the
// report run later without that lock, so the delegate may call back into the recorder.
void Recorder::postReport(const State& s, int status, int stopReason, int errorCode, bool onlyIfStillSet) {
    // The report goes to the delegate of this moment, never to one that a later start put in its
    // place; a repeated report only while that delegate is still set when it runs.
    yv::RunLoop::main().post(yv::weakBind(this, [target = s.recordDelegate, status, stopReason, errorCode,
                                                 onlyIfStillSet](Recorder& self) {
        const bool stillSet = self.state_.withLocked([&](const State& now) { return now.recordDelegate == target; });
        if (onlyIfStillSet && !stillSet) return;
        target->recordCompleteWithStatusStopReasonErrorCode(status, stopReason, errorCode);
        self.state_.withLocked([&](State& now) {
            // The callback may have started a recording with another delegate, which must not be
            // cleared.
            if (now.recordDelegate == target) now.recordDelegate.reset();
        });
    }));
}

// Null expectations match anything. The first stop after a start fixes the status; later ones can
// only repeat it.
void Recorder::stop(const Recording* expected, const KZRecognizerRecorderDelegate* expectedDelegate, int stopReason,
                    int errorCode) {
    auto rec = state_.withLocked([&](State& s) -> std::shared_ptr<Recording> {
        // A stop meant for one recording leaves any other alone.
        if (expected && s.current.get() != expected) return nullptr;
        // The delegate of the last recording started (kept after a stop without a report).
        if (expectedDelegate && s.recordDelegate.get() != expectedDelegate) return nullptr;
        if (!s.mIsStopped) {
            s.mIsStopped = true;
            if (stopReason == 104) {
                s.mStatus = 104;
            } else {
                // Reasons 0 and 1 become status 2, while 100, for example, stays 100.
                s.mStatus = stopReason == 0 || stopReason == 1 ? 2 : stopReason;
                if (s.recordDelegate) postReport(s, s.mStatus, stopReason, errorCode, false);
            }
        } else if (stopReason != 104 && s.recordDelegate) {
            // After a stop with 104 the delegate is still set, so a following stop with reason 0
            // reports status 104 with stop reason 0.
            postReport(s, s.mStatus, stopReason, errorCode, true);
        }
        // Taking the recording out under the lock means that just one caller tears it down; a
        // concurrent stop gets null and returns below.
        auto stopped = std::move(s.current);
        // Must be set before the queue is stopped, so that buffers handed back by the stop take
        // the flush path and leave the detector alone.
        if (stopped) stopped->stopped = true;
        s.mIsRunning = false;
        s.mIsPrepared = false;
        return stopped;
    });
    if (!rec) return;
    // Outside the lock: the audio thread may need it for its last buffer. From another thread
    // stop() returns after that buffer; from the audio thread itself the callback no longer uses
    // the detector or the file once it has asked for the stop.
    if (rec->queue) rec->queue->stop(true);
    rec->detector.reset();
    CopyEncoderCookieToFile();
    if (rec->file) rec->file->close();
    if (rec->queue) rec->queue->dispose(true);
}

// The lock is held only to copy the pointer; the shared ownership keeps the queue alive while its
// meter is read. Only the first channel's levels are used.
void Recorder::CurrentLevelMeterWithPeakPower(float& averagePower, float& peakPower) const {
    averagePower = peakPower = 0;
    auto rec = state_.withLocked([](const State& s) -> std::shared_ptr<Recording> {
        if (s.mIsStopped || !s.mIsRunning) return nullptr;
        return s.current;
    });
    if (!rec || !rec->queue) return;
    auto levels = rec->queue->currentLevelMeter();
    if (levels.empty()) return;
    averagePower = levelForDecibels(levels[0].mAveragePower);
    peakPower = levelForDecibels(levels[0].mPeakPower);
}

// The table is built once, in steps of 80 / 399 ≈ 0.2 dB. For −20 dB the index is floor(99.75) =
// 99, whose amplitude of about 0.102 gives a level of about 0.32 after the square root.
float Recorder::levelForDecibels(float decibels) {
    constexpr double kMinDb = -80.0;
    constexpr int kEntries = 400;
    static const std::array<float, kEntries> table = [] {
        std::array<float, kEntries> t{};
        const double step = -kMinDb / (kEntries - 1);
        const double minAmp = std::pow(10.0, 0.05 * kMinDb);
        for (int i = 0; i < kEntries; ++i) {
            double amp = std::pow(10.0, 0.05 * (-i * step));
            t[static_cast<size_t>(i)] = static_cast<float>(std::pow((amp - minAmp) / (1.0 - minAmp), 0.5));
        }
        return t;
    }();
    // Written as a negation so that NaN also gives 0 instead of reaching the index conversion.
    if (!(decibels >= kMinDb)) return 0;
    if (decibels >= 0) return 1;
    int index = static_cast<int>(std::floor(decibels * ((kEntries - 1) / kMinDb)));
    return table[static_cast<size_t>(std::clamp(index, 0, kEntries - 1))];
}
