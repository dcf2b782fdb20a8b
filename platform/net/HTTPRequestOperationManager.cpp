/*
 * Builds HTTP requests from a shared serializer's settings, wraps each in an operation and queues
 * it. GET, GETWithCache and POST follow the same path: make the request, attach status codes,
 * preparer and blocks, then enqueue and return the operation so the caller can cancel it.
 * Parameters travel in the query for GET and HEAD, and as form fields for multipart requests.
 * Everything is set before enqueueing, because the operation keeps its request const and expects
 * its settings before it starts.
 */
#include "platform/net/HTTPRequestOperationManager.h"

#include "platform/foundation/Text.h"
#include "platform/net/NSURLCache.h"

std::shared_ptr<HTTPRequestOperationManager> HTTPRequestOperationManager::manager() {
    return std::make_shared<HTTPRequestOperationManager>();
}

HTTPRequestOperationManager::HTTPRequestOperationManager() : queue_(std::make_shared<yv::OperationQueue>()) {}

NSURLRequest HTTPRequestOperationManager::requestWithMethod(const std::string& method, const std::string& URLString,
                                                            const Parameters& parameters) const {
    NSURLRequest r(URLString, requestSerializer.timeoutInterval);
    // Upper-casing comes first because the comparison below is exact: "get" must become "GET" to
    // receive its query.
    r.HTTPMethod = yv::Text::toUpper(method);
    r.allHTTPHeaderFields = requestSerializer.HTTPRequestHeaders;
    r.cachePolicy = requestSerializer.cachePolicy;
    r.answerKind = requestSerializer.answerKind;
    r.setHTTPShouldHandleCookies(requestSerializer.HTTPShouldHandleCookies);
    if (!parameters.empty() && (r.HTTPMethod == "GET" || r.HTTPMethod == "HEAD")) {
        std::string query;
        for (const auto& [k, v] : parameters) {
            if (!query.empty()) query += "&";
            query += yv::Text::percentEscape(k) + "=" + yv::Text::percentEscape(v);
        }
        // A URL that already has a query is extended, not given a second "?": "/list?page=2" with
        // a=x becomes "/list?page=2&a=x", while "/list" becomes "/list?a=x".
        r.URL += (r.URL.find('?') == std::string::npos ? "?" : "&") + query;
    }
    return r;
}

NSURLRequest HTTPRequestOperationManager::multipartFormRequestWithMethod(const std::string& method,
                                                                         const std::string& URLString,
                                                                         const Parameters& parameters,
                                                                         const BodyBlock& block) const {
    // The parameters are deliberately not passed on here; they become form fields below, so they
    // don't end up in the URL.
    NSURLRequest r = requestWithMethod(method, URLString);
    auto form = std::make_shared<MultipartFormData>();
    for (const auto& [k, v] : parameters) form->appendPartWithFormText(v, k);
    // The block runs before this method returns and after the parameters were added, so its parts
    // follow them in the form. An empty block is skipped, since calling an empty std::function
    // throws.
    if (block) block(*form);
    r.multipartFormData = std::move(form);
    return r;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::HTTPRequestOperationWithRequest(
    NSURLRequest request, Success success, Failure failure) const {
    auto op = HTTPRequestOperation::operationWithRequest(std::move(request));
    op->setAcceptableStatusCodes(acceptableStatusCodes);
    // Without a preparer the operation is left alone and its preparedAnswer() stays null.
    if (answerPreparer) op->setAnswerPreparer(answerPreparer);
    op->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    return op;
}

void HTTPRequestOperationManager::enqueue(const std::shared_ptr<HTTPRequestOperation>& operation) {
    queue_->addOperation(operation);
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::GET(const std::string& URLString,
                                                                       const Parameters& parameters, Success success,
                                                                       Failure failure) {
    auto op = HTTPRequestOperationWithRequest(requestWithMethod("GET", URLString, parameters), std::move(success),
                                              std::move(failure));
    enqueue(op);
    return op;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::GETWithCache(const std::string& URLString,
                                                                                const Parameters& parameters,
                                                                                Success success, Failure failure) {
    NSURLRequest r = requestWithMethod("GET", URLString, parameters);
    auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(r);
    // Only a non-empty cached body switches the request to the cache alone. With no entry, or an
    // empty one, the serializer's policy stays in force. The choice is made now, not when the
    // queue starts the operation.
    if (cached && !cached->data.empty()) r.cachePolicy = NSURLRequestCachePolicy::ReturnCacheDataDontLoad;
    auto op = HTTPRequestOperationWithRequest(std::move(r), std::move(success), std::move(failure));
    enqueue(op);
    return op;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationManager::POST(const std::string& URLString,
                                                                        const Parameters& parameters,
                                                                        const BodyBlock& block, Success success,
                                                                        Failure failure) {
    auto op = HTTPRequestOperationWithRequest(multipartFormRequestWithMethod("POST", URLString, parameters, block),
                                              std::move(success), std::move(failure));
    enqueue(op);
    return op;
}
