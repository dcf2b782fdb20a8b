#pragma once
// Error chaining: errors of the in-house library that carry an underlying error, and texts that
// describe a whole chain, outermost first ("A :B :C").
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"

// The in-house library's error domain and the code of every error made here.
inline constexpr const char* kTMErrorDomain = "com.yovena.tmcommon.error";
inline constexpr int64_t kTMErrorCode = 2013410;

// Standard keys of an error's user information.
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

NSError errorWithLocalizedDescription(const std::string& description);
NSError errorWithLocalizedDescriptionAndLocalizedFailureReason(const std::string& description,
                                                               const std::string& reason);
NSError errorWithUnderlyingErrorAndLocalizedDescription(const NSError& underlying, const std::string& description);
// `underlying` may be null (no underlying error); an absent reason is left out of the user information.
NSError errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(
    const NSError* underlying, const std::string& description, const std::optional<std::string>& reason);

// The error stored under NSUnderlyingErrorKey, or nothing.
std::optional<NSError> underlyingError(const NSError& error);
// The error's own description, or "%s :%s" with the described underlying error.
std::string descriptionWithUnderlyingError(const NSError& error);
// The same for failure reasons (an error without a reason contributes the empty text).
std::string localizedFailureReasonWithUnderlyingError(const NSError& error);

// How an error is kept as a value inside another error's user information.
nlohmann::json errorToUserInfoValue(const NSError& error);
std::optional<NSError> errorFromUserInfoValue(const nlohmann::json& value);
