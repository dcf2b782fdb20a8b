/*
 * Carries one request from its making to a single end: finished, failed or cancelled. runInQueue
 * answers from the download cache when it holds a fresh copy; otherwise sendAttempt hands an HTTP
 * operation to the queue's transfers, whose result returns through attemptSucceeded or
 * attemptFailed. The three ends set the state flags, leave the queue and only then call the
 * delegate. Callbacks hold the request weakly and check cancelled_ and finished_, so a late one
 * does nothing.
 */
#include "TMCommon/TMDownload/TMURLRequest.h"

#include <set>
#include <utility>

#include "TMCommon/TMDownload/TMNetworkQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLError.h"
#include "platform/net/OperationQueue.h"
#include "platform/net/URLComponents.h"

namespace {
constexpr double kLibraryTimeOutSeconds = 30;

struct Defaults {
    TMURLRequest::DeviceIdentifierSource deviceIdentifier;
    double timeOut = kLibraryTimeOutSeconds;
};
yv::Locked<Defaults>& defaults() {
    static auto* d = new yv::Locked<Defaults>();
    return *d;
}

// Every HTTP status finishes a request; only transport errors fail it.
const std::set<int64_t>& everyStatus() {
    static const std::set<int64_t> all = [] {
        std::set<int64_t> s;
        // Covers 100 to 599, so a 404 arrives in attemptSucceeded with its body, and so does the
        // 304 of a revalidation.
        for (int64_t c = 100; c < 600; ++c) s.insert(c);
        return s;
    }();
    return all;
}

std::string orNull(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

std::optional<std::string> nonEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The charset a Content-Type field names, in lower case; empty when it names none.
std::string charsetOf(const std::optional<std::string>& contentType) {
    if (!contentType) return {};
    std::string v = yv::Text::toLower(*contentType);
    size_t at = v.find("charset=");
    if (at == std::string::npos) return {};
    // 8 is the length of "charset=". From `text/html; Charset="UTF-8"; x=1` this leaves `"utf-8";
    // x=1`, then `"utf-8"` after the cut at the semicolon, then `utf-8` without the quotes.
    std::string cs = v.substr(at + 8);
    if (size_t end = cs.find(';'); end != std::string::npos) cs.erase(end);
    cs = yv::Text::trim(cs);
    if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
    return cs;
}
}  // namespace

void TMURLRequest::setDeviceIdentifierSource(DeviceIdentifierSource source) {
    defaults().withLocked([&](Defaults& d) { d.deviceIdentifier = std::move(source); });
}

void TMURLRequest::setDefaultTimeOutSeconds(double seconds) {
    // Zero or a negative value brings back the 30 seconds. A request copies the default when it is
    // constructed, so a change reaches only requests made later.
    defaults().withLocked([&](Defaults& d) { d.timeOut = seconds > 0 ? seconds : kLibraryTimeOutSeconds; });
}

double TMURLRequest::defaultTimeOutSeconds() {
    return std::as_const(defaults()).withLocked([](const Defaults& d) { return d.timeOut; });
}

std::shared_ptr<TMURLRequest> TMURLRequest::requestWithURL(const std::string& URL) {
    // An empty URL gives a null request, which addReuqestToGlobalQueue ignores.
    if (URL.empty()) return nullptr;
    auto request = std::make_shared<TMURLRequest>(URL);
    // Answers name picture addresses on any host: the session and the device stay with the
    // service's own hosts.
    if (!isServiceURL(URL)) {
        request->useCookiePersistence = false;
        request->sendsDeviceIdentifier = false;
    }
    // The order matters: the agent text depends on sendsDeviceIdentifier, set just above, and the
    // header is copied from the finished text.
    request->setRequestAgent();
    request->buildRequestHeaders();
    return request;
}

// True for the API server's host, a picture host, or the cookie domain and its subdomains. An
// unreadable URL is not a service URL, so it gets neither the session nor the device identifier.
// Ports are not compared.
bool TMURLRequest::isServiceURL(const std::string& URL) {
    auto parts = yv::URLComponents::parse(URL);
    if (!parts) return false;
    const std::string& host = parts->host;
    const auto& config = yv::AppConfig::shared();
    if (auto api = yv::URLComponents::parse(config.apiServer); api && api->host == host) return true;
    for (const std::string& entry : config.pictureHosts) {
        // Picture hosts may be written with a port ("pic.example:8080").
        auto named = yv::URLComponents::parse("http://" + entry);
        if (named && named->host == host) return true;
    }
    // A domain ".pic.example" becomes "pic.example". The host "a.pic.example" then matches,
    // because a dot stands before the suffix; "apic.example" has the same ending but an "a" in
    // that place and fails.
    std::string domain = yv::Text::toLower(config.cookieDomain);
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (domain.empty()) return false;
    if (host == domain) return true;
    // Only names have subdomains; an address matches its domain exactly or not at all.
    return !yv::URLComponents::isIPAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

TMURLRequest::TMURLRequest(std::string URL)
    : timeOutSeconds(defaultTimeOutSeconds()), downloadCache(TMURLCache::sharedCache()), URL_(std::move(URL)) {
    cachePolicy = downloadCache->defaultCachePolicy();
}

TMURLRequest::~TMURLRequest() {
    // The completion blocks do not keep the request alive, so without this a transfer could run on
    // with nobody to take its answer.
    if (operation_) operation_->cancel();
}

std::optional<std::string> TMURLRequest::setRequestAgent() {
    // The name is ASCII, so its Latin-1 form is the same text.
    const std::string name = kApplicationName;
    if (name.empty() || !yv::Text::canBeConvertedToASCIILossless(name)) {
        userAgent.reset();
        return std::nullopt;
    }
    const auto& bundle = yv::BundleInfo::main();
    const auto shortVersion = nonEmpty(bundle.shortVersion);
    const auto buildVersion = nonEmpty(bundle.buildVersion);
    std::optional<std::string> version;
    // Versions "2.1" and "305" give "2.1 rv:305", and two equal ones appear once. With only one
    // set, that one is used; with neither, the text says "(null)".
    if (shortVersion && buildVersion)
        version = *shortVersion == *buildVersion ? *shortVersion : *shortVersion + " rv:" + *buildVersion;
    else
        version = shortVersion ? shortVersion : buildVersion;
    // Only copies the function under the lock. It is called below with the lock released, so a
    // source may itself use these defaults.
    const DeviceIdentifierSource source =
        sendsDeviceIdentifier
            ? std::as_const(defaults()).withLocked([](const Defaults& d) { return d.deviceIdentifier; })
            : DeviceIdentifierSource();
    const std::optional<std::string> identifier = source ? source() : std::nullopt;
    const auto& device = yv::DeviceProfile::current();
    // The result has the form "name/2.1 rv:305 (model; system version; locale; identifier)", with
    // "(null)" in the last place when the identifier is withheld or unknown.
    userAgent = name + "/" + orNull(version) + " (" + device.model + "; " + device.systemName + " " +
                device.systemVersion + "; " + device.locale + "; " + orNull(identifier) + ")";
    return userAgent;
}

void TMURLRequest::buildRequestHeaders() {
    if (userAgent) requestHeaders_.set("User-Agent", *userAgent);
}

void TMURLRequest::addRequestHeader(const std::string& name, const std::string& value) {
    requestHeaders_.set(name, value);
}

void TMURLRequest::startAsynchronous() { TMNetworkQueue::addReuqestToGlobalQueue(self<TMURLRequest>()); }

void TMURLRequest::runInQueue(yv::Badge<TMNetworkQueue>, const std::shared_ptr<TMNetworkQueue>& queue) {
    // Both addOperation and go() can lead here; the flags keep a request from being sent twice.
    if (started_ || cancelled_ || finished_) return;
    started_ = true;
    executing_ = true;
    queue_ = queue;
    if (downloadCache) {
        auto cached = downloadCache->cachedResponseForURL(URL_);
        // A fresh copy takes no transfer slot. The request stays in the queue's list until the
        // posted block runs, so it can still be cancelled in between, which is why the block
        // checks the flags again.
        if (cached && cached->isFreshAt(NSDateNow())) {
            // Answered from the disk, but still after this call, as a transfer would be.
            yv::RunLoop::main().post(yv::weakBind(this, [copy = std::move(*cached)](TMURLRequest& request) {
                if (!request.cancelled_ && !request.finished_) request.finishWithCachedResponse(copy);
            }));
            return;
        }
        // Kept for the whole request: its validators go out with every attempt, and it supplies
        // the answer on a 304. Empty when nothing was cached.
        staleCopy_ = std::move(cached);
    }
    sendAttempt();
}

void TMURLRequest::sendAttempt() {
    // The queue is held weakly. If it is gone there is nowhere to run the transfer, and the
    // request ends as cancelled.
    auto queue = queue_.lock();
    if (!queue) {
        failWithError(NSURLErrorMake(NSURLErrorCancelled, URL_));
        return;
    }
    NSURLRequest request(URL_, timeOutSeconds);
    request.allHTTPHeaderFields = requestHeaders_;
    if (staleCopy_) {
        const yv::HTTPHeaderFields conditional = TMURLCache::conditionalRequestHeaders(*staleCopy_);
        for (const auto& [name, value] : conditional.fields()) request.setValueForHTTPHeaderField(value, name);
    }
    request.setHTTPShouldHandleCookies(useCookiePersistence);
    // The download cache keeps these answers; the answers' URL cache stays out of it.
    request.cachePolicy = NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    request.allowsURLCacheStorage = false;
    request.answerKind = yv::HTTPAnswerKind::Picture;

    auto operation = HTTPRequestOperation::operationWithRequest(std::move(request));
    operation->setAcceptableStatusCodes(everyStatus());
    operation->setCompletionBlockWithSuccess(
        yv::weakBind(this, &TMURLRequest::attemptSucceeded),
        yv::weakBind(this, [](TMURLRequest& request, const std::shared_ptr<HTTPRequestOperation>&,
                              const NSError& error) { request.attemptFailed(error); }));
    // Marks the current attempt, so that attemptSucceeded can turn away the answer of an earlier
    // one. Set before the operation is queued.
    operation_ = operation;
    ++attempts_;
    queue->transferQueue()->addOperation(operation);
}

void TMURLRequest::attemptSucceeded(const std::shared_ptr<HTTPRequestOperation>& operation,
                                    const std::vector<uint8_t>& data) {
    if (cancelled_ || finished_ || operation != operation_) return;
    auto response = operation->response();
    // Without a response the status is 0, which the cache refuses to store.
    const int64_t status = response ? response->statusCode : 0;
    yv::HTTPHeaderFields headers = response ? response->allHeaderFields : yv::HTTPHeaderFields{};
    if (status == 304 && staleCopy_) {
        std::optional<TMCachedResponse> renewed;
        if (downloadCache) renewed = downloadCache->updateAfterNotModified(URL_, headers, secondsToCache);
        // The cache may have lost the entry since the request started; the copy read then still
        // answers. The delegate sees the stored status and headers, not the 304.
        const TMCachedResponse& copy = renewed ? *renewed : *staleCopy_;
        statusCode_ = copy.statusCode;
        responseHeaders_ = copy.headers;
        responseData_ = copy.data;
        didUseCachedResponse_ = true;
    } else {
        statusCode_ = status;
        responseHeaders_ = std::move(headers);
        responseData_ = data;
        // Written by a worker: the cache answers for it from memory until its files are there.
        if (downloadCache)
            downloadCache->storeResponseInBackground(URL_, statusCode_, responseHeaders_, responseData_, secondsToCache,
                                                     cacheStoragePolicy);
    }
    finish();
}

void TMURLRequest::attemptFailed(const NSError& error) {
    if (cancelled_ || finished_) return;
    // Only time-outs are tried again. With numberOfTimesToRetryOnTimeout at 2 there are up to
    // three attempts, and the third time-out fails the request. The queue keeps the request listed
    // throughout.
    if (error.domain == NSURLErrorDomain && error.code == NSURLErrorTimedOut &&
        retries_ < numberOfTimesToRetryOnTimeout) {
        ++retries_;
        sendAttempt();
        return;
    }
    failWithError(error);
}

void TMURLRequest::finishWithCachedResponse(const TMCachedResponse& cached) {
    statusCode_ = cached.statusCode;
    responseHeaders_ = cached.headers;
    responseData_ = cached.data;
    didUseCachedResponse_ = true;
    finish();
}

// May drop the last reference to this request, as the queue's list can be its only owner. The
// callers therefore take a strong reference first.
void TMURLRequest::leaveQueue() {
    operation_.reset();
    if (auto queue = queue_.lock()) queue->requestDidEnd(this);
}

void TMURLRequest::finish() {
    auto self = this->self<TMURLRequest>();  // the delegate may drop its last reference
    executing_ = false;
    finished_ = true;
    // Leaves the queue before the delegate is told, so the delegate finds the request ended and no
    // longer listed.
    leaveQueue();
    if (auto d = delegate_.lock()) d->requestFinished(self);
}

void TMURLRequest::failWithError(const NSError& error) {
    auto self = this->self<TMURLRequest>();
    error_ = error;
    executing_ = false;
    finished_ = true;
    auto queue = queue_.lock();
    leaveQueue();
    // Called once the request has left the list and before its own delegate hears, so any requests
    // cancelled because of this failure report first.
    if (queue) queue->requestDidFail(this);
    if (auto d = delegate_.lock()) d->requestFailed(self);
}

void TMURLRequest::cancel() {
    if (cancelled_ || finished_) return;
    auto self = this->self<TMURLRequest>();
    // Set before the operation is cancelled, so that a completion arriving from that call is
    // ignored and the delegate hears only once. finished_ stays false for a cancelled request.
    cancelled_ = true;
    executing_ = false;
    if (operation_) operation_->cancel();
    error_ = NSURLErrorMake(NSURLErrorCancelled, URL_);
    leaveQueue();
    if (auto d = delegate_.lock()) d->requestFailed(self);
}

void TMURLRequest::clearDelegatesAndCancel() {
    // Dropped first, because cancel() reports to the delegate through requestFailed.
    delegate_.reset();
    cancel();
}

// The charset in the Content-Type wins over defaultResponseEncoding. Nothing is returned for
// invalid UTF-8 or a charset other than the two handled here; the bytes stay in responseData_.
std::optional<std::string> TMURLRequest::responseString() const {
    std::string charset = charsetOf(responseHeaders_.value("Content-Type"));
    if (charset.empty()) charset = yv::Text::toLower(defaultResponseEncoding);
    std::string bytes(responseData_.begin(), responseData_.end());
    if (charset == "utf-8" || charset == "utf8") {
        if (!yv::Text::isValidUTF8(bytes)) return std::nullopt;
        return bytes;
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") {
        std::u16string units(bytes.begin(), bytes.end());
        // Latin-1 bytes equal their code points, so 0xE9 must become U+00E9. Where char is signed,
        // the plain widening above gives 0xFFE9 instead; going through unsigned char corrects it.
        for (size_t i = 0; i < bytes.size(); ++i) units[i] = static_cast<unsigned char>(bytes[i]);
        return yv::Text::fromUTF16(units);
    }
    return std::nullopt;
}
