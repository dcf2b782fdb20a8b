#include "KZSpeechRecognizer/Recorder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "KZSpeechRecognizer/KZRecognizerVadDetector.h"
#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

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
    std::atomic<bool> stopped{false};
    bool autoStop = true;
    int sampleRate = 16000;
    int channel = 1;
};

std::shared_ptr<Recorder> Recorder::initDefault() { return std::make_shared<Recorder>(); }

Recorder::Recorder() = default;

Recorder::~Recorder() {
    std::shared_ptr<Recording> rec;
    {
        std::lock_guard lk(mu_);
        rec = std::move(current_);
    }
    if (rec) {
        rec->stopped = true;
        if (rec->queue) rec->queue->dispose(true);
    }
}

bool Recorder::mIsRunning() const {
    std::lock_guard lk(mu_);
    return mIsRunning_;
}

void Recorder::setMIsRunning(bool running) {
    std::lock_guard lk(mu_);
    mIsRunning_ = running;
}

bool Recorder::mIsPrepared() const {
    std::lock_guard lk(mu_);
    return mIsPrepared_;
}

int Recorder::mStatus() const {
    std::lock_guard lk(mu_);
    return mStatus_;
}

AudioStreamBasicDescription Recorder::recordFormat() const {
    std::lock_guard lk(mu_);
    return mRecordForm_;
}

std::string Recorder::recordFilePath() const {
    std::lock_guard lk(mu_);
    return mFileName_.empty() ? std::string() : yv::Sandbox::tmp() + "/" + mFileName_;
}

void Recorder::SetupAudioFormat(uint32_t formatID) {
    // Called with the lock held (from doPrepareRecord).
    const auto channels = static_cast<uint32_t>(channel_.load());
    mRecordForm_ = AudioStreamBasicDescription{};
    mRecordForm_.mSampleRate = sampleRate_;
    mRecordForm_.mChannelsPerFrame = channels;
    mRecordForm_.mFormatID = formatID;
    if (formatID == kAudioFormatLinearPCM) {
        mRecordForm_.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        mRecordForm_.mBitsPerChannel = 16;
        mRecordForm_.mBytesPerPacket = mRecordForm_.mBytesPerFrame = 2 * channels;
        mRecordForm_.mFramesPerPacket = 1;
    }
}

void Recorder::doPrepareRecord() {
    SetupAudioFormat(kAudioFormatLinearPCM);
    auto session = AVAudioSession::sharedInstance();
    session->setCategory(AVAudioSessionCategoryPlayAndRecord);
    session->setOverrideCategoryEnableBluetoothInput(true);
    mIsPrepared_ = true;
}

bool Recorder::PrepareRecord() {
    std::lock_guard lk(mu_);
    if (!mIsPrepared_) doPrepareRecord();
    return true;
}

uint32_t Recorder::ComputeRecordBufferSizeWithSeconds(const AudioStreamBasicDescription& format, double seconds) {
    const auto frames = static_cast<uint32_t>(std::ceil(seconds * format.mSampleRate));
    if (format.mBytesPerFrame > 0) return frames * format.mBytesPerFrame;
    // Formats without a fixed frame size are sized by packets (not used for linear PCM).
    uint32_t packets = format.mFramesPerPacket > 0 ? std::max(1u, frames / format.mFramesPerPacket) : frames;
    return packets * std::max(1u, format.mBytesPerPacket);
}

bool Recorder::StartRecordWithCFStringRefIsAutoStop(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate,
                                                    const std::optional<std::string>& fileName, bool isAutoStop) {
    std::lock_guard lk(mu_);
    isAutoStop_ = isAutoStop;
    if (delegate) recordDelegate_ = delegate;
    if (!mIsPrepared_) doPrepareRecord();

    auto rec = std::make_shared<Recording>();
    rec->delegate = recordDelegate_;
    rec->autoStop = isAutoStop;
    rec->sampleRate = sampleRate_;
    rec->channel = static_cast<int>(mRecordForm_.mChannelsPerFrame);
    std::weak_ptr<Recorder> weakSelf = std::static_pointer_cast<Recorder>(shared_from_this());
    rec->queue = AudioQueue::newInput(
        mRecordForm_, [weakSelf, rec](AudioQueue& queue, AudioQueueBuffer* buffer, double, uint32_t packets) {
            if (auto self = weakSelf.lock()) {
                self->handleBuffer(rec, buffer, packets, queue);
            } else if (rec->delegate) {
                rec->delegate->onGetVadDataSampleRateChannel(nullptr, 0, 0);
            }
        });
    if (rec->queue) {
        mRecordForm_ = rec->queue->streamDescription();
        const uint32_t bytes = ComputeRecordBufferSizeWithSeconds(mRecordForm_, kBufferSeconds);
        for (int i = 0; i < kBufferCount; ++i) rec->queue->enqueueBuffer(rec->queue->allocateBuffer(bytes));
    }
    mIsRunning_ = true;
    mIsStopped_ = false;
    rec->detector = KZRecognizerVadDetector::initWithFormat(mRecordForm_);
    if (fileName) {
        mFileName_ = *fileName;
        rec->file = AudioFile::createCAF(yv::Sandbox::tmp() + "/" + mFileName_, mRecordForm_);
    }
    current_ = rec;
    if (rec->queue) {
        rec->queue->start();
        rec->queue->setLevelMeteringEnabled(true);
    }
    CopyEncoderCookieToFile();
    return true;
}

