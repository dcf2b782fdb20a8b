// Fuzzes the WeChat sign-in's reading of the OAuth endpoint's answers: the input's first byte
// picks the answer (a sign-in's token answer, a renewal's, the user information), the rest is
// its body, read as the sign-in reads it and stored where the sign-in keeps what it read. Beyond
// "no crash, no sanitizer report":
// - a token answer that was read has every text the sign-in needs, and its expiry never lies on
//   the wrong side of the present (an outsized "expires_in" saturates);
// - what the sign-in keeps reads back the same: the open id and scope from the user defaults,
//   the tokens from the keychain, the expiry from its stored text;
// - user information is kept only for the account the token named, and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/services/QLWeiXinAnswers.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {
constexpr int64_t kNow = 1767225600;
const std::string kSignedIn = "OPEN-1";

void checkExpiry(int64_t now, int64_t expiresIn) {
    const int64_t expiry = qlweixin::expiryTime(now, expiresIn);
    if (expiresIn >= 0) YV_FUZZ_CHECK(expiry >= now, std::to_string(now) + " + " + std::to_string(expiresIn));
    if (expiresIn <= 0) YV_FUZZ_CHECK(expiry <= now, std::to_string(now) + " + " + std::to_string(expiresIn));
    YV_FUZZ_CHECK(std::strtoll(std::to_string(expiry).c_str(), nullptr, 10) == expiry);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<uint8_t> body(data + 1, data + size);
    const int kind = data[0] % 3;
    const nlohmann::json answer = qlweixin::parseAnswer(body);
    qlweixin::errorMessage(answer);
    auto& defaults = NSUserDefaults::standardUserDefaults();

    if (kind < 2) {
        auto token = qlweixin::readTokenAnswer(answer);
        if (!token) return 0;
        // A renewal is taken only for the signed-in account.
        if (kind == 1 && token->openID != kSignedIn) return 0;
        for (const std::string* text : {&token->openID, &token->accessToken, &token->refreshToken, &token->scope})
            YV_FUZZ_CHECK(!text->empty(), answer.dump());
        checkExpiry(kNow, token->expiresIn);
        checkExpiry(std::numeric_limits<int64_t>::max(), token->expiresIn);
        checkExpiry(std::numeric_limits<int64_t>::min(), token->expiresIn);

        defaults.setObject(token->openID, "fuzzOpenID");
        defaults.setObject(token->scope, "fuzzScope");
        YV_FUZZ_CHECK(defaults.synchronize());
        YV_FUZZ_CHECK(defaults.stringForKey("fuzzOpenID") == token->openID, token->openID);
        YV_FUZZ_CHECK(defaults.stringForKey("fuzzScope") == token->scope, token->scope);
        YV_FUZZ_CHECK(yv::Keychain::setPassword("fuzzAccess", "fuzzAccess", token->accessToken));
        YV_FUZZ_CHECK(yv::Keychain::setPassword("fuzzRefresh", "fuzzRefresh", token->refreshToken));
        YV_FUZZ_CHECK(yv::Keychain::password("fuzzAccess", "fuzzAccess") == token->accessToken, token->accessToken);
        YV_FUZZ_CHECK(yv::Keychain::password("fuzzRefresh", "fuzzRefresh") == token->refreshToken, token->refreshToken);
        return 0;
    }

    if (!qlweixin::userInfoFits(answer, kSignedIn)) return 0;
    YV_FUZZ_CHECK(answer.is_object() && qlweixin::textMember(answer, "nickname"), answer.dump());
    const auto openID = qlweixin::textMember(answer, "openid");
    YV_FUZZ_CHECK(!openID || *openID == kSignedIn, answer.dump());
    defaults.setObject(answer, "fuzzUserInfo");
    YV_FUZZ_CHECK(defaults.synchronize());
    const auto kept = defaults.dictionaryForKey("fuzzUserInfo");
    YV_FUZZ_CHECK(kept && *kept == answer, "kept: " + answer.dump() + "\nread: " + (kept ? kept->dump() : "nothing"));
    return 0;
}
