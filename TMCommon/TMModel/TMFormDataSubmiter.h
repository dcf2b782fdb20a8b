#pragma once
// One multipart form POST answered by an XML document, delivered to a weak delegate on the
// main thread (like the GET provider).
//
// Body, in this order: one text part per field of `params`, in ascending order of the names;
// one file part per `dataParams` entry (name and file name = the key, content type "*/*");
// one file part per `dataPathParams` entry (file name and content type from the path); one
// text part named `name` per `msgDataParams` entry.
//
// The address is the server base URL, read at each start, followed by `URI`. The base URL
// belongs to the application, which this library must not include: the application sets its
// source once at start (YVSetupRequestLayer); tests set it as they need. Without a source the
// URI is used as it stands.
//
// The answer class of the convenience forms is the class registered as
// "YVStatusContainerObject" (looked up by name when the submitter is made).
//
// Threads: a submitter belongs to one thread at a time, and has no locks. It is made and
// started on the main thread, or made, filled and started by a composer on a serial queue of
// its own, which then leaves it alone: from the start on it belongs to the main thread, where
// its answer arrives (the request's hand-over through the queues orders the two). The answer's
// bytes travel by value to the background reader (TMReadAnswerInBackground); the outcome is
// delivered on the main thread.
//
// A 2xx answer without any bytes reaches the delegate as an error (NSURLErrorDomain,
// kTMURLErrorZeroByteResource) instead of leaving the submitter loading for ever.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMModel/TMParams.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

struct TMClassInfo;
class TMSerializable;

class TMFormDataSubmiter : public NSObject {
public:
    using ServerBaseURLSource = std::function<std::string()>;
    using DataPart = std::pair<std::string, std::vector<uint8_t>>;  // key, bytes
    using PathPart = std::pair<std::string, std::string>;           // key, file path

    // Where createRequest takes the server base URL from. Safe to call from any thread.
    static void setServerBaseURLSource(ServerBaseURLSource source);
    static ServerBaseURLSource serverBaseURLSource();

    // initWithURI:postBodyKeyName:andParams:andDataObjectClass: — no fields, no parts; the
    // message values are kept in `msgParams` (this class does not send them).
    TMFormDataSubmiter(std::string URI, std::optional<std::string> postBodyKeyName = std::nullopt,
                       std::vector<std::string> msgParams = {}, const TMClassInfo* dataObjectClass = nullptr);
    ~TMFormDataSubmiter() override;

    // initWithURI:andParams: — the fields are a copy of `params`; the answer class is
    // YVStatusContainerObject.
    static std::shared_ptr<TMFormDataSubmiter> createWithURIAndParams(const std::string& URI, const TMParams& params);
    // initWithURI:andMutipleParams: — the "key=value" texts joined with "&" and escaped as a
    // whole like a parameter value, except that "&" and "=" stay; `URI` becomes URI?escaped.
    // No fields; the answer class is YVStatusContainerObject.
    static std::shared_ptr<TMFormDataSubmiter> createWithURIAndMutipleParams(const std::string& URI,
                                                                             const std::vector<std::string>& pairs);
    // The URI of the list-of-pairs form.
    static std::string URIWithMutipleParams(const std::string& URI, const std::vector<std::string>& pairs);

    // addData:forKey: and addDataPath:forKey: append a file part.
    void addDataForKey(std::vector<uint8_t> data, const std::string& key);
    void addDataPathForKey(const std::string& path, const std::string& key);

    // Sends the POST and delivers the outcome. The part lists stay: starting again sends the
    // same body again.
    virtual void startRefresh();
    // Do nothing.
    virtual void startRetrieve(bool useCache) {}
    virtual void stopRefresh() {}
    // fullURL ← the current server base URL followed by URI; a new request manager.
    virtual void createRequest();

    static std::string URLEncodedURLByURIAndParams(const std::string& URI, const TMParams& params);

    // Has the bytes read off the main thread and delivers the outcome on the main thread; the
    // bytes are not kept. Called on the main thread (the answer's success calls it); a subclass
    // may look at the bytes first.
    virtual void parseXML(std::vector<uint8_t> bytes);
    // Deliver on the main thread (queued; may be called from any thread).
    void callDelegateFinishLoadWithError(const NSError& error);
    void callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object);

    // ---- fields (the owning thread, see above) ----
    const std::string& URI() const { return URI_; }
    void setURI(std::string URI) { URI_ = std::move(URI); }
    const TMClassInfo* dataObjectClass() const { return dataObjectClass_; }
    void setDataObjectClass(const TMClassInfo* cls) { dataObjectClass_ = cls; }
    const TMParams& params() const { return params_; }
    void setParams(TMParams params) { params_ = std::move(params); }
    const std::vector<DataPart>& dataParams() const { return dataParams_; }
    void setDataParams(std::vector<DataPart> parts) { dataParams_ = std::move(parts); }
    const std::vector<PathPart>& dataPathParams() const { return dataPathParams_; }
    void setDataPathParams(std::vector<PathPart> parts) { dataPathParams_ = std::move(parts); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::vector<std::string>& msgParams() const { return msgParams_; }
    void setMsgParams(std::vector<std::string> values) { msgParams_ = std::move(values); }
    const std::vector<std::vector<uint8_t>>& msgDataParams() const { return msgDataParams_; }
    void setMsgDataParams(std::vector<std::vector<uint8_t>> parts) { msgDataParams_ = std::move(parts); }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }
    // Nothing in the application sets it: answers are read with the reader's default format.
    const std::shared_ptr<yv::DateFormatter>& dateFormatter() const { return dateFormatter_; }
    void setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter) { dateFormatter_ = std::move(formatter); }
    std::shared_ptr<TMFormDataSubmiterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TMFormDataSubmiterDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<TMHTTPRequestOperationManager>& request() const { return request_; }
    void setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request) { request_ = std::move(request); }
    const std::string& fullURL() const { return fullURL_; }
    void setFullURL(std::string URL) { fullURL_ = std::move(URL); }

protected:
    void appendMsgData(std::vector<uint8_t> bytes) { msgDataParams_.push_back(std::move(bytes)); }

private:
    // Main thread: `isLoading` false, then the delegate hears the error or the answer.
    void finishLoad(const std::optional<NSError>& error, const std::shared_ptr<TMSerializable>& object);

    std::string URI_;
    const TMClassInfo* dataObjectClass_ = nullptr;
    TMParams params_;
    std::vector<DataPart> dataParams_;
    std::vector<PathPart> dataPathParams_;
    std::optional<std::string> name_;
    std::vector<std::string> msgParams_;
    std::vector<std::vector<uint8_t>> msgDataParams_;
    bool isLoading_ = false;
    std::shared_ptr<yv::DateFormatter> dateFormatter_;
    std::weak_ptr<TMFormDataSubmiterDelegate> delegate_;
    std::shared_ptr<TMHTTPRequestOperationManager> request_;
    std::string fullURL_;
};
