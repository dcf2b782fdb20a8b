#include "platform/foundation/Config.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"

namespace {
void apply(yv::AppConfig& c, const std::string& key, const nlohmann::json& v) {
    auto text = [&](std::string& field) {
        if (v.is_string()) field = v.get<std::string>();
    };
    if (key == "apiServer")
        text(c.apiServer);
    else if (key == "productionPath")
        text(c.productionPath);
    else if (key == "testPath")
        text(c.testPath);
    else if (key == "cookieDomain")
        text(c.cookieDomain);
    else if (key == "reachabilityHost")
        text(c.reachabilityHost);
    else if (key == "checksumSalt")
        text(c.checksumSalt);
    else if (key == "qqAppId")
        text(c.qqAppId);
    else if (key == "wechatAppId")
        text(c.wechatAppId);
    else if (key == "wechatAppSecret")
        text(c.wechatAppSecret);
    else if (key == "accountClientId")
        text(c.accountClientId);
    else if (key == "debugAccessCode")
        text(c.debugAccessCode);
    else if (key == "riddleScoreKey")
        text(c.riddleScoreKey);
    else if (key == "speechServer")
        text(c.speechServer);
    else if (key == "microphoneWavFile")
        text(c.microphoneWavFile);
    else if (key == "pictureHosts") {
        if (v.is_array()) {
            c.pictureHosts.clear();
            for (auto& h : v)
                if (h.is_string()) c.pictureHosts.push_back(h.get<std::string>());
        } else if (v.is_string()) {
            c.pictureHosts.clear();
            std::string s = v.get<std::string>(), cur;
            for (char ch : s + ",") {
                if (ch == ',') {
                    if (!cur.empty()) c.pictureHosts.push_back(cur);
                    cur.clear();
                } else
                    cur.push_back(ch);
            }
        }
    }
}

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
    target = yv::AppConfig{};
    if (const char* file = std::getenv("YV_CONFIG"); file && *file) {
        if (auto text = yv::Files::read(file)) {
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (j.is_object())
                for (auto it = j.begin(); it != j.end(); ++it) apply(target, it.key(), it.value());
        }
    }
    for (const char* key : {"apiServer", "productionPath", "testPath", "cookieDomain", "reachabilityHost",
                            "checksumSalt", "qqAppId", "wechatAppId", "wechatAppSecret", "accountClientId",
                            "debugAccessCode", "riddleScoreKey", "pictureHosts", "speechServer", "microphoneWavFile"}) {
        if (const char* v = std::getenv(envName(key).c_str()); v && *v) apply(target, key, std::string(v));
    }
}
}  // namespace

yv::AppConfig& yv::AppConfig::shared() {
    static yv::AppConfig* config = [] {
        auto* c = new yv::AppConfig();
        loadInto(*c);
        return c;
    }();
    return *config;
}

void yv::AppConfig::reload() { loadInto(shared()); }
