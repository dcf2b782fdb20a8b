// A stand-in for the maker's speech recognition service, at "/speech/index.cgi".
//
// No speech model is installed here: the stand-in checks how the client frames its audio and
// "recognises" a text chosen from a small table by the length of the audio it received. It
// checks every chunk: the query fields, voice_length against the body ("voice_content="
// followed by the raw Speex bytes, at most 3000), the Speex bytes as whole wide-band frames
// that decode with libspeex, and the sequence numbers of a recognition (1, 2, 3 … per device
// and start time, the last one negated; a repeated chunk, as after a retry, gets its answer
// again). Answers are JSON in GB18030 with the four fields "amount", "status", "message" and
// "content" ([{"res": text, "con": confidence}]): status 0 for chunks before the last (no text
// yet), 2 with the text for the last, 0 when the last carried no audio at all, -2 for a
// framing error (the message names it).
#include <httplib.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AudioCodecs.h"
#include "platform/foundation/Locked.h"

namespace demo {
void registerSpeechService(httplib::Server& server);
// The stand-in's text for a recognition of `frames` 20-ms frames.
std::string speechStandInText(int frames);
}  // namespace demo

namespace {
constexpr size_t kMaxChunk = 3000;
constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kMaxRecognitions = 64;
constexpr int kMaxSequence = 10000;
constexpr const char* kPrefix = "voice_content=";

// Questions the demo's answer robot has cards for, one per second of audio (cycling).
const char* const kTexts[] = {
    "附近有什么好吃的", "猜个谜语", "推荐几首唐诗", "世界上最高的山是哪座", "今天北京天气怎么样", "一心一意是什么意思",
};

// Bytes of one encoded frame: the client encodes every frame on its own at a constant bit rate
// (wide band, quality 7), so every frame has the size of this one.
size_t frameBytes() {
    static const size_t bytes = [] {
        const auto* speex = yv::speexLibrary();
        if (!speex) return size_t{0};  // without libspeex no audio decodes
        void* enc = speex->speex_encoder_init(speex->speex_wb_mode);
        int quality = 7, complexity = 3;
        speex->speex_encoder_ctl(enc, SPEEX_SET_QUALITY, &quality);
        speex->speex_encoder_ctl(enc, SPEEX_SET_COMPLEXITY, &complexity);
        SpeexBits bits;
        speex->speex_bits_init(&bits);
        spx_int16_t pcm[320] = {};
        speex->speex_encode_int(enc, pcm, &bits);
        char out[200];
        int n = speex->speex_bits_write(&bits, out, sizeof out);
        speex->speex_bits_destroy(&bits);
        speex->speex_encoder_destroy(enc);
        return static_cast<size_t>(n);
    }();
    return bytes;
}

// The number of frames in `data`, or nothing when it is not whole frames that decode.
std::optional<int> decodeFrames(const std::string& data) {
    const size_t size = frameBytes();
    if (size == 0 || data.size() % size != 0) return std::nullopt;
    const auto* speex = yv::speexLibrary();  // loaded: frameBytes() found a frame size
    void* dec = speex->speex_decoder_init(speex->speex_wb_mode);
    SpeexBits bits;
    speex->speex_bits_init(&bits);
    spx_int16_t pcm[320];
    bool ok = true;
    int frames = 0;
    for (size_t at = 0; ok && at < data.size(); at += size, ++frames) {
        speex->speex_bits_read_from(&bits, const_cast<char*>(data.data() + at), static_cast<int>(size));
        ok = speex->speex_decode_int(dec, &bits, pcm) == 0;
    }
    speex->speex_bits_destroy(&bits);
    speex->speex_decoder_destroy(dec);
    if (!ok) return std::nullopt;
    return frames;
}

std::string toGB18030(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 2 + 16, '\0');
    int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                             static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return utf8;
    out.resize(static_cast<size_t>(n));
    return out;
}

bool allOf(const std::string& s, size_t minLength, size_t maxLength, int (*test)(int)) {
    return s.size() >= minLength && s.size() <= maxLength &&
           std::all_of(s.begin(), s.end(), [test](char ch) { return test(static_cast<unsigned char>(ch)) != 0; });
}
int isDigit(int ch) { return std::isdigit(ch); }
int isUpperHex(int ch) { return std::isdigit(ch) || (ch >= 'A' && ch <= 'F'); }

struct Recognition {
    int next = 1;  // the sequence number expected next
    int frames = 0;
    bool ended = false;
    int lastSequence = 0;
    size_t lastLength = 0;
    std::string lastAnswer;
};

