/*
 * Posts one chunk of speech and turns the service's answer into the public result fields, blocking
 * the calling thread. run() calls main(), which makes up to two attempts and passes each usable
 * body to readAnswerText(); that decodes GB18030, parses the JSON and reads one of two answer
 * layouts. Its return value decides whether another attempt follows. cancel() may come from
 * another thread, so the transfer in flight and the completion block are shared under the lock of
 * running_, while the result fields have no lock and belong to the thread in main() until it
 * returns.
 */
#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "platform/foundation/Config.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLComponents.h"

namespace {
constexpr double kTimeout = 10;
constexpr int kAttempts = 2;

// A JSON number that holds a whole int; nothing for any other value.
std::optional<int> intField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) {
        auto v = it->get<int64_t>();
        // Without the range check 4294967298 would narrow to 2 and pass for a status that carries
        // texts.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        // 2.0 is taken as 2, while 2.5 is refused. The range is tested before the cast because
        // casting a double that does not fit an int is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return std::nullopt;
}

std::optional<std::string> textField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// GB18030 bytes as UTF-8; nothing when they are not valid GB18030.
std::optional<std::string> fromGB18030(const std::vector<uint8_t>& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("GB18030", &status);
    if (U_FAILURE(status)) return std::nullopt;
    // By default ICU replaces malformed bytes with a substitute character and reports success; the
    // stop callback makes them an error.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // A GB18030 character has at least as many bytes as UTF-16 units, so the byte count is enough
    // room, plus one for the terminator.
    std::u16string utf16(bytes.size() + 1, u'\0');
    int32_t length =
        ucnv_toUChars(conv, utf16.data(), static_cast<int32_t>(utf16.size()),
                      reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()), &status);
    // Closed before the status is tested, so a failed conversion does not leak the converter. ICU
    // calls return at once on a failing status, so this one test also covers the callback setup.
    ucnv_close(conv);
    if (U_FAILURE(status)) return std::nullopt;
    utf16.resize(static_cast<size_t>(length));
    UConverter* utf8 = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status)) return std::nullopt;
    // A UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair needs 4 for its two units.
    std::string out(static_cast<size_t>(length) * 3 + 1, '\0');
    int32_t n = ucnv_fromUChars(utf8, out.data(), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(utf16.data()), length, &status);
    ucnv_close(utf8);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

// The parser's message without the text it last read (which may be part of an answer).
std::string parseErrorSummary(const std::string& what) {
    auto cut = what.find("; last read");
    return cut == std::string::npos ? what : what.substr(0, cut);
}
}  // namespace

std::shared_ptr<KZRecognizeHttpRequest> KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue(
    std::string startTime, std::vector<uint8_t> voiceData, int sequenceNo, bool isContinue) {
    return std::make_shared<KZRecognizeHttpRequest>(std::move(startTime), std::move(voiceData), sequenceNo, isContinue);
}

KZRecognizeHttpRequest::KZRecognizeHttpRequest(std::string startTime_, std::vector<uint8_t> voiceData_, int sequenceNo_,
                                               bool isContinue_)
    : startTime(std::move(startTime_)),
      voiceData(std::move(voiceData_)),
      sequenceNo(sequenceNo_),
      isContinue(isContinue_) {}

KZRecognizeHttpRequest::~KZRecognizeHttpRequest() = default;

void KZRecognizeHttpRequest::setCompletionBlock(std::function<void(KZRecognizeHttpRequest&)> block) {
    running_.withLocked([&](Running& r) { r.completion = std::move(block); });
}

void KZRecognizeHttpRequest::cancel() {
    // The flag is set and the transfer fetched under one lock, the same one main() holds to test
    // the flag and register a transfer. Either main() sees the flag or this call sees the
    // transfer, so no cancellation falls between the two. The transfer itself is cancelled after
    // the lock is released.
    auto op = running_.withLocked([&](const Running& r) {
        cancelled_ = true;
        return r.inFlight;
    });
    if (op) op->cancel();
}

void KZRecognizeHttpRequest::run() {
    main();
    // Moved out under the lock but called outside it, so the block can call cancel() or
    // setCompletionBlock() on this request.
    auto completion = running_.withLocked([](Running& r) { return std::move(r.completion); });
    if (completion) completion(*this);
}

std::string KZRecognizeHttpRequest::requestURL() const {
    std::string base = yv::AppConfig::shared().speechServer;
    if (base.empty() || base.back() != '/') base += '/';
    return base + "index.cgi?area=0&base_no=&cancel=0&imei_no=" + KZRecognizerLogItem::imei() +
           "&start_time=" + startTime + "&sequence_no=" + std::to_string(sequenceNo) +
           "&voice_length=" + std::to_string(voiceData.size()) + "&result_amount=4&type_no=21536&v=3300";
}

NSURLRequest KZRecognizeHttpRequest::makeRequest() const {
    NSURLRequest request(requestURL(), kTimeout);
    request.HTTPMethod = "POST";
    request.cachePolicy = NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    // The speech service is not the API server: the session cookies stay at home.
    request.setHTTPShouldHandleCookies(false);
    request.allowsURLCacheStorage = false;
    request.answerKind = yv::HTTPAnswerKind::Speech;
    // The speech bytes follow the 14-byte prefix unescaped: 3000 bytes of speech give a body of
    // 3014, while voice_length in the address says 3000.
    std::vector<uint8_t> body{'v', 'o', 'i', 'c', 'e', '_', 'c', 'o', 'n', 't', 'e', 'n', 't', '='};
    body.insert(body.end(), voiceData.begin(), voiceData.end());
    request.HTTPBody = std::move(body);
    return request;
}

