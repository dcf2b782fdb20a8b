#pragma once
// The QQ account login client stand-in: password login with picture verification, quick login
// through the QQ application, local signature checks and exchange, and account clearing.
//
// The QQ account server is played by the client itself. Its demo rules: every QQ number (5 to
// 11 digits) signs in with the configured demo password; the first password login of an account
// on this device asks for the characters of a picture first; a quick login is offered by the QQ
// application stand-in's consent screen for the configured demo account. Tests script the
// server's answers instead (QQLoginClient::script()). Signatures are kept in the keychain
// stand-in, the last account and the signatures' expiry in Library/QQLoginClient/. A password
// login and the exchange after a quick login both keep the account's password signature (30
// days) and its SKEY (a day), so a later start finds them.
//
// Every call that starts something answers 0 when it started (the outcome comes later, on the
// main queue, to the callback target given with the call, else to the delegate) or a result code
// at once. A target that is gone, or a login that was reset or replaced meanwhile, hears nothing.
// Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"

namespace yv {

struct QQSignature {
    std::string name;  // "SKEY", "VKEY", "LSKEY", "STWEB"
    std::vector<uint8_t> data;
};
struct QQBasicInfo {
    uint32_t uin = 0;
};
struct QQErrorInfo {
    std::string message;
};

// The callbacks of a login; every operation is optional.
class QQLoginClientDelegate {
public:
    virtual ~QQLoginClientDelegate() = default;
    virtual void qqLoginSucceeded(const std::string& account, const std::vector<QQSignature>& signatures,
                                  const std::optional<QQBasicInfo>& basicInfo) {}
    virtual void qqLoginFailed(const std::string& account, int32_t resultCode,
                               const std::optional<QQErrorInfo>& errorInfo) {}
    // The server wants the characters of the picture (PNG bytes) before it goes on.
    virtual void qqLoginNeedsPicture(const std::string& account, const std::vector<uint8_t>& picture,
                                     const std::string& wording) {}
};

// One answer of the QQ account server (scripted by tests).
struct QQServerAnswer {
    enum class Kind { Success, Picture, Failure };
    Kind kind = Kind::Success;
    int32_t code = 0;
    std::optional<std::string> message;  // the failure's error information
    bool withSKEY = true;
    bool withBasicInfo = true;
    std::string wording;  // the picture's

    static QQServerAnswer success();
    static QQServerAnswer successWithoutSKEY();
    static QQServerAnswer successWithoutBasicInfo();
    static QQServerAnswer pictureNeeded();
    static QQServerAnswer wrongPicture();    // another picture, "验证码错误，请重新输入"
    static QQServerAnswer wrongPassword();   // code 5 with a message
    static QQServerAnswer networkTimeout();  // code 1, no error information
    static QQServerAnswer noNetwork();       // code 19, no error information
    static QQServerAnswer failure(int32_t code, std::optional<std::string> message = std::nullopt);
};

class QQLoginClient : public NSObject {
public:
    // Result codes.
    static constexpr int32_t kResultOK = 0;
    static constexpr int32_t kResultTimeout = 1;
    static constexpr int32_t kResultBadArgument = 2;
    static constexpr int32_t kResultWrongPassword = 5;
    static constexpr int32_t kResultGeneralError = 6;
    static constexpr int32_t kResultPasswordNeeded = 15;
    static constexpr int32_t kResultNoNetwork = 19;
    static constexpr int32_t kResultQuickLoginRefused = 0x2001;  // a return URL that no quick login asked for
    // Signature bits of the bitmaps (a signature type is one bit).
    static constexpr uint32_t kSigLSKEY = 0x200;
    static constexpr uint32_t kSigSKEY = 0x1000;
    static constexpr uint32_t kSigVKEY = 0x2000;
    static constexpr uint32_t kSigSTWEB = 0x20000;
    // Login flags: with the password given, or with the password signature kept by the client.
    static constexpr int32_t kLoginFlagPassword = 1;
    static constexpr int32_t kLoginFlagStoredPassword = 7;
    // Quick-login actions of the QQ application's answer.
    static constexpr int32_t kActionLogin = 1;
    static constexpr int32_t kActionCancel = 2;

