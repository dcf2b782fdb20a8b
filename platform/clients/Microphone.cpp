/*
 * Chooses where a recording's samples come from and hands them over in blocking reads. Opening
 * picks one of three kinds of capture: stored or generated samples paced by the clock, samples
 * pushed by a test, or the queue an SDL device fills. One locked state holds the settings, the
 * script and what the scripted readers are waiting for, and links the recording threads with the
 * test's thread. Reads belong to the recording's thread, while close() may come from another and
 * ends a blocked read.
 */
#include "platform/clients/Microphone.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>

#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locked.h"
#include "platform/uikit/UISDLLibrary.h"

namespace {
using Steady = std::chrono::steady_clock;

struct ScriptedCaptureState {
    bool waiting = false;  // blocked in read()
    // Has a meaning only while waiting is true.
    size_t needed = 0;     // for this many samples
    bool closed = false;
};

// Shared by the captures (audio-queue threads) and the tests (main thread).
struct MicState {
    bool scripted = false;
    bool realTime = true;
    bool partialOnStop = true;
    std::deque<int16_t> script;
    // Entries live from a scripted capture's constructor to its destructor; the ids count up and
    // are not reused, so an old entry cannot be taken for a new one.
    std::map<uint64_t, ScriptedCaptureState> openScripted;  // by capture
    uint64_t lastScriptedId = 0;
    // A count rather than a flag, since several queues may be in their callbacks at once.
    int callbacksRunning = 0;
    size_t captures = 0;
};
yv::Locked<MicState>& mic() {
    static yv::Locked<MicState> state;
    return state;
}

// A capture of generated or stored samples, paced in real time unless told otherwise.
class PacedCapture : public yv::Microphone::Capture {
public:
    PacedCapture(yv::Microphone::Source source, std::vector<int16_t> leading, bool quietAfter, bool realTime)
        : source_(source), leading_(std::move(leading)), quietAfter_(quietAfter), realTime_(realTime) {}

    size_t read(int16_t* out, size_t count) override {
        const auto isClosed = [](bool closed) { return closed; };
        if (realTime_) {
            // The clock starts at the first read, not when the capture is made, so time spent
            // setting up a recording does not count as sound already heard.
            if (!started_) {
                started_ = true;
                start_ = Steady::now();
            }
            // Due when the last requested sample would have been heard, measured from the start so
            // that delays do not add up. Reads of 1600 samples fall due 0.1 s, 0.2 s, 0.3 s after
            // it; a reader that is late gets its samples without waiting.
            auto due = start_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
                                    static_cast<double>(produced_ + count) / yv::Microphone::kSampleRate));
            // Waits until the due time or until close(), whichever comes first. A closed capture
            // gives 0 here, without a partly filled buffer.
            if (closed_.withLockedWhen(due, isClosed, isClosed)) return 0;
        } else if (closed_.withLocked(isClosed)) {
            return 0;
        }
        for (size_t i = 0; i < count; ++i) {
            size_t at = produced_ + i;
            if (at < leading_.size())
                out[i] = leading_[at];
            else
                out[i] = quietAfter_ ? nextNoise() : 0;
        }
        produced_ += count;
        return count;
    }
    void close() override {
        closed_.withLocked([](bool& closed) { closed = true; });
    }
    yv::Microphone::Source source() const override { return source_; }

private:
    // A quiet room: a few steps of the 16-bit scale, the same noise for every recording.
    int16_t nextNoise() {
        noise_ = noise_ * 1664525u + 1013904223u;
        // The remainder 0 to 6 less 3 gives -3 to 3. The cast to int comes first because the
        // subtraction would wrap in unsigned arithmetic.
        return static_cast<int16_t>(static_cast<int>((noise_ >> 16) % 7) - 3);
    }
    yv::Microphone::Source source_;
    std::vector<int16_t> leading_;
    bool quietAfter_;
    bool realTime_;
    // The reading thread's own.
    uint32_t noise_ = 12345;
    size_t produced_ = 0;
    bool started_ = false;
    Steady::time_point start_;
    // Set by close() from any thread; a paced read waits on it.
    yv::Locked<bool> closed_;
};

