#pragma once
// One HTTP request and its outcome. An operation runs once, on the HTTP client's transfer loop
// (one libcurl multi handle on a thread of its own, shared by every operation, so connections
// are kept and reused); its success or failure block is then called on the main queue
// (RunLoop::main()), in the order the operations finished.
//
// - Success: the status is one of the acceptable codes (200–299 unless changed). The block gets
//   the body bytes as they came (decompressed when the server compressed them).
// - Failure: transport errors (NSURLErrorDomain: time-out, refused or lost connection, ...),
//   answers that are not well-formed HTTP (NSURLErrorBadServerResponse: not HTTP at all, header
//   lines or a header larger than the client takes, conflicting or invalid Content-Length), and
//   statuses that are not acceptable (NSURLErrorBadServerResponse, with the status under
//   NSURLErrorStatusCodeErrorKey in the userInfo; the answer's headers and body stay readable
//   through response() and responseData()), and answers larger than the request's kind allows
//   (NSURLErrorDataLengthExceedsMaximum, at once, with nothing of the answer kept; see
//   NSURLRequest::answerKind and HTTPAnswerReading.h).
// - Time-out: the request's timeoutInterval bounds the whole load (connecting, every redirect,
//   the whole answer), however steadily the server sends.
// - Cancelled: neither block is ever called, whatever point the request had reached; a running
//   transfer stops at once. Cancelling from any thread is safe; so is dropping every reference
//   (the client keeps the operation until it has ended).
//
// Connections: GET and HEAD reuse kept connections (libcurl sends such a request once more on a
// new connection when a kept one turns out closed before any answer); every other method goes
// over a new connection and is sent once.
//
// Cookies: the Cookie header comes from the shared cookie storage and Set-Cookie answers go into
// it (per request, see NSURLRequest). libcurl's own cookie engine is never switched on.
// Redirects are followed (up to 10) for GET and HEAD, and for POST answered with 301, 302 or 303
// (which turn into a GET), unless the request's HTTPShouldFollowRedirects is off. A successful
// GET answer with a body goes to the shared URL cache (in memory at once, to disk soon after, see
// NSURLCache::storeCachedResponseDeferred).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/Locked.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/net/NSURLRequest.h"

// Statuses that succeed. The set is shared until one of its owners changes it, so every manager
// and operation keeping the default (200 to 299) holds one set: a set of a hundred nodes made
// for every request was a good part of what a request cost.
class HTTPStatusCodes {
public:
    HTTPStatusCodes();                                // 200 to 299
    HTTPStatusCodes(const std::set<int64_t>& codes);  // NOLINT: a set of statuses is one
    void insert(int64_t code);
    void erase(int64_t code);
    bool contains(int64_t code) const { return codes_->count(code) > 0; }
    size_t count(int64_t code) const { return codes_->count(code); }
    const std::set<int64_t>& codes() const { return *codes_; }
    const std::shared_ptr<const std::set<int64_t>>& shared() const { return codes_; }
    bool operator==(const HTTPStatusCodes& other) const { return codes_ == other.codes_ || *codes_ == *other.codes_; }

private:
    std::shared_ptr<const std::set<int64_t>> codes_;
};

