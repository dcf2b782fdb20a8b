#pragma once
// The process-wide sign-in state: who is signed in, how, and the session's ticket.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

class YVUserObject;

class YVLoginManager : public NSObject {
public:
    enum LoginType : int64_t { kLoginTypeWeChat = 1, kLoginTypeQQ = 2, kLoginTypeAccount = 3, kLoginTypeNone = 4 };

    static std::shared_ptr<YVLoginManager> sharedLoginManager();

    std::optional<std::string> uin;     // the signed-in user's id
    std::optional<std::string> ticket;  // the service's login ticket
    std::shared_ptr<YVUserObject> userObject;
    int64_t loginType = kLoginTypeNone;
    std::optional<std::string> openID;  // WeChat account id of a WeChat login
    std::optional<std::string> msgCount;
    // The encoded user id received with the login exchange; none when signed out. Share links
    // carry it as their user parameter.
    std::optional<std::string> encodedUid;
    bool bOnPublicInfoPage = false;

    // Least form of the launch restore: takes the login type from the user defaults
    // ("yvloginType", 1 to 4; anything else is signed out). Reading the login record and
    // rebuilding the session cookies come with the login subsystem. Called once at launch.
    void loginCheck();
    // The scheme under which the QQ application answers a quick login: "qqshare" followed by the
    // service's QQ application identifier.
    static std::string quickLoginScheme();
    // The QQ application's quick-login answer. Least form: kept in lastQuickLoginResult for the
    // QQ sign-in of the login subsystem.
    void resolveQuickLoginResult(const std::string& url);
    std::optional<std::string> lastQuickLoginResult;

    std::optional<std::string> deviceToken() const;
    void setDeviceToken(const std::optional<std::string>& token);

    // The device's description, filled by the statistics launch work when empty.
    std::optional<std::string> deviceUUID;
    std::optional<std::string> systemVersion;
    std::optional<std::string> iPhoneName;
    std::optional<std::string> iPhoneModel;
    std::optional<std::string> localizeModel;

    // The account number of the last QQ account the QQ login client knows, or nothing.
    std::optional<std::string> getLastUserAccount() const;
    // Makes the record the signed-in user's record.
    void updateUserData(std::shared_ptr<YVUserObject> user);

    // Signs the user out: login type 4, the user's ids, ticket and message count cleared, the
    // two session cookies deleted; then posts "logout" (no object) itself, once.
    void loginOut();

    // Forgets everything (tests).
    void resetForTesting();

private:
    mutable std::recursive_mutex mu_;
    std::optional<std::string> deviceToken_;
};