class ScriptedCapture : public yv::Microphone::Capture {
public:
    ScriptedCapture()
        : id_(mic().withLocked([](MicState& m) {
              m.openScripted.emplace(++m.lastScriptedId, ScriptedCaptureState{});
              return m.lastScriptedId;
          })) {}
    // The entry has to go with the capture: waitUntilStarved() would otherwise keep asking after a
    // reader that no longer exists.
    ~ScriptedCapture() override {
        mic().withLocked([&](MicState& m) { m.openScripted.erase(id_); });
    }
    size_t read(int16_t* out, size_t count) override {
        // Used twice: to decide whether to report a wait, and as the condition that ends it. The
        // script is shared, so samples one capture leaves unread go to the next.
        const auto canRead = [&](const MicState& m) {
            auto me = m.openScripted.find(id_);
            return me == m.openScripted.end() || me->second.closed || m.script.size() >= count;
        };
        // Waiting for samples is what waitUntilStarved() looks for.
        mic().withLocked([&](MicState& m) {
            if (canRead(m)) return;
            // canRead() was false, so the entry exists and [] adds none.
            auto& me = m.openScripted[id_];
            me.waiting = true;
            me.needed = count;
        });
        // Samples may arrive between the two locked steps; the condition is tested afresh here, so
        // such a read goes on without blocking and clears its waiting mark.
        return mic().withLockedWhen(canRead, [&](MicState& m) {
            if (auto me = m.openScripted.find(id_); me != m.openScripted.end()) me->second.waiting = false;
            // A closed capture hands over what it has: the partly filled buffer of a stop.
            size_t n = std::min(count, m.script.size());
            for (size_t i = 0; i < n; ++i) {
                out[i] = m.script.front();
                m.script.pop_front();
            }
            return n;
        });
    }
    void close() override {
        mic().withLocked([&](MicState& m) {
            if (auto me = m.openScripted.find(id_); me != m.openScripted.end()) me->second.closed = true;
        });
    }
    yv::Microphone::Source source() const override { return yv::Microphone::Source::Scripted; }

private:
    const uint64_t id_;  // its entry in MicState::openScripted
};

// SDL2 audio capture: the device's callback fills a queue that read() drains.
class SDLCapture : public yv::Microphone::Capture {
public:
    // Gives null when SDL video is not running, audio cannot be started, or no device is found or
    // opened; the caller then falls back to another source.
    static std::unique_ptr<SDLCapture> open() {
        if (!yv::uisdlStarted(SDL_INIT_VIDEO)) return nullptr;  // not the window mode
        if (!yv::uisdlStarted(SDL_INIT_AUDIO) && yv::uisdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
        if (yv::uisdl().SDL_GetNumAudioDevices(1) <= 0) return nullptr;
        auto c = std::unique_ptr<SDLCapture>(new SDLCapture());
        SDL_AudioSpec want{}, have{};
        want.freq = yv::Microphone::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        // 1024 samples at 16 kHz are 64 ms of sound for each callback.
        want.samples = 1024;
        want.callback = &SDLCapture::onAudio;
        // The device keeps this raw pointer. It stays valid when the unique_ptr is handed on,
        // since the object itself does not move.
        want.userdata = c.get();
        // The 1 asks for a recording device. The last 0 allows no changes to the format, so SDL
        // converts where needed and `have` needs no check: the callback gets 16-kHz mono 16-bit
        // samples.
        c->device_ = yv::uisdl().SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (c->device_ == 0) return nullptr;
        // SDL opens devices paused; 0 sets this one running.
        yv::uisdl().SDL_PauseAudioDevice(c->device_, 0);
        return c;
    }
    ~SDLCapture() override {
        // Order matters: a waiting read is released first, then the device is closed, which ends
        // the callbacks before heard_ is destroyed. After a failed open device_ is 0 and there is
        // nothing to close.
        close();
        if (device_) yv::uisdl().SDL_CloseAudioDevice(device_);
    }
    size_t read(int16_t* out, size_t count) override {
        return heard_.withLockedWhen([&](const Heard& h) { return h.closed || h.queued.size() >= count; },
                                     [&](Heard& h) {
                                         // Once closed, samples still queued are not handed over,
                                         // unlike in a scripted capture.
                                         size_t n = h.closed ? 0 : count;
                                         for (size_t i = 0; i < n; ++i) {
                                             out[i] = h.queued.front();
                                             h.queued.pop_front();
                                         }
                                         return n;
                                     });
    }
    void close() override {
        heard_.withLocked([](Heard& h) { h.closed = true; });
    }
    yv::Microphone::Source source() const override { return yv::Microphone::Source::Capture; }

private:
    SDLCapture() = default;
    // Runs on SDL's audio thread, hence the lock around the queue.
    static void onAudio(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SDLCapture*>(userdata);
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        self->heard_.withLocked([&](Heard& h) {
            // len counts bytes and a sample has two: 2048 bytes are 1024 samples.
            h.queued.insert(h.queued.end(), samples, samples + len / 2);
            // A reader that fell behind loses the oldest audio rather than memory.
            constexpr size_t kMaxQueued = 10 * yv::Microphone::kSampleRate;
            if (h.queued.size() > kMaxQueued)
                h.queued.erase(h.queued.begin(), h.queued.begin() + static_cast<long>(h.queued.size() - kMaxQueued));
        });
    }
    // What the device's thread heard and the reader has not taken yet.
    struct Heard {
        std::deque<int16_t> queued;
        bool closed = false;
    };
    SDL_AudioDeviceID device_ = 0;
    yv::Locked<Heard> heard_;
};

// A file that cannot be read gives no samples, so its capture starts with the quiet room at once.
std::vector<int16_t> wavSamples(const std::string& path) {
    auto audio = yv::WAV::read(path);
    return audio ? yv::WAV::toMono(*audio, yv::Microphone::kSampleRate) : std::vector<int16_t>{};
}
}  // namespace

