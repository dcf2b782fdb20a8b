#include "platform/net/HTTPRequestOperation.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPAnswerReading.h"
#include "platform/net/HTTPInFlight.h"
#include "platform/net/HTTPTransferLoop.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NetLibraries.h"
#include "platform/net/URLComponents.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Loopback never goes through a proxy named in the environment.
const std::string& noProxyList() {
    static const std::string list = [] {
        std::string l = "localhost,127.0.0.1,::1";
        for (const char* name : {"no_proxy", "NO_PROXY"})
            if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + l;
        return l;
    }();
    return list;
}

NSError errorForCurlCode(CURLcode code, const std::string& url) {
    int64_t urlCode;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            urlCode = NSURLErrorTimedOut;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            urlCode = NSURLErrorCannotFindHost;
            break;
        case CURLE_COULDNT_CONNECT:
            urlCode = NSURLErrorCannotConnectToHost;
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            urlCode = NSURLErrorNetworkConnectionLost;
            break;
        case CURLE_URL_MALFORMAT:
            urlCode = NSURLErrorBadURL;
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            urlCode = NSURLErrorHTTPTooManyRedirects;
            break;
        case CURLE_READ_ERROR:
            urlCode = NSURLErrorFileDoesNotExist;
            break;
        // Schemes are checked before anything is sent, so an unsupported protocol here is an
        // answer that is not HTTP (curl refuses HTTP/0.9 and unknown versions this way), and
        // running out of memory is curl refusing a header line too large to hold.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_OUT_OF_MEMORY:
            urlCode = NSURLErrorBadServerResponse;
            break;
        case CURLE_BAD_CONTENT_ENCODING:
            urlCode = NSURLErrorCannotParseResponse;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            urlCode = NSURLErrorServerCertificateUntrusted;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            urlCode = NSURLErrorSecureConnectionFailed;
            break;
        default:
            urlCode = NSURLErrorUnknown;
            break;
    }
    NSError e = NSURLErrorMake(urlCode, url);
    e.userInfo["curlCode"] = static_cast<int>(code);
    e.userInfo["curlMessage"] = yv::curlLibrary().curl_easy_strerror(code);
    return e;
}

}  // namespace

// One operation on the transfer loop: every exchange of its redirect chain, on one easy handle.
// Everything here runs on the thread driving the loop (see HTTPTransferLoop), one call at a time;
// an answer is finished and read on the loop's own thread.
struct HTTPRequestOperation::Exchange : yv::HTTPTransferLoop::Transfer {
    Exchange(std::shared_ptr<HTTPRequestOperation> operation, std::function<void()> whenEnded)
        : op(std::move(operation)), whenEnded(std::move(whenEnded)) {}
    ~Exchange() override {
        yv::curlLibrary().curl_slist_free_all(headerList);
        if (mime) yv::curlLibrary().curl_mime_free(mime);
    }

    bool begin(CURL* easy) override;
    // An answer from the cache is read where it is found; it is found on the loop's thread.
    bool mayBeginOnAnyThread() const override {
        const auto policy = op->request_.cachePolicy;
        return policy != NSURLRequestCachePolicy::ReturnCacheDataElseLoad &&
               policy != NSURLRequestCachePolicy::ReturnCacheDataDontLoad;
    }
    bool exchangeEnded(CURL* easy, int curlCode) override;
    bool isCancelled() const override { return op->cancelled_.load() || timedOutOnClock.load(); }
    void ended() override {
        if (clockTimeOut) yv::RunLoop::main().cancel(clockTimeOut);
        op->ended();
        yv::HTTPInFlight::untrack(op.get());
        if (whenEnded) whenEnded();
    }

    // Sets the easy handle up for an exchange with `url`; false (with the failure recorded)
    // when the time is up.
    bool setUp(CURL* easy);
    static size_t onWrite(char* p, size_t size, size_t n, void* ud);
    static size_t onHeader(char* p, size_t size, size_t n, void* ud);

    // The main run loop's clock passed the time-out (main thread): an exchange still without an
    // outcome fails with a time-out and is dropped like a cancelled one.
    void timeOutOnClock();

    const std::shared_ptr<HTTPRequestOperation> op;
    const std::function<void()> whenEnded;
    // On a manual clock, the main run loop's task that times the request out (0: none), and
    // whether it did.
    yv::RunLoop::TaskId clockTimeOut = 0;
    std::atomic<bool> timedOutOnClock{false};

    std::string url;
    std::string method;
    bool sendBody = true;
    bool sameOrigin = true;
    int redirects = 0;
    std::string originalHost;
    int originalPort = 0;
    SteadyClock::time_point deadline;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;

