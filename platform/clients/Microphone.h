#pragma once
// The microphone as input audio queues hear it: 16-kHz mono 16-bit samples.
//
// Each recording opens a capture, whose source is chosen when it opens:
//   1. scripted samples, once a test has called script();
//   2. SDL2 audio capture, in the window mode (SDL video running) when a capture device exists;
//   3. the WAV file named by the configuration (AppConfig::microphoneWavFile), from its start,
//      converted to 16 kHz mono, followed by the sound of a quiet room;
//   4. otherwise the quiet room alone (low noise, a few steps of the 16-bit scale).
// A denied record permission (AVAudioSession) gives digital silence instead, as the platform did.
// The file and the quiet room are paced in real time unless setRealTime(false) (tests, tools).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"

class AudioQueue;

namespace yv {

class Microphone {
public:
    static constexpr int kSampleRate = 16000;

    enum class Source { Scripted, Capture, WavFile, QuietRoom, Denied };

    // One recording's view of the microphone.
    class Capture {
    public:
        virtual ~Capture() = default;
        // Fills `out` with `count` samples, blocking until they are there; returns fewer (possibly
        // none) once close() was called.
        virtual size_t read(int16_t* out, size_t count) = 0;
        // Ends the capture: a blocked read() returns at once. Safe from any thread, twice.
        virtual void close() = 0;
        virtual Source source() const = 0;
    };

    // Opens a capture (see the file comment). Never null.
    static std::unique_ptr<Capture> open();
    // The source the next capture would use.
    static Source currentSource();

    // Pacing of the WAV file and the quiet room: true (default) in real time.
    static void setRealTime(bool realTime);
    // Whether a stopped queue hands back its partly filled buffer (default true).
    static void setPartialBufferOnStop(bool enabled);
    static bool partialBufferOnStop();

    // ---- scripting (tests) ------------------------------------------------------------------
    // From now on captures read the scripted samples: those pushed, in order, across
    // recordings; a read waits until enough have been pushed (or the capture closes).
    static void script();
    static void pushSamples(const std::vector<int16_t>& samples);
    // Samples pushed and not yet read.
    static size_t pendingSamples();
    // Waits (wall time) until every open scripted capture is waiting for more samples than
    // there are, and the audio queue that reads it has returned from its callback; false after
    // `wallTimeout` seconds. The point where a test knows the audio thread is done.
    static bool waitUntilStarved(double wallTimeout = 10);
    // Captures opened so far (every recording opens one).
    static size_t captureCount();
    // Back to the defaults: no script, real time, partial buffer on stop.
    static void resetForTesting();

    // The audio queues' report around their callback, so waitUntilStarved() knows when the
    // audio thread is idle.
    static void noteCallbackRunning(Badge<AudioQueue>, bool running);
};

}  // namespace yv
