#pragma once
// Wide-band Speex encoder of one recognition: 16-kHz 16-bit mono PCM in, one Speex frame per
// 20 ms (320 samples, 640 bytes) out, quality 7, complexity 3, at most 200 bytes a frame. Each
// frame is encoded on its own (the bit buffer is reset before every frame), so every frame's
// bytes stand alone. Bytes of an incomplete frame wait for more audio; the end of the recording
// encodes them as a last frame padded with silence. Used by one thread at a time.
#include <cstdint>
#include <optional>
#include <vector>

class KZSpeexHelper {
public:
    static constexpr int kFrameSamples = 320;
    static constexpr int kFrameBytes = 640;
    static constexpr int kMaxFrameBytes = 200;

    KZSpeexHelper();
    ~KZSpeexHelper();
    KZSpeexHelper(const KZSpeexHelper&) = delete;
    KZSpeexHelper& operator=(const KZSpeexHelper&) = delete;

    // With PCM bytes: the Speex bytes of the frames they complete (empty, not nothing, when none
    // is complete); nothing when no bytes at all are pending. With nothing (the end of the
    // recording): the last partial frame, or nothing when no bytes are pending.
    std::optional<std::vector<uint8_t>> encode(const std::vector<uint8_t>* data);
    // The pending bytes (fewer than 640) as one frame padded with zero samples; nothing when empty.
    std::optional<std::vector<uint8_t>> encodeLastRawToSpeex(const std::vector<uint8_t>& pending);

    size_t pendingBytes() const { return vadData_.size(); }

private:
    void encodeFrame(const uint8_t* pcm, size_t bytes, std::vector<uint8_t>& out);

    int16_t speech_[kFrameSamples];
    char speexFrame_[kMaxFrameBytes];
    void* encodeState_;
    struct Bits;
    Bits* bits_;
    std::vector<uint8_t> vadData_;
};
