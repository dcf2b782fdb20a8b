/*
 * Turns short sound files into interleaved 16-bit samples, keeps them under numeric ids and plays
 * them. create reads a file and passes its bytes to decode, which picks a parser by the leading
 * bytes: WAV and CAF are walked chunk by chunk with Reader, MP3 goes through libmpg123. play looks
 * the id up, adds to the record and gives the samples to playAloud, which queues them on an SDL
 * device opened for that one sound. Input that cannot be decoded gives an empty result, which
 * create turns into id 0.
 */
#include "platform/clients/SystemSounds.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/foundation/AudioCodecs.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UISDLLibrary.h"

namespace yv {

namespace {
// Reads fixed-size numbers from a byte string without ever reading past its end.
struct Reader {
    // Held by reference, so the string must outlive the reader.
    const std::string& b;
    size_t at = 0;
    // Once a read fails this stays false, and later reads answer 0 or an empty tag without moving
    // on.
    bool ok = true;
    // The position is compared first because the subtraction is unsigned and would wrap if the
    // position were past the end.
    bool has(size_t n) const { return ok && at <= b.size() && b.size() - at >= n; }
    uint64_t number(size_t n, bool bigEndian) {
        if (!has(n)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            // Takes the most significant byte first in either order: little-endian bytes 10 27
            // (hex) are read as 27, then 10, giving 0x2710, or 10000.
            const auto byte = static_cast<uint8_t>(b[at + (bigEndian ? i : n - 1 - i)]);
            v = (v << 8) | byte;
        }
        at += n;
        return v;
    }
    std::string tag() {
        if (!has(4)) {
            ok = false;
            return {};
        }
        at += 4;
        return b.substr(at - 4, 4);
    }
};

// Keeps zero out of the division in playAloud and the values within what the casts to int can
// hold. A rate that is not a number fails the comparisons too.
bool plausible(double rate, uint64_t channels) {
    return rate >= 1000 && rate <= 192000 && channels >= 1 && channels <= 8;
}

// Samples of `length` bytes at `data`: 8-bit (signed or not) or 16-bit (either byte order).
std::vector<int16_t> samples(const std::string& b, size_t data, size_t length, int bits, bool bigEndian, bool signed8) {
    std::vector<int16_t> out;
    if (data > b.size()) return out;
    // A chunk that claims more than the file holds is cut to what is there, so a truncated file
    // still gives its first part.
    length = std::min(length, b.size() - data);
    if (bits == 8) {
        out.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<uint8_t>(b[data + i]);
            // Both kinds end up centred on zero: unsigned 128 becomes 0 and unsigned 255 becomes
            // 127, scaled to 32512; signed 0x80 becomes -128, scaled to -32768.
            const int v = signed8 ? static_cast<int8_t>(byte) : static_cast<int>(byte) - 128;
            out.push_back(static_cast<int16_t>(v * 256));
        }
    } else {
        out.reserve(length / 2);
        // An odd last byte is half a sample and is dropped.
        for (size_t i = 0; i + 1 < length; i += 2) {
            const auto lo = static_cast<uint8_t>(b[data + i + (bigEndian ? 1 : 0)]);
            const auto hi = static_cast<uint8_t>(b[data + i + (bigEndian ? 0 : 1)]);
            out.push_back(static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo)));
        }
    }
    return out;
}

