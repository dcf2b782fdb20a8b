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
    // The WeChat app secret (32 lower-case hex digits): read for each token request, never
    // stored or logged.
    std::string wechatAppSecret = "5d1f0e7a9c3b4e2f8a6d0c1b7e9f3a24";
    // The WeChat OAuth endpoint (scheme, host and "/"); empty: its stand-in in the demo service
    // on the API server (under "/wxoauth/"). Read through wechatOAuthURL().
    std::string wechatOAuthServer;
    // The service's WeChat public account ("gh_" and 12 hex digits).
    std::string wechatPublicAccount = "gh_5a7c9e1b3d2f";
    // The maker's account service. An address left empty is its stand-in in the demo service on
    // the API server (under "/kzaccount"); read addresses through the account…URL() functions.
    // Base addresses end in "/": the plain-http one, the one for signed requests (https in
    // production) and the development server.
    std::string accountServer;
    std::string accountSecureServer;
    std::string accountDevServer = "http://127.0.0.1:8090/";
    // The application's numeric client id and its client secret (32 lower-case hex digits). The
    // secret stays in memory only: it signs requests and is never sent, stored or logged.
    std::string accountClientId = "1001";
    std::string accountClientSecret = "3b9f2c7d8e1a4065b7c2d9e0f1a23c4d";
    // The library's own client id, for registration and SMS codes when none is set.
    std::string accountDefaultClientId = "1000";
    // The mobile login page: its address (without "/" at the end; "/wap/index" follows), its
    // client id, and the return address it goes to when done (the only host besides the
    // callback scheme that may hand the login screen a result).
    std::string accountMobileAddress;
    std::string accountWebClientId = "2001";
    std::string accountReturnURL;
    // The help thread the login page links to: the address that marks it and the thread number.
    std::string accountHelpThreadAddress;
    std::string accountHelpThreadNumber = "1024";
    // The "ru" addresses of the native login (main site) and of registration (mobile site).
    std::string accountMainSiteURL;
    std::string accountMobileSiteURL;
    // The question that opens the developer panel when asked of the answer robot.
    std::string debugAccessCode = "kbPTlumavkk";
    // The encyclopedia site (scheme, host and "/"); empty: the API server's.
    std::string baikeSite;
    // The host of the service's static pages (the rule pages), scheme and host without a
    // trailing "/"; empty: the API server's.
    std::string staticPageSite;
    // The application's page in the App Store: "itms-apps://itunes.apple.com/app/id<appStoreId>".
    std::string appStoreId = "1000000016";
    // The about page's copyright line (it names the maker and the years).
    std::string copyrightLine = "Copyright © 2009-2016 Yovena. 悠维 版权所有";
    // Check constant of the riddle-score link, shared with the service's score page.
    std::string riddleScoreKey = "YvRiddleScore016";
    // Address of the speech recognition service: scheme, host and folder; "index.cgi" follows.
    // The demo service's stand-in answers under "/speech/".
    std::string speechServer = "http://127.0.0.1:18080/speech/";
    // WAV file the microphone plays when no capture device is used (16-bit PCM, any rate and
    // channel count); empty: the microphone hears a quiet room.
    std::string microphoneWavFile;

    // The outside clients' stand-ins (platform/clients) and their demo defaults.
    std::string appScheme = "yovena";                   // the application's own URL scheme
    std::string qqBundleId = "demo.qq.client";          // QQ, as the source of the URLs it opens
    std::string wechatBundleId = "demo.wechat.client";  // WeChat, likewise
    bool qqInstalled = true;
    bool wechatInstalled = false;
    // The account the QQ stand-in signs in with its consent screen: the QQ number the demo
    // service links to its demo user 10001.
    std::string qqDemoAccount = "100001";
    std::string qqDemoPassword = "yovena2016";                  // the password the QQ stand-in's accounts accept
    std::string qqPasswordRecoveryHost = "ptlogin.qq.example";  // host of the QQ password-recovery page
    // The device's position: Zhongguancun, Beijing, one of the places of the demo content.
    double demoLatitude = 39.9836;
    double demoLongitude = 116.3164;
    bool locationServicesEnabled = true;
    // Privacy permissions: "notDetermined" (asked on first use, the user allows), "restricted",
    // "denied" or "authorized".
    std::string locationPermission = "authorized";
    std::string cameraPermission = "authorized";
    std::string photosPermission = "authorized";
    bool cameraAvailable = true;
    bool notificationsAllowed = true;  // the user's notification switch in the system settings

    std::string productionBaseURL() const { return apiServer + productionPath; }
    std::string accountServerURL() const { return accountOrStandIn(accountServer, "/"); }
    std::string accountSecureServerURL() const { return accountOrStandIn(accountSecureServer, "/"); }
    std::string accountMobileAddressURL() const { return accountOrStandIn(accountMobileAddress, ""); }
    std::string accountReturnAddressURL() const { return accountOrStandIn(accountReturnURL, "/done"); }
    std::string accountHelpThreadURL() const {
        return accountOrStandIn(accountHelpThreadAddress, "/bbs/forum.php?mod=viewthread");
    }
    std::string accountMainSiteAddressURL() const { return accountOrStandIn(accountMainSiteURL, "/site/"); }
    std::string accountMobileSiteAddressURL() const { return accountOrStandIn(accountMobileSiteURL, "/m/"); }
    std::string testBaseURL() const { return apiServer + testPath; }
    std::string wechatOAuthURL() const {
        return wechatOAuthServer.empty() ? apiServer + "/wxoauth/" : wechatOAuthServer;
    }

    static AppConfig& shared();
    // Loads the defaults, then the file and the environment.
    static void reload();

private:
    std::string accountOrStandIn(const std::string& setting, const char* pathOnStandIn) const {
        return setting.empty() ? apiServer + "/kzaccount" + pathOnStandIn : setting;
    }
};

}  // namespace yv
