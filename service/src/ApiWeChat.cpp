// A stand-in for WeChat's OAuth endpoint, under "/wxoauth/" (the application's wechatOAuthServer
// points here by default). It speaks the JSON the application reads:
//
//   sns/oauth2/access_token  appid, secret, code, grant_type=authorization_code
//   sns/oauth2/refresh_token appid, grant_type=refresh_token, refresh_token
//   sns/userinfo             access_token, openid
//
// The application identifier and secret must be the configured ones (AppConfig). A code is what
// the WeChat client stand-in hands out (32 lower-case hex digits) and is taken once; it signs in
// the WeChat account of demo user 10002, whose refresh token is the one the "login" exchange
// accepts for that user. Access tokens live two hours, in memory. Errors are WeChat's form:
// {"errcode": n, "errmsg": text}.
#include <httplib.h>
#include <openssl/rand.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/Locked.h"
#include "service/src/Api.h"

namespace demo {
// Defined at the end of the file. serverOf tells the service's own address as seen by a request,
// and it becomes the front part of the picture address in the userinfo answer. now gives the
// current time in seconds and is passed in, so token expiry follows the caller's clock.
void registerWeChatService(httplib::Server& server, Store& store,
                           std::function<std::string(const httplib::Request&)> serverOf, std::function<int64_t()> now);
}  // namespace demo

