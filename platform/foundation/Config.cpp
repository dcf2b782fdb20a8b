/*
 * Builds the application's settings in layers: the compiled defaults, then the JSON file, then the
 * environment, each written over the one before. Both outside layers pass through apply, which
 * finds the key in one table and writes the member its row points to, so a new text, flag or
 * number setting needs a member and a row but no parsing code. The list of picture hosts has no
 * row and is parsed on its own. For the settings in the table, a value of the wrong kind is
 * dropped silently and the earlier layer's value stays.
 */
#include "platform/foundation/Config.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"

namespace {
// One row per setting: its key in the YV_CONFIG file (and, as YV_UPPER_SNAKE, in the environment)
// and the member it sets. Exactly one member pointer of a row is set; a number is taken only
// within ±limit (a place's degrees). "pictureHosts" is a list and is read apart.
struct Setting {
    const char* key;
    std::string yv::AppConfig::*text;
    bool yv::AppConfig::*flag;
    double yv::AppConfig::*number;
    // Left at 0 it would let a number row accept nothing but 0, so such a row must state its
    // limit. With 90, both 90 and -90 pass and 90.5 is refused.
    double limit = 0;
};

// The columns are positional: key, text, flag, number, limit. A member pointer in the wrong column
// does not compile, because the three pointer types differ.
constexpr Setting kSettings[] = {
    {"apiServer", &yv::AppConfig::apiServer, nullptr, nullptr},
    {"productionPath", &yv::AppConfig::productionPath, nullptr, nullptr},
    {"testPath", &yv::AppConfig::testPath, nullptr, nullptr},
    {"cookieDomain", &yv::AppConfig::cookieDomain, nullptr, nullptr},
    {"reachabilityHost", &yv::AppConfig::reachabilityHost, nullptr, nullptr},
    {"checksumSalt", &yv::AppConfig::checksumSalt, nullptr, nullptr},
    {"qqAppId", &yv::AppConfig::qqAppId, nullptr, nullptr},
    {"wechatAppId", &yv::AppConfig::wechatAppId, nullptr, nullptr},
    {"wechatAppSecret", &yv::AppConfig::wechatAppSecret, nullptr, nullptr},
    {"wechatOAuthServer", &yv::AppConfig::wechatOAuthServer, nullptr, nullptr},
    {"wechatPublicAccount", &yv::AppConfig::wechatPublicAccount, nullptr, nullptr},
    {"accountServer", &yv::AppConfig::accountServer, nullptr, nullptr},
    {"accountSecureServer", &yv::AppConfig::accountSecureServer, nullptr, nullptr},
    {"accountDevServer", &yv::AppConfig::accountDevServer, nullptr, nullptr},
    {"accountClientId", &yv::AppConfig::accountClientId, nullptr, nullptr},
    {"accountClientSecret", &yv::AppConfig::accountClientSecret, nullptr, nullptr},
    {"accountDefaultClientId", &yv::AppConfig::accountDefaultClientId, nullptr, nullptr},
    {"accountMobileAddress", &yv::AppConfig::accountMobileAddress, nullptr, nullptr},
    {"accountWebClientId", &yv::AppConfig::accountWebClientId, nullptr, nullptr},
    {"accountReturnURL", &yv::AppConfig::accountReturnURL, nullptr, nullptr},
    {"accountHelpThreadAddress", &yv::AppConfig::accountHelpThreadAddress, nullptr, nullptr},
    {"accountHelpThreadNumber", &yv::AppConfig::accountHelpThreadNumber, nullptr, nullptr},
    {"accountMainSiteURL", &yv::AppConfig::accountMainSiteURL, nullptr, nullptr},
    {"accountMobileSiteURL", &yv::AppConfig::accountMobileSiteURL, nullptr, nullptr},
    {"debugAccessCode", &yv::AppConfig::debugAccessCode, nullptr, nullptr},
    {"baikeSite", &yv::AppConfig::baikeSite, nullptr, nullptr},
    {"staticPageSite", &yv::AppConfig::staticPageSite, nullptr, nullptr},
    {"appStoreId", &yv::AppConfig::appStoreId, nullptr, nullptr},
    {"riddleScoreKey", &yv::AppConfig::riddleScoreKey, nullptr, nullptr},
    {"appScheme", &yv::AppConfig::appScheme, nullptr, nullptr},
    {"qqBundleId", &yv::AppConfig::qqBundleId, nullptr, nullptr},
    {"wechatBundleId", &yv::AppConfig::wechatBundleId, nullptr, nullptr},
    {"qqInstalled", nullptr, &yv::AppConfig::qqInstalled, nullptr},
    {"wechatInstalled", nullptr, &yv::AppConfig::wechatInstalled, nullptr},
    {"qqDemoAccount", &yv::AppConfig::qqDemoAccount, nullptr, nullptr},
    {"qqDemoPassword", &yv::AppConfig::qqDemoPassword, nullptr, nullptr},
    {"qqPasswordRecoveryHost", &yv::AppConfig::qqPasswordRecoveryHost, nullptr, nullptr},
    {"demoLatitude", nullptr, nullptr, &yv::AppConfig::demoLatitude, 90},
    {"demoLongitude", nullptr, nullptr, &yv::AppConfig::demoLongitude, 180},
    {"locationServicesEnabled", nullptr, &yv::AppConfig::locationServicesEnabled, nullptr},
    {"locationPermission", &yv::AppConfig::locationPermission, nullptr, nullptr},
    {"cameraPermission", &yv::AppConfig::cameraPermission, nullptr, nullptr},
    {"photosPermission", &yv::AppConfig::photosPermission, nullptr, nullptr},
    {"cameraAvailable", nullptr, &yv::AppConfig::cameraAvailable, nullptr},
    {"notificationsAllowed", nullptr, &yv::AppConfig::notificationsAllowed, nullptr},
    {"speechServer", &yv::AppConfig::speechServer, nullptr, nullptr},
    {"microphoneWavFile", &yv::AppConfig::microphoneWavFile, nullptr, nullptr},
};

// Takes a JSON boolean or one of six exact lower-case words. Anything else, such as "True" or the
// JSON number 1, leaves the field as it was.
void setFlag(bool& field, const nlohmann::json& v) {
    if (v.is_boolean())
        field = v.get<bool>();
    else if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (s == "1" || s == "true" || s == "yes") field = true;
        if (s == "0" || s == "false" || s == "no") field = false;
    }
}

