#pragma once
// The request manager of the data layer: one per request (providers and submitters make a new
// one at each start). Every request carries the application's own "User-Agent" and an
// "Accept-Language" of the device's current locale; answers are taken as raw bytes, a status
// from 200 to 299 succeeds whatever the content type and any other status fails.
//
// The user agent comes from an injectable source, because the builder belongs to the
// application (YVUserAgentManager), which this library must not include: the application sets
// the source once at start (YVSetupRequestLayer), tests set it as they need. Without a source
// the HTTP client's default agent is sent.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMParams.h"
#include "platform/net/HTTPRequestOperationManager.h"

class TMHTTPRequestOperationManager : public HTTPRequestOperationManager {
public:
    using UserAgentSource = std::function<std::optional<std::string>()>;
    using BodyBlock = HTTPRequestOperationManager::BodyBlock;

    // A manager without base address and with an operation queue of its own.
    static std::shared_ptr<TMHTTPRequestOperationManager> manager();

    // Where setupManager takes the "User-Agent" from. Safe to call from any thread.
    static void setUserAgentSource(UserAgentSource source);
    static UserAgentSource userAgentSource();

    // The time-out of GETs and cached GETs: 30 seconds. Tests shorten it; 0 or less restores 30.
    static constexpr double kDefaultGETTimeoutInterval = 30;
    static double GETTimeoutInterval();
    static void setGETTimeoutInterval(double seconds);

    // The request of the last cached GET, kept so that its owner can look it up in the URL
    // cache after a failure.
    std::optional<NSURLRequest> request;

    // Sets "User-Agent" of the request builder to the application's agent and takes answers as
    // raw bytes (statuses 200–299 succeed).
    void setupManager();

    // A GET of an absolute URL with the protocol's default cache rules, "Accept-Language" set to
    // the current locale and the GET time-out; queued on this manager's queue.
    std::shared_ptr<HTTPRequestOperation> GET(const std::string& URLString, const TMParams& parameters, Success success,
                                              Failure failure);
    // The same request, kept in `request`. When the shared URL cache holds an answer of at least
    // one byte for it, the answer comes from the cache (whatever its age) and the network is not
    // used; otherwise the default rules apply.
    std::shared_ptr<HTTPRequestOperation> GETWithCache(const std::string& URLString, const TMParams& parameters,
                                                       Success success, Failure failure);
    // A multipart/form-data POST: the fields first, in ascending order of their names, each a
    // text part, then the parts the block appends, in the order appended. "Accept-Language" as
    // for GET; the client's default time-out and cache rules.
    std::shared_ptr<HTTPRequestOperation> POST(const std::string& URLString, const TMParams& parameters,
                                               const BodyBlock& block, Success success, Failure failure);

    // The size of the Caches folder in MiB, counted as the sum over the items directly in it of
    // (size in bytes / 1000, whole number), times 1/1024.
    static double currentOffLineSize();

private:
    NSURLRequest GETRequest(const std::string& URLString, const TMParams& parameters) const;
    static HTTPRequestOperationManager::Parameters toParameters(const TMParams& parameters);
};