    // The answer of the current exchange, read and bounded as it comes (HTTPAnswerReading.h).
    const yv::HTTPAnswerLimits limits = yv::HTTPAnswerLimits::forKind(op->request_.answerKind);
    std::optional<yv::HTTPAnswerHead> head;
    std::optional<yv::HTTPAnswerBody> body;
};

// Returning less than was given makes curl abort the exchange (CURLE_WRITE_ERROR) at once.
size_t HTTPRequestOperation::Exchange::onWrite(char* p, size_t size, size_t n, void* ud) {
    auto* x = static_cast<Exchange*>(ud);
    if (!x->body) {
        x->body.emplace(x->limits);
        x->body->begin(x->head->fields().value("Content-Encoding"), x->head->contentLength());
    }
    return x->body->take(reinterpret_cast<const uint8_t*>(p), size * n) ? size * n : 0;
}

size_t HTTPRequestOperation::Exchange::onHeader(char* p, size_t size, size_t n, void* ud) {
    auto* x = static_cast<Exchange*>(ud);
    return x->head->takeLine(std::string_view(p, size * n)) ? size * n : 0;
}

bool HTTPRequestOperation::Exchange::begin(CURL* easy) {
    const NSURLRequest& request = op->request_;
    using P = NSURLRequestCachePolicy;
    if (request.cachePolicy == P::ReturnCacheDataElseLoad || request.cachePolicy == P::ReturnCacheDataDontLoad) {
        if (auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(request)) {
            std::string answered = cached->response.URL.empty() ? request.URL : cached->response.URL;
            op->finishWithStatus(answered, cached->response.statusCode, std::move(cached->response.allHeaderFields),
                                 std::move(cached->data), true);
            return false;
        }
        if (request.cachePolicy == P::ReturnCacheDataDontLoad) {
            op->failWith(NSURLErrorMake(NSURLErrorResourceUnavailable, request.URL));
            return false;
        }
    }
    auto comps = yv::URLComponents::parse(request.URL);
    if (!comps) {
        op->failWith(NSURLErrorMake(NSURLErrorBadURL, request.URL));
        return false;
    }
    if (comps->scheme != "http" && comps->scheme != "https") {
        op->failWith(NSURLErrorMake(NSURLErrorUnsupportedURL, request.URL));
        return false;
    }
    url = request.URL;
    originalHost = comps->host;
    originalPort = comps->port;
    method = request.HTTPMethod.empty() ? "GET" : yv::Text::toUpper(request.HTTPMethod);
    const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : 60.0;
    deadline = SteadyClock::now() +
               std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::min(timeout, 1e7)));
    return setUp(easy);
}

