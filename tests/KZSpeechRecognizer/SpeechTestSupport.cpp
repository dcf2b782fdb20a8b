/*
 * Builds the input and records the output of the speech tests. Signals are computed as 16-bit mono
 * samples at kRate from fixed formulas and seeds, so a test sees the same samples on every run;
 * bytesOf and samplesOf carry them to and from the byte form that the encoder and detector use.
 * RecordingDelegate turns each callback into one string and appends it under a mutex, and the
 * query methods work on a copy of that list. SpeechTest resets the shared recognizer, microphone,
 * session and log state around each test.
 */
#include "tests/KZSpeechRecognizer/SpeechTestSupport.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "platform/clients/AudioFile.h"
#include "platform/clients/AudioSession.h"
#include "platform/clients/Microphone.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace speechtest {

namespace {
// Rounds instead of truncating, so a product just below a whole number does not lose a sample:
// 0.03 s gives 480. Seconds must not be negative, as the result would turn into a huge size.
size_t count(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
// Clamps before narrowing, so 40000 becomes 32767 and does not wrap to a negative sample.
int16_t clip(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))); }
}  // namespace

std::vector<int16_t> silence(double seconds) { return std::vector<int16_t>(count(seconds), 0); }

std::vector<int16_t> quietRoom(double seconds) {
    std::vector<int16_t> out(count(seconds));
    uint32_t state = 12345;
    for (auto& s : out) {
        state = state * 1664525u + 1013904223u;
        // The remainder 0 to 6 less 3 gives steps from -3 to 3.
        s = static_cast<int16_t>(static_cast<int>((state >> 16) % 7) - 3);
    }
    return out;
}

std::vector<int16_t> tone(double seconds, double frequency, double amplitude) {
    std::vector<int16_t> out(count(seconds));
    // The phase starts at zero and follows the index. At 400 Hz a half period is 20 samples, so
    // each crossing rounds to an exact zero sample, which the zero-crossing tests rely on.
    for (size_t i = 0; i < out.size(); ++i) out[i] = clip(amplitude * std::sin(2 * M_PI * frequency * i / kRate));
    return out;
}

std::vector<int16_t> noise(double seconds, double amplitude, uint32_t seed) {
    std::vector<int16_t> out(count(seconds));
    uint32_t state = seed;
    for (auto& s : out) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state are scaled to the range from -1 up to, but not including,
        // 1, then multiplied by the amplitude.
        s = clip(amplitude * ((static_cast<double>(state >> 8) / (1u << 24)) * 2 - 1));
    }
    return out;
}

std::vector<int16_t> speechLike(double seconds, double amplitude) {
    std::vector<int16_t> out(count(seconds));
    // Same duration, so the same sample count: the loop below can index both vectors alike.
    auto breath = noise(seconds, amplitude * 0.05, 99);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Swings between 0.1 at t = 0 and 1.0 at t = 0.125 s, so the buzz never drops out
        // completely between syllables.
        double envelope = 0.55 - 0.45 * std::cos(2 * M_PI * 4 * t);  // four syllables a second
        double buzz = 0;
        for (int h = 1; h <= 8; ++h) buzz += std::sin(2 * M_PI * 120 * h * t) / h;
        // The breath is added outside the envelope and keeps its level in the dips, up to 400 at
        // the default amplitude of 8000.
        out[i] = clip(amplitude * envelope * buzz / 2.2 + breath[i]);
    }
    return out;
}

std::vector<int16_t> concat(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Low byte first: -2 is 0xFFFE and becomes FE, FF.
std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        auto v = static_cast<uint16_t>(s);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// Inverse of bytesOf. An odd last byte is dropped: 5 bytes give 2 samples.
std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i]) | static_cast<uint16_t>(bytes[2 * i + 1] << 8));
    return out;
}

std::string fixturePath() { return testenv::sourcePath("tests/fixtures/audio/question-weather.wav"); }

// Empty when the file cannot be read, so callers check for that before using the samples.
std::vector<int16_t> fixtureSpeech() {
    auto audio = yv::WAV::read(fixturePath());
    return audio ? yv::WAV::toMono(*audio, kRate) : std::vector<int16_t>{};
}

std::string toGB18030(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    // Twice the input is enough: a two-byte UTF-8 character can need four bytes in GB18030.
    std::string out(utf8.size() * 2 + 16, '\0');
    int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                             static_cast<int32_t>(utf8.size()), &status);
    // Cuts the buffer to the converted length; a failed conversion gives an empty string.
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
    return out;
}