namespace {
constexpr const char* kDemoUser = "10002";
constexpr int64_t kTokenLifetime = 7200;

// Writes two digits for each byte, the high half first, so the 24 bytes asked for by grant become
// a token of 48 characters.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), static_cast<int>(raw.size()));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (auto b : raw) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Upper-case digits are refused, which leaves a code just one spelling, so usedCodes can compare
// the plain text.
bool isCode(const std::string& code) {
    return code.size() == 32 && code.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Takes the query from the raw request target and runs it through the service's own form parser,
// so the handlers read parameters as a demo::Form. A target without "?" leaves the form empty.
demo::Form queryFormOf(const httplib::Request& req) {
    demo::Form form;
    auto q = req.target.find('?');
    if (q != std::string::npos) demo::parseURLEncoded(req.target.substr(q + 1), form);
    return form;
}

void sendWeChatJSON(httplib::Response& res, const nlohmann::json& answer) {
    res.set_content(answer.dump(), "application/json; charset=utf-8");
}

// Leaves the HTTP status alone, so a client tells a refusal from an answer by the errcode member.
void sendError(httplib::Response& res, int code, const std::string& message) {
    sendWeChatJSON(res, {{"errcode", code}, {"errmsg", message}});
}

// What WeChat knows of the demo account.
struct WeChatAccount {
    std::string uid, openid, unionid, refreshToken;
};

// Requests run on several threads, so shared data sits behind two locks: the store's mutex and the
// one inside grants_. The handlers take them one after the other and never nested, so no lock
// order has to be kept.
class WeChatStandIn : public std::enable_shared_from_this<WeChatStandIn> {
public:
    WeChatStandIn(demo::Store& store, std::function<std::string(const httplib::Request&)> serverOf,
                  std::function<int64_t()> now)
        : store_(store), serverOf_(std::move(serverOf)), now_(std::move(now)) {}

    // The object must already be owned by a shared_ptr, or shared_from_this throws. Each handler
    // holds a copy of self, which keeps the object alive after registerWeChatService returns.
    void install(httplib::Server& server) {
        auto self = shared_from_this();
        server.Get("/wxoauth/sns/oauth2/access_token", [self](const auto& req, auto& res) { self->token(req, res); });
        server.Get("/wxoauth/sns/oauth2/refresh_token", [self](const auto& req, auto& res) { self->renew(req, res); });
        server.Get("/wxoauth/sns/userinfo", [self](const auto& req, auto& res) { self->userInfo(req, res); });
    }

private:
    // Copies the fields out under the store's lock, so callers can use the result after the lock
    // is gone. The openid is derived from the user id: 10002 gives "oYvDemoOpen10002". A user that
    // is missing or has no weixinUnionId gives nullopt.
    std::optional<WeChatAccount> account() {
        std::lock_guard<std::mutex> lock(store_.mutex());
        const demo::User* u = demo::findUser(store_.state(), kDemoUser);
        if (!u || u->weixinUnionId.empty()) return std::nullopt;
        return WeChatAccount{u->id, "oYvDemoOpen" + u->id, u->weixinUnionId, "wx-refresh-demo-" + u->id};
    }

    // When this returns false the error answer is already in res, and the caller has only to
    // return.
    bool appIdValid(const demo::Form& form, httplib::Response& res) {
        if (form.value("appid") != yv::AppConfig::shared().wechatAppId) {
            sendError(res, 40013, "invalid appid");
            return false;
        }
        return true;
    }

    // The shared end of token and renew. Each call adds a new access token and leaves earlier ones
    // valid until their own expiry, while the refresh token stays the same. A grant made at second
    // 1000 expires at 8200.
    void grant(httplib::Response& res, const WeChatAccount& a) {
        const std::string access = randomHex(24);
        const int64_t expiry = now_() + kTokenLifetime;
        grants_.withLocked([&](Grants& g) { g.tokens[access] = {a.openid, expiry}; });
        sendWeChatJSON(res, {{"access_token", access},
                             {"expires_in", kTokenLifetime},
                             {"refresh_token", a.refreshToken},
                             {"openid", a.openid},
                             {"scope", "snsapi_userinfo"},
                             {"unionid", a.unionid}});
    }

    // The order of the checks matters: the code is spent only after the appid, secret, grant type
    // and form of the code have passed, so a request refused for one of those can be repeated with
    // the same code.
    void token(const httplib::Request& req, httplib::Response& res) {
        auto form = queryFormOf(req);
        if (!appIdValid(form, res)) return;
        if (form.value("secret") != yv::AppConfig::shared().wechatAppSecret)
            return sendError(res, 40125, "invalid appsecret");
        if (form.value("grant_type") != "authorization_code") return sendError(res, 40002, "invalid grant_type");
        const std::string code = form.value("code");
        if (!isCode(code)) return sendError(res, 40029, "invalid code");
        // insert().second is false when the code was there before. Testing and marking happen in
        // one locked step, so of two simultaneous requests with the same code just one goes on.
        // The code stays spent even if account() then finds nobody.
        if (!grants_.withLocked([&](Grants& g) { return g.usedCodes.insert(code).second; }))
            return sendError(res, 40163, "code been used");
        auto a = account();
        if (!a) return sendError(res, -1, "system error");
        grant(res, *a);
    }

    // Nothing is used up here, so the same refresh token can renew again and again. A missing
    // account is answered like a wrong token, with 40030 and not -1.
    void renew(const httplib::Request& req, httplib::Response& res) {
        auto form = queryFormOf(req);
        if (!appIdValid(form, res)) return;
        if (form.value("grant_type") != "refresh_token") return sendError(res, 40002, "invalid grant_type");
        auto a = account();
        if (!a || form.value("refresh_token") != a->refreshToken) return sendError(res, 40030, "invalid refresh_token");
        grant(res, *a);
    }

    void userInfo(const httplib::Request& req, httplib::Response& res) {
        auto form = queryFormOf(req);
        const int64_t now = now_();
        const std::optional<std::string> granted =
            std::as_const(grants_).withLocked([&](const Grants& g) -> std::optional<std::string> {
                // The openid is copied out of the map, so nothing refers to an entry once the lock
                // is released. A token is dead from its expiry second on: one that expires at 8200
                // works at 8199 and is refused at 8200.
                auto it = g.tokens.find(form.value("access_token"));
                if (it == g.tokens.end() || it->second.expiry <= now) return std::nullopt;
                return it->second.openid;
            });
        if (!granted) return sendError(res, 40001, "invalid credential, access_token is invalid or not latest");
        const std::string& openid = *granted;
        if (form.value("openid") != openid) return sendError(res, 40003, "invalid openid");
        // Held until the answer is built, because u points into the store's state.
        std::lock_guard<std::mutex> lock(store_.mutex());
        const demo::User* u = demo::findUser(store_.state(), kDemoUser);
        if (!u) return sendError(res, -1, "system error");
        demo::Form none;
        demo::Ctx c{store_, store_.state(), none};
        // Must be set before photoURL, which puts it in front of the picture's path. serverOf_
        // runs while the store's mutex is held, so it must not lock that mutex itself.
        c.server = serverOf_(req);
        sendWeChatJSON(res, {{"openid", openid},
                             {"nickname", u->nickname},
                             {"sex", u->gender == "女"   ? 2
                                     : u->gender == "男" ? 1
                                                         : 0},
                             {"province", "北京"},
                             {"city", "海淀"},
                             {"country", "中国"},
                             {"headimgurl", demo::photoURL(c, u)},
                             {"privilege", nlohmann::json::array()},
                             {"unionid", u->weixinUnionId}});
    }

    struct Token {
        std::string openid;
        int64_t expiry = 0;
    };
    // Kept by reference, so the store must outlive the handlers that hold this object.
    demo::Store& store_;
    std::function<std::string(const httplib::Request&)> serverOf_;
    std::function<int64_t()> now_;
    // The access tokens handed out and the codes taken, for the server's worker threads.
    struct Grants {
        std::map<std::string, Token> tokens;
        std::set<std::string> usedCodes;
    };
    yv::Locked<Grants> grants_;
};
}  // namespace

void demo::registerWeChatService(httplib::Server& server, Store& store,
                                 std::function<std::string(const httplib::Request&)> serverOf,
                                 std::function<int64_t()> now) {
    // The handlers hold the stand-in; the server keeps them for its whole life.
    std::make_shared<WeChatStandIn>(store, std::move(serverOf), std::move(now))->install(server);
}