bool HTTPRequestOperation::Exchange::setUp(CURL* easy) {
    const NSURLRequest& request = op->request_;
    // The time-out bounds the whole load: each exchange gets what is left of it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) {
        op->failWith(NSURLErrorMake(NSURLErrorTimedOut, url));
        return false;
    }
    head.emplace(limits.maxBytes, method == "HEAD");
    body.reset();
    yv::curlLibrary().curl_slist_free_all(headerList);
    headerList = nullptr;

    // The loop hands a handle over reset; the exchange after a redirect clears what this one set.
    if (redirects > 0) yv::curlLibrary().curl_easy_reset(easy);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The body is decoded by the client itself (gzip and deflate), so that what is decoded is
    // counted against the answer's limits as it comes.
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxyList().c_str());
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left));
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::onWrite);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

    // Header fields: the request's own (fields with line breaks are dropped), then the cookies
    // of the store, a default user agent, and no "Expect: 100-continue" wait.
    bool hasUserAgent = false, hasCookie = false;
    for (const auto& [name, value] : request.allHTTPHeaderFields.fields()) {
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) continue;
        // Credentials the caller set by hand never follow a redirect to another server.
        if (!sameOrigin && (yv::HTTPHeaderFields::namesEqual(name, "Cookie") ||
                            yv::HTTPHeaderFields::namesEqual(name, "Authorization")))
            continue;
        // The client reads the codings it asks for, and no others.
        if (yv::HTTPHeaderFields::namesEqual(name, "Accept-Encoding")) continue;
        if (yv::HTTPHeaderFields::namesEqual(name, "User-Agent")) hasUserAgent = true;
        if (yv::HTTPHeaderFields::namesEqual(name, "Cookie")) hasCookie = true;
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList = yv::curlLibrary().curl_slist_append(headerList, line.c_str());
    }
    if (!hasCookie && request.HTTPShouldSendCookies) {
        if (auto cookie = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(url))
            headerList = yv::curlLibrary().curl_slist_append(headerList, ("Cookie: " + *cookie).c_str());
    }
    if (!hasUserAgent && !hasLineBreak(op->defaultUserAgent_))
        headerList = yv::curlLibrary().curl_slist_append(headerList, ("User-Agent: " + op->defaultUserAgent_).c_str());
    headerList = yv::curlLibrary().curl_slist_append(headerList, "Accept-Encoding: gzip, deflate");
    headerList = yv::curlLibrary().curl_slist_append(headerList, "Expect:");
    yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

    if (method == "GET") {
        yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // libcurl sends a request again when a kept connection turns out closed before any
        // answer; the server may have taken a post all the same, so posts (and every other
        // method that is not safe to repeat) go over a new connection and are sent only once.
        yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        if (method != "POST") yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (sendBody && request.multipartFormData) {
            if (!mime) {
                mime = yv::curlLibrary().curl_mime_init(easy);
                for (const auto& part : request.multipartFormData->parts()) {
                    curl_mimepart* p = yv::curlLibrary().curl_mime_addpart(mime);
                    yv::curlLibrary().curl_mime_name(p, part.name.c_str());
                    if (part.kind == MultipartFormData::Part::Kind::File)
                        yv::curlLibrary().curl_mime_filedata(p, part.filePath.c_str());
                    else
                        yv::curlLibrary().curl_mime_data(
                            p, part.data.empty() ? "" : reinterpret_cast<const char*>(part.data.data()),
                            part.data.size());
                    if (part.fileName) yv::curlLibrary().curl_mime_filename(p, part.fileName->c_str());
                    if (part.mimeType) yv::curlLibrary().curl_mime_type(p, part.mimeType->c_str());
                }
            }
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else if (sendBody && request.HTTPBody) {
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_POST, 1L);
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                               static_cast<curl_off_t>(request.HTTPBody->size()));
            yv::curlLibrary().curl_easy_setopt(
                easy, CURLOPT_COPYPOSTFIELDS,
                request.HTTPBody->empty() ? "" : reinterpret_cast<const char*>(request.HTTPBody->data()));
        } else {
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_POST, 1L);
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            yv::curlLibrary().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        }
    }
    return true;
}

bool HTTPRequestOperation::Exchange::exchangeEnded(CURL* easy, int curlCode) {
    const NSURLRequest& request = op->request_;
    if (!body) body.emplace(limits);  // an answer without a body
    const bool read = curlCode == CURLE_OK && !head->problem() && body->finish();
    if (const std::optional<yv::HTTPAnswerProblem> problem = head->problem() ? head->problem() : body->problem()) {
        // What the refused answer held goes now, not with the operation.
        body.reset();
        NSError e = NSURLErrorMake(problem->code, url, problem->description);
        e.userInfo["curlCode"] = curlCode;
        op->failWith(std::move(e));
        return false;
    }
    if (!read) {
        body.reset();
        op->failWith(errorForCurlCode(static_cast<CURLcode>(curlCode), url));
        return false;
    }
    yv::HTTPHeaderFields headers = head->takeFields();
    long code = 0;
    yv::curlLibrary().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (request.HTTPShouldStoreCookies)
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromResponseHeaderFields(headers, url);

    // Redirects.
    const bool isRedirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    auto location = headers.value("Location");
    if (isRedirect && request.HTTPShouldFollowRedirects && location && !location->empty()) {
        const bool follow = method == "GET" || method == "HEAD" || (code != 307 && code != 308);
        auto next = follow ? yv::URLComponents::resolve(url, *location) : std::nullopt;
        auto nextParts = next ? yv::URLComponents::parse(*next) : std::nullopt;
        if (nextParts && (nextParts->scheme == "http" || nextParts->scheme == "https")) {
            if (++redirects > 10) {
                op->failWith(NSURLErrorMake(NSURLErrorHTTPTooManyRedirects, url));
                return false;
            }
            if (method != "GET" && method != "HEAD") {
                method = "GET";
                sendBody = false;
            }
            url = *next;
            sameOrigin = sameOrigin && nextParts->host == originalHost && nextParts->port == originalPort;
            return setUp(easy);
        }
    }
    op->finishWithStatus(url, code, std::move(headers), body->takeBytes(), false);
    body.reset();
    return false;
}

// ---- the operation ---------------------------------------------------------------------------

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperation::operationWithRequest(NSURLRequest request) {
    return std::make_shared<HTTPRequestOperation>(std::move(request));
}

HTTPRequestOperation::HTTPRequestOperation(NSURLRequest request) : request_(std::move(request)) {
    const auto& bundle = yv::BundleInfo::main();
    defaultUserAgent_ = bundle.executableName + "/" + bundle.buildVersion;
}

