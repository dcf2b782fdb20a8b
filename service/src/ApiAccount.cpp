// A stand-in for the maker's account service, under "/kzaccount/" (the application's
// accountServer, accountSecureServer and accountMobileAddress point here).
//
// Web login: "wap/index" is the mobile login page, one link per demo account of the store (the
// users with an account id) and one for a frozen account; "wap/signin" answers a link with a
// redirect to the callback scheme, the result in the fragment (kzid, userid, uniqname, gender,
// avatarSmall/Middle/Large, status 0; the frozen account status 10024 with its statusText).
// The page's back link goes to the callback scheme without a result. "done/" is the return
// page, "static/agreement.html" the user agreement and "bbs/forum.php" the help thread.
//
// JSON interface (status "0" is success; "statusText" the message): "wap/login" (POST;
// username "kazel<user id>", password the MD5 of the demo password), "mapp/logout" (POST; the
// code must be the MD5 of "client_id=..&instance_id=..&kzid=..&<client secret>", the secret
// being the application's configured one), "wap/reguser" (POST; the SMS code "123456"),
// "web/account/checkusername", "web/sendsms" (GET), "captcha" and the statistics ping
// "s.gif" (GET; a 1 × 1 GIF).
#include <httplib.h>
#include <openssl/evp.h>

#include <cstdlib>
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
void registerAccountService(httplib::Server& server, Store& store,
                            std::function<std::string(const httplib::Request&)> serverOf);
}  // namespace demo

namespace {
constexpr const char* kCallback = "kzpassportscheme://login";
constexpr const char* kDemoPassword = "kazel2016";
constexpr const char* kDemoSMSCode = "123456";
// The image holds zero bytes, so its length has to come from sizeof, less the closing terminator.
// Built from the bare pointer, a std::string would end after seven bytes.
constexpr const char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

// Each digest byte becomes two lower-case digits, high half first, so the byte 0x0a gives "0a" and
// an MD5 gives 32 characters. Callers compare the result as plain text, so a client that sends
// upper-case digits does not match.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

// Letters, digits and "-._~" stay; everything else is escaped, so a value stays one value.
std::string escape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: a negative char would be undefined for isalnum and would index
    // kHex below its start. A UTF-8 character is escaped byte by byte, so "男" becomes "%E7%94%B7".
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back('%');
            out.push_back(kHex[ch >> 4]);
            out.push_back(kHex[ch & 15]);
        }
    }
    return out;
}

// Fits element text and double-quoted attribute values. The apostrophe passes unchanged, so the
// result must not be put into a single-quoted attribute.
std::string htmlEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(ch);
        }
    }
    return out;
}

void sendJSON(httplib::Response& res, const nlohmann::json& answer) {
    res.set_content(answer.dump(), "application/json; charset=utf-8");
}

// The HTTP status is left alone, so a refusal arrives as an ordinary answer and the client reads
// the outcome from "status", which is text here. Handlers return this call's void result to end
// early.
void sendStatus(httplib::Response& res, const std::string& status, const std::string& text) {
    sendJSON(res, {{"status", status}, {"statusText", text}});
}

// Gathers the parameters of a request in one form: the query first, then the body when it is a
// POST. The handlers can therefore read a value without caring which of the two carried it.
demo::Form formOf(const httplib::Request& req) {
    demo::Form form;
    auto q = req.target.find('?');
    if (q != std::string::npos) demo::parseURLEncoded(req.target.substr(q + 1), form);
    if (req.method == "POST") demo::parseURLEncoded(req.body, form);
    return form;
}

// The account service's own record of a demo account.
struct Account {
    // For a user of the store, userid is "kzu" and the store's id; for an account registered here
    // it is "kzr" and a number. Both prefixes are three characters long, which the substr(3) calls
    // below rely on. gender is "0", "1" or "2", and avatar is empty for a registered account.
    std::string kzid, userid, uniqname, gender, avatar;
};

// Anything but the two known words, an empty gender included, gives "0".
std::string genderOf(const demo::User& u) {
    if (u.gender == "男") return "1";
    if (u.gender == "女") return "2";
    return "0";
}

// Title and body go into the page as they are, so the caller must have escaped whatever in them
// comes from data.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{font-family:sans-serif;margin:0;padding:28px 16px;background:#f2f2f2;color:#3e3e3e}"
           "h3{margin:0 0 16px}a.account{display:block;padding:12px;margin:8px 0;background:#fff;"
           "border:1px solid #ddd;color:#3e3e3e;text-decoration:none}p.small{font-size:13px;color:#7e7e7e}"
           "</style></head><body>" +
           body + "</body></html>";
}

