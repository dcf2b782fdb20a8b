#pragma once
// Input audio queues: the recording side of the platform's audio-queue facility.
//
// A queue records the microphone (yv::Microphone) as 16-kHz 16-bit linear PCM into the buffers
// its owner allocates and enqueues. Each filled buffer is handed to the input callback on the
// queue's own thread; the callback enqueues it again to keep recording. Stopping the queue
// (from any thread, also from inside the callback) ends recording: when stopped from another
// thread, stop() returns after the callback has returned for the last time. On a stop, one
// enqueued buffer comes back to the callback with the audio captured since the last full buffer
// (possibly none), as the platform's immediate stop did; Microphone::setPartialBufferOnStop
// lets tests leave it out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using OSStatus = int32_t;
inline constexpr OSStatus noErr = 0;
// 'fmt?': the format cannot be recorded.
inline constexpr OSStatus kAudioFormatUnsupportedDataFormatError = 0x666d743f;
// An operation on a queue that has been disposed of.
inline constexpr OSStatus kAudioQueueErr_InvalidQueue = -66671;

inline constexpr uint32_t kAudioFormatLinearPCM = 0x6c70636d;  // 'lpcm'
inline constexpr uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr uint32_t kAudioFormatFlagIsPacked = 1u << 3;

// The format of a stream (40 bytes, as the platform's structure).
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
};

struct AudioQueueBuffer {
    uint32_t mAudioDataBytesCapacity = 0;
    std::vector<uint8_t> mAudioData;  // capacity bytes; the first mAudioDataByteSize are filled
    uint32_t mAudioDataByteSize = 0;
};

// Level of one channel in decibels relative to full scale (-160 for digital silence).
struct AudioQueueLevelMeterState {
    float mAveragePower = -160;
    float mPeakPower = -160;
};

class AudioQueue {
public:
    // Called on the queue's thread with the filled buffer, the sample time of its first sample
    // and the number of packets (frames) in it.
    using InputCallback =
        std::function<void(AudioQueue& queue, AudioQueueBuffer* buffer, double startSampleTime, uint32_t packets)>;

    // A new input queue for `format` (16-bit signed linear PCM, 16000 Hz, one or two channels;
    // two channels carry the same samples). Null with `status` set for other formats.
    static std::shared_ptr<AudioQueue> newInput(const AudioStreamBasicDescription& format, InputCallback callback,
                                                OSStatus* status = nullptr);
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // The format as the queue records it.
    AudioStreamBasicDescription streamDescription() const;
    // A buffer owned by the queue (valid until the queue is disposed of).
    AudioQueueBuffer* allocateBuffer(uint32_t capacityBytes);
    OSStatus enqueueBuffer(AudioQueueBuffer* buffer);
    // Starts recording on the queue's own thread (a new capture of the microphone).
    OSStatus start();
    // Stops recording; see the file comment. Safe to call twice and from the callback.
    OSStatus stop(bool immediate = true);
    // Stops and releases the queue's buffers.
    OSStatus dispose(bool immediate = true);
    bool isRunning() const;
    // Sample time of the next sample to be recorded; empty before start().
    std::optional<double> currentSampleTime() const;
    // Level metering (off by default) and the level of the last filled buffer, one entry per
    // channel; empty while metering is off or before the first buffer.
    void setLevelMeteringEnabled(bool enabled);
    std::vector<AudioQueueLevelMeterState> currentLevelMeter() const;
    // Linear PCM carries no magic cookie.
    uint32_t magicCookieSize() const { return 0; }

    struct State;

private:
    AudioQueue() = default;
    std::shared_ptr<State> state_;
};
