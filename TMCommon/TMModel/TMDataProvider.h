#pragma once
// One GET request for one XML answer. A screen makes a provider (a subclass fixes URI,
// parameters and answer class), becomes its delegate and starts it; the provider builds the
// URL, sends the GET through a request manager of its own, has the answer read off the main
// thread and tells the delegate on the main thread.
//
// Threads: a provider belongs to the main thread. It is made, started, read and told there;
// its fields are plain members without locks. Only the answer's bytes (with the answer class
// and date format) travel, by value, to the background reader (TMReadAnswerInBackground), whose
// result comes back through the main queue. Several answers may be read at once.
//
// Lifetime: between sending and delivery the pending work holds the provider, so a provider its
// screen has dropped still reads its answer and then finds no delegate. `stopRefresh` does
// nothing: a screen abandons a request by clearing the delegate and dropping the provider.
//
// A 2xx answer without any bytes reaches the delegate as an error (NSURLErrorDomain,
// kTMURLErrorZeroByteResource) instead of leaving the provider loading for ever.
#include <cstdint>
#include <functional>
#include <memory>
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
// mapped gives its empty object. Runs on the calling thread and touches no provider.
std::shared_ptr<TMSerializable> TMReadAnswer(const TMClassInfo* cls, std::string_view xml,
                                             std::shared_ptr<yv::DateFormatter> dateFormatter,
                                             std::optional<NSError>& error);

// What reading an answer gave: its bytes (handed back) and the answer object, or the error that
// stopped the reader.
struct TMAnswer {
    std::vector<uint8_t> bytes;
    std::shared_ptr<TMSerializable> object;
    std::optional<NSError> error;
};
// Reads `bytes` into a new object of `cls` off the main thread (on yv::ParsePool's few
// threads, the one way answers leave the main thread) and hands the answer to `done` on the main thread.
// Everything the reader needs travels by value. Shared by the GET providers and the form
// submitters.
void TMReadAnswerInBackground(const TMClassInfo* cls, std::shared_ptr<yv::DateFormatter> dateFormatter,
                              std::vector<uint8_t> bytes, std::function<void(TMAnswer)> done);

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

    // Has the bytes read off the main thread, keeps them in `data` and delivers the outcome on the
    // main thread. Called on the main thread (the answer's success calls it); a subclass may look
    // at the bytes first.
    virtual void parseXML(std::vector<uint8_t> bytes);
    // Deliver on the main thread (queued; may be called from any thread): `isLoading` becomes
    // false, then the delegate (if any) is told.
    void callDelegateFinishLoadWithError(const NSError& error);
    void callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object);

    // ---- fields (main thread) ----
    const std::string& URI() const { return URI_; }
    void setURI(std::string URI) { URI_ = std::move(URI); }
    const TMParams& params() const { return params_; }
    void setParams(TMParams params) { params_ = std::move(params); }
    const TMClassInfo* dataObjectClass() const { return dataObjectClass_; }
    void setDataObjectClass(const TMClassInfo* cls) { dataObjectClass_ = cls; }
    std::shared_ptr<TMDataProviderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TMDataProviderDelegate>& delegate) { delegate_ = delegate; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }
    // The raw bytes of the last answer read.
    const std::vector<uint8_t>& data() const { return data_; }
    void setData(std::vector<uint8_t> data) { data_ = std::move(data); }
    // The date format handed to the reader; none on the base class (the reader's default).
    const std::shared_ptr<yv::DateFormatter>& dateFormatter() const { return dateFormatter_; }
    void setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter) { dateFormatter_ = std::move(formatter); }
    // The manager of the current request: a new one for each start.
    const std::shared_ptr<TMHTTPRequestOperationManager>& request() const { return request_; }
    void setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request) { request_ = std::move(request); }
    // The last URL built.
    const std::string& fullURL() const { return fullURL_; }
    void setFullURL(std::string URL) { fullURL_ = std::move(URL); }

protected:
    // A success of the HTTP layer: the bytes go to parseXML (moved, never copied); no bytes at
    // all is delivered as an error.
    void handleAnswer(std::vector<uint8_t> bytes, const std::string& URL);

private:
    // Main thread: `isLoading` false, then the delegate hears the error or the answer.
    void finishLoad(const std::optional<NSError>& error, const std::shared_ptr<TMSerializable>& object);

    std::string URI_;
    TMParams params_;
    const TMClassInfo* dataObjectClass_ = nullptr;
    std::weak_ptr<TMDataProviderDelegate> delegate_;
    bool isLoading_ = false;
    std::vector<uint8_t> data_;
    std::shared_ptr<yv::DateFormatter> dateFormatter_;
    std::shared_ptr<TMHTTPRequestOperationManager> request_;
    std::string fullURL_;
};
