/*
 * Builds errors that carry their cause as a JSON value in their user information, and reads such
 * chains back. The shorter constructors delegate to the one that fills the user information, so
 * domain, code and keys are decided in one place. The nested value includes the cause's own user
 * information, so a whole chain travels inside its outermost error. Both text functions share one
 * walk over that nested JSON, which rebuilds no error on the way.
 */
#include "TMCommon/TMHelpers/NSErrorUnderlying.h"

#include <nlohmann/json.hpp>

NSError errorWithLocalizedDescription(const std::string& description) {
    return errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(nullptr, description, std::nullopt);
}

NSError errorWithLocalizedDescriptionAndLocalizedFailureReason(const std::string& description,
                                                               const std::string& reason) {
    return errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(nullptr, description, reason);
}

NSError errorWithUnderlyingErrorAndLocalizedDescription(const NSError& underlying, const std::string& description) {
    return errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(&underlying, description,
                                                                                    std::nullopt);
}

// The description is stored twice, as the error's own text and under its key. The cause and reason
// keys are added only when given, so a reader can tell an absent reason from an empty one.
NSError errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(
    const NSError* underlying, const std::string& description, const std::optional<std::string>& reason) {
    nlohmann::json info = nlohmann::json::object();
    info[NSLocalizedDescriptionKey] = description;
    if (underlying) info[NSUnderlyingErrorKey] = errorToUserInfoValue(*underlying);
    if (reason) info[NSLocalizedFailureReasonErrorKey] = *reason;
    return NSError(kTMErrorDomain, kTMErrorCode, description, std::move(info));
}

nlohmann::json errorToUserInfoValue(const NSError& error) {
    return nlohmann::json{{"domain", error.domain},
                          {"code", error.code},
                          {"localizedDescription", error.localizedDescription},
                          {"userInfo", error.userInfo}};
}

// Only a value that is not an object yields nothing. A missing or wrongly typed field keeps what a
// new NSError starts with: {"code": 5, "domain": 7} gives code 5 and the initial domain.
std::optional<NSError> errorFromUserInfoValue(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    NSError e;
    if (auto it = value.find("domain"); it != value.end() && it->is_string()) e.domain = it->get<std::string>();
    if (auto it = value.find("code"); it != value.end() && it->is_number_integer()) e.code = it->get<int64_t>();
    if (auto it = value.find("localizedDescription"); it != value.end() && it->is_string())
        e.localizedDescription = it->get<std::string>();
    if (auto it = value.find("userInfo"); it != value.end() && it->is_object()) e.userInfo = *it;
    return e;
}

std::optional<NSError> underlyingError(const NSError& error) {
    if (!error.userInfo->is_object()) return std::nullopt;
    auto it = error.userInfo->find(NSUnderlyingErrorKey);
    if (it == error.userInfo->end()) return std::nullopt;
    return errorFromUserInfoValue(*it);
}

namespace {
// The result points into userInfo, so it holds only while the outer error lives unchanged. An
// entry that is not an object counts as no cause, which ends the walk.
const nlohmann::json* underlyingValue(const nlohmann::json& userInfo) {
    if (!userInfo.is_object()) return nullptr;
    auto it = userInfo.find(NSUnderlyingErrorKey);
    return it != userInfo.end() && it->is_object() ? &*it : nullptr;
}

const nlohmann::json* userInfoOf(const nlohmann::json& errorValue) {
    auto it = errorValue.find("userInfo");
    return it != errorValue.end() ? &*it : nullptr;
}

std::string textOf(const nlohmann::json* value, const char* key) {
    if (!value || !value->is_object()) return {};
    auto it = value->find(key);
    return it != value->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks the chain in place (no copies of the nested user information), outermost first.
std::string describeChain(const NSError& error, bool reasons) {
    std::string out = reasons ? textOf(&*error.userInfo, NSLocalizedFailureReasonErrorKey) : error.localizedDescription;
    for (const nlohmann::json* next = underlyingValue(error.userInfo); next;) {
        const nlohmann::json* info = userInfoOf(*next);
        // The separator is added even before an empty text, so each level keeps its place: reasons
        // "x", none and "z" give "x : :z".
        out += " :";
        out += reasons ? textOf(info, NSLocalizedFailureReasonErrorKey) : textOf(next, "localizedDescription");
        next = info ? underlyingValue(*info) : nullptr;
    }
    return out;
}
}  // namespace

std::string descriptionWithUnderlyingError(const NSError& error) { return describeChain(error, false); }

std::string localizedFailureReasonWithUnderlyingError(const NSError& error) { return describeChain(error, true); }
