/*
 * Turns the bytes of the OAuth endpoint's answers into checked values without throwing on
 * malformed input. parseAnswer comes first; the readers then take its JSON and give nothing, false
 * or an empty text when a member is absent or of the wrong kind. They keep no state, so the caller
 * decides what a missing value means.
 */
#include "Yovenaiphone/services/QLWeiXinAnswers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace qlweixin {

nlohmann::json parseAnswer(const std::vector<uint8_t>& data) {
    // The false turns off exceptions; a parse failure comes back as a discarded value, which is
    // turned into null below.
    auto answer = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (answer.is_discarded()) return nullptr;
    return answer;
}

std::optional<std::string> textMember(const nlohmann::json& object, const char* key, bool numbersAsText) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
    if (numbersAsText && it->is_number()) return it->dump();
    return std::nullopt;
}

namespace {
// "expires_in" in whole seconds: a number by its value, a text by its leading digits (strtoll
// reads 0 from a text without them), both saturated to 64 bits.
int64_t weiXinSeconds(const nlohmann::json& value) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    if (value.is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), kMax));
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double seconds = value.get<double>();
        if (std::isnan(seconds)) return 0;
        // 2^63 is the first double that no longer fits, and casting it would be undefined, so it
        // is caught before the cast.
        if (seconds >= 0x1p63) return kMax;
        if (seconds <= -0x1p63) return kMin;
        return static_cast<int64_t>(seconds);
    }
    // get_ref throws on a non-string; the caller has let through only numbers and non-empty texts.
    return static_cast<int64_t>(std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10));
}
}  // namespace

std::optional<TokenAnswer> readTokenAnswer(const nlohmann::json& answer) {
    auto openID = textMember(answer, "openid");
    auto accessToken = textMember(answer, "access_token");
    auto expiresIn = textMember(answer, "expires_in", true);
    auto refreshToken = textMember(answer, "refresh_token");
    auto scope = textMember(answer, "scope");
    if (!openID || !accessToken || !expiresIn || !refreshToken || !scope) return std::nullopt;
    return TokenAnswer{std::move(*openID), std::move(*accessToken), std::move(*refreshToken), std::move(*scope),
                       weiXinSeconds(answer.at("expires_in"))};
}

std::string errorMessage(const nlohmann::json& answer) { return textMember(answer, "errmsg").value_or(""); }

int64_t expiryTime(int64_t now, int64_t expiresIn) {
    // An endpoint that names an expiry beyond the 64-bit seconds gets the farthest one, not a
    // time in the past.
    int64_t expiry = 0;
    // A sum can only overflow when both terms have the same sign, so the sign of expiresIn tells
    // which end was passed. Without overflow, 1000 and 7200 give 8200.
    if (__builtin_add_overflow(now, expiresIn, &expiry))
        return expiresIn > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return expiry;
}

bool userInfoFits(const nlohmann::json& answer, const std::optional<std::string>& openID) {
    if (!answer.is_object() || !textMember(answer, "nickname")) return false;
    auto answerOpenID = textMember(answer, "openid");
    // An answer that names no account passes; one that does must match, and it fails when openID
    // is absent.
    return !answerOpenID || answerOpenID == openID;
}

}  // namespace qlweixin