class HTTPRequestOperation : public NSObject {
public:
    // `responseData` is the operation's own body: a block may move it away (to parse it without
    // a copy), and responseData() is empty from then on.
    using Success =
        std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, std::vector<uint8_t>& responseData)>;
    using Failure = std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, const NSError& error)>;

    static std::shared_ptr<HTTPRequestOperation> operationWithRequest(NSURLRequest request);

    void setCompletionBlockWithSuccess(Success success, Failure failure);
    // Statuses that succeed (default 200 to 299). Set before the operation starts.
    void setAcceptableStatusCodes(const HTTPStatusCodes& codes);
    static const std::set<int64_t>& defaultAcceptableStatusCodes();

    const NSURLRequest& request() const { return request_; }
    std::optional<NSHTTPURLResponse> response() const;
    // The body of the answer (also of a refused one). Complete once the operation has finished;
    // read it on the main thread (or after the outcome was delivered).
    const std::vector<uint8_t>& responseData() const { return responseData_; }
    std::optional<NSError> error() const;
    // The answer came from the URL cache, not from the network.
    bool responseWasCached() const;

    // Reading of a successful answer that may run before its delivery, on the transfer loop's
    // thread, for answers of at most kPreparedAnswerLimit bytes: what it returns rides with the
    // delivery (preparedAnswer()), so a small answer reaches the main thread already read,
    // without a trip to another thread and back. It must be quick and use nothing but the bytes.
    // Set before the answer arrives to take effect (set later, the answer comes unprepared).
    using AnswerPreparer = std::function<std::shared_ptr<void>(const std::vector<uint8_t>& bytes)>;
    static constexpr size_t kPreparedAnswerLimit = 16 * 1024;
    void setAnswerPreparer(AnswerPreparer preparer);
    // The preparer's result for the delivered answer: null without a preparer, for a failure or
    // for a larger answer.
    std::shared_ptr<void> preparedAnswer() const;

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const;
    bool isFinished() const;

    // Hands the request to the client's transfer loop and returns; the outcome is posted to
    // the main queue. `whenEnded` (may be empty) runs on the loop's thread once the operation
    // has finished or was dropped as cancelled, after its outcome was posted: operation queues
    // start their next operation from it. An operation starts at most once: a later start()
    // does nothing, never calls its `whenEnded` and returns false.
    bool start(std::function<void()> whenEnded = {});
    // Off by default. On, and while the main run loop has a manual clock, a request also times
    // out when that clock passes its time-out, so a server that never answers costs no wall
    // time. For the tour against a failing service and its tests; elsewhere a request times out
    // on the wall clock only, so moving a manual clock on never ends a request still running.
    // Requests started while it is on keep their clock time-out.
    static void setTimesOutOnManualClock(bool on);
    static bool timesOutOnManualClock();
    // Blocks the calling thread until the operation has finished (also when it was cancelled or
    // was never started by a shared_ptr owner); its response(), responseData() and error() are
    // complete from then on. For work that runs requests one after another on a thread of its
    // own; never call it on the main thread (the outcome is delivered there).
    void waitUntilFinished() const;

    explicit HTTPRequestOperation(NSURLRequest request);
    ~HTTPRequestOperation() override;

private:
    struct Exchange;
    void finishWithStatus(const std::string& url, int64_t status, yv::HTTPHeaderFields headers,
                          std::vector<uint8_t> body, bool fromCache);
    void failWith(NSError error);
    // Marks the operation finished and posts its outcome unless it was cancelled.
    void ended();
    void deliver();

    const NSURLRequest request_;
    std::string defaultUserAgent_;
    std::atomic<bool> cancelled_{false};

    // What the callers, the transfer loop's thread and the main thread share.
    struct State {
        std::shared_ptr<const std::set<int64_t>> acceptable;  // null: 200 to 299
        bool executing = false;
        bool finished = false;
        bool started = false;
        Success success;
        Failure failure;
        std::optional<NSHTTPURLResponse> response;
        std::optional<NSError> error;
        bool fromCache = false;
        AnswerPreparer preparer;
        std::shared_ptr<void> prepared;
    };
    yv::Locked<State> state_;
    // Handed out by reference, so it is no part of the state: it is written once on the loop's
    // thread before the operation is marked finished, and read only after that.
    std::vector<uint8_t> responseData_;
};

// Every operation in flight: queued in some operation queue, or started (by a queue or on its
// own) and not yet ended.
namespace yv::HTTPClient {
// Cancels every operation that is queued or running.
void cancelAllOperations();
// Waits (wall time) until no operation is queued or running; false on time-out.
bool waitUntilAllOperationsAreFinished(double wallTimeoutSeconds = 10);
size_t operationsInFlight();
// Between tests: cancels and waits for every operation, and forgets the shared cookie
// storage, the shared URL cache and a forced reachability status.
void resetForTesting();
}  // namespace yv::HTTPClient
