/*
 * Builds a GET or POST from a JSON object, queues it and hands the decoded answer to one of two
 * callbacks. The static send method creates an object per request to hold the callbacks and the
 * response bytes. When the load ends, the operation's blocks drive that object through its
 * connection methods, which decode the body and choose the callback.
 */
#include "KazelPassport/KZAHttpRequest.h"

#include <nlohmann/json.hpp>

#include "KazelPassport/KZALog.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"

namespace {
// Dumping a string would keep its JSON quotes, so strings are taken as they are; 5 becomes "5" and
// true becomes "true".
std::string asText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// One queue for the library's requests, apart from the application's managers.
const std::shared_ptr<HTTPRequestOperationManager>& manager() {
    static const auto m = HTTPRequestOperationManager::manager();
    return m;
}

std::set<int64_t> everyStatus() {
    std::set<int64_t> all;
    // Accepts 100 to 599, so that an error status with a JSON body still reaches the decoder
    // instead of ending as a failure of the operation.
    for (int64_t s = 100; s < 600; ++s) all.insert(s);
    return all;
}
}  // namespace

std::string KZAHttpRequest::parameterText(const nlohmann::json& paramters) {
    std::string text;
    // Null or an array gives empty text: a POST then has an empty body.
    if (!paramters.is_object()) return text;
    // Keys come in sorted order: {"b": 1, "a": "x&y"} becomes "a=x%26y&b=1".
    for (auto it = paramters.begin(); it != paramters.end(); ++it) {
        if (!text.empty()) text += "&";
        // Every value is escaped, reserved characters included, so that a value cannot end its
        // pair or add a parameter of its own.
        text += yv::Text::percentEscape(it.key()) + "=" + yv::Text::percentEscape(asText(it.value()));
    }
    return text;
}

void KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(const std::string& urlStr,
                                                                                 const nlohmann::json& paramters,
                                                                                 const std::string& httpMethod,
                                                                                 Success httpSuccess,
                                                                                 Failure httpFail) {
    const std::string method = yv::Text::toUpper(httpMethod);
    const std::string params = parameterText(paramters);
    NSURLRequest request;
    if (method == "POST") {
        request = NSURLRequest(urlStr, 60);
        request.HTTPMethod = "POST";
        request.HTTPBody = std::vector<uint8_t>(params.begin(), params.end());
    } else if (method == "GET") {
        request = NSURLRequest(urlStr + "?" + params);
    } else {
        yv::KZALog::write("连接创建失败");
        return;
    }
    // Set after the branches so both methods carry it, and before the request is moved into the
    // operation.
    request.setValueForHTTPHeaderField("platform=ios", "cinfo");

    auto self = std::make_shared<KZAHttpRequest>();
    self->httpSuccessBlock = std::move(httpSuccess);
    self->httpFailBlock = std::move(httpFail);
    auto operation = HTTPRequestOperation::operationWithRequest(std::move(request));
    operation->setAcceptableStatusCodes(everyStatus());
    // The operation holds the request object until the load ends, as a connection holds its
    // delegate.
    operation->setCompletionBlockWithSuccess(
        [self](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>& body) {
            // The order matters: the first call creates the buffer. Without it the data would be
            // dropped and the finish would return without calling either callback.
            self->connectionDidReceiveResponse();
            self->connectionDidReceiveData(body);
            self->connectionDidFinishLoading();
        },
        [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
            self->connectionDidFailWithError(error);
        });
    // Queued only once the status codes and completion blocks are in place, so a quick answer
    // cannot miss them.
    manager()->enqueue(operation);
    yv::KZALog::write("连接创建成功");
}

void KZAHttpRequest::connectionDidReceiveResponse() {
    // Only the body of the last response counts.
    resultData.emplace();
}

void KZAHttpRequest::connectionDidReceiveData(const std::vector<uint8_t>& data) {
    if (resultData) resultData->insert(resultData->end(), data.begin(), data.end());
}

void KZAHttpRequest::connectionDidFinishLoading() {
    if (!resultData) return;
    // The last argument turns exceptions off: an empty or malformed body yields a discarded value,
    // which is tested below.
    auto result = nlohmann::json::parse(resultData->begin(), resultData->end(), nullptr, false);
    // The answer's size only: bodies carry account ids and user data.
    yv::KZALog::write("返回result: " + std::to_string(resultData->size()) + " bytes");
    // A body holding just "null" is valid JSON and counts as success, so the success callback must
    // be ready for values that are not objects.
    if (!result.is_discarded()) {
        if (httpSuccessBlock) httpSuccessBlock(result);
        return;
    }
    if (httpFailBlock) httpFailBlock(NSError("NSCocoaErrorDomain", 3840, "未能读取数据，因为它的格式不正确。"));
}

void KZAHttpRequest::connectionDidFailWithError(const NSError& error) {
    yv::KZALog::write("network error: " + error.localizedDescription);
    if (httpFailBlock) httpFailBlock(error);
}
