#include "platform/clients/AudioQueue.h"

#include <cmath>
#include <deque>
#include <thread>

#include "platform/clients/Microphone.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"

struct AudioQueue::State {
    // Set before the queue is handed out, read-only afterwards.
    AudioStreamBasicDescription format;

    struct Shared {
        // Until the recording thread takes it (or a stop before any start drops it).
        InputCallback callback;
        std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
        std::deque<AudioQueueBuffer*> enqueued;
        std::shared_ptr<yv::Microphone::Capture> capture;
        bool started = false;
        bool stopping = false;
        bool finished = false;  // the thread has handed back its last buffer (or never ran)
        bool disposed = false;
        std::thread::id worker;
        double sampleTime = 0;
        bool metering = false;
        std::vector<AudioQueueLevelMeterState> levels;
    };
    // Shared between the caller's thread, the recording thread and the callback (on it).
    yv::Locked<Shared> shared;
};

namespace {
float powerDB(double meanSquare) {
    if (meanSquare <= 0) return -160.0f;
    return static_cast<float>(std::max(-160.0, 10.0 * std::log10(meanSquare / (32768.0 * 32768.0))));
}
}  // namespace

std::shared_ptr<AudioQueue> AudioQueue::newInput(const AudioStreamBasicDescription& format, InputCallback callback,
                                                 OSStatus* status) {
    bool supported = format.mFormatID == kAudioFormatLinearPCM &&
                     (format.mFormatFlags & kAudioFormatFlagIsSignedInteger) && format.mBitsPerChannel == 16 &&
                     (format.mChannelsPerFrame == 1 || format.mChannelsPerFrame == 2) &&
                     format.mSampleRate == yv::Microphone::kSampleRate && format.mFramesPerPacket == 1 &&
                     format.mBytesPerFrame == 2 * format.mChannelsPerFrame && callback;
    if (status) *status = supported ? noErr : kAudioFormatUnsupportedDataFormatError;
    if (!supported) return nullptr;
    auto q = std::shared_ptr<AudioQueue>(new AudioQueue());
    q->state_ = std::make_shared<State>();
    q->state_->format = format;
    q->state_->format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    q->state_->format.mBytesPerPacket = format.mBytesPerFrame;
    q->state_->shared.withLocked([&](State::Shared& shared) { shared.callback = std::move(callback); });
    return q;
}

AudioQueue::~AudioQueue() {
    if (state_) dispose(true);
}

AudioStreamBasicDescription AudioQueue::streamDescription() const { return state_->format; }

AudioQueueBuffer* AudioQueue::allocateBuffer(uint32_t capacityBytes) {
    return state_->shared.withLocked([&](State::Shared& shared) -> AudioQueueBuffer* {
        if (shared.disposed) return nullptr;
        auto b = std::make_unique<AudioQueueBuffer>();
        b->mAudioDataBytesCapacity = capacityBytes;
        b->mAudioData.assign(capacityBytes, 0);
        shared.buffers.push_back(std::move(b));
        return shared.buffers.back().get();
    });
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
    // The recording thread, waiting for a buffer, hears of it as the call ends.
    return state_->shared.withLocked([&](State::Shared& shared) {
        if (shared.disposed) return kAudioQueueErr_InvalidQueue;
        if (!buffer || shared.stopping) return noErr;  // a stopped queue records no more
        shared.enqueued.push_back(buffer);
        return noErr;
    });
}

