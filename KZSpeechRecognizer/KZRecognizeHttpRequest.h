#pragma once
// One chunk of Speex speech (at most 3000 bytes) posted to the speech recognition service, and
// the service's JSON answer: a status, a message and the recognised texts.
//
// The request: POST <speech service address>index.cgi?area=0&base_no=&cancel=0&imei_no=...
// &start_time=...&sequence_no=...&voice_length=...&result_amount=4&type_no=21536&v=3300, the body
// "voice_content=" followed by the raw Speex bytes, a 10-second time-out, no cached data and no
// cookies. At most two attempts, one after the other: an attempt fails on a connection error,
// an HTTP status other than 200, or an answer that is not GB18030 text holding a JSON object.
// Without a network connection (-1009) there is no second attempt.
//
// The answer's fields are checked for their types: a field of another type counts as absent,
// and only texts (strings) become results.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class HTTPRequestOperation;
struct NSURLRequest;

class KZRecognizeHttpRequest : public NSObject {
public:
    static constexpr int kNoConnection = -1009;

    static std::shared_ptr<KZRecognizeHttpRequest> initWithStartTimeVoiceDataSequenceNoIsContinue(
        std::string startTime, std::vector<uint8_t> voiceData, int sequenceNo, bool isContinue);
    KZRecognizeHttpRequest(std::string startTime, std::vector<uint8_t> voiceData, int sequenceNo, bool isContinue);
    ~KZRecognizeHttpRequest() override;

    // Sends the chunk and reads the answer, on the calling thread (blocking).
    void main();
    // main(), then the completion block: what the request queue runs.
    void run();
    // Called with the finished request, also when it was cancelled (see isCancelled()).
    void setCompletionBlock(std::function<void(KZRecognizeHttpRequest&)> block);
    // Safe from any thread; a transfer in flight stops at once.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

    // The address of this chunk's request.
    std::string requestURL() const;

    const std::string startTime;
    const std::vector<uint8_t> voiceData;
    const int sequenceNo;
    const bool isContinue;

    // The answer; read once main() has returned.
    int responseStatus = 0;
    std::optional<std::string> responseMsg;
    bool isMany = false;
    std::vector<std::string> recognizeResults;
    std::optional<NSError> responseError;  // the connection error of the last attempt
    std::optional<std::string> responseStr;
    // True when the last attempt failed without reaching the service (no connection, refused,
    // timed out, lost): the chunk failed for the network, not for the service.
    bool failedForNetwork() const;

private:
    NSURLRequest makeRequest() const;
    bool readAnswerText(const std::vector<uint8_t>& body);

    std::atomic<bool> cancelled_{false};
    // The request's thread runs the attempts; cancel() comes from the recognizer's threads.
    struct Running {
        std::shared_ptr<HTTPRequestOperation> inFlight;
        std::function<void(KZRecognizeHttpRequest&)> completion;
    };
    yv::Locked<Running> running_;
};
