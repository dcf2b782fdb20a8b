#pragma once
// System sounds and vibration stand-in behind the AudioServices functions. A system sound is
// made from a short sound file (WAV or CAF with 8- or 16-bit linear PCM, or MP3); playing one is
// recorded, and heard through SDL2 audio while the application shows in its window and an
// output device exists. Vibration is recorded only. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace yv {

class SystemSounds {
public:
    static SystemSounds& shared();

    struct Played {
        std::string what;  // the sound file's name, or "vibrate"
        double time;       // the run loop's clock
        bool operator==(const Played&) const = default;
    };
    // Everything played since the last reset, in order.
    const std::vector<Played>& played() const { return played_; }
    // How many sounds exist now (made and not yet disposed of).
    size_t liveSounds() const { return sounds_.size(); }

    // A sound file decoded to interleaved 16-bit samples.
    struct PCM {
        int sampleRate = 0;
        int channels = 0;
        std::vector<int16_t> samples;
    };
    static std::optional<PCM> decode(const std::string& bytes);

    // 0 when the file is missing or not a sound this can play.
    uint32_t create(const std::string& path);
    bool dispose(uint32_t soundID);
    void play(uint32_t soundID);
    void vibrate();

    // Forgets the record and the sounds.
    void resetForTesting();

private:
    SystemSounds() = default;
    void playAloud(const PCM& pcm);

    struct Sound {
        std::string name;
        PCM pcm;
    };
    std::map<uint32_t, Sound> sounds_;
    uint32_t nextID_ = 5000;
    std::vector<Played> played_;
};

}  // namespace yv
