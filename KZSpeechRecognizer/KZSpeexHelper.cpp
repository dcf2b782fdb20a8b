/*
 * Turns a stream of PCM bytes into Speex frames through a libspeex looked up at run time. Calls to
 * encode append to one pending buffer, cut whole frames off its front and leave the remainder for
 * the next call; a null argument flushes that remainder as a padded frame. A non-null encoder
 * state also means that the library was found.
 */
#include "KZSpeechRecognizer/KZSpeexHelper.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/AudioCodecs.h"

struct KZSpeexHelper::Bits {
    SpeexBits bits;
};

// Without libspeex (it could not be loaded) there is no encoder: every frame encodes to nothing.
KZSpeexHelper::KZSpeexHelper() : bits_(new Bits) {
    encodeState_ = nullptr;
    const auto* speex = yv::speexLibrary();
    // Returning here leaves the bit buffer uninitialised, so encodeFrame and the destructor test
    // encodeState_ before they touch it.
    if (!speex) return;
    speex->speex_bits_init(&bits_->bits);
    encodeState_ = speex->speex_encoder_init(speex->speex_wb_mode);
    int quality = 7, complexity = 3;
    speex->speex_encoder_ctl(encodeState_, SPEEX_SET_QUALITY, &quality);
    speex->speex_encoder_ctl(encodeState_, SPEEX_SET_COMPLEXITY, &complexity);
}

KZSpeexHelper::~KZSpeexHelper() {
    if (encodeState_) {
        const auto* speex = yv::speexLibrary();
        speex->speex_bits_destroy(&bits_->bits);
        speex->speex_encoder_destroy(encodeState_);
    }
    delete bits_;
}

void KZSpeexHelper::encodeFrame(const uint8_t* pcm, size_t bytes, std::vector<uint8_t>& out) {
    // Clearing the whole frame first is what pads a short one with silence. Samples are then read
    // low byte first, and an odd trailing byte is dropped.
    std::memset(speech_, 0, sizeof speech_);
    for (size_t i = 0; i < bytes / 2; ++i)
        speech_[i] =
            static_cast<int16_t>(static_cast<uint16_t>(pcm[2 * i]) | static_cast<uint16_t>(pcm[2 * i + 1] << 8));
    if (!encodeState_) return;
    const auto* speex = yv::speexLibrary();
    speex->speex_bits_reset(&bits_->bits);
    speex->speex_encode_int(encodeState_, speech_, &bits_->bits);
    int n = speex->speex_bits_write(&bits_->bits, speexFrame_, kMaxFrameBytes);
    out.insert(out.end(), speexFrame_, speexFrame_ + n);
}

std::optional<std::vector<uint8_t>> KZSpeexHelper::encode(const std::vector<uint8_t>* data) {
    if (!data) {
        auto last = encodeLastRawToSpeex(vadData_);
        vadData_.clear();
        return last;
    }
    vadData_.insert(vadData_.end(), data->begin(), data->end());
    if (vadData_.empty()) return std::nullopt;
    std::vector<uint8_t> out;
    size_t used = 0;
    // With 1500 bytes pending, two frames (1280 bytes) are encoded and 220 bytes stay for the next
    // call.
    while (vadData_.size() - used >= kFrameBytes) {
        encodeFrame(vadData_.data() + used, kFrameBytes, out);
        used += kFrameBytes;
    }
    vadData_.erase(vadData_.begin(), vadData_.begin() + static_cast<long>(used));
    return out;
}

std::optional<std::vector<uint8_t>> KZSpeexHelper::encodeLastRawToSpeex(const std::vector<uint8_t>& pending) {
    if (pending.empty()) return std::nullopt;
    std::vector<uint8_t> out;
    encodeFrame(pending.data(), std::min<size_t>(pending.size(), kFrameBytes), out);
    return out;
}
