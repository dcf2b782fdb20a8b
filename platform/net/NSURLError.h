#pragma once
// Errors of URL loading: the domain and codes the application may test for.
#include <cstdint>
#include <string>

#include "platform/foundation/NSError.h"

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

// Keys of the userInfo of URL loading errors.
inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";
// The HTTP status of an answer that was refused for its status.
inline constexpr const char* NSURLErrorStatusCodeErrorKey = "statusCode";

enum NSURLErrorCode : int64_t {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorResourceUnavailable = -1008,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorDataLengthExceedsMaximum = -1103,  // an answer over its request's limits
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
};

// An error of the domain with its usual description and the failing URL.
NSError NSURLErrorMake(int64_t code, const std::string& url, std::string description = {});
