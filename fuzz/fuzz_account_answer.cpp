// Fuzzes the account library's reading of the account service's answers: a loopback server plays
// the service and answers the input's bytes (after the first, which picks the call) to one of the
// library's calls: native login, registration, user-name check, SMS code, and the signed logout
// as the application starts it. Beyond "no crash, no sanitizer report":
// - a call hears of its answer at most once, and a body that is not JSON always reaches the
//   failure callback;
// - a logout that succeeded removed the stored account, one that failed kept it.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "KazelPassport/KZAPKeyChain.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAccountInterface.h"
#include "KazelPassport/KazelPassport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"

namespace {
std::unique_ptr<yvfuzz::AnswerServer>& server() {
    static std::unique_ptr<yvfuzz::AnswerServer> s;
    return s;
}

struct Outcome {
    int successes = 0;
    int failures = 0;
    int total() const { return successes + failures; }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    server() = std::make_unique<yvfuzz::AnswerServer>();
    auto& config = yv::AppConfig::shared();
    config.accountServer = server()->baseURL();
    config.accountSecureServer = server()->baseURL();
    KZAccountInterface::sharedInstance()->client_id = 1001;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool isJSON = !nlohmann::json::parse(body, nullptr, false).is_discarded();
    server()->setAnswer(body);
    const size_t answeredBefore = server()->answered();

    auto outcome = std::make_shared<Outcome>();
    auto success = [outcome](auto&&...) { ++outcome->successes; };
    auto failure = [outcome](auto&&...) { ++outcome->failures; };
    auto account = KZAccountInterface::sharedInstance();
    const int call = data[0] % 5;
    switch (call) {
        case 0:
            account->loginWithAccountPasswordTokenCaptchaSuccessFail("user", "password", "token", "1234", success,
                                                                     failure);
            break;
        case 1:
            account->registerAccountPasswordProviderAuthKeySuccessFail("13800000000", "password", 0, "1234", success,
                                                                       failure);
            break;
        case 2:
            account->checkUserNameSuccessFail("user", success, failure);
            break;
        case 3:
            account->getAuthKeySuccessFail("13800000000", success, failure);
            break;
        default:
            // The application's logout: the stored account and client id, signed.
            KZAPKeyChain::save("kzpp_login_kzid", "kz-1");
            KZAPKeyChain::save("kzpp_client_id", 1001);
            KazelPassport::sharedInstance()->logoutWithSuccessBlockLogoutFailBlock(success, failure);
            break;
    }
    // Until the outcome came, or the request ended without one (a login answer without an
    // account id tells nobody).
    const bool ended = yv::RunLoop::main().runUntil(
        [&] {
            return outcome->total() > 0 ||
                   (server()->answered() > answeredBefore && yv::HTTPClient::operationsInFlight() == 0);
        },
        20);
    YV_FUZZ_CHECK(ended, "no outcome within 20 seconds");
    yv::RunLoop::main().runUntilIdle();
    YV_FUZZ_CHECK(outcome->total() <= 1,
                  std::to_string(outcome->total()) + " outcomes of call " + std::to_string(call));
    if (!isJSON) YV_FUZZ_CHECK(outcome->failures == 1, "call " + std::to_string(call) + ": " + body);
    if (call == 4) {
        const bool kept = KZAPKeyChain::loadText("kzpp_login_kzid").has_value();
        YV_FUZZ_CHECK(kept == (outcome->successes == 0), body);
    }
    return 0;
}
