#include "service/src/DemoService.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/VectorPictures.h"
#include "service/src/Api.h"
#include "service/src/HttpServer.h"
#include "service/src/Pages.h"

namespace demo {
void registerSpeechService(httplib::Server& server);  // the speech recognizer stand-in, ApiSpeech.cpp
// The account service's stand-in, ApiAccount.cpp.
void registerAccountService(httplib::Server& server, Store& store,
                            std::function<std::string(const httplib::Request&)> serverOf);
// The WeChat OAuth stand-in, ApiWeChat.cpp.
void registerWeChatService(httplib::Server& server, Store& store,
                           std::function<std::string(const httplib::Request&)> serverOf, std::function<int64_t()> now);
}  // namespace demo

namespace {

constexpr const char* kDefaultRiddleScoreKey = "YvRiddleScore016";
// Where the pre-routing step keeps the content type of a multipart request.
constexpr const char* kFormTypeHeader = "X-Yovena-Form-Type";

using demo::Ctx;
using demo::Form;

// Every group of API routes under "/front/", in one place: a new group adds its line here.
// (Stand-ins of outside services that answer on paths of their own register in setup().)
constexpr void (*kRouteGroups[])(demo::Routes&) = {
    demo::registerQuestionRoutes, demo::registerUserRoutes,     demo::registerRobotRoutes,  demo::registerGameRoutes,
    demo::registerLoginRoutes,    demo::registerCampaignRoutes, demo::registerMyListRoutes,
};

// Cookies of a request as name -> value.
std::map<std::string, std::string> cookiesOf(const httplib::Request& req) {
    std::map<std::string, std::string> out;
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        std::string header = req.get_header_value("Cookie", i);
        size_t pos = 0;
        while (pos < header.size()) {
            size_t end = header.find(';', pos);
            if (end == std::string::npos) end = header.size();
            std::string pair = header.substr(pos, end - pos);
            size_t b = pair.find_first_not_of(' ');
            if (b != std::string::npos) pair = pair.substr(b);
            size_t eq = pair.find('=');
            if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
            pos = end + 1;
        }
    }
    return out;
}

std::string queryOf(const httplib::Request& req) {
    auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// The request target with the values of credentials and tokens hidden, for the log. Names are
// compared as the form reader sees them, after percent-decoding ("s%6Bey" is "skey").
std::string redactedTarget(const std::string& target) {
    static const std::set<std::string> secret = {"skey",    "refresh_token", "kzid",   "token", "appledev",
                                                 "unionId", "uin",           "secret", "code",  "access_token"};
    size_t q = target.find('?');
    if (q == std::string::npos) return target;
    std::string out = target.substr(0, q + 1);
    size_t pos = q + 1;
    while (pos <= target.size()) {
        size_t amp = target.find('&', pos);
        if (amp == std::string::npos) amp = target.size();
        std::string pair = target.substr(pos, amp - pos);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && secret.count(demo::percentDecode(pair.substr(0, eq), true)))
            pair = pair.substr(0, eq + 1) + "***";
        out += pair;
        if (amp < target.size()) out += '&';
        pos = amp + 1;
    }
    return out;
}

std::string contentTypeOfPicture(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return "image/jpeg";
    return "application/octet-stream";
}

thread_local std::chrono::steady_clock::time_point requestStart;

// What a cacheable route answered at one version of the state, to be sent again (with the
// time it takes then) while the state stays at that version.
struct CachedAnswer {
    uint64_t version = 0;
    int status = demo::kOK;
    std::string message, debug, body;
    // The whole answer as the front end sends it itself, for requests without a session
    // (HttpServer::setQuickAnswerer); null for answers that depend on who asks.
    std::shared_ptr<const demo::HttpServer::PreparedAnswer> prepared;
};

