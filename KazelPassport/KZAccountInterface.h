#pragma once
// The account service's calls: native login, captcha image, signed logout, registration,
// user-name check and SMS code. Requests go through KZAHttpRequest; callbacks come on the main
// run loop (the captcha fetch blocks its caller instead).
//
// Answers are JSON objects with "status" (0 as a number or the text "0" is success),
// "statusText" and, for login and registration, "data" ("userid", "uniqname", "gender",
// "avatarurl", "kzid"). The client secret is never sent: the logout sends the MD5 of
// "client_id=<id>&instance_id=<uuid>&kzid=<kzid>&<secret>" as "code".
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class KZAUserInfo;

inline constexpr const char* KazelPassportErrorDomain = "KazelPassportErrorDomain";

class KZAccountInterface : public NSObject {
public:
    using LoginSuccess = std::function<void(const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo)>;
    using OptionalFailure = std::function<void(const std::optional<NSError>& error)>;
    using Failure = std::function<void(const NSError& error)>;
    using StatusSuccess = std::function<void(const std::string& statusText)>;
    using AnswerSuccess = std::function<void(const nlohmann::json& answer)>;
    using ImageSuccess = std::function<void(const std::optional<std::vector<uint8_t>>& image)>;

    static std::shared_ptr<KZAccountInterface> sharedInstance();

    std::optional<int64_t> client_id;
    std::optional<std::string> client_secret;  // never set or read
    std::shared_ptr<KZAUserInfo> userInfo;     // never set or read

    // Stores the client id only.
    void setClient_idClient_secret(std::optional<int64_t> clientId, const std::optional<std::string>& clientSecret);

    // POST "wap/login". Without a client id, account or password nothing happens. Success needs
    // status 0 and data with "kzid"; then the facade's login type becomes 5. An answer without
    // "status" fails with no error; another status fails in KazelPassportErrorDomain.
    void loginWithAccountPasswordTokenCaptchaSuccessFail(const std::optional<std::string>& account,
                                                         const std::optional<std::string>& password,
                                                         const std::optional<std::string>& token,
                                                         const std::optional<std::string>& captcha,
                                                         LoginSuccess success, OptionalFailure fail);
    // GET "captcha?token=<token>" (token percent-encoded), fetched on the calling thread; the
    // bytes, or nothing when the fetch failed.
    void getLoginVerifyCoreSuccessFail(const std::string& token, ImageSuccess success, OptionalFailure fail);
    // Signed POST "mapp/logout" to the https host. Without an account id or client id it fails
    // at once (domain "kzid或者clientId错误", code 10019). Status 0 (number or text): success with
    // "statusText", then the stored account id and user record are deleted from the keychain.
    // Any other status: failure in KazelPassportErrorDomain (code the status, description the
    // status text), nothing deleted.
    void logoutWithKzidClient_idClient_serectInstance_idSuccessBlockFailBlock(
        const std::optional<std::string>& kzid, std::optional<int64_t> clientId,
        const std::optional<std::string>& clientSecret, const std::string& instanceId, StatusSuccess success,
        Failure fail);
    // POST "wap/reguser" with the library's default client id when none is set.
    void registerAccountPasswordProviderAuthKeySuccessFail(const std::string& account, const std::string& password,
                                                           int64_t provider, const std::string& authKey,
                                                           LoginSuccess success, Failure fail);
    // GET "web/account/checkusername"; the whole answer.
    void checkUserNameSuccessFail(const std::string& userName, AnswerSuccess success, Failure fail);
    // GET "web/sendsms" with the default client id when none is set; the whole answer.
    void getAuthKeySuccessFail(const std::string& mobile, AnswerSuccess success, Failure fail);

    // Status 0 as a number or as the text "0".
    static bool isSuccessStatus(const nlohmann::json& answer);
    // What statusNumber gives for a number no 64-bit integer can hold (huge, or not finite).
    static constexpr int64_t kUnknownStatus = -1;
    // The status read as an integer (texts by their leading number, fractions dropped; missing
    // counts as 0, a number out of range is kUnknownStatus).
    static int64_t statusNumber(const nlohmann::json& answer);
    // The failure of an answer: KazelPassportErrorDomain, the status as code, "error" = the
    // status as received, the status text as description.
    static NSError statusError(const nlohmann::json& answer);
};