class SpeechStandIn {
public:
    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        reader([&](const char* data, size_t n) {
            if (body.size() + n > kMaxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (tooLarge) return reply(res, answer(-2, "chunk too large"), 413);

        const std::string imei = req.get_param_value("imei_no");
        const std::string start = req.get_param_value("start_time");
        const std::string sequenceText = req.get_param_value("sequence_no");
        const std::string lengthText = req.get_param_value("voice_length");
        if (!allOf(imei, 8, 8, isUpperHex)) return reply(res, answer(-2, "bad imei_no"));
        if (!allOf(start, 1, 19, isDigit)) return reply(res, answer(-2, "bad start_time"));
        if (req.get_param_value("area") != "0" || req.get_param_value("cancel") != "0" || !req.has_param("base_no") ||
            req.get_param_value("result_amount") != "4" || req.get_param_value("type_no") != "21536" ||
            req.get_param_value("v") != "3300")
            return reply(res, answer(-2, "bad query"));
        const std::string digits = sequenceText.rfind('-', 0) == 0 ? sequenceText.substr(1) : sequenceText;
        if (!allOf(digits, 1, 5, isDigit) || !allOf(lengthText, 1, 5, isDigit))
            return reply(res, answer(-2, "bad sequence_no or voice_length"));
        const int sequence = std::atoi(sequenceText.c_str());
        const size_t length = static_cast<size_t>(std::atoi(lengthText.c_str()));
        if (sequence == 0 || std::abs(sequence) > kMaxSequence) return reply(res, answer(-2, "bad sequence_no"));
        if (body.rfind(kPrefix, 0) != 0) return reply(res, answer(-2, "no voice_content"));
        const std::string voice = body.substr(std::char_traits<char>::length(kPrefix));
        if (voice.size() != length) return reply(res, answer(-2, "voice_length does not match the body"));
        if (voice.size() > kMaxChunk) return reply(res, answer(-2, "chunk too large"));
        auto frames = decodeFrames(voice);
        if (!frames) return reply(res, answer(-2, "not whole wide-band Speex frames"));

        reply(res, recognitions_.withLocked([&](Recognitions& all) {
            Recognition& r = all.of(imei + "/" + start);
            if (sequence == r.lastSequence && length == r.lastLength && !r.lastAnswer.empty())
                return r.lastAnswer;  // the client tried again
            if (r.ended) return answer(-2, "recognition already ended");
            if (std::abs(sequence) != r.next) return answer(-2, "chunk out of order");
            r.next += 1;
            r.frames += *frames;
            std::string text;
            if (sequence < 0) {
                r.ended = true;
                text = r.frames == 0 ? answer(0, "no voice") : answer(2, "ok", demo::speechStandInText(r.frames));
            } else {
                text = answer(0, "continue");
            }
            r.lastSequence = sequence;
            r.lastLength = length;
            r.lastAnswer = text;
            return text;
        }));
    }

private:
    static std::string answer(int status, const std::string& message, const std::string& text = {}) {
        nlohmann::json content = nlohmann::json::array();
        if (!text.empty()) content.push_back({{"res", text}, {"con", 92}});
        nlohmann::json j = {{"amount", content.size()}, {"status", status}, {"message", message}, {"content", content}};
        return j.dump();
    }
    static void reply(httplib::Response& res, const std::string& json, int http = 200) {
        res.status = http;
        res.set_content(toGB18030(json), "application/json; charset=GB18030");
    }
    // The recognitions under way, the oldest forgotten first, for the server's worker threads.
    struct Recognitions {
        std::map<std::string, Recognition> byKey;
        std::deque<std::string> order;

        Recognition& of(const std::string& key) {
            auto it = byKey.find(key);
            if (it != byKey.end()) return it->second;
            if (order.size() >= kMaxRecognitions) {
                byKey.erase(order.front());
                order.pop_front();
            }
            order.push_back(key);
            return byKey[key];
        }
    };
    yv::Locked<Recognitions> recognitions_;
};
}  // namespace

std::string demo::speechStandInText(int frames) {
    const int count = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
    return kTexts[(std::max(0, frames) / 50) % count];
}

void demo::registerSpeechService(httplib::Server& server) {
    auto standIn = std::make_shared<SpeechStandIn>();
    server.Post("/speech/index.cgi",
                [standIn](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    standIn->handle(req, res, reader);
                });
}