// Handlers run on the server's worker threads and share two things: the store, read under its own
// mutex, and the registered accounts, kept behind their own lock. Most answers start from
// accounts(), which merges the two into a list of copies.
class AccountStandIn : public std::enable_shared_from_this<AccountStandIn> {
public:
    AccountStandIn(demo::Store& store, std::function<std::string(const httplib::Request&)> serverOf)
        : store_(store), serverOf_(std::move(serverOf)) {}

    // Each handler that needs the object captures a shared pointer to it, so the routes keep it
    // alive. The object must already be owned by a shared_ptr when this is called, or
    // shared_from_this throws; that is why the constructor cannot do this work.
    void install(httplib::Server& server) {
        auto self = shared_from_this();
        server.Get("/kzaccount/wap/index", [self](const auto& req, auto& res) { self->loginPage(req, res); });
        server.Get("/kzaccount/wap/signin", [self](const auto& req, auto& res) { self->signIn(req, res); });
        // The optional group accepts "/kzaccount/done", "/kzaccount/done/" and deeper paths, but
        // not a longer word such as "/kzaccount/donext".
        server.Get(R"(/kzaccount/done(/.*)?)", [](const auto&, auto& res) {
            res.set_content(page("登录完成", "<h3>登录完成</h3><p class=\"small\">请返回应用。</p>"),
                            "text/html; charset=utf-8");
        });
        server.Get("/kzaccount/static/agreement.html", [](const auto&, auto& res) {
            res.set_content(page("卡泽用户协议", "<h3>卡泽用户协议</h3><p>使用卡泽账户即表示你同意遵守本协议。</p>"),
                            "text/html; charset=utf-8");
        });
        server.Get("/kzaccount/bbs/forum.php", [](const auto&, auto& res) {
            res.set_content(page("登录帮助", "<h3>登录遇到问题？</h3><p>请确认账号与密码，或改用演示账户登录。</p>"),
                            "text/html; charset=utf-8");
        });
        server.Post("/kzaccount/wap/login", [self](const auto& req, auto& res) { self->nativeLogin(req, res); });
        server.Post("/kzaccount/mapp/logout", [self](const auto& req, auto& res) { self->logout(req, res); });
        server.Post("/kzaccount/wap/reguser", [self](const auto& req, auto& res) { self->registerUser(req, res); });
        server.Get("/kzaccount/web/account/checkusername",
                   [self](const auto& req, auto& res) { self->checkUserName(req, res); });
        server.Get("/kzaccount/web/sendsms", [](const auto& req, auto& res) {
            auto form = formOf(req);
            const std::string mobile = form.value("mobile");
            // Only the form is checked: exactly eleven ASCII digits. No message is sent; the code
            // to enter afterwards is the fixed kDemoSMSCode.
            bool valid = mobile.size() == 11 && mobile.find_first_not_of("0123456789") == std::string::npos;
            if (!valid) return sendStatus(res, "10015", "手机号码格式错误");
            sendStatus(res, "0", "验证码已发送");
        });
        auto gif = [](const auto&, auto& res) { res.set_content(std::string(kGif, sizeof kGif - 1), "image/gif"); };
        server.Get("/kzaccount/captcha", gif);
        server.Get("/kzaccount/s.gif", gif);
    }

private:
    // Builds the list anew for each request: the store's users with an account id, then the
    // registered accounts. The store's mutex is taken first and the lock of registered_ inside it;
    // code holding the latter must not ask for the store, or two threads could wait for each
    // other. A caller must not hold the store's mutex already, since a std::mutex cannot be locked
    // twice by one thread.
    std::vector<Account> accounts(const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(store_.mutex());
        // photoURL wants a request context, so a minimal one is made with an empty form. The
        // context keeps a reference to the form, which therefore has to be declared before it.
        demo::Form none;
        demo::Ctx c{store_, store_.state(), none};
        c.server = serverOf_(req);
        std::vector<Account> out;
        for (const auto& [id, u] : store_.state().users) {
            if (u.kazelId.empty()) continue;
            // A user with the id "12" gets the userid "kzu12", and nativeLogin then knows the
            // account as "kazel12".
            out.push_back({u.kazelId, "kzu" + id, u.nickname, genderOf(u), demo::photoURL(c, &u)});
        }
        std::as_const(registered_).withLocked([&](const Registered& registered) {
            for (const auto& [name, a] : registered) out.push_back(a);
        });
        return out;
    }