std::string answerJSON(int status, const std::vector<std::string>& texts, const std::string& message, int amount) {
    nlohmann::json content = nlohmann::json::array();
    for (auto& t : texts) content.push_back({{"res", t}, {"con", 90}});
    // A negative amount stands for the number of texts. Any other value is sent as it is, so a
    // test can make it disagree with the content.
    nlohmann::json j = {{"amount", amount < 0 ? static_cast<int>(texts.size()) : amount},
                        {"status", status},
                        {"message", message},
                        {"content", content}};
    return toGB18030(j.dump());
}

// ---- delegate ------------------------------------------------------------------------------

namespace {
std::string list(const std::vector<std::string>& v) {
    std::string out = "[";
    // The separator goes before every element but the first; an empty list gives "[]", distinct
    // from the "nil" of an absent one.
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + v[i];
    return out + "]";
}
std::string errorText(const NSError& e) { return e.domain + "/" + std::to_string(e.code); }
}  // namespace

void RecordingDelegate::add(std::string event) {
    std::lock_guard lk(mu_);
    events_.push_back(std::move(event));
}
int RecordingDelegate::onRecordPrepared() {
    add("prepared");
    return 0;
}
void RecordingDelegate::onRecordStart() { add("start"); }
void RecordingDelegate::onRecordStop() { add("stop"); }
void RecordingDelegate::onPartResults(const std::vector<std::string>& results) { add("part:" + list(results)); }
void RecordingDelegate::onResults(const std::optional<std::vector<std::string>>& results) {
    add("results:" + (results ? list(*results) : "nil"));
}
void RecordingDelegate::onTotalResultsWithError(const std::optional<std::vector<std::string>>& results,
                                                const std::optional<NSError>& error) {
    // The error field is always written, "-" when there is none, unlike in the quit event, which
    // leaves it out.
    add("total:" + (results ? list(*results) : "nil") + ":" + (error ? errorText(*error) : "-"));
}
void RecordingDelegate::onQuitQuietlyWithError(const std::vector<std::string>& results,
                                               const std::optional<NSError>& error) {
    add("quit:" + list(results) + (error ? ":" + errorText(*error) : ""));
}
void RecordingDelegate::onError(const NSError& error) {
    {
        // This scope must end before add(), which locks the same non-recursive mutex. Storing the
        // error first also means that whoever sees the event finds lastError set.
        std::lock_guard lk(mu_);
        lastError = error;
    }
    // Without a msg entry the event ends in a slash, as in "error:DOMAIN/5/".
    std::string msg = error.userInfo.contains("msg") ? error.userInfo["msg"].get<std::string>() : "";
    add("error:" + errorText(error) + "/" + msg);
}
std::vector<std::string> RecordingDelegate::events() const {
    std::lock_guard lk(mu_);
    return events_;
}
bool RecordingDelegate::has(const std::string& event) const {
    // One copy for both iterators, since two calls to events() would give iterators of different
    // vectors.
    auto e = events();
    return std::find(e.begin(), e.end(), event) != e.end();
}
bool RecordingDelegate::hasPrefix(const std::string& prefix) const {
    for (auto& e : events())
        if (e.rfind(prefix, 0) == 0) return true;
    return false;
}
std::string RecordingDelegate::joined() const {
    std::string out;
    for (auto& e : events()) out += (out.empty() ? "" : " ") + e;
    return out;
}

// Kept apart from the events, so volume updates do not change what joined() returns.
void VolumeRecordingDelegate::onUpdateVolumn(int volume) { volumes.push_back(volume); }

// ---- fixture -------------------------------------------------------------------------------

void SpeechTest::SetUp() {
    // The same resets as in TearDown, repeated here so that state left by a test outside this
    // fixture is cleared as well.
    KZSpeechRecognizer::resetForTesting();
    yv::Microphone::resetForTesting();
    AVAudioSession::resetForTesting();
    KZRecognizerLogItem::resetForTesting();
    yv::Microphone::script();
    yv::Microphone::setRealTime(false);
}

void SpeechTest::TearDown() {
    KZSpeechRecognizer::resetForTesting();
    yv::Microphone::resetForTesting();
    AVAudioSession::resetForTesting();
    KZRecognizerLogItem::resetForTesting();
    yv::RunLoop::main().reset();
}

}  // namespace speechtest
