#pragma once
// One HTTP request and its outcome. An operation runs once, on a worker thread of the
// OperationQueue it is added to, with libcurl; its success or failure block is then called on
// the main queue (RunLoop::main()).
//
// - Success: the status is one of the acceptable codes (200–299 unless changed). The block gets
//   the body bytes as they came (decompressed when the server compressed them).
// - Failure: transport errors (NSURLErrorDomain: time-out, refused or lost connection, ...) and
//   statuses that are not acceptable (NSURLErrorBadServerResponse, with the status under
//   NSURLErrorStatusCodeErrorKey in the userInfo; the answer's headers and body stay readable
//   through response() and responseData()).
// - Cancelled: neither block is ever called, whatever point the request had reached; a running
//   transfer stops at once. Cancelling from any thread is safe; so is dropping every reference
//   (the queue keeps the operation until it has run).
//
// Cookies: the Cookie header comes from the shared cookie storage and Set-Cookie answers go into
// it (per request, see NSURLRequest). libcurl's own cookie engine is never switched on.
// Redirects are followed (up to 10) for GET and HEAD, and for POST answered with 301, 302 or 303
// (which turn into a GET), unless the request's HTTPShouldFollowRedirects is off.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/net/NSURLRequest.h"

class HTTPRequestOperation : public NSObject {
public:
    using Success = std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation,
                                       const std::vector<uint8_t>& responseData)>;
    using Failure = std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, const NSError& error)>;

    static std::shared_ptr<HTTPRequestOperation> operationWithRequest(NSURLRequest request);

    void setCompletionBlockWithSuccess(Success success, Failure failure);
    // Statuses that succeed (default 200 to 299). Set before the operation starts.
    void setAcceptableStatusCodes(std::set<int64_t> codes);
    static std::set<int64_t> defaultAcceptableStatusCodes();

    const NSURLRequest& request() const { return request_; }
    std::optional<NSHTTPURLResponse> response() const;
    // The body of the answer (also of a refused one). Complete once the operation has finished.
    const std::vector<uint8_t>& responseData() const { return responseData_; }
    std::optional<NSError> error() const;
    // The answer came from the URL cache, not from the network.
    bool responseWasCached() const;

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const;
    bool isFinished() const;

    // Runs the request on the calling thread and posts the outcome to the main queue.
    // Operation queues call it; an operation runs at most once.
    void start();

    explicit HTTPRequestOperation(NSURLRequest request);
    ~HTTPRequestOperation() override;

private:
    struct Transfer;
    void perform();
    void performNetwork();
    void finishWithStatus(const std::string& url, int64_t status, yv::HTTPHeaderFields headers,
                          std::vector<uint8_t> body, bool fromCache);
    void deliver();

    const NSURLRequest request_;
    std::string defaultUserAgent_;
    std::set<int64_t> acceptable_;
    std::atomic<bool> cancelled_{false};

    mutable std::mutex mu_;
    bool executing_ = false;
    bool finished_ = false;
    bool started_ = false;
    Success success_;
    Failure failure_;
    void* activeMulti_ = nullptr;  // the libcurl multi handle of the running transfer (for cancel)
    std::optional<NSHTTPURLResponse> response_;
    std::vector<uint8_t> responseData_;
    std::optional<NSError> error_;
    bool fromCache_ = false;
};

// Every operation of every queue.
namespace yv::HTTPClient {
// Cancels every operation that is queued or running.
void cancelAllOperations();
// Waits (wall time) until no operation is queued or running; false on time-out.
bool waitUntilAllOperationsAreFinished(double wallTimeoutSeconds = 10);
size_t operationsInFlight();
// Between tests: cancels and waits for every operation, and forgets the shared cookie
// storage, the shared URL cache and a forced reachability status.
void resetForTesting();
}  // namespace HTTPClient