    // Returns a copy, because the list it searches is gone when the function returns. An id that
    // no account has, such as "frozen", gives nothing.
    std::optional<Account> accountByUser(const httplib::Request& req, const std::string& userid) {
        for (auto& a : accounts(req))
            if (a.userid == userid) return a;
        return std::nullopt;
    }

    void loginPage(const httplib::Request& req, httplib::Response& res) {
        auto form = formOf(req);
        const bool red = form.value("skin") == "red";
        std::string body = "<h3" + std::string(red ? " style=\"color:#d11301\"" : "") + ">卡泽账户登录</h3>";
        body += "<p class=\"small\">选择一个演示账户登录：</p>";
        // The separator is written "&amp;" since the text lands in an href attribute. What
        // escape() returns holds none of the characters special to HTML, so it needs no
        // htmlEscape; the nicknames below do.
        const std::string ru = "&amp;ru=" + escape(form.value("ru"));
        for (const auto& a : accounts(req))
            body += "<a class=\"account\" href=\"/kzaccount/wap/signin?userid=" + escape(a.userid) + ru + "\">" +
                    htmlEscape(a.uniqname) + "</a>";
        body += "<a class=\"account\" href=\"/kzaccount/wap/signin?userid=frozen" + ru + "\">已冻结的演示账户</a>";
        body +=
            "<p class=\"small\"><a href=\"/kzaccount/static/agreement.html\">用户协议</a> · "
            "<a href=\"/kzaccount/bbs/forum.php?mod=viewthread&amp;tid=1024\">登录帮助</a> · "
            "<a class=\"backlink\" href=\"kzpassportscheme://back\">返回</a></p>";
        res.set_content(page("卡泽账户登录", body), "text/html; charset=utf-8");
    }

    void signIn(const httplib::Request& req, httplib::Response& res) {
        auto form = formOf(req);
        const std::string userid = form.value("userid");
        // A failure goes back to the login page's return address when it is on this service,
        // so the page stays for another try; an account to the callback scheme.
        const std::string ru = form.value("ru");
        const std::string own = serverOf_(req) + "/kzaccount/";
        std::string target = kCallback;
        std::string fragment;
        if (auto a = accountByUser(req, userid)) {
            // The gender goes in unescaped because genderOf and registerUser produce only a single
            // digit; the other values are escaped so that an "&" or "=" in a nickname cannot split
            // the fragment.
            fragment = "kzid=" + escape(a->kzid) + "&userid=" + escape(a->userid) + "&uniqname=" + escape(a->uniqname) +
                       "&gender=" + a->gender + "&avatarSmall=" + escape(a->avatar) +
                       "&avatarMiddle=" + escape(a->avatar) + "&avatarLarge=" + escape(a->avatar) + "&status=0";
        } else {
            // The userids of accounts begin with "kzu" or "kzr", so "frozen" is never found as an
            // account and reaches this branch, as an unknown id does.
            fragment = userid == "frozen" ? "status=10024&statusText=" + escape("该账户已被冻结")
                                          : "status=10011&statusText=" + escape("账户不存在");
            // rfind with position 0 tests whether ru starts with own. A "#" in ru would clash with
            // the fragment added below, and a line break would end the Location header early. When
            // ru does not qualify, the failure goes to the callback scheme.
            if (ru.rfind(own, 0) == 0 && ru.find_first_of("#\r\n") == std::string::npos) target = ru;
        }
        res.status = 302;
        res.set_header("Location", target + "#" + fragment);
    }

    void nativeLogin(const httplib::Request& req, httplib::Response& res) {
        auto form = formOf(req);
        const std::string username = form.value("username");
        for (const auto& a : accounts(req)) {
            // Two names are accepted: "kazel" with the userid less its three-letter prefix, or the
            // userid itself, so "kazel12" and "kzu12" are one account.
            if (username != "kazel" + a.userid.substr(3) && username != a.userid) continue;
            // Leaving the loop leads to the same answer as finding no account, so a wrong password
            // and an unknown name look alike. Registered accounts use the demo password too, as
            // Account keeps none.
            if (form.value("password") != md5Hex(kDemoPassword)) break;
            // The status is a number in this answer and in the failure below, while sendStatus and
            // registerUser write it as text.
            return sendJSON(res, {{"status", 0},
                                  {"statusText", "登录成功"},
                                  {"data",
                                   {{"userid", a.userid},
                                    {"uniqname", a.uniqname},
                                    {"gender", a.gender},
                                    {"avatarurl", a.avatar},
                                    {"kzid", a.kzid}}}});
        }
        sendJSON(res, {{"status", 10012}, {"statusText", "用户名或密码错误"}});
    }

