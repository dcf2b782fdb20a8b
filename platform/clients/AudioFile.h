#pragma once
// Audio files of the recording facility: WAV files read for the microphone stand-in (and written
// by tests and tools), and the CAF file a recording can be copied into.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/AudioQueue.h"

namespace yv::WAV {
// 16-bit samples of a PCM WAV file, channels interleaved.
struct Audio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};
// Reads a RIFF/WAVE file of 8-, 16-, 24- or 32-bit integer PCM or 32-bit float samples (other
// encodings, truncated headers and implausible sizes give nothing). Samples become 16-bit.
std::optional<Audio> read(const std::string& path);
// Writes 16-bit PCM; false when the file cannot be written.
bool write(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels);
// The audio as one channel at `sampleRate` (channels averaged, linear interpolation).
std::vector<int16_t> toMono(const Audio& audio, int sampleRate);
}  // namespace yv::WAV

// A CAF audio file being written (the recording's optional copy). Only linear PCM is written;
// it has no magic cookie. Closing (or dropping the object) completes the header.
class AudioFile {
public:
    // Creates (replacing) the file for packets of `format`; null when it cannot be created or
    // the format is not 16-bit linear PCM.
    static std::unique_ptr<AudioFile> createCAF(const std::string& path, const AudioStreamBasicDescription& format);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Writes `packets` packets at packet index `startPacket`; false on a write error.
    bool writePackets(int64_t startPacket, uint32_t packets, const void* data);
    // The file keeps no magic cookie for linear PCM: setting one is refused.
    bool canSetMagicCookie() const { return false; }
    void close();
    const std::string& path() const { return path_; }

private:
    AudioFile(std::string path, AudioStreamBasicDescription format, std::FILE* file);
    std::string path_;
    AudioStreamBasicDescription format_;
    std::FILE* file_;
    int64_t dataBytes_ = 0;
};
