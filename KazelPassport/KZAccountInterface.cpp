/*
 * Sends the account service's requests for login, captcha, logout, registration, name check and
 * SMS code. A call gathers its parameters, takes its address from the request helper and sends it;
 * the login, logout and registration answers are checked for status before their data is turned
 * into a record or an error. The client id is shared state: login needs one already set, while
 * registration and the SMS code fill in the configured default, which then stays for later calls.
 */
#include "KazelPassport/KZAccountInterface.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "KazelPassport/KZAHttpRequest.h"
#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZAPNSStringHelper.h"
#include "KazelPassport/KZARequestHelper.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KazelPassport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"

namespace {
// A value that is not text is rendered as JSON, so 12 becomes "12". A missing key, a null or a
// parent that is not an object gives nothing, so callers may pass the null that dataOf returns.
std::optional<std::string> textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The result refers into the answer, or to a lasting null when there is no data, so it must not
// outlive the answer.
const nlohmann::json& dataOf(const nlohmann::json& answer) {
    static const nlohmann::json none;
    if (!answer.is_object()) return none;
    auto it = answer.find("data");
    return it == answer.end() ? none : *it;
}

// Text that does not start with a number gives 0.
int64_t defaultClientId() { return std::strtoll(yv::AppConfig::shared().accountDefaultClientId.c_str(), nullptr, 10); }

// Transport and decoding failures always carry an error here; keep the optional form the
// callbacks of a few calls take.
KZAHttpRequest::Failure passOn(KZAccountInterface::Failure fail) {
    return [fail = std::move(fail)](const std::optional<NSError>& error) {
        // A missing error is replaced by a default one, since this kind of callback takes a plain
        // NSError.
        if (fail) fail(error.value_or(NSError()));
    };
}
}  // namespace

std::shared_ptr<KZAccountInterface> KZAccountInterface::sharedInstance() {
    static const auto shared = std::make_shared<KZAccountInterface>();
    return shared;
}

// The secret is ignored here; logout takes its own. Passing nothing clears the id, after which
// login sends no request until one is set again.
void KZAccountInterface::setClient_idClient_secret(std::optional<int64_t> clientId, const std::optional<std::string>&) {
    client_id = clientId;
}

bool KZAccountInterface::isSuccessStatus(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    auto it = answer.find("status");
    if (it == answer.end()) return false;
    // Success is the integer 0 or exactly the text "0". A missing status, 0.0 or "00" is not
    // success.
    if (it->is_number_integer()) return it->get<int64_t>() == 0;
    return it->is_string() && it->get<std::string>() == "0";
}

// A missing status also reads as 0, so a caller must check that the status is there, or use
// isSuccessStatus, before taking 0 as success.
int64_t KZAccountInterface::statusNumber(const nlohmann::json& answer) {
    if (!answer.is_object()) return 0;
    auto it = answer.find("status");
    if (it == answer.end()) return 0;
    // The JSON library counts unsigned numbers as integers too, and parses non-negative ones as
    // unsigned, so they are kept for the range check below.
    if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<int64_t>();
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        // Without the check 18446744073709551615 would wrap round to -1 and look like a real
        // status.
        return value <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(value) : kUnknownStatus;
    }
    if (it->is_number_float()) {
        // A fraction is dropped, as an integer reading does; a number no integer can hold (huge,
        // or not finite) says nothing the service could have meant.
        const double value = it->get<double>();
        // Converting a double outside the range of int64_t is undefined. 2^63 is the first value
        // too large, while -2^63 still fits, hence ">=" above and "<" below. Within the range -3.7
        // becomes -3.
        if (!std::isfinite(value) || value >= 0x1p63 || value < -0x1p63) return kUnknownStatus;
        return static_cast<int64_t>(value);
    }
    // Reading stops at the first character that is not part of the number: "12abc" gives 12.
    if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

NSError KZAccountInterface::statusError(const nlohmann::json& answer) {
    // The status is kept as it arrived, text or number, beside the converted code; it is null when
    // the answer has none.
    nlohmann::json status = answer.is_object() && answer.contains("status") ? answer["status"] : nlohmann::json();
    return NSError(KazelPassportErrorDomain, statusNumber(answer), textOf(answer, "statusText").value_or(""),
                   {{"error", status}});
}

void KZAccountInterface::loginWithAccountPasswordTokenCaptchaSuccessFail(const std::optional<std::string>& account,
                                                                         const std::optional<std::string>& password,
                                                                         const std::optional<std::string>& token,
                                                                         const std::optional<std::string>& captcha,
                                                                         LoginSuccess success, OptionalFailure fail) {
    // Nothing is sent and no callback runs unless the client id, account and password are all
    // present. The dereferences below rely on this check.
    if (!client_id || !account || !password) return;
    nlohmann::json params = {{"username", *account},
                             {"password", *KZAPNSStringHelper::md5(password)},
                             {"client_id", *client_id},
                             {"ru", yv::AppConfig::shared().accountMainSiteAddressURL()},
                             {"v", "0"}};
    // The captcha and its token are sent as a pair; one without the other is left out.
    if (token && captcha) {
        params["captcha"] = *captcha;
        params["token"] = *token;
    }
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestString("wap/login"), params, "POST",
        [success, fail](const nlohmann::json& answer) {
            // Must come before statusNumber, which would read a missing status as 0. The failure
            // gets no error here, which tells an unusable answer from one the service refused.
            if (!answer.is_object() || !answer.contains("status")) {
                if (fail) fail(std::nullopt);
                return;
            }
            if (statusNumber(answer) != 0) {
                if (fail) fail(statusError(answer));
                return;
            }
            const auto& data = dataOf(answer);
            auto info = std::make_shared<KZAUserInfo>();
            info->userId = textOf(data, "userid");
            info->sex = textOf(data, "gender");
            info->uniqName = textOf(data, "uniqname");
            // The answer has one avatar address, which serves for all three sizes.
            info->tinyAvatar = info->midAvatar = info->largeAvatar = textOf(data, "avatarurl");
            auto kzid = textOf(data, "kzid");
            if (!kzid) return;
            if (success) success(*kzid, info);
            // Set after the callback returns, so the callback still sees the earlier login type.
            KazelPassport::sharedInstance()->currentLoginType = 5;
        },
        fail);
}