// Answers of cacheable routes. Any change of the state moves its version on and so drops every
// answer at once: which answers a change touches cannot be told from them. Looked up without
// the store's lock, so that answers kept are sent while a handler runs.
class AnswerCache {
public:
    std::shared_ptr<const CachedAnswer> find(const std::string& key, uint64_t version) const {
        std::shared_lock<std::shared_mutex> lock(mu_);
        auto it = answers_.find(key);
        if (it == answers_.end() || it->second->version != version) return nullptr;
        return it->second;
    }
    void keep(std::string key, std::shared_ptr<const CachedAnswer> answer) {
        const size_t size = key.size() + sizeOf(*answer);
        std::unique_lock<std::shared_mutex> lock(mu_);
        if (answer->version < version_) return;  // rendered before a change kept meanwhile
        if (answer->version > version_ || answers_.size() >= kMaxAnswers || bytes_ + size > kMaxBytes) {
            answers_.clear();
            bytes_ = 0;
            version_ = answer->version;
        }
        auto& slot = answers_[std::move(key)];
        if (slot) bytes_ -= sizeOf(*slot);
        bytes_ += size;
        slot = std::move(answer);
    }

private:
    static size_t sizeOf(const CachedAnswer& a) {
        return a.body.size() + a.message.size() + a.debug.size() + (a.prepared ? a.prepared->body.size() : 0);
    }
    static constexpr size_t kMaxAnswers = 4096;
    static constexpr size_t kMaxBytes = 64 * 1024 * 1024;
    mutable std::shared_mutex mu_;
    uint64_t version_ = 0;
    size_t bytes_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const CachedAnswer>> answers_;
};

// Everything a cacheable route's answer may depend on besides the state: the route, the
// parameters as sent, the host the client reached, and who the session cookies say it is
// (`who`: the user's id, "-" for cookies that name no valid session, empty without cookies).
std::string answerCacheKey(const std::string& uri, const std::string& query, const std::string& server,
                           const std::string& who) {
    std::string key = uri;
    key += '\n';
    key += query;
    key += '\n';
    key += server;
    key += '\n';
    key += who;
    return key;
}

std::string sessionOf(const Ctx& c) {
    if (c.me) return c.me->id;
    return c.sessionInvalid ? "-" : "";
}

void setXMLContent(httplib::Response& res, std::string xml) {
    res.body = std::move(xml);
    res.set_header("Content-Type", "text/xml; charset=utf-8");
}

}  // namespace

// Fresh copies of the data kept running at once (see DemoService.h).
constexpr size_t kFreshCopiesKept = 2;

struct DemoService::Impl {
    DemoServiceOptions opt;
    std::unique_ptr<demo::Store> store;
    demo::Routes routes;
    demo::HttpServer server;
    std::atomic<int> port{-1};
    std::mutex lifecycle;
    AnswerCache answerCache;
    std::atomic<uint64_t> answersFromCache{0};  // by the handlers; the loops count their own
    // What each of the front end's loops found for the targets it was asked for, its own.
    struct alignas(64) LoopCache {
        struct Entry {
            std::shared_ptr<const CachedAnswer> answer;
            // The loop's own share of the answer's bytes, handed to the front end as it stands.
            std::shared_ptr<const demo::HttpServer::PreparedAnswer> prepared;
            std::string logLine;  // escaped, without the time
        };
        uint64_t version = 0;
        std::unordered_map<std::string, Entry> entries;  // by target and Host
        size_t bytes = 0;
        std::string key;
        std::atomic<uint64_t> answered{0};
    };
    static constexpr size_t kLoopCacheEntries = 1024;
    static constexpr size_t kLoopCacheBytes = 16 * 1024 * 1024;
    std::vector<LoopCache> loopCaches;
    // The fresh copies of the data (each with its folder, which goes when it stops), the newest
    // last, and how many were made.
    struct FreshCopy {
        std::unique_ptr<DemoService> service;
        std::string folder;
        ~FreshCopy() {
            if (!service) return;
            service->stop();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
        FreshCopy(std::unique_ptr<DemoService> s, std::string f) : service(std::move(s)), folder(std::move(f)) {}
        FreshCopy(FreshCopy&&) = default;
        FreshCopy& operator=(FreshCopy&&) = default;
    };
    std::mutex copiesMutex;
    std::deque<FreshCopy> copies;
    uint64_t copiesMade = 0;