// The order is the precedence: a denied permission wins even over a script, and a running window
// mode over the configured WAV file. open() may still end up with the file or the quiet room when
// the device fails.
yv::Microphone::Source yv::Microphone::currentSource() {
    if (AVAudioSession::sharedInstance()->recordPermission() == AVAudioSessionRecordPermission::Denied)
        return Source::Denied;
    if (mic().withLocked([](const MicState& m) { return m.scripted; })) return Source::Scripted;
    if (yv::uisdlStarted(SDL_INIT_VIDEO)) return Source::Capture;
    return AppConfig::shared().microphoneWavFile.empty() ? Source::QuietRoom : Source::WavFile;
}

std::unique_ptr<yv::Microphone::Capture> yv::Microphone::open() {
    // The pace is copied once per capture, so a later setRealTime() leaves open captures as they
    // are. currentSource() takes the same lock itself and is therefore called after this block has
    // released it.
    const bool realTime = mic().withLocked([](MicState& m) {
        ++m.captures;
        return m.realTime;
    });
    switch (currentSource()) {
        case Source::Denied:
            return std::make_unique<PacedCapture>(Source::Denied, std::vector<int16_t>{}, false, realTime);
        case Source::Scripted:
            return std::make_unique<ScriptedCapture>();
        case Source::Capture:
            if (auto c = SDLCapture::open()) return c;
            break;  // no capture device: the file or the quiet room
        default:
            break;
    }
    const std::string& file = AppConfig::shared().microphoneWavFile;
    if (!file.empty()) return std::make_unique<PacedCapture>(Source::WavFile, wavSamples(file), true, realTime);
    return std::make_unique<PacedCapture>(Source::QuietRoom, std::vector<int16_t>{}, true, realTime);
}

void yv::Microphone::setRealTime(bool realTime) {
    mic().withLocked([&](MicState& m) { m.realTime = realTime; });
}

void yv::Microphone::setPartialBufferOnStop(bool enabled) {
    mic().withLocked([&](MicState& m) { m.partialOnStop = enabled; });
}

bool yv::Microphone::partialBufferOnStop() {
    return mic().withLocked([](const MicState& m) { return m.partialOnStop; });
}

// Affects captures opened from now on; one already open keeps its source. Samples may be pushed
// before this call and wait in the script.
void yv::Microphone::script() {
    mic().withLocked([](MicState& m) { m.scripted = true; });
}

void yv::Microphone::pushSamples(const std::vector<int16_t>& samples) {
    mic().withLocked([&](MicState& m) { m.script.insert(m.script.end(), samples.begin(), samples.end()); });
}

size_t yv::Microphone::pendingSamples() {
    return mic().withLocked([](const MicState& m) { return m.script.size(); });
}

bool yv::Microphone::waitUntilStarved(double wallTimeout) {
    const auto starved = [](const MicState& m) {
        // A running callback may still change what the test wants to look at, or lead to another
        // read.
        if (m.callbacksRunning > 0) return false;
        // A reader counts as starved only while what it waits for is still not there (it may not
        // have woken up yet for samples pushed meanwhile).
        return std::all_of(m.openScripted.begin(), m.openScripted.end(), [&](const auto& entry) {
            return entry.second.waiting && m.script.size() < entry.second.needed;
        });
    };
    const yv::Locked<MicState>& state = mic();
    // The second `starved` runs under the lock when the wait ends, so the result tells a reached
    // state from a timeout.
    return state.withLockedWhen(std::chrono::duration<double>(wallTimeout), starved, starved);
}

size_t yv::Microphone::captureCount() {
    return mic().withLocked([](const MicState& m) { return m.captures; });
}

// Open scripted captures, their last id and the count of running callbacks stay, as they describe
// things still alive: clearing the count during a callback would leave it at -1 when that callback
// ends.
void yv::Microphone::resetForTesting() {
    mic().withLocked([](MicState& m) {
        m.scripted = false;
        m.realTime = true;
        m.partialOnStop = true;
        m.script.clear();
        m.captures = 0;
    });
}

// Calls must come in pairs, true before the callback and false after it; a missing false would
// keep waitUntilStarved() waiting until its timeout.
void yv::Microphone::noteCallbackRunning(Badge<AudioQueue>, bool running) {
    mic().withLocked([&](MicState& m) { m.callbacksRunning += running ? 1 : -1; });
}
