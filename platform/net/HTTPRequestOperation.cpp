#include "platform/net/HTTPRequestOperation.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"
#include "platform/net/URLComponents.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

void ensureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Loopback never goes through a proxy named in the environment.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + list;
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
        case CURLE_UNSUPPORTED_PROTOCOL:
            urlCode = NSURLErrorUnsupportedURL;
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            urlCode = NSURLErrorHTTPTooManyRedirects;
            break;
        case CURLE_READ_ERROR:
            urlCode = NSURLErrorFileDoesNotExist;
            break;
        case CURLE_WEIRD_SERVER_REPLY:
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
    e.userInfo["curlMessage"] = curl_easy_strerror(code);
    return e;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}
}  // namespace

// The state of one network exchange (one hop of a redirect chain).
struct HTTPRequestOperation::Transfer {
    const std::atomic<bool>* cancelled = nullptr;
    std::vector<uint8_t> body;
    yv::HTTPHeaderFields headers;
    int64_t status = 0;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t lastDown = 0, lastUp = 0;

    static size_t onWrite(char* p, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Transfer*>(ud);
        t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + size * n);
        t->lastActivity = SteadyClock::now();
        return size * n;
    }
    static size_t onHeader(char* p, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Transfer*>(ud);
        t->lastActivity = SteadyClock::now();
        std::string_view raw(p, size * n);
        std::string_view line = raw;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            // A new answer (after "100 Continue"): its own status and headers.
            t->headers = yv::HTTPHeaderFields();
            auto sp = line.find(' ');
            t->status = sp == std::string_view::npos ? 0 : std::atoll(std::string(line.substr(sp + 1, 3)).c_str());
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            if (!t->headers.empty()) {
                auto fields = t->headers.fields();
                std::string name = fields.back().first;
                std::string value = fields.back().second + " " + std::string(trimmed(line));
                // Folded continuation of the last field.
                yv::HTTPHeaderFields rebuilt;
                for (size_t i = 0; i + 1 < fields.size(); ++i) rebuilt.add(fields[i].first, fields[i].second);
                rebuilt.add(name, value);
                t->headers = std::move(rebuilt);
            }
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->headers.add(std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
        }
        return size * n;
    }
    static int onProgress(void* ud, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* t = static_cast<Transfer*>(ud);
        if (down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastActivity = SteadyClock::now();
        }
        return t->cancelled->load() ? 1 : 0;
    }
};

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperation::operationWithRequest(NSURLRequest request) {
    return std::make_shared<HTTPRequestOperation>(std::move(request));
}

HTTPRequestOperation::HTTPRequestOperation(NSURLRequest request)
    : request_(std::move(request)), acceptable_(defaultAcceptableStatusCodes()) {
    const auto& bundle = yv::BundleInfo::main();
    defaultUserAgent_ = bundle.executableName + "/" + bundle.buildVersion;
}

HTTPRequestOperation::~HTTPRequestOperation() = default;