    explicit Impl(DemoServiceOptions o)
        : opt(std::move(o)), server(opt.limits, [this](const std::string& line) { log(line); }) {
        if (!opt.clock) opt.clock = [] { return std::chrono::system_clock::now(); };
        if (opt.resourcesDir.empty()) opt.resourcesDir = yv::Resources::folder() + "/demo";
        if (opt.riddleScoreKey.empty()) {
            const char* env = std::getenv("YV_RIDDLE_SCORE_KEY");
            opt.riddleScoreKey = env && *env ? env : kDefaultRiddleScoreKey;
        }
        store = std::make_unique<demo::Store>(opt.dataDir, now(), [this](const std::string& line) { log(line); });
        for (auto group : kRouteGroups) group(routes);
        loopCaches = std::vector<LoopCache>(static_cast<size_t>(server.loopCount()));
        setup();
    }

    // Every line of the log passes here: stamped with the service's time, one line whatever
    // the client sent.
    void log(const std::string& line) const {
        if (opt.log) logEscaped(demo::escapeForLog(line));
    }
    void logEscaped(std::string_view escaped) const {
        // The time's text is made once per second and thread.
        thread_local int64_t stampSecond = -1;
        thread_local std::string stamp, line;
        const int64_t second = now();
        if (second != stampSecond || stampSecond < 0) {
            stamp = demo::formatTime(second) + " ";
            stampSecond = second;
        }
        line.assign(stamp).append(escaped);
        opt.log(line);
    }

    int64_t now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(opt.clock().time_since_epoch()).count();
    }

    std::string serverOf(const httplib::Request& req) const { return serverOfHost(req.get_header_value("Host")); }

    std::string serverOfHost(std::string host) const {
        // The Host header names this server as the client reached it; anything that is not a
        // plain host and port falls back to the loopback address.
        bool valid = !host.empty() && host.size() <= 100 && std::all_of(host.begin(), host.end(), [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ':' || ch == '[' ||
                   ch == ']';
        });
        if (!valid) host = "127.0.0.1:" + std::to_string(port.load());
        return "http://" + host;
    }