std::optional<SystemSounds::PCM> decodeWAV(const std::string& b) {
    Reader r{b};
    if (r.tag() != "RIFF") return std::nullopt;
    r.number(4, false);
    if (r.tag() != "WAVE") return std::nullopt;
    uint64_t format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    while (r.has(8)) {
        const std::string tag = r.tag();
        const uint64_t size = r.number(4, false);
        const size_t start = r.at;
        // The fields are read in file order; the two results thrown away only move the reader on.
        // A longer format chunk is fine, since the next position is counted from the chunk's
        // start.
        if (tag == "fmt " && size >= 16 && r.has(16)) {
            format = r.number(2, false);
            channels = r.number(2, false);
            rate = r.number(4, false);
            r.number(4, false);
            r.number(2, false);
            bits = r.number(2, false);
            haveFormat = true;
        } else if (tag == "data" && haveFormat) {
            if ((format != 1 && format != 0xFFFE) || (bits != 8 && bits != 16) || !plausible(rate, channels))
                return std::nullopt;
            SystemSounds::PCM pcm{static_cast<int>(rate), static_cast<int>(channels),
                                  samples(b, start, size, static_cast<int>(bits), false, false)};
            if (pcm.samples.empty()) return std::nullopt;
            return pcm;
        }
        // Refusing a size that runs past the end keeps the next position from overflowing.
        if (size > b.size() - std::min(start, b.size())) return std::nullopt;
        // Chunks are padded to an even length and the size leaves the padding out: a size of 5
        // moves on by 6.
        r.at = start + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<SystemSounds::PCM> decodeCAF(const std::string& b) {
    Reader r{b};
    if (r.tag() != "caff" || r.number(2, true) != 1) return std::nullopt;
    r.number(2, true);
    double rate = 0;
    uint64_t flags = 0, channels = 0, bits = 0;
    bool haveFormat = false;
    while (r.has(12)) {
        const std::string tag = r.tag();
        const auto size = static_cast<int64_t>(r.number(8, true));
        const size_t start = r.at;
        if (tag == "desc" && size >= 32 && r.has(32)) {
            const uint64_t rateBits = r.number(8, true);
            // number() has already put the bytes in the host's order, so copying the bits gives
            // the floating-point rate unchanged.
            std::memcpy(&rate, &rateBits, sizeof rate);
            if (r.tag() != "lpcm") return std::nullopt;
            flags = r.number(4, true);
            r.number(4, true);
            r.number(4, true);
            channels = r.number(4, true);
            bits = r.number(4, true);
            haveFormat = true;
        } else if (tag == "data" && haveFormat) {
            // The float flag (1) is not a format this plays; flag 2 marks little-endian samples.
            if ((flags & 1) || (bits != 8 && bits != 16) || !plausible(rate, channels)) return std::nullopt;
            // The data chunk opens with a 4-byte edit count that is part of its size: a size of 20
            // means 16 bytes of samples, starting 4 bytes in.
            const size_t length = size < 4 ? b.size() : static_cast<size_t>(size - 4);  // -1: up to the end
            SystemSounds::PCM pcm{static_cast<int>(rate), static_cast<int>(channels),
                                  samples(b, start + 4, length, static_cast<int>(bits), !(flags & 2), true)};
            if (pcm.samples.empty()) return std::nullopt;
            return pcm;
        }
        // A negative size would move the reader backwards.
        if (size < 0 || static_cast<uint64_t>(size) > b.size() - std::min(start, b.size())) return std::nullopt;
        r.at = start + static_cast<size_t>(size);
    }
    return std::nullopt;
}
// MPEG audio (an ID3 tag or a frame sync first), decoded whole with libmpg123 to 16-bit samples.
bool looksLikeMP3(const std::string& b) {
    if (b.compare(0, 3, "ID3") == 0) return true;
    // A frame starts with eleven set bits: FF FB passes, since FB masked with E0 is E0.
    return b.size() >= 2 && static_cast<uint8_t>(b[0]) == 0xFF && (static_cast<uint8_t>(b[1]) & 0xE0) == 0xE0;
}

std::optional<SystemSounds::PCM> decodeMP3(const std::string& b) {
    const auto* mpg123 = yv::mpg123Library();
    if (!mpg123) return std::nullopt;
    int error = MPG123_OK;
    // The deleter frees the decoder at each of the returns below.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mpg123->mpg123_new(nullptr, &error),
                                                                    mpg123->mpg123_delete);
    if (!handle) return std::nullopt;
    mpg123_handle* h = handle.get();
    mpg123->mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Only 16-bit signed output, at whatever rate and channel count the stream has.
    mpg123->mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123->mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123->mpg123_open_feed(h) != MPG123_OK) return std::nullopt;
    SystemSounds::PCM pcm;
    std::vector<unsigned char> chunk(16384);
    size_t done = 0;
    // The whole file goes in with this first call; the calls in the loop pass no input and just
    // draw out the remaining samples.
    int result = mpg123->mpg123_decode(h, reinterpret_cast<const unsigned char*>(b.data()), b.size(), chunk.data(),
                                       chunk.size(), &done);
    while (true) {
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123->mpg123_getformat(h, &rate, &channels, &encoding);
            if (!plausible(static_cast<double>(rate), static_cast<uint64_t>(channels))) return std::nullopt;
            pcm.sampleRate = static_cast<int>(rate);
            pcm.channels = channels;
        }
        const auto* out = reinterpret_cast<const int16_t*>(chunk.data());
        // done counts bytes, so a full chunk of 16384 adds 8192 samples. This comes before the
        // check of the result, so samples delivered with the last result are kept.
        pcm.samples.insert(pcm.samples.end(), out, out + done / sizeof(int16_t));
        // Running out of input also ends the loop here; that is the normal end, and the error
        // check below tells it from a failure.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        result = mpg123->mpg123_decode(h, nullptr, 0, chunk.data(), chunk.size(), &done);
    }
    if (result == MPG123_ERR || pcm.samples.empty() || pcm.sampleRate == 0) return std::nullopt;
    return pcm;
}
}  // namespace