HTTPRequestOperation::~HTTPRequestOperation() = default;

namespace {
// The default statuses, shared by the operations that keep them (most do): a set of a hundred
// nodes per request was a good part of an operation's cost.
const std::shared_ptr<const std::set<int64_t>>& sharedDefaultStatusCodes() {
    static const auto* codes = new std::shared_ptr<const std::set<int64_t>>([] {
        std::set<int64_t> s;
        for (int64_t c = 200; c < 300; ++c) s.insert(c);
        return std::make_shared<const std::set<int64_t>>(std::move(s));
    }());
    return *codes;
}
}  // namespace

const std::set<int64_t>& HTTPRequestOperation::defaultAcceptableStatusCodes() { return *sharedDefaultStatusCodes(); }

namespace {
std::atomic<bool> httpRequestTimesOutOnManualClock{false};
}  // namespace

void HTTPRequestOperation::setTimesOutOnManualClock(bool on) { httpRequestTimesOutOnManualClock = on; }

bool HTTPRequestOperation::timesOutOnManualClock() { return httpRequestTimesOutOnManualClock.load(); }

HTTPStatusCodes::HTTPStatusCodes() : codes_(sharedDefaultStatusCodes()) {}

HTTPStatusCodes::HTTPStatusCodes(const std::set<int64_t>& codes)
    : codes_(codes == *sharedDefaultStatusCodes() ? sharedDefaultStatusCodes()
                                                  : std::make_shared<const std::set<int64_t>>(codes)) {}

void HTTPStatusCodes::insert(int64_t code) {
    if (contains(code)) return;
    auto changed = std::make_shared<std::set<int64_t>>(*codes_);
    changed->insert(code);
    codes_ = std::move(changed);
}

void HTTPStatusCodes::erase(int64_t code) {
    if (!contains(code)) return;
    auto changed = std::make_shared<std::set<int64_t>>(*codes_);
    changed->erase(code);
    codes_ = std::move(changed);
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    state_.withLocked([&](State& st) {
        st.success = std::move(success);
        st.failure = std::move(failure);
    });
}

void HTTPRequestOperation::setAcceptableStatusCodes(const HTTPStatusCodes& codes) {
    auto chosen = codes.shared();
    state_.withLocked([&](State& st) {
        if (!st.started) st.acceptable = std::move(chosen);
    });
}

std::optional<NSHTTPURLResponse> HTTPRequestOperation::response() const {
    return state_.withLocked([](const State& st) { return st.response; });
}

std::optional<NSError> HTTPRequestOperation::error() const {
    return state_.withLocked([](const State& st) { return st.error; });
}

void HTTPRequestOperation::setAnswerPreparer(AnswerPreparer preparer) {
    state_.withLocked([&](State& st) {
        if (!st.finished) st.preparer = std::move(preparer);
    });
}

std::shared_ptr<void> HTTPRequestOperation::preparedAnswer() const {
    return state_.withLocked([](const State& st) { return st.prepared; });
}

bool HTTPRequestOperation::responseWasCached() const {
    return state_.withLocked([](const State& st) { return st.fromCache; });
}

bool HTTPRequestOperation::isExecuting() const {
    return state_.withLocked([](const State& st) { return st.executing; });
}

bool HTTPRequestOperation::isFinished() const {
    return state_.withLocked([](const State& st) { return st.finished; });
}

void HTTPRequestOperation::cancel() {
    Success s;
    Failure f;
    // The blocks (and whatever they hold) are let go now; they are destroyed outside the lock.
    const bool running = state_.withLocked([&](State& st) {
        cancelled_ = true;
        s = std::exchange(st.success, nullptr);
        f = std::exchange(st.failure, nullptr);
        return st.executing;
    });
    if (running) yv::HTTPTransferLoop::shared().cancelled();
}

bool HTTPRequestOperation::start(std::function<void()> whenEnded) {
    const bool first = state_.withLocked([](State& st) {
        if (st.started) return false;
        st.started = true;
        st.executing = true;
        return true;
    });
    if (!first) return false;
    auto self = std::dynamic_pointer_cast<HTTPRequestOperation>(weak_from_this().lock());
    if (!self) {  // not owned by a shared_ptr: nothing could hold it while it runs
        state_.withLocked([](State& st) {
            st.executing = false;
            st.finished = true;
        });
        return false;
    }
    // In flight for yv::HTTPClient whether a queue started it or not (a queue tracked it already).
    yv::HTTPInFlight::track(self);
    auto exchange = std::make_shared<Exchange>(std::move(self), std::move(whenEnded));
    // When switched on (the tour against a failing service), the time-out is counted on the
    // manual clock too, so a server that never answers costs no wall time: moving the clock past
    // it ends the request. Off (the default), tests may move the clock far while a request runs.
    if (timesOutOnManualClock() && yv::RunLoop::main().manualClock()) {
        const double timeout = request_.timeoutInterval > 0 ? request_.timeoutInterval : 60.0;
        std::weak_ptr<Exchange> weak = exchange;
        exchange->clockTimeOut = yv::RunLoop::main().postDelayed(std::min(timeout, 1e7), [weak] {
            if (auto x = weak.lock()) x->timeOutOnClock();
        });
    }
    yv::HTTPTransferLoop::shared().add(std::move(exchange));
    return true;
}

