/*
 * Builds and queues the GET and form POST requests of the data layer, and measures the Caches
 * folder. GET and GETWithCache share GETRequest and differ in the cache policy, while POST builds
 * a multipart request with sorted fields. setupManager belongs before the first request, because
 * it puts the user agent into the request serializer. The user agent source and the GET time-out
 * are shared by all managers in the process, one behind a lock and the other in an atomic.
 */
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSURLCache.h"

namespace {
using UserAgentSource = TMHTTPRequestOperationManager::UserAgentSource;
yv::Locked<UserAgentSource>& userAgentSourceSlot() {
    static yv::Locked<UserAgentSource> source;
    return source;
}
std::atomic<double> gGETTimeout{TMHTTPRequestOperationManager::kDefaultGETTimeoutInterval};

void setAcceptLanguage(NSURLRequest& r) {
    r.setValueForHTTPHeaderField(yv::DeviceProfile::current().locale, "Accept-Language");
}
}  // namespace

std::shared_ptr<TMHTTPRequestOperationManager> TMHTTPRequestOperationManager::manager() {
    return std::make_shared<TMHTTPRequestOperationManager>();
}

void TMHTTPRequestOperationManager::setUserAgentSource(UserAgentSource source) {
    userAgentSourceSlot().withLocked([&](UserAgentSource& slot) { slot = std::move(source); });
}

TMHTTPRequestOperationManager::UserAgentSource TMHTTPRequestOperationManager::userAgentSource() {
    return std::as_const(userAgentSourceSlot()).withLocked([](const UserAgentSource& slot) { return slot; });
}

double TMHTTPRequestOperationManager::GETTimeoutInterval() { return gGETTimeout.load(); }

void TMHTTPRequestOperationManager::setGETTimeoutInterval(double seconds) {
    // 0.5 is stored as it is, while 0, -1 and NaN fail the comparison and bring back the default.
    gGETTimeout.store(seconds > 0 ? seconds : kDefaultGETTimeoutInterval);
}

void TMHTTPRequestOperationManager::setupManager() {
    auto source = userAgentSource();
    // The source runs again at each setup, so a changed agent reaches the next manager. Without a
    // source the header is not touched.
    if (source) requestSerializer.setValueForHTTPHeaderField(source(), "User-Agent");
    acceptableStatusCodes = HTTPStatusCodes();
}

HTTPRequestOperationManager::Parameters TMHTTPRequestOperationManager::toParameters(const TMParams& parameters) {
    // Keeps the order in which the keys were set; POST sorts its fields instead of using this.
    return HTTPRequestOperationManager::Parameters(parameters.begin(), parameters.end());
}

NSURLRequest TMHTTPRequestOperationManager::GETRequest(const std::string& URLString, const TMParams& parameters) const {
    NSURLRequest r = requestWithMethod("GET", URLString, toParameters(parameters));
    r.cachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    // Read when the request is built, so a later change leaves requests already made as they are.
    r.timeoutInterval = GETTimeoutInterval();
    setAcceptLanguage(r);
    return r;
}

std::shared_ptr<HTTPRequestOperation> TMHTTPRequestOperationManager::GET(const std::string& URLString,
                                                                         const TMParams& parameters, Success success,
                                                                         Failure failure) {
    auto op =
        HTTPRequestOperationWithRequest(GETRequest(URLString, parameters), std::move(success), std::move(failure));
    enqueue(op);
    return op;
}

std::shared_ptr<HTTPRequestOperation> TMHTTPRequestOperationManager::GETWithCache(const std::string& URLString,
                                                                                  const TMParams& parameters,
                                                                                  Success success, Failure failure) {
    NSURLRequest r = GETRequest(URLString, parameters);
    // The lookup uses the request while it still has the default policy. An entry without bytes
    // counts as a miss, so the request may still go to the network.
    auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(r);
    if (cached && !cached->data.empty()) r.cachePolicy = NSURLRequestCachePolicy::ReturnCacheDataDontLoad;
    // Has to be copied before r is moved away below. The copy carries the cache policy just
    // chosen.
    request = r;
    auto op = HTTPRequestOperationWithRequest(std::move(r), std::move(success), std::move(failure));
    enqueue(op);
    return op;
}

std::shared_ptr<HTTPRequestOperation> TMHTTPRequestOperationManager::POST(const std::string& URLString,
                                                                          const TMParams& parameters,
                                                                          const BodyBlock& block, Success success,
                                                                          Failure failure) {
    HTTPRequestOperationManager::Parameters fields = parameters.sortedByKey();
    NSURLRequest r = multipartFormRequestWithMethod("POST", URLString, fields, block);
    setAcceptLanguage(r);
    auto op = HTTPRequestOperationWithRequest(std::move(r), std::move(success), std::move(failure));
    enqueue(op);
    return op;
}

// Adds whole thousands of bytes per item, so files of 2500 and 999 bytes count as 2 and 0; a sum
// of 2048 returns 2.0. If the folder cannot be opened the result is 0, and an error while stepping
// ends the loop with the sum so far.
double TMHTTPRequestOperationManager::currentOffLineSize() {
    namespace fs = std::filesystem;
    uint64_t kilobytes = 0;
    std::error_code ec;
    for (fs::directory_iterator it(yv::Sandbox::caches(), ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        // lstat measures a link itself, not its target, and a subfolder counts with its own entry
        // size, not its contents. An item that cannot be examined, perhaps because it has just
        // been deleted, is skipped.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        kilobytes += static_cast<uint64_t>(st.st_size) / 1000;
    }
    return static_cast<double>(kilobytes) * (1.0 / 1024.0);
}