void Recorder::CopyEncoderCookieToFile() {
    // Linear PCM has no magic cookie, so there is never one to copy; the step stays for formats
    // that have one.
}

void Recorder::handleBuffer(const std::shared_ptr<Recording>& rec, AudioQueueBuffer* buffer, uint32_t packets,
                            AudioQueue& queue) {
    if (rec->stopped) {
        // A buffer delivered while or after the queue stops: the final flush.
        if (rec->delegate) rec->delegate->onGetVadDataSampleRateChannel(nullptr, 0, 0);
        return;
    }
    if (auto t = queue.currentSampleTime(); t && *t / rec->sampleRate > kMaxSeconds) {
        stopIfCurrent(rec, 0, 0);
        return;
    }
    if (packets > 0) {
        if (rec->file) {
            rec->file->writePackets(rec->recordPacket, packets, buffer->mAudioData.data());
            rec->recordPacket += packets;
        }
        std::vector<uint8_t> bytes(buffer->mAudioData.begin(), buffer->mAudioData.begin() + buffer->mAudioDataByteSize);
        int result = 0;
        auto voiced = rec->detector->appendVadDataResultIsAutoStop(bytes, result, rec->autoStop);
        if (voiced && !voiced->empty() && rec->delegate)
            rec->delegate->onGetVadDataSampleRateChannel(&*voiced, rec->sampleRate, rec->channel);
        if (result == 1 || result == 2) {
            stopIfCurrent(rec, 1, 0);
            return;
        }
    }
    if (!rec->stopped) queue.enqueueBuffer(buffer);
}

void Recorder::stopIfCurrent(const std::shared_ptr<Recording>& rec, int stopReason, int errorCode) {
    stop(rec.get(), nullptr, stopReason, errorCode);
}

void Recorder::StopRecordOfDelegateWithError(const std::shared_ptr<KZRecognizerRecorderDelegate>& delegate,
                                             int stopReason, int errorCode) {
    if (delegate) stop(nullptr, delegate.get(), stopReason, errorCode);
}

void Recorder::StopRecordWithError(int stopReason, int errorCode) { stop(nullptr, nullptr, stopReason, errorCode); }

void Recorder::postReport(int status, int stopReason, int errorCode, bool onlyIfStillSet) {
    // Called with the lock held. The report goes to the delegate of this moment, never to one
    // that a later start put in its place; a repeated report only while that delegate is still
    // set when it runs.
    std::weak_ptr<Recorder> weakSelf = std::static_pointer_cast<Recorder>(shared_from_this());
    std::shared_ptr<KZRecognizerRecorderDelegate> target = recordDelegate_;
    yv::RunLoop::main().post([weakSelf, target, status, stopReason, errorCode, onlyIfStillSet] {
        auto self = weakSelf.lock();
        if (!self) return;
        {
            std::lock_guard lk(self->mu_);
            if (onlyIfStillSet && self->recordDelegate_ != target) return;
        }
        target->recordCompleteWithStatusStopReasonErrorCode(status, stopReason, errorCode);
        std::lock_guard lk(self->mu_);
        if (self->recordDelegate_ == target) self->recordDelegate_.reset();
    });
}

void Recorder::stop(const Recording* expected, const KZRecognizerRecorderDelegate* expectedDelegate, int stopReason,
                    int errorCode) {
    std::shared_ptr<Recording> rec;
    {
        std::lock_guard lk(mu_);
        // A stop meant for one recording leaves any other alone.
        if (expected && current_.get() != expected) return;
        // The delegate of the last recording started (kept after a stop without a report).
        if (expectedDelegate && recordDelegate_.get() != expectedDelegate) return;
        if (!mIsStopped_) {
            mIsStopped_ = true;
            if (stopReason == 104) {
                mStatus_ = 104;
            } else {
                mStatus_ = stopReason == 0 || stopReason == 1 ? 2 : stopReason;
                if (recordDelegate_) postReport(mStatus_, stopReason, errorCode, false);
            }
        } else if (stopReason != 104 && recordDelegate_) {
            postReport(mStatus_, stopReason, errorCode, true);
        }
        rec = std::move(current_);
        if (rec) rec->stopped = true;
        mIsRunning_ = false;
        mIsPrepared_ = false;
    }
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

void Recorder::CurrentLevelMeterWithPeakPower(float& averagePower, float& peakPower) const {
    averagePower = peakPower = 0;
    std::shared_ptr<Recording> rec;
    {
        std::lock_guard lk(mu_);
        if (mIsStopped_ || !mIsRunning_) return;
        rec = current_;
    }
    if (!rec || !rec->queue) return;
    auto levels = rec->queue->currentLevelMeter();
    if (levels.empty()) return;
    averagePower = levelForDecibels(levels[0].mAveragePower);
    peakPower = levelForDecibels(levels[0].mPeakPower);
}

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
    if (!(decibels >= kMinDb)) return 0;
    if (decibels >= 0) return 1;
    int index = static_cast<int>(std::floor(decibels * ((kEntries - 1) / kMinDb)));
    return table[static_cast<size_t>(std::clamp(index, 0, kEntries - 1))];
}
