#pragma once
// One GET request for one XML answer. A screen makes a provider (a subclass fixes URI,
// parameters and answer class), becomes its delegate and starts it; the provider builds the
// URL, sends the GET through a request manager of its own, reads the answer on a thread started
// for it and tells the delegate on the main thread.
//
// Threads: made, started and told on the main thread; the request runs on its manager's queue;
// each answer is parsed on a thread of its own (several may be parsed at once). Fields that the
// parsing thread touches are guarded, and `isLoading` is atomic.
//
// Lifetime: between sending and delivery the pending work holds the provider, so a provider its
// screen has dropped still reads its answer and then finds no delegate. `stopRefresh` does
// nothing: a screen abandons a request by clearing the delegate and dropping the provider.
//
// A 2xx answer without any bytes reaches the delegate as an error (NSURLErrorDomain,
// kTMURLErrorZeroByteResource) instead of leaving the provider loading for ever.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMModel/TMParams.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

struct TMClassInfo;
class TMSerializable;

// A successful answer that has no bytes at all (the URL loading's "zero byte resource").
inline constexpr int64_t kTMURLErrorZeroByteResource = -1014;
NSError TMZeroByteResourceError(const std::string& url);

// The answer bytes as text (no copy).
std::string_view TMBytesAsText(const std::vector<uint8_t>& bytes);
// Reads an XML answer into a new object of `cls` with the given date format (the reader's
// default when null). Sets `error` when the document cannot be read; a class that cannot be
// mapped gives its empty object. Shared by the GET providers and the form submitters.
std::shared_ptr<TMSerializable> TMReadAnswer(const TMClassInfo* cls, std::string_view xml,
                                             std::shared_ptr<yv::DateFormatter> dateFormatter,
                                             std::optional<NSError>& error);

class TMDataProvider : public NSObject {
public:
    // initWithURI:andParams:andDataObjectClass: — copies the URI and the parameters and records
    // the answer class; not loading, no request manager yet.
    TMDataProvider(std::string URI, TMParams params, const TMClassInfo* dataObjectClass);
    ~TMDataProvider() override;

    // Sends the GET and delivers the outcome.
    virtual void startRefresh();
    // Sends the cached GET: a non-empty stored answer for the URL is used without the network.
    // After a failure, a stored answer is read instead when `useCache` is true.
    virtual void startRetrieve(bool useCache);
    // Does nothing: a request that was sent always runs to its end.
    virtual void stopRefresh() {}
    // Builds `fullURL` and a new request manager (set up with the application's agent) and
    // stores it in `request`.
    virtual void createRequest();

    // URI, "?", and key=value pairs joined by "&" in the parameters' order: keys as they are,
    // values percent-escaped (UTF-8; everything but letters, digits and "-_.~"). The URI alone
    // when there are no parameters.
    static std::string URLEncodedURLByURIAndParams(const std::string& URI, const TMParams& params);

    // Reads the answer and delivers the outcome; runs on the calling thread. Keeps the bytes
    // in `data`.
    virtual void parseXML(const std::vector<uint8_t>& bytes);
    // Deliver on the main thread: `isLoading` becomes false, then the delegate (if any) is told.
    void callDelegateFinishLoadWithError(const NSError& error);
    void callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object);

    // ---- fields ----
    std::string URI() const;
    void setURI(std::string URI);
    TMParams params() const;
    void setParams(TMParams params);
    const TMClassInfo* dataObjectClass() const;
    void setDataObjectClass(const TMClassInfo* cls);
    std::shared_ptr<TMDataProviderDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<TMDataProviderDelegate>& delegate);
    bool isLoading() const { return isLoading_.load(); }
    void setIsLoading(bool loading) { isLoading_.store(loading); }
    // The raw bytes of the last answer read.
    std::vector<uint8_t> data() const;
    void setData(std::vector<uint8_t> data);
    // The date format handed to the reader; none on the base class (the reader's default).
    std::shared_ptr<yv::DateFormatter> dateFormatter() const;
    void setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter);
    // The manager of the current request: a new one for each start.
    std::shared_ptr<TMHTTPRequestOperationManager> request() const;
    void setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request);
    // The last URL built.
    std::string fullURL() const;
    void setFullURL(std::string URL);

protected:
    // A success of the HTTP layer: bytes go to a new thread that parses them; no bytes at all
    // is delivered as an error.
    void handleAnswer(const std::vector<uint8_t>& bytes, const std::string& URL);
    // Starts a thread that parses the bytes.
    void parseInBackground(std::vector<uint8_t> bytes);

private:
    mutable std::mutex mu_;
    std::string URI_;
    TMParams params_;
    const TMClassInfo* dataObjectClass_ = nullptr;
    std::weak_ptr<TMDataProviderDelegate> delegate_;
    std::atomic<bool> isLoading_{false};
    std::vector<uint8_t> data_;
    std::shared_ptr<yv::DateFormatter> dateFormatter_;
    std::shared_ptr<TMHTTPRequestOperationManager> request_;
    std::string fullURL_;
};
