/*
 * Converts WAV files to and from 16-bit samples in memory, mixes and resamples them to one
 * channel, and builds CAF files on disk. The WAV functions keep no state between calls. A CAF file
 * holds an open handle instead: creation writes a header with a provisional data size, each write
 * places packets by index and tracks the furthest byte reached, and closing puts the real size
 * into the header. WAV numbers are little-endian and CAF header numbers big-endian, hence the two
 * sets of byte helpers.
 */
#include "platform/clients/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/foundation/Files.h"

namespace {
// The top byte is widened to unsigned first, because as a plain int a value of 128 or more would
// be shifted into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putBE(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Files larger than this are not a microphone recording anyone meant to play.
constexpr size_t kMaxWavBytes = 256u * 1024 * 1024;
}  // namespace

std::optional<yv::WAV::Audio> yv::WAV::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto size = static_cast<size_t>(std::max<std::streamoff>(0, in.tellg()));
    // Twelve bytes cover the RIFF tag, its size and the WAVE tag, so the comparisons below stay
    // inside the buffer. A failed tellg gives -1, which becomes 0 and is refused here.
    if (size < 12 || size > kMaxWavBytes) return std::nullopt;
    in.seekg(0);
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) return std::nullopt;
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return std::nullopt;

    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // The walk ends at the first data chunk, so the fmt chunk must come before it; otherwise
    // channels is still 0 and the file is refused.
    while (pos + 8 <= size) {
        uint32_t chunk = le32(bytes.data() + pos + 4);
        const uint8_t* body = bytes.data() + pos + 8;
        size_t available = size - pos - 8;
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0 && chunk >= 16 && available >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format GUID.
            if (format == 0xFFFE && chunk >= 40 && available >= 40) format = le16(body + 24);
        } else if (std::memcmp(bytes.data() + pos, "data", 4) == 0) {
            // Points into bytes, which must stay alive and unresized until the samples are
            // converted.
            data = body;
            dataSize = std::min<size_t>(chunk, available);  // a truncated file keeps what is there
            break;
        }
        // Chunks are padded to an even length that their size field leaves out: a 5-byte chunk
        // advances pos by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<size_t>(chunk) + (chunk & 1);
    }
    if (!data || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return std::nullopt;
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return std::nullopt;

    Audio a;
    a.sampleRate = rate;
    a.channels = channels;
    const size_t width = static_cast<size_t>(bits / 8);
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    const size_t count = dataSize / width / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    a.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * width;
        int32_t v;
        if (flt) {
            float f;
            std::memcpy(&f, p, 4);
            // NaN would pass through the clamp and has no integer value, so it becomes silence, as
            // infinities do.
            if (!std::isfinite(f)) f = 0;
            // Full scale is symmetric here: 1.0 gives 32767 and -1.0 gives -32767.
            v = static_cast<int32_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes
            // 32512.
            v = (static_cast<int32_t>(p[0]) - 128) << 8;
        } else if (bits == 16) {
            v = static_cast<int16_t>(le16(p));
        } else if (bits == 24) {
            // Skips the lowest byte and keeps the upper two, so 0x123456 becomes 0x1234, cut off
            // rather than rounded.
            v = static_cast<int16_t>(le16(p + 1));
        } else {
            v = static_cast<int16_t>(le16(p + 2));
        }
        a.samples[i] = static_cast<int16_t>(v);
    }
    return a;
}

bool yv::WAV::write(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels) {
    std::string out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    // Counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's header, then the samples. 100 samples give 36 + 200 = 236.
    putLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, static_cast<uint32_t>(channels), 2);
    putLE(out, static_cast<uint32_t>(sampleRate), 4);
    putLE(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    putLE(out, static_cast<uint32_t>(channels * 2), 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataBytes, 4);
    for (int16_t s : samples) putLE(out, static_cast<uint16_t>(s), 2);
    return yv::Files::writeAtomically(path, out, 0600);
}

