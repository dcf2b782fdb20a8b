#pragma once
// The request-operation manager of the HTTP client: builds requests from its request
// serializer's settings, runs them on its own operation queue and reports each outcome on the
// main queue (see HTTPRequestOperation for the success and failure rules).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/OperationQueue.h"

// What every request made by a manager starts with.
struct HTTPRequestSerializer {
    yv::HTTPHeaderFields HTTPRequestHeaders;
    double timeoutInterval = 60;
    NSURLRequestCachePolicy cachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    bool HTTPShouldHandleCookies = true;
    // What the requests ask for, which bounds their answers (NSURLRequest::answerKind).
    yv::HTTPAnswerKind answerKind = yv::HTTPAnswerKind::ModelAnswer;

    void setValueForHTTPHeaderField(std::optional<std::string> value, const std::string& field) {
        HTTPRequestHeaders.set(field, std::move(value));
    }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const {
        return HTTPRequestHeaders.value(field);
    }
};

class HTTPRequestOperationManager : public NSObject {
public:
    // Parameters in the order they are to be sent.
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    using Success = HTTPRequestOperation::Success;
    using Failure = HTTPRequestOperation::Failure;
    using BodyBlock = std::function<void(MultipartFormData& formData)>;

    // A manager without base address and with an operation queue of its own.
    static std::shared_ptr<HTTPRequestOperationManager> manager();
    HTTPRequestOperationManager();

    HTTPRequestSerializer requestSerializer;
    // Statuses that succeed, for the operations made from now on.
    HTTPStatusCodes acceptableStatusCodes;
    // Reads a successful answer on the transfer loop before its delivery, for the operations made
    // from now on (see HTTPRequestOperation::setAnswerPreparer): given to each operation before it
    // is queued, so that no answer can come before it.
    HTTPRequestOperation::AnswerPreparer answerPreparer;

    const std::shared_ptr<yv::OperationQueue>& operationQueue() const { return queue_; }

    // A request for an absolute URL. GET and HEAD carry the parameters in the query
    // (key=value, both percent-escaped, joined with "&"); other methods ignore them here.
    NSURLRequest requestWithMethod(const std::string& method, const std::string& URLString,
                                   const Parameters& parameters = {}) const;
    // A multipart/form-data request: one text part per parameter, in order, then the parts the
    // block appends, in order.
    NSURLRequest multipartFormRequestWithMethod(const std::string& method, const std::string& URLString,
                                                const Parameters& parameters, const BodyBlock& block) const;

    // An operation for the request with this manager's acceptable statuses; not yet queued.
    std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationWithRequest(NSURLRequest request, Success success,
                                                                          Failure failure) const;

    // Queued at once; the operation is returned.
    std::shared_ptr<HTTPRequestOperation> GET(const std::string& URLString, const Parameters& parameters,
                                              Success success, Failure failure);
    // A GET answered from the shared URL cache, without the network, when the cache holds an
    // answer of at least one byte for the URL; otherwise a GET as above.
    std::shared_ptr<HTTPRequestOperation> GETWithCache(const std::string& URLString, const Parameters& parameters,
                                                       Success success, Failure failure);
    std::shared_ptr<HTTPRequestOperation> POST(const std::string& URLString, const Parameters& parameters,
                                               const BodyBlock& block, Success success, Failure failure);
    // Queues an operation made by HTTPRequestOperationWithRequest.
    void enqueue(const std::shared_ptr<HTTPRequestOperation>& operation);

private:
    std::shared_ptr<yv::OperationQueue> queue_;
};