    // Reads the form of a request: the query, then a url-encoded or multipart body. Returns 0, or
    // the HTTP status of a body that cannot be read (400 malformed, 413 too large) with `error`.
    int readForm(const httplib::Request& req, const httplib::ContentReader* reader, Form& form, std::string& error) {
        demo::parseURLEncoded(queryOf(req), form);
        if (!reader) return 0;
        const std::string length = req.get_header_value("Content-Length");
        if (length == "0") return 0;
        std::string body;
        bool tooLarge = false;
        bool ok = (*reader)([&](const char* data, size_t n) {
            if (body.size() + n > opt.limits.maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (!ok) {
            error = tooLarge ? "请求太大了" : "请求格式错误";
            return tooLarge ? 413 : 400;
        }
        const std::string multipart = req.get_header_value(kFormTypeHeader);
        if (!multipart.empty()) {
            if (auto problem = demo::parseMultipart(multipart, body, form)) {
                bool size =
                    problem->find("too large") != std::string::npos || problem->find("too many") != std::string::npos;
                error = (size ? "表单太大了：" : "表单格式错误：") + *problem;
                return size ? 413 : 400;
            }
        } else if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            demo::parseURLEncoded(body, form);
        }
        return 0;
    }

    // Whether the request carries a session cookie at all (no state is read).
    static bool hasSessionCookies(const httplib::Request& req) {
        if (!req.has_header("Cookie")) return false;
        auto cookies = cookiesOf(req);
        return cookies.count("y_uid") || cookies.count("y_key");
    }

    // The signed-in user of a request, from its session cookies. The caller holds the store's
    // mutex.
    void resolveSession(const httplib::Request& req, demo::State& st, Ctx& c) {
        if (!req.has_header("Cookie")) return;
        auto cookies = cookiesOf(req);
        auto uid = cookies.find("y_uid"), key = cookies.find("y_key");
        if (uid == cookies.end() && key == cookies.end()) return;
        if (uid != cookies.end() && key != cookies.end()) {
            const std::string digest = demo::secretDigest(key->second);
            auto s = st.sessions.find(digest);
            if (s != st.sessions.end() && s->second.uid == uid->second &&
                c.now() - s->second.time < opt.ticketLifetime.count()) {
                c.me = demo::findUser(st, uid->second);
                c.sessionKey = digest;
                if (c.me) return;
            }
        }
        c.sessionInvalid = true;
    }

    // The answer: the result record first, then what the handler wrote (only on success).
    static std::string answerXML(int status, const std::string& message, int64_t millis, const std::string& debug,
                                 const std::string& body) {
        demo::Xml x;
        x.open("yovena");
        x.open("result").leaf("status", status);
        x.leafIf("message", message);
        x.leaf("millis", std::max<int64_t>(0, millis));
        x.leafIf("debug", debug);
        x.close();
        if (status == demo::kOK) x.raw(body);
        return x.finish();
    }

    static void sendError(httplib::Response& res, int http, int status, const std::string& message) {
        demo::Xml x;
        x.open("yovena").open("result").leaf("status", status).leaf("message", message).leaf("millis", 0).close();
        res.status = http;
        res.set_header("X-Yovena-Status", std::to_string(status));
        res.set_content(x.finish(), "text/xml; charset=utf-8");
    }

    void handleFront(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
        const std::string& path = req.path;
        std::string uri = path.rfind("/test/front/", 0) == 0 ? path.substr(12) : path.substr(7);
        Form form;
        std::string error;
        if (int http = readForm(req, reader, form, error)) {
            return sendError(res, http, http == 413 ? demo::kTooLarge : demo::kBadValue, error);
        }
        auto started = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        };
        // A read-only route's answer to a GET is rendered once per version of the state, and
        // sent again without waiting for the store while nothing has changed.
        auto route = routes.find(uri);
        const bool cacheable = route != routes.end() && route->second.cacheable && !reader && req.method == "GET";
        const std::string host = cacheable ? serverOf(req) : std::string();
        if (cacheable) {
            std::string who;
            uint64_t version;
            {
                std::unique_lock<std::mutex> lock(store->mutex(), std::defer_lock);
                if (hasSessionCookies(req)) {
                    lock.lock();
                    Ctx c{*store, store->state(), form};
                    c.setNow(now());
                    resolveSession(req, store->state(), c);
                    who = sessionOf(c);
                }
                version = store->version();
            }
            if (!(route->second.needsLogin && (who.empty() || who == "-"))) {
                if (auto answer = answerCache.find(answerCacheKey(uri, queryOf(req), host, who), version)) {
                    ++answersFromCache;
                    res.set_header("X-Yovena-Status", std::to_string(answer->status));
                    return setXMLContent(
                        res, answerXML(answer->status, answer->message, elapsed(), answer->debug, answer->body));
                }
            }
        }
        std::unique_lock<std::mutex> lock(store->mutex());
        demo::State& st = store->state();
        Ctx c{*store, st, form};
        c.method = req.method;
        c.uri = uri;
        c.server = serverOf(req);
        c.frontBase = c.server + "/front/";
        c.setNow(now());
        c.riddleScoreKey = opt.riddleScoreKey;
        c.offerUpdate = opt.offerUpdate;
        c.ticketLifetime = opt.ticketLifetime.count();
        resolveSession(req, st, c);

        if (auto page = demo::renderPage(c, uri)) {
            res.set_content(*page, "text/html; charset=utf-8");
            return;
        }
        if (route == routes.end()) return sendError(res, 404, 404, "接口不存在：" + uri);
        const bool signInMissing = route->second.needsLogin && !c.me;
        const uint64_t version = store->version();
        // The session's check read the clock; the handler's own reading decides.
        c.readClock = false;
        if (signInMissing) {
            if (c.sessionInvalid)
                c.fail(demo::kSessionInvalid, "登录已失效，请重新登录");
            else
                c.fail(demo::kNotSignedIn, "您还没有登录哦！");
        } else {
            route->second.handler(c);
        }
        // What could not be kept is not answered as done: the store has gone back to what it
        // last wrote, and the client hears that the change was lost.
        if (c.changed && !store->save()) return sendError(res, 500, 500, "服务器暂时无法保存，请稍后再试");
        std::string body = c.status == demo::kOK ? c.body.finish() : std::string();
        const bool keep =
            cacheable && !signInMissing && !c.changed && !c.readClock && c.millis < 0 && store->version() == version;
        const std::string who = sessionOf(c);
        lock.unlock();
        if (keep) {
            auto answer = std::make_shared<CachedAnswer>();
            answer->version = version;
            answer->status = c.status;
            answer->message = c.message;
            answer->debug = c.debug;
            answer->body = body;
            // What a request without a session gets, the front end can send itself.
            if (who.empty() && !route->second.needsLogin)
                answer->prepared =
                    server.prepareAnswer("text/xml; charset=utf-8", {{"X-Yovena-Status", std::to_string(c.status)}},
                                         answerXML(c.status, c.message, 0, c.debug, body));
            answerCache.keep(answerCacheKey(uri, queryOf(req), host, who), std::move(answer));
        }
        if (c.millis < 0) c.millis = elapsed();
        res.set_header("X-Yovena-Status", std::to_string(c.status));
        setXMLContent(res, answerXML(c.status, c.message, c.millis, c.debug, body));
    }

    // The answer kept for a GET of a read-only route, sent by the front end itself: only for
    // requests that carry no session cookie (who is signed in is read from the state) and
    // whose path needs no decoding. Everything else goes to handleFront as usual. Each loop
    // remembers what it found for a target and host while the state's version holds, with its
    // log line, so that a request asked again takes no lock and builds no text.
    const std::shared_ptr<const demo::HttpServer::PreparedAnswer>* quickAnswer(
        int loop, const demo::HttpServer::QuickRequest& r) {
        if (r.cookie) return nullptr;
        LoopCache& mine = loopCaches[static_cast<size_t>(loop)];
        // What the loop found belongs to one version of the state: a change lets it all go.
        const uint64_t version = store->version();
        if (mine.version != version) {
            mine.entries.clear();
            mine.bytes = 0;
            mine.version = version;
        }
        mine.key.assign(r.target);
        mine.key.push_back('\n');
        if (r.host) mine.key.append(*r.host);
        auto found = mine.entries.find(mine.key);
        if (found == mine.entries.end()) {
            auto answer = keptAnswerFor(r);
            if (!answer || answer->version != version) return nullptr;
            const size_t size = answer->prepared->body.size() + mine.key.size();
            if (mine.entries.size() >= kLoopCacheEntries || mine.bytes + size > kLoopCacheBytes) {
                mine.entries.clear();
                mine.bytes = 0;
            }
            LoopCache::Entry entry{answer, answer->prepared,
                                   demo::escapeForLog("GET " + redactedTarget(std::string(r.target)) +
                                                      " 200 result=" + std::to_string(answer->status) + " " +
                                                      std::to_string(answer->prepared->body.size()) + "B 0ms")};
            mine.bytes += size;
            found = mine.entries.emplace(mine.key, std::move(entry)).first;
        }
        // One writer: no locked increment.
        mine.answered.store(mine.answered.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (opt.log) logEscaped(found->second.logLine);
        return &found->second.prepared;
    }

    // The kept answer for a quick request, looked up as handleFront keeps it.
    std::shared_ptr<const CachedAnswer> keptAnswerFor(const demo::HttpServer::QuickRequest& r) {
        const std::string_view target = r.target;
        const std::string_view path = target.substr(0, target.find('?'));
        std::string_view uri;
        if (path.starts_with("/front/"))
            uri = path.substr(7);
        else if (path.starts_with("/test/front/"))
            uri = path.substr(12);
        else
            return nullptr;
        if (uri.empty() || uri.find_first_of("%+") != std::string_view::npos) return nullptr;
        auto route = routes.find(std::string(uri));
        if (route == routes.end() || !route->second.cacheable || route->second.needsLogin) return nullptr;
        const std::string_view query = path.size() < target.size() ? target.substr(path.size() + 1) : "";
        const std::string key = answerCacheKey(std::string(uri), std::string(query),
                                               serverOfHost(r.host ? std::string(*r.host) : std::string()), "");
        auto answer = answerCache.find(key, store->version());
        return answer && answer->prepared ? answer : nullptr;
    }

    void handlePicture(const httplib::Request& req, httplib::Response& res) {
        std::string dir = req.matches[1], id = req.matches[2];
        for (const char* variant : {"waps-", "wapc-", "wapm-"})
            if (id.rfind(variant, 0) == 0) id = id.substr(5);
        if (id.size() < 7 || id.find("..") != std::string::npos || id.substr(0, 7) != dir) {
            res.status = 404;
            return;
        }
        for (const std::string& folder : {store->dir() + "/pictures", opt.resourcesDir}) {
            if (auto bytes = yv::Files::read(folder + "/" + id)) {
                res.set_header("Cache-Control", "max-age=86400");
                res.set_content(*bytes, contentTypeOfPicture(*bytes).c_str());
                return;
            }
        }
        if (auto bytes = shippedDrawing(id)) {
            res.set_header("Cache-Control", "max-age=86400");
            res.set_content(*bytes, "image/png");
            return;
        }
        res.status = 404;
    }

    // The service's own pictures are SVG documents ("yvphoto_westlake.png" is drawn by
    // "yvphoto_westlake.svg"), served as PNG at twice their size in points, the pixels the application
    // shows them at: the file the build rendered, else rendered here.
    std::optional<std::string> shippedDrawing(const std::string& id) {
        const auto dot = id.rfind('.');
        if (dot == std::string::npos || id.substr(dot) != ".png") return std::nullopt;
        const std::string document = opt.resourcesDir + "/" + id.substr(0, dot) + ".svg";
        if (const std::string rendered = yv::VectorPictures::renderedFileFor(document); !rendered.empty())
            if (auto bytes = yv::Files::read(rendered)) return bytes;
        const auto svg = yv::Files::read(document);
        const auto size = svg ? yv::VectorPictures::declaredSize(*svg) : std::nullopt;
        if (!size) return std::nullopt;
        const auto png = yv::VectorPictures::renderPNG(*svg, yv::VectorPictures::pixelsFor(size->width, 2),
                                                       yv::VectorPictures::pixelsFor(size->height, 2));
        if (png.empty()) return std::nullopt;
        return std::string(png.begin(), png.end());
    }

    void handleSite(const httplib::Request& req, httplib::Response& res) {
        Form form;
        demo::parseURLEncoded(queryOf(req), form);
        std::lock_guard<std::mutex> lock(store->mutex());
        Ctx c{*store, store->state(), form};
        c.server = serverOf(req);
        c.frontBase = c.server + "/front/";
        c.setNow(now());
        c.riddleScoreKey = opt.riddleScoreKey;
        c.offerUpdate = opt.offerUpdate;
        c.ticketLifetime = opt.ticketLifetime.count();
        resolveSession(req, store->state(), c);
        if (auto page = demo::renderSitePage(c, req.path.substr(1))) {
            res.set_content(*page, "text/html; charset=utf-8");
            return;
        }
        res.status = 404;
    }

    // Starts a service on a copy of the data as first seeded, in "<data>/fresh-copies/<slot>",
    // and answers its address. The slot cycles through one more than the copies kept, so the
    // folder a new copy empties is never one a running copy uses.
    void handleFreshCopy(const httplib::Request& req, httplib::Response& res) {
        std::string address;
        {
            std::lock_guard<std::mutex> lock(copiesMutex);
            const uint64_t number = ++copiesMade;
            const std::string folder = opt.dataDir + "/fresh-copies/" + std::to_string(number % (kFreshCopiesKept + 1));
            if (copies.size() >= kFreshCopiesKept) copies.pop_front();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
            DemoServiceOptions o = opt;
            o.dataDir = folder;
            // The tour's first stop is the update alert: it asks its copy for the offer, which a
            // copy answers in its own version check only, whatever the service was started with.
            if (req.get_param_value("offerUpdate") == "1") o.offerUpdate = true;
            if (opt.log)
                o.log = [log = opt.log, number](const std::string& line) {
                    log("[fresh copy " + std::to_string(number) + "] " + line);
                };
            auto copy = std::make_unique<DemoService>(o);
            if (copy->start(0, "127.0.0.1") < 0) return sendError(res, 500, 500, "无法启动数据副本");
            address = copy->serverURL();
            copies.emplace_back(std::move(copy), folder);
        }
        log("fresh copy of the data at " + address);
        res.set_content(address, "text/plain; charset=utf-8");
    }

    void stopCopies() {
        std::deque<FreshCopy> stopping;
        {
            std::lock_guard<std::mutex> lock(copiesMutex);
            stopping.swap(copies);
        }
        stopping.clear();
    }

    void setup() {
        server.setQuickAnswerer(
            [this](int loop, const demo::HttpServer::QuickRequest& r) { return quickAnswer(loop, r); });
        const std::string front = R"(/(?:test/)?front/.+)";
        server.Get(front,
                   [this](const httplib::Request& req, httplib::Response& res) { handleFront(req, res, nullptr); });
        server.Post(front, [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) { handleFront(req, res, &reader); });
        server.Get(R"(/p/([A-Za-z0-9_.\-]{1,16})/([A-Za-z0-9_.\-]{1,120}))",
                   [this](const httplib::Request& req, httplib::Response& res) { handlePicture(req, res); });
        server.Get(R"(/(?:mobile/yovenaapp/htm/[a-z_]+\.htm|anniv7/[a-z_]+\.jsp|lemmaInfo\.jsp))",
                   [this](const httplib::Request& req, httplib::Response& res) { handleSite(req, res); });
        demo::registerSpeechService(server);
        demo::registerAccountService(server, *store, [this](const httplib::Request& req) { return serverOf(req); });
        demo::registerWeChatService(
            server, *store, [this](const httplib::Request& req) { return serverOf(req); }, [this] { return now(); });
        server.Post("/demo/fresh-copy",
                    [this](const httplib::Request& req, httplib::Response& res) { handleFreshCopy(req, res); });
        server.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>悠维演示服务</title></head><body>"
                "<h3>悠维演示服务</h3><p>API: /front/ and /test/front/</p></body></html>",
                "text/html; charset=utf-8");
        });
        server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            sendError(res, 500, 500, "服务器内部错误");
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty()) res.set_content("Not Found", "text/plain; charset=utf-8");
        });
        server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            requestStart = std::chrono::steady_clock::now();
            // Multipart bodies are read whole and parsed here, so that a form without parts
            // (the application's keyword post sends its pairs in the query) is accepted and
            // sizes are checked per part. The request object is the server's own, not const.
            auto& headers = const_cast<httplib::Request&>(req).headers;
            auto it = headers.find("Content-Type");
            if (it != headers.end() && it->second.rfind("multipart/form-data", 0) == 0) {
                std::string original = it->second;
                it->second = "application/octet-stream";
                headers.emplace(kFormTypeHeader, original);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            if (!opt.log) return;
            auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requestStart)
                    .count();
            std::string line = req.method + " " + redactedTarget(req.target) + " " + std::to_string(res.status);
            if (res.has_header("X-Yovena-Status")) line += " result=" + res.get_header_value("X-Yovena-Status");
            line += " " + std::to_string(res.body.size()) + "B " + std::to_string(ms) + "ms";
            log(line);
        });
    }
};