void setNumber(double& field, const nlohmann::json& v, double limit) {
    // A value that is neither number nor string leaves this NaN, which the finite check at the end
    // rejects.
    double d = NAN;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const auto s = v.get<std::string>();
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        // The whole string must be a number: "39.9N" stops at the N and is refused. The empty
        // string needs its own test, since strtod would return 0 for it with nothing left over.
        if (s.empty() || !end || *end != '\0') return;
    }
    // Degrees beyond the globe would put the demo place nowhere: the default stays.
    if (std::isfinite(d) && std::fabs(d) <= limit) field = d;
}

// A list or string replaces the earlier hosts instead of adding to them, and an empty one leaves
// no hosts. Other kinds of value change nothing.
void setPictureHosts(yv::AppConfig& c, const nlohmann::json& v) {
    if (v.is_array()) {
        c.pictureHosts.clear();
        for (auto& h : v)
            if (h.is_string()) c.pictureHosts.push_back(h.get<std::string>());
    } else if (v.is_string()) {
        c.pictureHosts.clear();
        std::string s = v.get<std::string>(), cur;
        // The added comma flushes the last host, so "a,b" gives both. Empty parts are skipped, but
        // spaces are kept as part of a name.
        for (char ch : s + ",") {
            if (ch == ',') {
                if (!cur.empty()) c.pictureHosts.push_back(cur);
                cur.clear();
            } else
                cur.push_back(ch);
        }
    }
}

// Keys match exactly, including case; a key with no row falls out of the loop and is ignored.
void apply(yv::AppConfig& c, const std::string& key, const nlohmann::json& v) {
    if (key == "pictureHosts") return setPictureHosts(c, v);
    for (const Setting& s : kSettings) {
        if (key != s.key) continue;
        if (s.text && v.is_string()) c.*s.text = v.get<std::string>();
        if (s.flag) setFlag(c.*s.flag, v);
        if (s.number) setNumber(c.*s.number, v, s.limit);
        return;
    }
}

// Every capital gets its own underscore, so a run of them is split: accountReturnURL is read from
// YV_ACCOUNT_RETURN_U_R_L.
std::string envName(const std::string& key) {
    // apiServer -> YV_API_SERVER
    std::string out = "YV_";
    for (char ch : key) {
        if (std::isupper(static_cast<unsigned char>(ch))) out.push_back('_');
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    }
    return out;
}

void loadInto(yv::AppConfig& target) {
    // Starting from fresh defaults makes a reload forget values whose file entry or variable has
    // since gone.
    target = yv::AppConfig{};
    if (const char* file = std::getenv("YV_CONFIG"); file && *file) {
        if (auto text = yv::Files::read(file)) {
            // With exceptions off, malformed text yields a discarded value that is not an object,
            // so the whole file is passed over and the environment still applies.
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (j.is_object())
                for (auto it = j.begin(); it != j.end(); ++it) apply(target, it.key(), it.value());
        }
    }
    auto fromEnvironment = [&](const char* key) {
        // An empty variable counts as unset, so the environment cannot blank a text setting; an
        // empty string in the file can. Values go in as JSON strings, which is why flags and
        // numbers also accept text.
        if (const char* v = std::getenv(envName(key).c_str()); v && *v) apply(target, key, std::string(v));
    };
    for (const Setting& s : kSettings) fromEnvironment(s.key);
    fromEnvironment("pictureHosts");
}
}  // namespace

yv::AppConfig& yv::AppConfig::shared() {
    // Loaded once, on the first call, and never deleted, so the reference stays valid even while
    // other statics are destroyed at exit.
    static yv::AppConfig* config = [] {
        auto* c = new yv::AppConfig();
        loadInto(*c);
        return c;
    }();
    return *config;
}

// Refills the same object, so references from shared() stay valid and see the new values.
void yv::AppConfig::reload() { loadInto(shared()); }
