#pragma once
// One request of the account library to its account service: a form POST or a GET whose answer
// is decoded as JSON. Separate from the application's request layer.
//
// Parameters come from a JSON object, in its key order; keys and values are written as text
// (texts as they are, other values as JSON) and percent-encoded, so a value holding "&" or
// "=" stays one value. POST sends them as the body (no content type), with a 60-second
// time-out; GET appends "?" and them to the address ("?" alone for no parameters). Both carry
// the header "cinfo: platform=ios". The method is compared in upper case; any other method
// sends nothing and calls nothing.
//
// The answer's HTTP status is not examined: a body that decodes as JSON goes to the success
// callback (on the main run loop), an empty or undecodable body to the failure callback with
// the decoding error (NSCocoaErrorDomain 3840), and a transport failure with the client's
// error. TLS peers are verified. Either callback may be empty. A request cannot be cancelled;
// the object lives as long as its request.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class KZAHttpRequest : public NSObject {
public:
    using Success = std::function<void(const nlohmann::json& result)>;
    using Failure = std::function<void(const std::optional<NSError>& error)>;

    static void sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(const std::string& urlStr,
                                                                            const nlohmann::json& paramters,
                                                                            const std::string& httpMethod,
                                                                            Success httpSuccess, Failure httpFail);
    // The parameter text: "key=value" pairs joined by "&".
    static std::string parameterText(const nlohmann::json& paramters);

    // Bytes of the last response (absent until a response arrived).
    std::optional<std::vector<uint8_t>> resultData;
    Success httpSuccessBlock;
    Failure httpFailBlock;

    // The connection's reports, in the order they come.
    void connectionDidReceiveResponse();
    void connectionDidReceiveData(const std::vector<uint8_t>& data);
    void connectionDidFinishLoading();
    void connectionDidFailWithError(const NSError& error);
};
