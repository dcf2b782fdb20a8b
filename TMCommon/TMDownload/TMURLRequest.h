#pragma once
// One download request of the picture layer, with this library's settings: 30 seconds without
// traffic make a time-out, one retry after a time-out, answers kept fresh for 604800 seconds in
// the general download cache (TMURLCache sharedCache) and reused or revalidated by the cache's
// default rule, UTF-8 for answers that name no charset, the shared cookie storage (stored
// cookies that match the address are sent, cookies the answer sets are stored) and the picture
// user agent. Picture addresses come from the service's answers and may name any host: a
// request to a host that is not one of the service's own sends and stores no cookies, and its
// agent carries no device identifier (see isServiceURL).
//
// A request runs once, in TMNetworkQueue's global queue (startAsynchronous). Its delegate hears
// exactly one of requestFinished / requestFailed on the main thread, unless the request was
// cancelled after its delegate was cleared (clearDelegatesAndCancel). Any HTTP answer finishes
// the request, whatever its status; network errors and time-outs (after the retries) fail it.
//
// Threads: made, started, cancelled and told on the main thread; the transfer itself runs on a
// worker of the queue. The user agent is built under the request's own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMDownload/TMURLCache.h"
#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/net/HTTPHeaderFields.h"

class HTTPRequestOperation;
class TMNetworkQueue;
class TMURLRequest;

// The request library's delegate protocol.
class TMURLRequestDelegate {
public:
    virtual ~TMURLRequestDelegate() = default;
    virtual void requestFinished(const std::shared_ptr<TMURLRequest>& request) = 0;
    virtual void requestFailed(const std::shared_ptr<TMURLRequest>& request) = 0;
};

class TMURLRequest : public NSObject {
public:
    static constexpr const char* kApplicationName = "YovenaApp";
    static constexpr double kDefaultSecondsToCache = 604800;

    using DeviceIdentifierSource = std::function<std::optional<std::string>()>;

    // initWithURL: — nothing for an empty address; otherwise a request with the settings above,
    // its user agent set (setRequestAgent) and its headers built.
    static std::shared_ptr<TMURLRequest> requestWithURL(const std::string& URL);

    // Whether the address lies on one of the service's own hosts (AppConfig): the API server's
    // host, a configured picture host, or a host inside the session cookies' domain.
    static bool isServiceURL(const std::string& URL);

    // Where the user agent takes the device identifier from (the one kept in the keychain). The
    // application sets it once at start; without a source the agent says "(null)".
    static void setDeviceIdentifierSource(DeviceIdentifierSource source);
    // The time-out new requests start with: 30 seconds unless changed (tests shorten it).
    static void setDefaultTimeOutSeconds(double seconds);
    static double defaultTimeOutSeconds();

    explicit TMURLRequest(std::string URL);
    ~TMURLRequest() override;

    // ---- settings (before the start) ----
    const std::string& URL() const { return URL_; }
    double timeOutSeconds = 30;
    int numberOfTimesToRetryOnTimeout = 1;
    double secondsToCache = kDefaultSecondsToCache;
    TMCachePolicy cachePolicy = TMCachePolicy::AskServerIfModifiedWhenStale;
    TMCacheStoragePolicy cacheStoragePolicy = TMCacheStoragePolicy::Permanent;
    std::shared_ptr<TMURLCache> downloadCache;
    std::string defaultResponseEncoding = "UTF-8";
    bool useCookiePersistence = true;
    // Whether setRequestAgent puts the device identifier into the agent ("(null)" otherwise).
    bool sendsDeviceIdentifier = true;
    std::optional<std::string> userAgent;

    std::shared_ptr<TMURLRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TMURLRequestDelegate>& delegate) { delegate_ = delegate; }

    // Builds the agent "%@/%@ (%@; %@ %@; %@; %@)": the application name, the version, the
    // device model, the system name and version, the locale and the device identifier. The
    // version is the short version; when the build version differs, "<short> rv:<build>"; when
    // only one exists, that one. Stores it in `userAgent` and returns it.
    std::optional<std::string> setRequestAgent();
    // The fields every attempt sends: the agent and the ones added.
    void buildRequestHeaders();
    void addRequestHeader(const std::string& name, const std::string& value);
    const yv::HTTPHeaderFields& requestHeaders() const { return requestHeaders_; }

    // Hands the request to TMNetworkQueue addReuqestToGlobalQueue.
    void startAsynchronous();
    // Stops the request; its delegate (if still set) hears requestFailed with a cancel error.
    void cancel();
    // Forgets the delegate and stops the request: no callback follows.
    void clearDelegatesAndCancel();

    // ---- outcome (read on the main thread after a callback) ----
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }
    int64_t responseStatusCode() const { return statusCode_; }
    const yv::HTTPHeaderFields& responseHeaders() const { return responseHeaders_; }
    const std::vector<uint8_t>& responseData() const { return responseData_; }
    // The body as text: the charset the answer names, else defaultResponseEncoding (UTF-8 and
    // ISO-8859-1 are read); nothing for bytes that are not text in it.
    std::optional<std::string> responseString() const;
    const std::optional<NSError>& error() const { return error_; }
    // The answer came from the download cache (fresh, or confirmed by a 304).
    bool didUseCachedResponse() const { return didUseCachedResponse_; }
    // Transfers sent so far (retries included).
    int attempts() const { return attempts_; }

    // The queue's go-ahead (main thread): the request may run.
    void runInQueue(yv::Badge<TMNetworkQueue>, const std::shared_ptr<TMNetworkQueue>& queue);

private:
    friend class TMNetworkQueue;  // records itself as the request's queue when it takes it

    void sendAttempt();
    void attemptSucceeded(const std::shared_ptr<HTTPRequestOperation>& operation, const std::vector<uint8_t>& data);
    void attemptFailed(const NSError& error);
    void finishWithCachedResponse(const TMCachedResponse& cached);
    void finish();
    void failWithError(const NSError& error);
    void leaveQueue();

    const std::string URL_;
    std::weak_ptr<TMURLRequestDelegate> delegate_;
    yv::HTTPHeaderFields requestHeaders_;

    std::weak_ptr<TMNetworkQueue> queue_;
    std::shared_ptr<HTTPRequestOperation> operation_;
    std::optional<TMCachedResponse> staleCopy_;
    int retries_ = 0;
    int attempts_ = 0;
    bool started_ = false;
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;

    int64_t statusCode_ = 0;
    yv::HTTPHeaderFields responseHeaders_;
    std::vector<uint8_t> responseData_;
    std::optional<NSError> error_;
    bool didUseCachedResponse_ = false;
};