bool KZRecognizeHttpRequest::failedForNetwork() const {
    if (responseStatus == kNoConnection) return true;
    // A time-out leaves the status at 0 with an error in the URL domain and counts as a network
    // failure; a body that could not be read leaves no error and does not.
    return responseStatus == 0 && responseError && responseError->domain == NSURLErrorDomain;
}

void KZRecognizeHttpRequest::main() {
    const NSURLRequest request = makeRequest();
    KZRecognizerLogItem::logPrivate([&] { return "url = " + request.URL; });
    // If the address cannot be split, the reachability test is skipped and the attempt is made
    // anyway.
    auto components = yv::URLComponents::parse(request.URL);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (isCancelled()) return;
        // Clears the previous attempt's error, so that a time-out followed by a good answer does
        // not leave the chunk looking failed.
        responseError.reset();
        // Linux has no "offline" error of its own: an unreachable host is the platform's -1009.
        if (components && Reachability::reachabilityWithHostName(components->host)->currentReachabilityStatus() ==
                              NetworkStatus::NotReachable) {
            responseError = NSURLErrorMake(NSURLErrorNotConnectedToInternet, request.URL);
            responseStatus = kNoConnection;
            return;
        }
        auto op = HTTPRequestOperation::operationWithRequest(request);
        // Every status from 100 to 599 is accepted here, so that the test below judges it instead
        // of the operation.
        std::set<int64_t> any;
        for (int64_t code = 100; code < 600; ++code) any.insert(code);
        op->setAcceptableStatusCodes(std::move(any));
        const bool cancelled = running_.withLocked([&](Running& r) {
            if (cancelled_) return true;
            r.inFlight = op;
            return false;
        });
        if (cancelled) return;
        op->start();
        op->waitUntilFinished();  // the chunks of a recognition go one after another
        // From here on cancel() finds no transfer and only sets the flag, which is tested next so
        // that a cancelled chunk's answer is not read.
        running_.withLocked([](Running& r) { r.inFlight.reset(); });
        if (isCancelled()) return;
        responseError = op->error();
        if (responseError && responseError->code == NSURLErrorNotConnectedToInternet) {
            responseStatus = kNoConnection;
            return;
        }
        auto response = op->response();
        // A status of 0 or a missing response is let through to the parser; an error or a status
        // such as 500 uses up the attempt.
        if (responseError || (response && response->statusCode != 200 && response->statusCode != 0)) continue;
        if (readAnswerText(op->responseData())) return;
    }
}

bool KZRecognizeHttpRequest::readAnswerText(const std::vector<uint8_t>& body) {
    // An empty body decodes to an empty string, which the JSON parser then refuses.
    responseStr = fromGB18030(body);
    if (!responseStr) {
        KZRecognizerLogItem::log("http response is not GB18030 text");
        return false;
    }
    KZRecognizerLogItem::logPrivate([&] { return "-------" + *responseStr; });
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(*responseStr);
    } catch (const nlohmann::json::exception& e) {
        // log() writes in ordinary runs too, so the quoted piece of the answer, possibly
        // recognised speech, is cut off first.
        KZRecognizerLogItem::log("http response to json error:" + parseErrorSummary(e.what()));
        return false;
    }
    // A bare array or number is valid JSON but still counts as a failed attempt.
    if (!json.is_object()) return false;

    responseMsg.reset();
    recognizeResults.clear();
    isMany = false;
    if (isContinue && json.size() == 4) {
        const int amount = intField(json, "amount").value_or(0);
        responseStatus = intField(json, "status").value_or(0);
        responseMsg = textField(json, "message");
        auto content = json.find("content");
        const bool hasList = content != json.end() && content->is_array();
        const bool texts = responseStatus == 2 || responseStatus == 3;
        auto textOf = [](const nlohmann::json& element) -> std::optional<std::string> {
            return element.is_object() ? textField(element, "res") : std::nullopt;
        };
        // isMany follows the announced amount, not the texts found: with an amount of 3 and one
        // element lacking a string "res", it is true with two results, and with another status it
        // is true with none.
        if (amount >= 2) {
            isMany = true;
            if (texts && hasList)
                for (const auto& element : *content)
                    if (auto t = textOf(element)) recognizeResults.push_back(*t);
        } else if (texts && hasList && !content->empty()) {
            // Only the first element is looked at; if it has no text, the result list stays empty.
            if (auto t = textOf(content->front())) recognizeResults.push_back(*t);
        }
        return true;
    }
    // The older answer: only the last chunk's final answer carries a message and a text.
    if (json.size() != 5) KZRecognizerLogItem::log("json data not match old version");
    // Also reached by a continuous request whose answer does not have four members; a count other
    // than five is logged, yet the fields are still read.
    responseStatus = intField(json, "status").value_or(0);
    if (sequenceNo < 0 && responseStatus == 2) {
        responseMsg = textField(json, "message");
        if (auto t = textField(json, "content")) recognizeResults.push_back(*t);
    }
    return true;
}