std::set<int64_t> HTTPRequestOperation::defaultAcceptableStatusCodes() {
    std::set<int64_t> s;
    for (int64_t c = 200; c < 300; ++c) s.insert(c);
    return s;
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    std::lock_guard lk(mu_);
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setAcceptableStatusCodes(std::set<int64_t> codes) {
    std::lock_guard lk(mu_);
    if (!started_) acceptable_ = std::move(codes);
}

std::optional<NSHTTPURLResponse> HTTPRequestOperation::response() const {
    std::lock_guard lk(mu_);
    return response_;
}

std::optional<NSError> HTTPRequestOperation::error() const {
    std::lock_guard lk(mu_);
    return error_;
}

bool HTTPRequestOperation::responseWasCached() const {
    std::lock_guard lk(mu_);
    return fromCache_;
}

bool HTTPRequestOperation::isExecuting() const {
    std::lock_guard lk(mu_);
    return executing_;
}

bool HTTPRequestOperation::isFinished() const {
    std::lock_guard lk(mu_);
    return finished_;
}

void HTTPRequestOperation::cancel() {
    Success s;
    Failure f;
    {
        std::lock_guard lk(mu_);
        cancelled_ = true;
        if (activeMulti_) curl_multi_wakeup(static_cast<CURLM*>(activeMulti_));
        // The blocks (and whatever they hold) are let go now; they are destroyed outside the lock.
        s = std::move(success_);
        f = std::move(failure_);
        success_ = nullptr;
        failure_ = nullptr;
    }
}

void HTTPRequestOperation::start() {
    {
        std::lock_guard lk(mu_);
        if (started_) return;
        started_ = true;
        if (cancelled_) {
            finished_ = true;
            return;
        }
        executing_ = true;
    }
    perform();
    bool cancelled;
    {
        std::lock_guard lk(mu_);
        executing_ = false;
        finished_ = true;
        cancelled = cancelled_;
    }
    if (cancelled) return;
    auto self = std::dynamic_pointer_cast<HTTPRequestOperation>(weak_from_this().lock());
    if (self) yv::RunLoop::main().post([self] { self->deliver(); });
}

void HTTPRequestOperation::deliver() {
    Success s;
    Failure f;
    std::optional<NSError> err;
    {
        std::lock_guard lk(mu_);
        if (cancelled_) return;
        s = std::move(success_);
        f = std::move(failure_);
        success_ = nullptr;
        failure_ = nullptr;
        err = error_;
    }
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    if (err) {
        if (f) f(self, *err);
    } else if (s) {
        s(self, responseData_);
    }
}

void HTTPRequestOperation::finishWithStatus(const std::string& url, int64_t status, yv::HTTPHeaderFields headers,
                                            std::vector<uint8_t> body, bool fromCache) {
    NSHTTPURLResponse r;
    r.URL = url;
    r.statusCode = status;
    r.allHeaderFields = std::move(headers);
    std::optional<NSError> err;
    bool ok;
    {
        std::lock_guard lk(mu_);
        ok = acceptable_.count(status) > 0;
    }
    if (!ok) {
        err = NSURLErrorMake(NSURLErrorBadServerResponse, url,
                             "Request failed: " + NSHTTPURLResponse::localizedStringForStatusCode(status) + " (" +
                                 std::to_string(status) + ")");
        err->userInfo[NSURLErrorStatusCodeErrorKey] = status;
    } else if (!fromCache && request_.HTTPMethod == "GET" && request_.allowsURLCacheStorage && status >= 200 &&
               status < 300 && !body.empty() && NSURLCache::responseAllowsStoring(r)) {
        NSCachedURLResponse cached;
        cached.response = r;
        cached.data = body;
        cached.storedDate = NSDateNow();
        NSURLCache::sharedURLCache()->storeCachedResponse(cached, request_);
    }
    std::lock_guard lk(mu_);
    response_ = std::move(r);
    responseData_ = std::move(body);
    error_ = std::move(err);
    fromCache_ = fromCache;
}

void HTTPRequestOperation::perform() {
    using P = NSURLRequestCachePolicy;
    if (request_.cachePolicy == P::ReturnCacheDataElseLoad || request_.cachePolicy == P::ReturnCacheDataDontLoad) {
        if (auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(request_)) {
            std::string url = cached->response.URL.empty() ? request_.URL : cached->response.URL;
            finishWithStatus(url, cached->response.statusCode, cached->response.allHeaderFields, cached->data, true);
            return;
        }
        if (request_.cachePolicy == P::ReturnCacheDataDontLoad) {
            std::lock_guard lk(mu_);
            error_ = NSURLErrorMake(NSURLErrorResourceUnavailable, request_.URL);
            return;
        }
    }
    performNetwork();
}

void HTTPRequestOperation::performNetwork() {
    ensureCurlGlobal();
    auto fail = [&](NSError e) {
        std::lock_guard lk(mu_);
        error_ = std::move(e);
    };
    auto comps = yv::URLComponents::parse(request_.URL);
    if (!comps) return fail(NSURLErrorMake(NSURLErrorBadURL, request_.URL));
    if (comps->scheme != "http" && comps->scheme != "https")
        return fail(NSURLErrorMake(NSURLErrorUnsupportedURL, request_.URL));

    CURL* easy = curl_easy_init();
    if (!easy) return fail(NSURLErrorMake(NSURLErrorUnknown, request_.URL));
    curl_mime* mime = nullptr;
    curl_slist* headerList = nullptr;
    const double timeout = request_.timeoutInterval > 0 ? request_.timeoutInterval : 60.0;
    const auto timeoutDuration =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    const std::string noProxy = noProxyList();

    std::string url = request_.URL;
    const std::string originalHost = comps->host;
    const int originalPort = comps->port;
    bool sameOrigin = true;
    std::string method = request_.HTTPMethod.empty() ? "GET" : yv::Text::toUpper(request_.HTTPMethod);
    bool sendBody = true;
    int redirects = 0;

    for (;;) {
        Transfer t;
        t.cancelled = &cancelled_;
        curl_easy_reset(easy);
        curl_slist_free_all(headerList);
        headerList = nullptr;

        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);

        // Header fields: the request's own (fields with line breaks are dropped), then the
        // cookies of the store, a default user agent, and no "Expect: 100-continue" wait.
        bool hasUserAgent = false, hasCookie = false;
        for (const auto& [name, value] : request_.allHTTPHeaderFields.fields()) {
            if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
                continue;
            // Credentials the caller set by hand never follow a redirect to another server.
            if (!sameOrigin && (yv::HTTPHeaderFields::namesEqual(name, "Cookie") ||
                                yv::HTTPHeaderFields::namesEqual(name, "Authorization")))
                continue;
            if (yv::HTTPHeaderFields::namesEqual(name, "User-Agent")) hasUserAgent = true;
            if (yv::HTTPHeaderFields::namesEqual(name, "Cookie")) hasCookie = true;
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        if (!hasCookie && request_.HTTPShouldSendCookies) {
            if (auto cookie = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(url))
                headerList = curl_slist_append(headerList, ("Cookie: " + *cookie).c_str());
        }
        if (!hasUserAgent && !hasLineBreak(defaultUserAgent_))
            headerList = curl_slist_append(headerList, ("User-Agent: " + defaultUserAgent_).c_str());
        headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        if (method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (sendBody && request_.multipartFormData) {
                if (!mime) {
                    mime = curl_mime_init(easy);
                    for (const auto& part : request_.multipartFormData->parts()) {
                        curl_mimepart* p = curl_mime_addpart(mime);
                        curl_mime_name(p, part.name.c_str());
                        if (part.kind == MultipartFormData::Part::Kind::File)
                            curl_mime_filedata(p, part.filePath.c_str());
                        else
                            curl_mime_data(p, part.data.empty() ? "" : reinterpret_cast<const char*>(part.data.data()),
                                           part.data.size());
                        if (part.fileName) curl_mime_filename(p, part.fileName->c_str());
                        if (part.mimeType) curl_mime_type(p, part.mimeType->c_str());
                    }
                }
                curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
            } else if (sendBody && request_.HTTPBody) {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.HTTPBody->size()));
                curl_easy_setopt(
                    easy, CURLOPT_COPYPOSTFIELDS,
                    request_.HTTPBody->empty() ? "" : reinterpret_cast<const char*>(request_.HTTPBody->data()));
            } else {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            }
        }

        // Run the transfer through a multi handle so that cancel() can wake it at once, and
        // measure the time-out as time without traffic.
        CURLM* multi = curl_multi_init();
        curl_multi_add_handle(multi, easy);
        {
            std::lock_guard lk(mu_);
            activeMulti_ = multi;
        }
        CURLcode result = CURLE_OK;
        bool timedOut = false;
        t.lastActivity = SteadyClock::now();
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0) {
                int left = 0;
                while (CURLMsg* m = curl_multi_info_read(multi, &left))
                    if (m->msg == CURLMSG_DONE) result = m->data.result;
                break;
            }
            if (cancelled_) break;
            auto idle = SteadyClock::now() - t.lastActivity;
            if (idle >= timeoutDuration) {
                timedOut = true;
                break;
            }
            auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(timeoutDuration - idle).count();
            int waitMs = static_cast<int>(std::clamp<long long>(remaining, 1, 500));
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
        {
            std::lock_guard lk(mu_);
            activeMulti_ = nullptr;
        }
        curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);

        if (cancelled_) break;
        if (timedOut) {
            fail(NSURLErrorMake(NSURLErrorTimedOut, url));
            break;
        }
        if (result != CURLE_OK) {
            fail(errorForCurlCode(result, url));
            break;
        }
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        t.status = code;
        if (request_.HTTPShouldStoreCookies)
            NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromResponseHeaderFields(t.headers, url);

        // Redirects.
        bool isRedirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        auto location = t.headers.value("Location");
        if (isRedirect && request_.HTTPShouldFollowRedirects && location && !location->empty()) {
            bool follow = method == "GET" || method == "HEAD" || (code != 307 && code != 308);
            auto next = follow ? yv::URLComponents::resolve(url, *location) : std::nullopt;
            auto nextParts = next ? yv::URLComponents::parse(*next) : std::nullopt;
            if (nextParts && (nextParts->scheme == "http" || nextParts->scheme == "https")) {
                if (++redirects > 10) {
                    fail(NSURLErrorMake(NSURLErrorHTTPTooManyRedirects, url));
                    break;
                }
                if (method != "GET" && method != "HEAD") {
                    method = "GET";
                    sendBody = false;
                }
                url = *next;
                sameOrigin = sameOrigin && nextParts->host == originalHost && nextParts->port == originalPort;
                continue;
            }
        }
        finishWithStatus(url, t.status, std::move(t.headers), std::move(t.body), false);
        break;
    }
    curl_slist_free_all(headerList);
    if (mime) curl_mime_free(mime);
    curl_easy_cleanup(easy);
}
