#include "platform/clients/AudioQueue.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clients/Microphone.h"
#include "platform/foundation/RunLoop.h"

struct AudioQueue::State {
    std::mutex mu;
    std::condition_variable cv;
    AudioStreamBasicDescription format;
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

    bool onWorker() const { return std::this_thread::get_id() == worker; }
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
    q->state_->callback = std::move(callback);
    return q;
}

AudioQueue::~AudioQueue() {
    if (state_) dispose(true);
}

AudioStreamBasicDescription AudioQueue::streamDescription() const { return state_->format; }

AudioQueueBuffer* AudioQueue::allocateBuffer(uint32_t capacityBytes) {
    std::lock_guard lk(state_->mu);
    if (state_->disposed) return nullptr;
    auto b = std::make_unique<AudioQueueBuffer>();
    b->mAudioDataBytesCapacity = capacityBytes;
    b->mAudioData.assign(capacityBytes, 0);
    state_->buffers.push_back(std::move(b));
    return state_->buffers.back().get();
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
    {
        std::lock_guard lk(state_->mu);
        if (state_->disposed) return kAudioQueueErr_InvalidQueue;
        if (!buffer || state_->stopping) return noErr;  // a stopped queue records no more
        state_->enqueued.push_back(buffer);
    }
    state_->cv.notify_all();
    return noErr;
}

OSStatus AudioQueue::start() {
    auto st = state_;
    {
        std::lock_guard lk(st->mu);
        if (st->disposed) return kAudioQueueErr_InvalidQueue;
        if (st->started || st->stopping) return noErr;
        st->started = true;
        st->capture = yv::Microphone::open();
    }
    // The thread keeps the queue's state (and the callback's target) alive until it ends.
    yv::runInBackground([st] {
        {
            std::lock_guard lk(st->mu);
            st->worker = std::this_thread::get_id();
        }
        const uint32_t frameBytes = st->format.mBytesPerFrame;
        const uint32_t channels = st->format.mChannelsPerFrame;
        std::vector<int16_t> samples;
        AudioQueueBuffer* partial = nullptr;
        size_t partialCount = 0;

        auto deliver = [&](AudioQueueBuffer* buf, size_t count) {
            double start;
            {
                std::lock_guard lk(st->mu);
                for (size_t i = 0; i < count; ++i)
                    for (uint32_t c = 0; c < channels; ++c) {
                        auto v = static_cast<uint16_t>(samples[i]);
                        size_t at = (i * channels + c) * 2;
                        buf->mAudioData[at] = static_cast<uint8_t>(v & 0xFF);
                        buf->mAudioData[at + 1] = static_cast<uint8_t>(v >> 8);
                    }
                buf->mAudioDataByteSize = static_cast<uint32_t>(count * frameBytes);
                start = st->sampleTime;
                st->sampleTime += static_cast<double>(count);
                if (count > 0) {
                    double sum = 0, peak = 0;
                    for (size_t i = 0; i < count; ++i) {
                        double s = samples[i];
                        sum += s * s;
                        peak = std::max(peak, std::abs(s));
                    }
                    AudioQueueLevelMeterState level{powerDB(sum / static_cast<double>(count)), powerDB(peak * peak)};
                    st->levels.assign(channels, level);
                }
            }
            yv::Microphone::noteCallbackRunning({}, true);
            // The callback gets a queue object sharing this state, so that it may stop the queue.
            AudioQueue view;
            view.state_ = st;
            st->callback(view, buf, start, static_cast<uint32_t>(count));
            view.state_.reset();
            yv::Microphone::noteCallbackRunning({}, false);
        };

        for (;;) {
            AudioQueueBuffer* buf;
            {
                std::unique_lock lk(st->mu);
                st->cv.wait(lk, [&] { return st->stopping || !st->enqueued.empty(); });
                if (st->stopping) break;
                buf = st->enqueued.front();
                st->enqueued.pop_front();
            }
            const size_t frames = buf->mAudioDataBytesCapacity / frameBytes;
            samples.assign(frames, 0);
            size_t got = st->capture->read(samples.data(), frames);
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
                std::lock_guard lk(st->mu);
                if (!st->enqueued.empty()) partial = st->enqueued.front();
                partialCount = 0;
            }
            if (partial) deliver(partial, partialCount);
        }
        InputCallback released;
        {
            std::lock_guard lk(st->mu);
            st->enqueued.clear();
            st->finished = true;
            st->capture.reset();
            released = std::move(st->callback);
        }
        st->cv.notify_all();
        // What the callback holds may own the queue itself: let go of it outside the lock.
        released = nullptr;
    });
    return noErr;
}

OSStatus AudioQueue::stop(bool) {
    auto st = state_;
    std::unique_lock lk(st->mu);
    if (!st->started) {
        st->stopping = true;
        st->finished = true;
        InputCallback released = std::move(st->callback);
        lk.unlock();
        return noErr;
    }
    st->stopping = true;
    if (st->capture) st->capture->close();
    st->cv.notify_all();
    // From the callback itself the thread finishes after the callback returns.
    if (!st->onWorker()) st->cv.wait(lk, [&] { return st->finished; });
    return noErr;
}

OSStatus AudioQueue::dispose(bool immediate) {
    stop(immediate);
    std::lock_guard lk(state_->mu);
    state_->disposed = true;
    // Buffers go with the state, once the thread (if it is the caller) has let go of it.
    return noErr;
}

bool AudioQueue::isRunning() const {
    std::lock_guard lk(state_->mu);
    return state_->started && !state_->stopping;
}

std::optional<double> AudioQueue::currentSampleTime() const {
    std::lock_guard lk(state_->mu);
    if (!state_->started) return std::nullopt;
    return state_->sampleTime;
}

void AudioQueue::setLevelMeteringEnabled(bool enabled) {
    std::lock_guard lk(state_->mu);
    state_->metering = enabled;
}

std::vector<AudioQueueLevelMeterState> AudioQueue::currentLevelMeter() const {
    std::lock_guard lk(state_->mu);
    if (!state_->metering || state_->stopping) return {};
    return state_->levels;
}
