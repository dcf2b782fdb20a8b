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
// Threads: made and started on the main thread or on a serial queue of a composer; the POST
// runs on its manager's queue; the answer is parsed on a thread of its own; delivery is on the
// main thread. `isLoading` is atomic, the other fields are guarded.
//
// A 2xx answer without any bytes reaches the delegate as an error (NSURLErrorDomain,
// kTMURLErrorZeroByteResource) instead of leaving the submitter loading for ever.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

    // Reads the answer and delivers the outcome; runs on the calling thread.
    virtual void parseXML(const std::vector<uint8_t>& bytes);
    void callDelegateFinishLoadWithError(const NSError& error);
    void callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object);

    // ---- fields ----
    std::string URI() const;
    void setURI(std::string URI);
    const TMClassInfo* dataObjectClass() const;
    void setDataObjectClass(const TMClassInfo* cls);
    TMParams params() const;
    void setParams(TMParams params);
    std::vector<DataPart> dataParams() const;
    void setDataParams(std::vector<DataPart> parts);
    std::vector<PathPart> dataPathParams() const;
    void setDataPathParams(std::vector<PathPart> parts);
    std::optional<std::string> name() const;
    void setName(std::optional<std::string> name);
    std::vector<std::string> msgParams() const;
    void setMsgParams(std::vector<std::string> values);
    std::vector<std::vector<uint8_t>> msgDataParams() const;
    void setMsgDataParams(std::vector<std::vector<uint8_t>> parts);
    bool isLoading() const { return isLoading_.load(); }
    void setIsLoading(bool loading) { isLoading_.store(loading); }
    // Nothing in the application sets it: answers are read with the reader's default format.
    std::shared_ptr<yv::DateFormatter> dateFormatter() const;
    void setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter);
    std::shared_ptr<TMFormDataSubmiterDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<TMFormDataSubmiterDelegate>& delegate);
    std::shared_ptr<TMHTTPRequestOperationManager> request() const;
    void setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request);
    std::string fullURL() const;
    void setFullURL(std::string URL);

protected:
    void appendMsgData(std::vector<uint8_t> bytes);

private:
    mutable std::mutex mu_;
    std::string URI_;
    const TMClassInfo* dataObjectClass_ = nullptr;
    TMParams params_;
    std::vector<DataPart> dataParams_;
    std::vector<PathPart> dataPathParams_;
    std::optional<std::string> name_;
    std::vector<std::string> msgParams_;
    std::vector<std::vector<uint8_t>> msgDataParams_;
    std::atomic<bool> isLoading_{false};
    std::shared_ptr<yv::DateFormatter> dateFormatter_;
    std::weak_ptr<TMFormDataSubmiterDelegate> delegate_;
    std::shared_ptr<TMHTTPRequestOperationManager> request_;
    std::string fullURL_;
};
