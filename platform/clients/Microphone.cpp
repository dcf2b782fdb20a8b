#include "platform/clients/Microphone.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/Config.h"

namespace {
using Steady = std::chrono::steady_clock;

struct ScriptedCaptureState {
    bool waiting = false;  // blocked in read()
    size_t needed = 0;     // for this many samples
};

// Shared by the captures (audio-queue threads) and the tests (main thread).
struct MicState {
    std::mutex mu;
    std::condition_variable cv;
    bool scripted = false;
    bool realTime = true;
    bool partialOnStop = true;
    std::deque<int16_t> script;
    std::set<ScriptedCaptureState*> openScripted;
    int callbacksRunning = 0;
    size_t captures = 0;
};
MicState& mic() {
    static MicState s;
    return s;
}

// A capture of generated or stored samples, paced in real time unless told otherwise.
class PacedCapture : public yv::Microphone::Capture {
public:
    PacedCapture(yv::Microphone::Source source, std::vector<int16_t> leading, bool quietAfter, bool realTime)
        : source_(source), leading_(std::move(leading)), quietAfter_(quietAfter), realTime_(realTime) {}

    size_t read(int16_t* out, size_t count) override {
        if (realTime_) {
            std::unique_lock lk(mu_);
            if (!started_) {
                started_ = true;
                start_ = Steady::now();
            }
            auto due = start_ + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
                                    static_cast<double>(produced_ + count) / yv::Microphone::kSampleRate));
            cv_.wait_until(lk, due, [&] { return closed_; });
            if (closed_) return 0;
        } else {
            std::lock_guard lk(mu_);
            if (closed_) return 0;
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
        {
            std::lock_guard lk(mu_);
            closed_ = true;
        }
        cv_.notify_all();
    }
    yv::Microphone::Source source() const override { return source_; }

private:
    // A quiet room: a few steps of the 16-bit scale, the same noise for every recording.
    int16_t nextNoise() {
        noise_ = noise_ * 1664525u + 1013904223u;
        return static_cast<int16_t>(static_cast<int>((noise_ >> 16) % 7) - 3);
    }
    yv::Microphone::Source source_;
    std::vector<int16_t> leading_;
    bool quietAfter_;
    bool realTime_;
    uint32_t noise_ = 12345;
    size_t produced_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    bool closed_ = false;
    bool started_ = false;
    Steady::time_point start_;
};

class ScriptedCapture : public yv::Microphone::Capture {
public:
    ScriptedCapture() {
        std::lock_guard lk(mic().mu);
        mic().openScripted.insert(&state_);
    }
    ~ScriptedCapture() override {
        close();
        std::lock_guard lk(mic().mu);
        mic().openScripted.erase(&state_);
        mic().cv.notify_all();
    }
    size_t read(int16_t* out, size_t count) override {
        auto& m = mic();
        std::unique_lock lk(m.mu);
        if (!closed_ && m.script.size() < count) {
            state_.waiting = true;
            state_.needed = count;
            m.cv.notify_all();
            m.cv.wait(lk, [&] { return closed_ || m.script.size() >= count; });
            state_.waiting = false;
        }
        // A closed capture hands over what it has: the partly filled buffer of a stop.
        size_t n = std::min(count, m.script.size());
        for (size_t i = 0; i < n; ++i) {
            out[i] = m.script.front();
            m.script.pop_front();
        }
        return n;
    }
    void close() override {
        std::lock_guard lk(mic().mu);
        closed_ = true;
        mic().cv.notify_all();
    }
    yv::Microphone::Source source() const override { return yv::Microphone::Source::Scripted; }

private:
    ScriptedCaptureState state_;
    bool closed_ = false;  // guarded by mic().mu
};