    void logout(const httplib::Request& req, httplib::Response& res) {
        auto form = formOf(req);
        const auto& config = yv::AppConfig::shared();
        const std::string kzid = form.value("kzid"), clientId = form.value("client_id"),
                          instance = form.value("instance_id"), code = form.value("code");
        if (kzid.empty() || clientId.empty()) return sendStatus(res, "10019", "kzid或者clientId错误");
        if (clientId != config.accountClientId) return sendStatus(res, "10020", "未知的应用");
        // The order of the fields is part of the signature. With client 7, instance 9 and kzid
        // "k1" the text is "client_id=7&instance_id=9&kzid=k1&" and the secret. An absent
        // instance_id still takes its place, as "instance_id=".
        const std::string expected = md5Hex("client_id=" + clientId + "&instance_id=" + instance + "&kzid=" + kzid +
                                            "&" + config.accountClientSecret);
        if (code != expected) return sendStatus(res, "10021", "签名错误");
        sendStatus(res, "0", "退出成功");
    }

    void registerUser(const httplib::Request& req, httplib::Response& res) {
        auto form = formOf(req);
        const std::string username = form.value("username");
        if (username.empty() || form.value("password").empty()) return sendStatus(res, "10016", "用户名或密码为空");
        if (form.value("captcha") != kDemoSMSCode) return sendStatus(res, "10017", "短信验证码错误");
        // This check covers the store's users as well and has to stay outside the lock below:
        // taken() calls accounts(), which locks registered_ itself, after the store's mutex.
        if (taken(req, username)) return sendStatus(res, "10013", "用户名已存在");
        // Checked again under the lock: two sign-ups of one name at once register it once.
        const std::optional<Account> a = registered_.withLocked([&](Registered& registered) -> std::optional<Account> {
            if (registered.count(username)) return std::nullopt;
            // Entries are never removed, so the size plus one is a number not yet given out: the
            // third sign-up becomes "kz_reg_3" and "kzr3".
            const std::string number = std::to_string(registered.size() + 1);
            // The assignment yields the entry in the map, and the return copies it, so the answer
            // is written from the copy after the lock is released.
            return registered[username] = Account{"kz_reg_" + number, "kzr" + number, username, "0", ""};
        });
        if (!a) return sendStatus(res, "10013", "用户名已存在");
        sendJSON(res, {{"status", "0"},
                       {"statusText", "注册成功"},
                       {"data",
                        {{"userid", a->userid},
                         {"uniqname", a->uniqname},
                         {"gender", a->gender},
                         {"avatarurl", nullptr},
                         {"kzid", a->kzid}}}});
    }

    // A name is taken when it equals an account's shown name or its "kazel" login name. The
    // comparison is exact, so names differing only in case are different.
    bool taken(const httplib::Request& req, const std::string& username) {
        for (const auto& a : accounts(req))
            if (a.uniqname == username || "kazel" + a.userid.substr(3) == username) return true;
        return false;
    }

    // Reserves nothing: another sign-up may take the name before this client registers, which is
    // why registerUser checks again.
    void checkUserName(const httplib::Request& req, httplib::Response& res) {
        const std::string username = formOf(req).value("username");
        if (username.empty()) return sendStatus(res, "10016", "用户名为空");
        if (taken(req, username)) return sendStatus(res, "10013", "用户名已存在");
        sendStatus(res, "0", "用户名可以使用");
    }

    // Held by reference, so the store must outlive the server whose handlers use it.
    demo::Store& store_;
    std::function<std::string(const httplib::Request&)> serverOf_;
    // The accounts registered since the start, by user name, for the server's worker threads.
    using Registered = std::map<std::string, Account>;
    yv::Locked<Registered> registered_;
};
}  // namespace

void demo::registerAccountService(httplib::Server& server, Store& store,
                                  std::function<std::string(const httplib::Request&)> serverOf) {
    // The handlers hold the stand-in; the server keeps them for its whole life.
    std::make_shared<AccountStandIn>(store, std::move(serverOf))->install(server);
}
