#pragma once
// The WeChat OAuth endpoint's answers, read: the token answer (of a sign-in and of a renewal) and
// the user-information answer. Plain functions over the answer's bytes, apart from the sign-in's
// states, so that they can be checked on any bytes.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qlweixin {

// The answer as JSON; null when the bytes are not JSON.
nlohmann::json parseAnswer(const std::vector<uint8_t>& data);

// A member that is a text of at least one character; with `numbersAsText`, a number counts in its
// JSON text form. Nothing when `object` is no object.
std::optional<std::string> textMember(const nlohmann::json& object, const char* key, bool numbersAsText = false);

struct TokenAnswer {
    std::string openID;
    std::string accessToken;
    std::string refreshToken;
    std::string scope;
    // "expires_in" in whole seconds (a number by its value, truncated; a text by its leading
    // digits), saturated to 64 bits.
    int64_t expiresIn = 0;
};
// A token answer with every member the sign-in needs ("openid", "access_token", "expires_in",
// "refresh_token", "scope"), or nothing.
std::optional<TokenAnswer> readTokenAnswer(const nlohmann::json& answer);
// The endpoint's error text ("errmsg"), empty when it gave none.
std::string errorMessage(const nlohmann::json& answer);
// When a token read at `now` (seconds) runs out: `now + expiresIn`, saturated.
int64_t expiryTime(int64_t now, int64_t expiresIn);

// Whether a user-information answer can be kept for the account `openID` names: an object with
// a "nickname" text, whose "openid", if it has one, is that account's.
bool userInfoFits(const nlohmann::json& answer, const std::optional<std::string>& openID);

}  // namespace qlweixin