// Blocks the calling thread until the fetch ends. Failure is reported through the success callback
// with no bytes; the failure callback is not used.
void KZAccountInterface::getLoginVerifyCoreSuccessFail(const std::string& token, ImageSuccess success,
                                                       OptionalFailure) {
    // The token is escaped: it is outside text put into a query.
    auto operation = HTTPRequestOperation::operationWithRequest(
        NSURLRequest(KZARequestHelper::requestString("captcha?token=" + yv::Text::percentEscape(token))));
    // No completion blocks are needed, as the result is read from the operation after the wait.
    operation->setCompletionBlockWithSuccess(nullptr, nullptr);
    operation->start();
    operation->waitUntilFinished();  // the captcha is fetched on the calling thread
    std::optional<std::vector<uint8_t>> bytes;
    // Valid only after the wait: before it, neither the error nor the data is settled.
    if (!operation->error()) bytes = operation->responseData();
    if (success) success(bytes);
}

void KZAccountInterface::logoutWithKzidClient_idClient_serectInstance_idSuccessBlockFailBlock(
    const std::optional<std::string>& kzid, std::optional<int64_t> clientId,
    const std::optional<std::string>& clientSecret, const std::string& instanceId, StatusSuccess success,
    Failure fail) {
    // Both values go into the signature and the parameters, so a missing one is reported at once
    // and no request is made.
    if (!kzid || !clientId) {
        if (fail) fail(NSError("kzid或者clientId错误", 10019));
        return;
    }
    // The order of the parts matters, since the digest covers the exact text: id 7, instance "a",
    // kzid "k" and secret "s" give "client_id=7&instance_id=a&kzid=k&s". The secret goes out only
    // within this digest, and a missing one leaves the trailing "&".
    const std::string signature = "client_id=" + std::to_string(*clientId) + "&instance_id=" + instanceId +
                                  "&kzid=" + *kzid + "&" + clientSecret.value_or("");
    nlohmann::json params = {{"kzid", *kzid},
                             {"client_id", *clientId},
                             {"instance_id", instanceId},
                             {"code", *KZAPNSStringHelper::md5(signature)}};
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestStringUseHttps("mapp/logout"), params, "POST",
        [success, fail](const nlohmann::json& answer) {
            if (!isSuccessStatus(answer)) {
                if (fail) fail(statusError(answer));
                return;
            }
            // The callback runs before the stored login is removed, so it can still load those
            // items. A refused or failed logout leaves them in place.
            if (success) success(textOf(answer, "statusText").value_or(""));
            KZAPKeyChain::remove("kzpp_login_kzid");
            KZAPKeyChain::deleteUserInfo("kzpp_login_userinfo");
        },
        passOn(fail));
}

void KZAccountInterface::registerAccountPasswordProviderAuthKeySuccessFail(const std::string& account,
                                                                           const std::string& password, int64_t,
                                                                           const std::string& authKey,
                                                                           LoginSuccess success, Failure fail) {
    // The default is stored, not just used for this call, so a later login finds a client id.
    if (!client_id) client_id = defaultClientId();
    nlohmann::json params = {{"client_id", *client_id},
                             {"username", account},
                             {"password", password},
                             {"captcha", authKey},
                             {"ru", yv::AppConfig::shared().accountMobileSiteAddressURL()},
                             {"v", 0}};
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestString("wap/reguser"), params, "POST",
        [success, fail](const nlohmann::json& answer) {
            if (!isSuccessStatus(answer)) {
                // The code is 0 when the status is missing, so the failure callback itself, not
                // the code, marks the failure.
                if (fail) fail(NSError(textOf(answer, "statusText").value_or(""), statusNumber(answer)));
                return;
            }
            const auto& data = dataOf(answer);
            auto info = std::make_shared<KZAUserInfo>();
            // Unlike login, the record carries the kzid here, and the avatar address fills the
            // large size alone.
            info->kzid = textOf(data, "kzid");
            info->userId = textOf(data, "userid");
            info->sex = textOf(data, "gender");
            info->uniqName = textOf(data, "uniqname");
            info->largeAvatar = textOf(data, "avatarurl");
            // An answer without a kzid still succeeds, with an empty text in its place.
            if (success) success(info->kzid.value_or(""), info);
        },
        passOn(fail));
}

// The answer is passed on without a status check here, so the success callback has to look at the
// status itself.
void KZAccountInterface::checkUserNameSuccessFail(const std::string& userName, AnswerSuccess success, Failure fail) {
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestString("web/account/checkusername"), {{"username", userName}}, "GET",
        std::move(success), passOn(std::move(fail)));
}

void KZAccountInterface::getAuthKeySuccessFail(const std::string& mobile, AnswerSuccess success, Failure fail) {
    // As in registration, the default stays set. The answer again goes to the caller with its
    // status unchecked by this method.
    if (!client_id) client_id = defaultClientId();
    KZAHttpRequest::sendRequestWithUrlStrParamtersHttpMethodHttpSuccessHttpFail(
        KZARequestHelper::requestString("web/sendsms"), {{"client_id", *client_id}, {"mobile", mobile}}, "GET",
        std::move(success), passOn(std::move(fail)));
}
