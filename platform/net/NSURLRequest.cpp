#include "platform/net/NSURLRequest.h"

#include <nlohmann/json.hpp>

#include "platform/net/NSURLError.h"

std::string NSHTTPURLResponse::localizedStringForStatusCode(int64_t code) {
    switch (code) {
        case 100:
            return "continue";
        case 200:
            return "no error";
        case 201:
            return "created";
        case 202:
            return "accepted";
        case 204:
            return "no content";
        case 206:
            return "partial content";
        case 301:
            return "moved permanently";
        case 302:
            return "found";
        case 303:
            return "see other";
        case 304:
            return "not modified";
        case 307:
            return "temporarily redirected";
        case 308:
            return "permanently redirected";
        case 400:
            return "bad request";
        case 401:
            return "unauthorized";
        case 403:
            return "forbidden";
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 408:
            return "request timed out";
        case 409:
            return "conflict";
        case 410:
            return "no longer exists";
        case 413:
            return "request too large";
        case 429:
            return "too many requests";
        case 500:
            return "internal server error";
        case 501:
            return "unimplemented";
        case 502:
            return "bad gateway";
        case 503:
            return "service unavailable";
        case 504:
            return "gateway timed out";
        default:
            break;
    }
    if (code >= 100 && code < 200) return "informational";
    if (code >= 200 && code < 300) return "success";
    if (code >= 300 && code < 400) return "redirected";
    if (code >= 400 && code < 500) return "client error";
    if (code >= 500 && code < 600) return "server error";
    return "server error";
}

NSError NSURLErrorMake(int64_t code, const std::string& url, std::string description) {
    if (description.empty()) {
        switch (code) {
            case NSURLErrorCancelled:
                description = "cancelled";
                break;
            case NSURLErrorBadURL:
                description = "bad URL";
                break;
            case NSURLErrorTimedOut:
                description = "The request timed out.";
                break;
            case NSURLErrorUnsupportedURL:
                description = "unsupported URL";
                break;
            case NSURLErrorCannotFindHost:
                description = "A server with the specified hostname could not be found.";
                break;
            case NSURLErrorCannotConnectToHost:
                description = "Could not connect to the server.";
                break;
            case NSURLErrorNetworkConnectionLost:
                description = "The network connection was lost.";
                break;
            case NSURLErrorHTTPTooManyRedirects:
                description = "too many HTTP redirects";
                break;
            case NSURLErrorResourceUnavailable:
                description = "The requested resource is not available.";
                break;
            case NSURLErrorNotConnectedToInternet:
                description = "The Internet connection appears to be offline.";
                break;
            case NSURLErrorBadServerResponse:
                description = "The server returned a bad answer.";
                break;
            case NSURLErrorCannotParseResponse:
                description = "cannot parse response";
                break;
            case NSURLErrorFileDoesNotExist:
                description = "The requested file does not exist.";
                break;
            case NSURLErrorSecureConnectionFailed:
                description = "An SSL error has occurred and a secure connection to the server cannot be made.";
                break;
            case NSURLErrorServerCertificateUntrusted:
                description = "The certificate for this server is invalid.";
                break;
            default:
                description = "unknown error";
                break;
        }
    }
    nlohmann::json info = nlohmann::json::object();
    info[NSURLErrorFailingURLStringErrorKey] = url;
    return NSError(NSURLErrorDomain, code, std::move(description), std::move(info));
}