SystemSounds& SystemSounds::shared() {
    static auto* sounds = new SystemSounds();  // lives as long as the process
    return *sounds;
}

// compare stops at the end of a short string, so files of under four bytes, even empty ones, fail
// to match instead of throwing.
std::optional<SystemSounds::PCM> SystemSounds::decode(const std::string& bytes) {
    if (bytes.compare(0, 4, "RIFF") == 0) return decodeWAV(bytes);
    if (bytes.compare(0, 4, "caff") == 0) return decodeCAF(bytes);
    if (looksLikeMP3(bytes)) return decodeMP3(bytes);
    return std::nullopt;
}

uint32_t SystemSounds::create(const std::string& path) {
    const auto bytes = path.empty() ? std::nullopt : Files::read(path);
    if (!bytes) return 0;
    auto pcm = decode(*bytes);
    if (!pcm) return 0;
    // The counter just moves up, and neither dispose nor resetForTesting sets it back, so an old
    // id does not come to mean a newer sound.
    const uint32_t id = nextID_++;
    sounds_[id] = Sound{std::filesystem::path(path).filename().string(), std::move(*pcm)};
    return id;
}

bool SystemSounds::dispose(uint32_t soundID) { return sounds_.erase(soundID) != 0; }

void SystemSounds::play(uint32_t soundID) {
    auto it = sounds_.find(soundID);
    if (it == sounds_.end()) return;
    // Recorded before any attempt at output, so the record is the same on a machine without audio.
    played_.push_back({it->second.name, RunLoop::main().now()});
    playAloud(it->second.pcm);
}

void SystemSounds::vibrate() { played_.push_back({"vibrate", RunLoop::main().now()}); }

void SystemSounds::resetForTesting() {
    sounds_.clear();
    played_.clear();
}

void SystemSounds::playAloud(const PCM& pcm) {
    if (!UIApplication::sharedApplication()->runsInWindow()) return;
    if (!uisdlStarted(SDL_INIT_AUDIO) && uisdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (uisdl().SDL_GetNumAudioDevices(0) <= 0) return;
    SDL_AudioSpec want{};
    // No callback is set, which is what lets SDL take queued samples instead.
    want.freq = pcm.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(pcm.channels);
    want.samples = 1024;
    // With no place given for the obtained format, SDL converts from the wanted one to whatever
    // the device uses.
    const SDL_AudioDeviceID device = uisdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) return;
    // SDL copies the samples, so the sound may be disposed of while it is still being heard.
    uisdl().SDL_QueueAudio(device, pcm.samples.data(), static_cast<Uint32>(pcm.samples.size() * sizeof(int16_t)));
    // A device opens paused; this starts it.
    uisdl().SDL_PauseAudioDevice(device, 0);
    // Closed once the sound has run out; the window's loop runs on the wall clock.
    const double seconds = static_cast<double>(pcm.samples.size()) / pcm.channels / pcm.sampleRate;
    RunLoop::main().postDelayed(seconds + 0.25, [device] { uisdl().SDL_CloseAudioDevice(device); });
}

}  // namespace yv