DemoService::DemoService(std::string dataDir)
    : DemoService([&] {
          DemoServiceOptions o;
          o.dataDir = std::move(dataDir);
          return o;
      }()) {}

DemoService::DemoService(DemoServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DemoService::~DemoService() { stop(); }

int DemoService::start(int port, const std::string& host) {
    std::lock_guard<std::mutex> lock(impl_->lifecycle);
    if (impl_->port >= 0) return impl_->port;
    impl_->port = impl_->server.startServing(host, port);
    return impl_->port;
}

void DemoService::stop() {
    {
        std::lock_guard<std::mutex> lock(impl_->lifecycle);
        if (impl_->port < 0) return;
        impl_->server.stopServing();
        impl_->port = -1;
    }
    impl_->stopCopies();
}

int DemoService::port() const { return impl_->port; }

std::string DemoService::serverURL() const {
    std::lock_guard<std::mutex> lock(impl_->lifecycle);
    const std::string& address = impl_->server.address();
    const std::string host = address.empty()                          ? "127.0.0.1"
                             : address.find(':') != std::string::npos ? "[" + address + "]"
                                                                      : address;
    return "http://" + host + ":" + std::to_string(impl_->port.load());
}

std::string DemoService::baseURL() const { return serverURL() + "/front/"; }

uint64_t DemoService::answersFromCache() const {
    uint64_t answered = impl_->answersFromCache.load();
    for (const auto& loop : impl_->loopCaches) answered += loop.answered.load(std::memory_order_relaxed);
    return answered;
}