OSStatus AudioQueue::start() {
    auto st = state_;
    const OSStatus refused = st->shared.withLocked([](State::Shared& shared) -> OSStatus {
        if (shared.disposed) return kAudioQueueErr_InvalidQueue;
        if (shared.started || shared.stopping) return noErr;
        shared.started = true;
        shared.capture = yv::Microphone::open();
        return 1;
    });
    if (refused != 1) return refused;
    // The thread keeps the queue's state (and the callback's target) alive until it ends.
    yv::runInBackground([st] {
        using Shared = State::Shared;
        // The thread's own from here: the callback (called with no lock held) and the capture
        // (which closes itself when stopped).
        InputCallback callback;
        std::shared_ptr<yv::Microphone::Capture> capture;
        st->shared.withLocked([&](Shared& shared) {
            shared.worker = std::this_thread::get_id();
            callback = std::move(shared.callback);
            capture = shared.capture;
        });
        const uint32_t frameBytes = st->format.mBytesPerFrame;
        const uint32_t channels = st->format.mChannelsPerFrame;
        std::vector<int16_t> samples;
        AudioQueueBuffer* partial = nullptr;
        size_t partialCount = 0;

        auto deliver = [&](AudioQueueBuffer* buf, size_t count) {
            const double start = st->shared.withLocked([&](Shared& shared) {
                for (size_t i = 0; i < count; ++i)
                    for (uint32_t c = 0; c < channels; ++c) {
                        auto v = static_cast<uint16_t>(samples[i]);
                        size_t at = (i * channels + c) * 2;
                        buf->mAudioData[at] = static_cast<uint8_t>(v & 0xFF);
                        buf->mAudioData[at + 1] = static_cast<uint8_t>(v >> 8);
                    }
                buf->mAudioDataByteSize = static_cast<uint32_t>(count * frameBytes);
                const double at = shared.sampleTime;
                shared.sampleTime += static_cast<double>(count);
                if (count > 0) {
                    double sum = 0, peak = 0;
                    for (size_t i = 0; i < count; ++i) {
                        double s = samples[i];
                        sum += s * s;
                        peak = std::max(peak, std::abs(s));
                    }
                    AudioQueueLevelMeterState level{powerDB(sum / static_cast<double>(count)), powerDB(peak * peak)};
                    shared.levels.assign(channels, level);
                }
                return at;
            });
            yv::Microphone::noteCallbackRunning({}, true);
            // The callback gets a queue object sharing this state, so that it may stop the queue.
            AudioQueue view;
            view.state_ = st;
            callback(view, buf, start, static_cast<uint32_t>(count));
            view.state_.reset();
            yv::Microphone::noteCallbackRunning({}, false);
        };

        for (;;) {
            AudioQueueBuffer* buf = st->shared.withLockedWhen(
                [](const Shared& shared) { return shared.stopping || !shared.enqueued.empty(); },
                [](Shared& shared) -> AudioQueueBuffer* {
                    if (shared.stopping) return nullptr;
                    auto* front = shared.enqueued.front();
                    shared.enqueued.pop_front();
                    return front;
                });
            if (!buf) break;
            const size_t frames = buf->mAudioDataBytesCapacity / frameBytes;
            samples.assign(frames, 0);
            size_t got = capture->read(samples.data(), frames);
            if (got < frames) {  // stopped while this buffer was being filled
                partial = buf;
                partialCount = got;
                break;
            }
            deliver(buf, frames);
        }
        // The immediate stop hands back one buffer with what was captured since the last one.
        if (yv::Microphone::partialBufferOnStop()) {
            if (!partial) {
                partial = std::as_const(st->shared).withLocked([](const Shared& shared) {
                    return shared.enqueued.empty() ? nullptr : shared.enqueued.front();
                });
                partialCount = 0;
            }
            if (partial) deliver(partial, partialCount);
        }
        // A stop waiting for the thread hears of it as the call ends.
        st->shared.withLocked([](Shared& shared) {
            shared.enqueued.clear();
            shared.finished = true;
            shared.capture.reset();
        });
        // What the callback holds may own the queue itself: it goes here, outside the lock.
        callback = nullptr;
        capture.reset();
    });
    return noErr;
}

OSStatus AudioQueue::stop(bool) {
    auto st = state_;
    InputCallback released;  // what it holds goes outside the lock
    const bool wait = st->shared.withLocked([&](State::Shared& shared) {
        shared.stopping = true;
        if (!shared.started) {
            shared.finished = true;
            released = std::move(shared.callback);
            return false;
        }
        if (shared.capture) shared.capture->close();
        // From the callback itself the thread finishes after the callback returns.
        return std::this_thread::get_id() != shared.worker;
    });
    if (wait)
        st->shared.withLockedWhen([](const State::Shared& shared) { return shared.finished; }, [](State::Shared&) {});
    return noErr;
}

OSStatus AudioQueue::dispose(bool immediate) {
    stop(immediate);
    state_->shared.withLocked([](State::Shared& shared) { shared.disposed = true; });
    // Buffers go with the state, once the thread (if it is the caller) has let go of it.
    return noErr;
}

bool AudioQueue::isRunning() const {
    return state_->shared.withLocked([](const State::Shared& shared) { return shared.started && !shared.stopping; });
}

std::optional<double> AudioQueue::currentSampleTime() const {
    return state_->shared.withLocked([](const State::Shared& shared) -> std::optional<double> {
        if (!shared.started) return std::nullopt;
        return shared.sampleTime;
    });
}

void AudioQueue::setLevelMeteringEnabled(bool enabled) {
    state_->shared.withLocked([&](State::Shared& shared) { shared.metering = enabled; });
}

std::vector<AudioQueueLevelMeterState> AudioQueue::currentLevelMeter() const {
    return state_->shared.withLocked([](const State::Shared& shared) -> std::vector<AudioQueueLevelMeterState> {
        if (!shared.metering || shared.stopping) return {};
        return shared.levels;
    });
}