void HTTPRequestOperation::Exchange::timeOutOnClock() {
    // An operation that already has its outcome (delivered or on its way) keeps it.
    const bool timedOut = op->state_.withLocked([&](State& st) {
        if (st.finished || op->cancelled_ || st.response || st.error) return false;
        st.error = NSURLErrorMake(NSURLErrorTimedOut, op->request_.URL);
        timedOutOnClock = true;
        return true;
    });
    if (timedOut) yv::HTTPTransferLoop::shared().cancelled();
}

void HTTPRequestOperation::waitUntilFinished() const {
    state_.withLockedWhen([](const State& st) { return st.finished; }, [](const State&) {});
}

void HTTPRequestOperation::ended() {
    const bool cancelled = state_.withLocked([&](State& st) {
        st.executing = false;
        st.finished = true;
        // Ended without an outcome (libcurl could not take the transfer at all): a failure, never
        // an empty success.
        if (!cancelled_ && !st.response && !st.error) st.error = NSURLErrorMake(NSURLErrorUnknown, request_.URL);
        return cancelled_.load();
    });
    if (cancelled) return;
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    yv::RunLoop::main().post([self] { self->deliver(); });
}

void HTTPRequestOperation::deliver() {
    Success s;
    Failure f;
    std::optional<NSError> err;
    const bool cancelled = state_.withLocked([&](State& st) {
        if (cancelled_) return true;
        s = std::exchange(st.success, nullptr);
        f = std::exchange(st.failure, nullptr);
        err = st.error;
        return false;
    });
    if (cancelled) return;
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    if (err) {
        if (f) f(self, *err);
    } else if (s) {
        s(self, responseData_);
    }
}

void HTTPRequestOperation::failWith(NSError error) {
    state_.withLocked([&](State& st) { st.error = std::move(error); });
}

void HTTPRequestOperation::finishWithStatus(const std::string& url, int64_t status, yv::HTTPHeaderFields headers,
                                            std::vector<uint8_t> body, bool fromCache) {
    NSHTTPURLResponse r;
    r.URL = url;
    r.statusCode = status;
    r.allHeaderFields = std::move(headers);
    std::optional<NSError> err;
    AnswerPreparer preparer;
    const bool ok = state_.withLocked([&](State& st) {
        const bool accepted = st.acceptable ? st.acceptable->count(status) > 0 : status >= 200 && status < 300;
        if (accepted && !cancelled_ && body.size() <= kPreparedAnswerLimit) preparer = std::move(st.preparer);
        return accepted;
    });
    // Run outside the lock: reading is the slow part, and the main thread may ask meanwhile.
    std::shared_ptr<void> prepared = preparer ? preparer(body) : nullptr;
    if (!ok) {
        err = NSURLErrorMake(NSURLErrorBadServerResponse, url,
                             "请求失败：" + NSHTTPURLResponse::localizedStringForStatusCode(status) + "（" +
                                 std::to_string(status) + "）");
        err->userInfo[NSURLErrorStatusCodeErrorKey] = status;
    } else if (!fromCache && request_.HTTPMethod == "GET" && request_.allowsURLCacheStorage && status >= 200 &&
               status < 300 && !body.empty() && NSURLCache::responseAllowsStoring(r)) {
        NSCachedURLResponse cached;
        cached.response = r;
        cached.data = body;
        cached.storedDate = NSDateNow();
        // In memory at once (a look-up right after delivery finds it); the disk write is batched
        // off this thread, which serves every transfer.
        NSURLCache::sharedURLCache()->storeCachedResponseDeferred(std::move(cached), request_);
    }
    state_.withLocked([&](State& st) {
        st.response = std::move(r);
        responseData_ = std::move(body);
        st.error = std::move(err);
        st.fromCache = fromCache;
        st.prepared = std::move(prepared);
        st.preparer = nullptr;  // whatever it holds goes now, on this thread
    });
}