std::vector<int16_t> yv::WAV::toMono(const Audio& audio, int sampleRate) {
    // Excludes the zero divisors that the frame count and the step would otherwise meet.
    if (audio.channels < 1 || audio.sampleRate < 1 || sampleRate < 1) return {};
    const size_t frames = audio.samples.size() / static_cast<size_t>(audio.channels);
    std::vector<double> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < audio.channels; ++c) sum += audio.samples[i * static_cast<size_t>(audio.channels) + c];
        mono[i] = sum / audio.channels;
    }
    if (audio.sampleRate == sampleRate) {
        std::vector<int16_t> out(frames);
        for (size_t i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(std::lround(mono[i]));
        return out;
    }
    const double step = static_cast<double>(audio.sampleRate) / sampleRate;
    // Counts the output positions that fall on or before the last input frame. Going from 48000 to
    // 16000 the step is 3, so 7 frames give floor(6 / 3) + 1 = 3 outputs, at 0, 3 and 6. Empty
    // input is handled apart because frames - 1 would wrap around.
    const size_t outCount = frames == 0 ? 0 : static_cast<size_t>(std::floor((frames - 1) / step)) + 1;
    std::vector<int16_t> out(outCount);
    for (size_t i = 0; i < outCount; ++i) {
        double at = i * step;
        size_t k = static_cast<size_t>(at);
        double frac = at - static_cast<double>(k);
        // The last frame has no right-hand neighbour and is used as it is. Elsewhere position 1.5
        // takes half of frame 1 and half of frame 2.
        double v = k + 1 < frames ? mono[k] * (1 - frac) + mono[k + 1] * frac : mono[k];
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return out;
}

// ---- CAF ------------------------------------------------------------------------------------

namespace {
// Comes to 56, where the 8-byte data size field begins; the edit count follows at 64 and the
// samples at 68. It must change along with the header that createCAF writes.
constexpr long kDataSizeOffset = 8 + 12 + 32 + 4;  // file header, desc chunk, "data"
}

std::unique_ptr<AudioFile> AudioFile::createCAF(const std::string& path, const AudioStreamBasicDescription& format) {
    if (format.mFormatID != kAudioFormatLinearPCM || format.mBitsPerChannel != 16 || format.mChannelsPerFrame < 1 ||
        format.mBytesPerPacket == 0)
        return nullptr;
    // A recording of the user's voice: for the user alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open applies only to a file it creates, so fchmod also narrows one that
    // was already there.
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    // From here the stream owns the descriptor, and fclose releases both.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    std::string h = "caff";
    putBE(h, 1, 2);  // version
    putBE(h, 0, 2);  // flags
    h += "desc";
    putBE(h, 32, 8);
    uint64_t rateBits;
    // Copies the double's bit pattern, so that putBE can write it in big-endian order whatever the
    // host's order is.
    std::memcpy(&rateBits, &format.mSampleRate, 8);
    putBE(h, rateBits, 8);
    h += "lpcm";
    putBE(h, 2, 4);  // little-endian integer samples
    putBE(h, format.mBytesPerPacket, 4);
    putBE(h, format.mFramesPerPacket, 4);
    putBE(h, format.mChannelsPerFrame, 4);
    putBE(h, format.mBitsPerChannel, 4);
    h += "data";
    // Starts at 4 because the chunk's size includes the edit count, even with no samples yet.
    putBE(h, 4, 8);  // completed by close()
    putBE(h, 0, 4);  // edit count
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) {
        std::fclose(f);
        return nullptr;
    }
    return std::unique_ptr<AudioFile>(new AudioFile(path, format, f));
}

AudioFile::AudioFile(std::string path, AudioStreamBasicDescription format, std::FILE* file)
    : path_(std::move(path)), format_(format), file_(file) {}

AudioFile::~AudioFile() { close(); }

bool AudioFile::writePackets(int64_t startPacket, uint32_t packets, const void* data) {
    if (!file_ || startPacket < 0 || (packets > 0 && !data)) return false;
    // With 2-byte packets, packet 10 starts at 68 + 20 = 88.
    const int64_t offset = kDataSizeOffset + 8 + 4 + startPacket * format_.mBytesPerPacket;
    const size_t bytes = static_cast<size_t>(packets) * format_.mBytesPerPacket;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    if (std::fwrite(data, 1, bytes, file_) != bytes) return false;
    // Keeps the furthest end written, so rewriting earlier packets neither shrinks nor
    // double-counts the data.
    dataBytes_ = std::max<int64_t>(dataBytes_, startPacket * format_.mBytesPerPacket + static_cast<int64_t>(bytes));
    return true;
}

void AudioFile::close() {
    // Makes a second close harmless, such as the destructor's after an explicit one. With file_
    // null, writePackets refuses too.
    if (!file_) return;
    std::string size;
    putBE(size, static_cast<uint64_t>(dataBytes_ + 4), 8);
    if (std::fseek(file_, kDataSizeOffset, SEEK_SET) == 0) std::fwrite(size.data(), 1, size.size(), file_);
    std::fclose(file_);
    file_ = nullptr;
}
