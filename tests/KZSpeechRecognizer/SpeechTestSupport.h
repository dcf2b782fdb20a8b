#pragma once
// Helpers of the speech tests: synthetic 16-kHz signals, bytes and samples, a delegate that
// writes down every callback, answers of the recognition service, and the per-test set-up
// (scripted microphone, no real-time pacing, the recognizer back at rest).
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KZSpeechRecognizer/KZSpeechRecognizer.h"

namespace speechtest {

constexpr int kRate = 16000;

// Signals, `seconds` long.
std::vector<int16_t> silence(double seconds);
// The microphone stand-in's quiet room (a few steps of noise).
std::vector<int16_t> quietRoom(double seconds);
std::vector<int16_t> tone(double seconds, double frequency, double amplitude);
std::vector<int16_t> noise(double seconds, double amplitude, uint32_t seed = 7);
// Voiced syllables: a buzz of harmonics over 120 Hz with 4 syllables a second, plus breath noise.
std::vector<int16_t> speechLike(double seconds, double amplitude = 8000);
std::vector<int16_t> concat(std::initializer_list<std::vector<int16_t>> parts);
std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples);
std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes);
// The spoken question of the fixtures, at 16 kHz.
std::vector<int16_t> fixtureSpeech();
std::string fixturePath();

// The service's answer in the new format, GB18030 encoded.
std::string answerJSON(int status, const std::vector<std::string>& texts, const std::string& message = "ok",
                       int amount = -1);
std::string toGB18030(const std::string& utf8);

// Writes down every callback of the recognizer, in order, as text:
//   prepared, start, stop, part:[a|b], results:[a] or results:nil, total:[a]:- or total:nil:DOMAIN/code,
//   quit:[a], error:DOMAIN/code/msg
class RecordingDelegate : public KZSpeechRecognizerDelegate {
public:
    int onRecordPrepared() override;
    void onRecordStart() override;
    void onRecordStop() override;
    void onPartResults(const std::vector<std::string>& results) override;
    void onResults(const std::optional<std::vector<std::string>>& results) override;
    void onTotalResultsWithError(const std::optional<std::vector<std::string>>& results,
                                 const std::optional<NSError>& error) override;
    void onQuitQuietlyWithError(const std::vector<std::string>& results, const std::optional<NSError>& error) override;
    void onError(const NSError& error) override;

    std::vector<std::string> events() const;
    bool has(const std::string& event) const;
    // Whether some event starts with `prefix`.
    bool hasPrefix(const std::string& prefix) const;
    std::string joined() const;
    std::optional<NSError> lastError;

protected:
    void add(std::string event);
    mutable std::mutex mu_;
    std::vector<std::string> events_;
};

class VolumeRecordingDelegate : public RecordingDelegate, public KZSpeechRecognizerVolumeDelegate {
public:
    void onUpdateVolumn(int volume) override;
    std::vector<int> volumes;
};

// A test with the scripted microphone, no real-time pacing, and a clean recognizer.
class SpeechTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace speechtest
