#pragma once
// The application's configuration in one place. Defaults are compiled in; a JSON file named by
// YV_CONFIG and environment variables YV_<KEY> (upper case) override them at start.
#include <string>
#include <vector>

namespace yv {

struct AppConfig {
    std::string apiServer = "http://127.0.0.1:18080";  // scheme and host of the service's API server
    std::string productionPath = "/front/";
    std::string testPath = "/test/front/";
    std::string cookieDomain = ".127.0.0.1";  // the session cookies' domain, leading dot
    std::vector<std::string> pictureHosts = {"127.0.0.1"};
    std::string reachabilityHost = "127.0.0.1";
    std::string checksumSalt = "YovenaDemoChecksumSalt2026abcdef";  // 32 printable characters
    std::string qqAppId = "100000001";
    std::string wechatAppId = "wx0000000000000001";
    std::string wechatAppSecret = "demo-wechat-secret";
    std::string accountClientId = "yovena-iphone";
    std::string debugAccessCode = "2016";
    // Check constant of the riddle-score link, shared with the service's score page.
    std::string riddleScoreKey = "YvRiddleScore016";
    // Address of the speech recognition service: scheme, host and folder; "index.cgi" follows.
    // The demo service's stand-in answers under "/speech/".
    std::string speechServer = "http://127.0.0.1:18080/speech/";
    // WAV file the microphone plays when no capture device is used (16-bit PCM, any rate and
    // channel count); empty: the microphone hears a quiet room.
    std::string microphoneWavFile;

    std::string productionBaseURL() const { return apiServer + productionPath; }
    std::string testBaseURL() const { return apiServer + testPath; }

    static AppConfig& shared();
    // Loads the defaults, then the file and the environment.
    static void reload();
};

}  // namespace yv
