// Fuzzes the speech recognizer's reading of the recognition service's answers: a loopback server
// plays the service and answers the input's bytes (after the first, which picks a chunk in the
// middle or the last one, of the newer or the older answer form) to one chunk request. Beyond
// "no crash, no sanitizer report":
// - a recognised text is UTF-8 text, whatever bytes came;
// - an answer the recognizer read (its text kept) was GB18030 text; when the bytes are not, the
//   request holds no results.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"
#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace {
std::unique_ptr<yvfuzz::AnswerServer>& server() {
    static std::unique_ptr<yvfuzz::AnswerServer> s;
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    server() = std::make_unique<yvfuzz::AnswerServer>();
    yv::AppConfig::shared().speechServer = server()->baseURL() + "speech/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    server()->setAnswer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const bool isContinue = data[0] & 1;
    const int sequenceNo = (data[0] & 2) ? -3 : 2;
    const std::vector<uint8_t> voice(40, 0x5a);
    auto request = KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue("1767225600", voice,
                                                                                          sequenceNo, isContinue);
    request->main();
    for (const auto& text : request->recognizeResults) YV_FUZZ_CHECK(yv::Text::isValidUTF8(text), text);
    if (request->responseMsg) YV_FUZZ_CHECK(yv::Text::isValidUTF8(*request->responseMsg), *request->responseMsg);
    if (!request->responseStr) YV_FUZZ_CHECK(request->recognizeResults.empty());
    // The outcome of each attempt was posted to the main queue; nobody waits for it here.
    yv::RunLoop::main().runUntilIdle();
    KZRecognizerLogItem::removeLogFile();
    return 0;
}