    explicit QQLoginClient(std::string version);
    const std::string& version() const { return version_; }

    // The callback target of later calls that name none.
    void setDelegate(const std::shared_ptr<QQLoginClientDelegate>& delegate) { delegate_ = delegate; }

    // The last account signed in through the client on this device.
    std::optional<std::string> lastAccount() const;
    // True when only a password login can sign the account in (no valid password signature).
    bool needsPassword(const std::string& account, uint32_t appId) const;
    // True when a stored signature of that type (one bit) is still valid.
    bool hasValidSignature(const std::string& account, uint32_t appId, uint32_t sigType) const;
    // True when a valid password signature of the account is stored.
    bool hasStoredPassword(const std::string& account) const;

    // New signatures of the bitmap for an account (or QQ number) that holds a valid password
    // signature, or for the QQ number a quick login has just signed in.
    int32_t exchangeSignature(const std::string& account, uint32_t appId, uint32_t sigBitmap,
                              const std::shared_ptr<QQLoginClientDelegate>& target);
    // Flag kLoginFlagPassword with the password, or kLoginFlagStoredPassword with none.
    int32_t loginWithPassword(const std::string& account, uint32_t appId, uint32_t sigBitmap,
                              const std::optional<std::string>& password, int32_t loginFlag,
                              const std::shared_ptr<QQLoginClientDelegate>& target);
    // The characters of the picture of the pending login; a wrong answer brings another picture.
    int32_t checkPictureCode(const std::string& code, const std::shared_ptr<QQLoginClientDelegate>& target);
    // Another picture for the pending login.
    void refreshPictureCode(const std::shared_ptr<QQLoginClientDelegate>& target);
    // Abandons the pending login: its answers are dropped.
    void resetLogin();
    // Removes the account's stored signatures.
    void clearAccountData(const std::string& account);

    // True when the QQ application is installed and can answer to the scheme.
    bool canQuickLogin(const std::string& scheme) const;
    // Opens the QQ application, whose consent screen (or scripted answer) returns to the
    // application with a URL "<scheme>://localhost/quicklogin?action=…&result=…&uin=…&grant=…"
    // from the QQ application's bundle identifier. False when it could not be opened.
    bool quickLogin(uint32_t appId, uint32_t subAppId, const std::string& scheme);
    // Reads the QQ application's answer: the result (0: signed in), the action and the QQ number.
    // An answer to no pending quick login, or one read before, is refused (kResultQuickLoginRefused).
    int32_t decodeQuickLoginResult(const std::string& url, int32_t& action, uint64_t& uin);
    static constexpr const char* kQuickLoginHost = "localhost";
    static constexpr const char* kQuickLoginPath = "/quicklogin";

    // Scripting (tests).
    enum class ConsentAnswer { Approve, Cancel, Fail };
    struct Script {
        // Answers of the server, used in order by logins, picture checks and exchanges; when
        // none is left the demo rules answer.
        std::deque<QQServerAnswer> answers;
        double answerDelay = 0.5;
        // The next call that starts something answers this code at once instead.
        std::optional<int32_t> nextStartCode;
        // The QQ application's answer to a quick login without its screen (tests); none: the
        // screen shows.
        std::optional<ConsentAnswer> consent;
        double consentDelay = 0.5;
    };
    static Script& script();
    // The characters the latest picture shows.
    static std::string currentPictureCode();
    static void resetForTesting();

private:
    struct Pending;
    int32_t start(const std::string& account, uint32_t sigBitmap, bool passwordLogin,
                  const std::shared_ptr<QQLoginClientDelegate>& target);
    void answerLater(QQServerAnswer answer);
    void deliver(const QQServerAnswer& answer);
    std::shared_ptr<QQLoginClientDelegate> targetOfPending() const;

    std::string version_;
    std::weak_ptr<QQLoginClientDelegate> delegate_;
    std::shared_ptr<Pending> pending_;
    CancelScope answers_;  // a new or reset login, or a checked picture, drops the answers scheduled before
};

}  // namespace yv
