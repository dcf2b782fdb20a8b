// Fuzzes the microphone stand-in's WAV reader: the input is the file's bytes, read by
// yv::WAV::read and turned into the recognizer's 16 kHz mono by yv::WAV::toMono. Beyond "no
// crash, no sanitizer report":
// - audio read is plausible: 1 to 8 channels, 1,000 to 384,000 samples a second, whole frames,
//   never more samples than the file has bytes;
// - the mono audio has the length the rates give;
// - what was read survives the writer: written as 16-bit PCM and read again, it is the same.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/clients/AudioFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = yvfuzz::sandbox() + "/microphone.wav";
    yvfuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const auto audio = yv::WAV::read(path);
    if (!audio) return 0;
    YV_FUZZ_CHECK(audio->channels >= 1 && audio->channels <= 8, std::to_string(audio->channels));
    YV_FUZZ_CHECK(audio->sampleRate >= 1000 && audio->sampleRate <= 384000, std::to_string(audio->sampleRate));
    YV_FUZZ_CHECK(audio->samples.size() % static_cast<size_t>(audio->channels) == 0);
    YV_FUZZ_CHECK(audio->samples.size() <= size);

    const size_t frames = audio->samples.size() / static_cast<size_t>(audio->channels);
    const auto mono = yv::WAV::toMono(*audio, 16000);
    const double expected = static_cast<double>(frames) * 16000.0 / audio->sampleRate;
    YV_FUZZ_CHECK(frames == 0 ? mono.empty() : mono.size() >= 1 && mono.size() <= expected + 1.0,
                  std::to_string(mono.size()) + " for " + std::to_string(expected));

    const std::string again = yvfuzz::sandbox() + "/again.wav";
    YV_FUZZ_CHECK(yv::WAV::write(again, audio->samples, audio->sampleRate, audio->channels));
    const auto reread = yv::WAV::read(again);
    YV_FUZZ_CHECK(reread && reread->sampleRate == audio->sampleRate && reread->channels == audio->channels &&
                  reread->samples == audio->samples);
    return 0;
}