// SDL2 audio capture: the device's callback fills a queue that read() drains.
class SDLCapture : public yv::Microphone::Capture {
public:
    static std::unique_ptr<SDLCapture> open() {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;  // not the window mode
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
        if (SDL_GetNumAudioDevices(1) <= 0) return nullptr;
        auto c = std::unique_ptr<SDLCapture>(new SDLCapture());
        SDL_AudioSpec want{}, have{};
        want.freq = yv::Microphone::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &SDLCapture::onAudio;
        want.userdata = c.get();
        c->device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (c->device_ == 0) return nullptr;
        SDL_PauseAudioDevice(c->device_, 0);
        return c;
    }
    ~SDLCapture() override {
        close();
        if (device_) SDL_CloseAudioDevice(device_);
    }
    size_t read(int16_t* out, size_t count) override {
        std::unique_lock lk(mu_);
        cv_.wait(lk, [&] { return closed_ || queued_.size() >= count; });
        size_t n = closed_ ? 0 : count;
        for (size_t i = 0; i < n; ++i) {
            out[i] = queued_.front();
            queued_.pop_front();
        }
        return n;
    }
    void close() override {
        {
            std::lock_guard lk(mu_);
            closed_ = true;
        }
        cv_.notify_all();
    }
    yv::Microphone::Source source() const override { return yv::Microphone::Source::Capture; }

private:
    SDLCapture() = default;
    static void onAudio(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SDLCapture*>(userdata);
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        {
            std::lock_guard lk(self->mu_);
            self->queued_.insert(self->queued_.end(), samples, samples + len / 2);
            // A reader that fell behind loses the oldest audio rather than memory.
            constexpr size_t kMaxQueued = 10 * yv::Microphone::kSampleRate;
            if (self->queued_.size() > kMaxQueued)
                self->queued_.erase(self->queued_.begin(),
                                    self->queued_.begin() + static_cast<long>(self->queued_.size() - kMaxQueued));
        }
        self->cv_.notify_all();
    }
    SDL_AudioDeviceID device_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<int16_t> queued_;
    bool closed_ = false;
};

std::vector<int16_t> wavSamples(const std::string& path) {
    auto audio = yv::WAV::read(path);
    return audio ? yv::WAV::toMono(*audio, yv::Microphone::kSampleRate) : std::vector<int16_t>{};
}
}  // namespace

yv::Microphone::Source yv::Microphone::currentSource() {
    if (AVAudioSession::sharedInstance()->recordPermission() == AVAudioSessionRecordPermission::Denied)
        return Source::Denied;
    {
        std::lock_guard lk(mic().mu);
        if (mic().scripted) return Source::Scripted;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return Source::Capture;
    return AppConfig::shared().microphoneWavFile.empty() ? Source::QuietRoom : Source::WavFile;
}

std::unique_ptr<yv::Microphone::Capture> yv::Microphone::open() {
    bool realTime;
    {
        std::lock_guard lk(mic().mu);
        ++mic().captures;
        realTime = mic().realTime;
    }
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
    std::lock_guard lk(mic().mu);
    mic().realTime = realTime;
}

void yv::Microphone::setPartialBufferOnStop(bool enabled) {
    std::lock_guard lk(mic().mu);
    mic().partialOnStop = enabled;
}

bool yv::Microphone::partialBufferOnStop() {
    std::lock_guard lk(mic().mu);
    return mic().partialOnStop;
}

void yv::Microphone::script() {
    std::lock_guard lk(mic().mu);
    mic().scripted = true;
}

void yv::Microphone::pushSamples(const std::vector<int16_t>& samples) {
    {
        std::lock_guard lk(mic().mu);
        mic().script.insert(mic().script.end(), samples.begin(), samples.end());
    }
    mic().cv.notify_all();
}

size_t yv::Microphone::pendingSamples() {
    std::lock_guard lk(mic().mu);
    return mic().script.size();
}

bool yv::Microphone::waitUntilStarved(double wallTimeout) {
    auto& m = mic();
    std::unique_lock lk(m.mu);
    return m.cv.wait_for(lk, std::chrono::duration<double>(wallTimeout), [&] {
        if (m.callbacksRunning > 0) return false;
        // A reader counts as starved only while what it waits for is still not there (it may not
        // have woken up yet for samples pushed meanwhile).
        return std::all_of(m.openScripted.begin(), m.openScripted.end(),
                           [&](const ScriptedCaptureState* s) { return s->waiting && m.script.size() < s->needed; });
    });
}

size_t yv::Microphone::captureCount() {
    std::lock_guard lk(mic().mu);
    return mic().captures;
}

void yv::Microphone::resetForTesting() {
    std::lock_guard lk(mic().mu);
    mic().scripted = false;
    mic().realTime = true;
    mic().partialOnStop = true;
    mic().script.clear();
    mic().captures = 0;
}

void yv::Microphone::noteCallbackRunning(bool running) {
    {
        std::lock_guard lk(mic().mu);
        mic().callbacksRunning += running ? 1 : -1;
    }
    mic().cv.notify_all();
}
