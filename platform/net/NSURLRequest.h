#pragma once
// A request to load a URL, the HTTP answer to it, and an answer kept by the URL cache.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPAnswerKind.h"
#include "platform/net/HTTPHeaderFields.h"

class MultipartFormData;

enum class NSURLRequestCachePolicy {
    UseProtocolCachePolicy,        // load from the network (answers are stored in the URL cache)
    ReloadIgnoringLocalCacheData,  // the same here: loads always go to the network
    ReturnCacheDataElseLoad,       // a cached answer whatever its age, else the network
    ReturnCacheDataDontLoad,       // a cached answer whatever its age, else fail without loading
};

struct NSURLRequest {
    std::string URL;
    std::string HTTPMethod = "GET";
    yv::HTTPHeaderFields allHTTPHeaderFields;
    // Seconds the whole load may take (connecting, every redirect, the whole answer); a load
    // still running then fails with NSURLErrorTimedOut, however steadily data arrives.
    double timeoutInterval = 60;
    NSURLRequestCachePolicy cachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    // The Cookie header comes from the shared cookie storage (unless the request sets one itself).
    bool HTTPShouldSendCookies = true;
    // Set-Cookie fields of the answers (redirects included) go into the shared cookie storage.
    bool HTTPShouldStoreCookies = true;
    // A successful GET answer with a body is kept by the shared URL cache (unless it says no-store).
    bool allowsURLCacheStorage = true;
    // Redirects are followed (see HTTPRequestOperation); when false a redirect answer comes back
    // as it is (with its Location header) for the caller to decide, as the web view does.
    bool HTTPShouldFollowRedirects = true;
    // The page a load belongs to: the page's own address for a page, the page holding it for a
    // frame (web view loads set it; the client does not use it).
    std::string mainDocumentURL;
    // What is asked for, which bounds the answer (yv::HTTPAnswerLimits::forKind): an answer
    // larger than its kind allows fails with NSURLErrorDataLengthExceedsMaximum.
    yv::HTTPAnswerKind answerKind = yv::HTTPAnswerKind::ModelAnswer;
    // A plain body, or a multipart/form-data body; at most one of them.
    std::optional<std::vector<uint8_t>> HTTPBody;
    std::shared_ptr<const MultipartFormData> multipartFormData;

    NSURLRequest() = default;
    explicit NSURLRequest(std::string url, double timeout = 60) : URL(std::move(url)), timeoutInterval(timeout) {}

    void setValueForHTTPHeaderField(std::optional<std::string> value, const std::string& field) {
        allHTTPHeaderFields.set(field, std::move(value));
    }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const {
        return allHTTPHeaderFields.value(field);
    }
    void setHTTPShouldHandleCookies(bool handle) { HTTPShouldSendCookies = HTTPShouldStoreCookies = handle; }
};

struct NSHTTPURLResponse {
    std::string URL;  // the address that answered (after redirects)
    int64_t statusCode = 0;
    yv::HTTPHeaderFields allHeaderFields;

    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const {
        return allHeaderFields.value(field);
    }
    // As the phone platform says it in zh_CN: "未找到" for 404, "内部服务器错误" for 500, ...
    static std::string localizedStringForStatusCode(int64_t statusCode);
};

struct NSCachedURLResponse {
    NSHTTPURLResponse response;
    std::vector<uint8_t> data;
    NSDate storedDate{};  // when it was stored (the run loop's clock)
};
