#include "service/src/DemoService.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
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

}  // namespace

struct DemoService::Impl {
    DemoServiceOptions opt;
    std::unique_ptr<demo::Store> store;
    demo::Routes routes;
    demo::HttpServer server;
    std::atomic<int> port{-1};
    std::mutex lifecycle;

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
        setup();
    }

    // Every line of the log passes here: stamped with the service's time, one line whatever
    // the client sent.
    void log(const std::string& line) const {
        if (opt.log) opt.log(demo::formatTime(now()) + " " + demo::escapeForLog(line));
    }

    int64_t now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(opt.clock().time_since_epoch()).count();
    }

    std::string serverOf(const httplib::Request& req) const {
        // The Host header names this server as the client reached it; anything that is not a
        // plain host and port falls back to the loopback address.
        std::string host = req.get_header_value("Host");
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

    // The signed-in user of a request, from its session cookies.
    void resolveSession(const httplib::Request& req, demo::State& st, Ctx& c) {
        auto cookies = cookiesOf(req);
        auto uid = cookies.find("y_uid"), key = cookies.find("y_key");
        if (uid == cookies.end() && key == cookies.end()) return;
        if (uid != cookies.end() && key != cookies.end()) {
            const std::string digest = demo::secretDigest(key->second);
            auto s = st.sessions.find(digest);
            if (s != st.sessions.end() && s->second.uid == uid->second &&
                c.now - s->second.time < opt.ticketLifetime.count()) {
                c.me = demo::findUser(st, uid->second);
                c.sessionKey = digest;
                if (c.me) return;
            }
        }
        c.sessionInvalid = true;
    }

    // The answer: the result record first, then what the handler wrote (only on success).
    static std::string answerXML(Ctx& c) {
        demo::Xml x;
        x.open("yovena");
        x.open("result").leaf("status", c.status);
        x.leafIf("message", c.message);
        x.leaf("millis", std::max<int64_t>(0, c.millis));
        x.leafIf("debug", c.debug);
        x.close();
        if (c.status == demo::kOK) x.raw(c.body.finish());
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
        std::lock_guard<std::mutex> lock(store->mutex());
        demo::State& st = store->state();
        Ctx c{*store, st, form};
        c.method = req.method;
        c.uri = uri;
        c.server = serverOf(req);
        c.frontBase = c.server + "/front/";
        c.now = now();
        c.riddleScoreKey = opt.riddleScoreKey;
        c.ticketLifetime = opt.ticketLifetime.count();
        resolveSession(req, st, c);

        if (auto page = demo::renderPage(c, uri)) {
            res.set_content(*page, "text/html; charset=utf-8");
            return;
        }
        auto route = routes.find(uri);
        if (route == routes.end()) return sendError(res, 404, 404, "接口不存在：" + uri);
        auto started = std::chrono::steady_clock::now();
        if (route->second.needsLogin && !c.me) {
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
        if (c.millis < 0)
            c.millis = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                           .count();
        res.set_header("X-Yovena-Status", std::to_string(c.status));
        res.set_content(answerXML(c), "text/xml; charset=utf-8");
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
        res.status = 404;
    }

    void handleSite(const httplib::Request& req, httplib::Response& res) {
        Form form;
        demo::parseURLEncoded(queryOf(req), form);
        std::lock_guard<std::mutex> lock(store->mutex());
        Ctx c{*store, store->state(), form};
        c.server = serverOf(req);
        c.frontBase = c.server + "/front/";
        c.now = now();
        c.riddleScoreKey = opt.riddleScoreKey;
        c.ticketLifetime = opt.ticketLifetime.count();
        resolveSession(req, store->state(), c);
        if (auto page = demo::renderSitePage(c, req.path.substr(1))) {
            res.set_content(*page, "text/html; charset=utf-8");
            return;
        }
        res.status = 404;
    }

    void setup() {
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
    std::lock_guard<std::mutex> lock(impl_->lifecycle);
    if (impl_->port < 0) return;
    impl_->server.stopServing();
    impl_->port = -1;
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
