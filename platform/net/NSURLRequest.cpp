/*
 * Maps numeric codes to zh_CN texts: an HTTP status becomes a short phrase, and a URL loading code
 * becomes a complete NSError. Both functions are lookups that depend on their arguments alone and
 * keep no state, so calls need no particular order. Each has a fallback, so a code without an
 * entry of its own still gets a text. The two sets of codes stay apart: an HTTP status given to
 * NSURLErrorMake matches no case there and gets the unknown-error text.
 */
#include "platform/net/NSURLRequest.h"

#include <nlohmann/json.hpp>

#include "platform/net/NSURLError.h"

// The texts the phone platform gives in the zh_CN locale, the one this application's users read.
std::string NSHTTPURLResponse::localizedStringForStatusCode(int64_t code) {
    // Exact statuses come before the ranges below, because their text is more specific: 404
    // returns here with "未找到", while 418 has no case and falls through to "客户端错误".
    switch (code) {
        case 100:
            return "继续";
        case 200:
            return "无错误";
        case 201:
            return "已创建";
        case 202:
            return "已接受";
        case 204:
            return "无内容";
        case 206:
            return "部分内容";
        case 301:
            return "已永久移动";
        case 302:
            return "已找到";
        case 303:
            return "参见其他";
        case 304:
            return "未修改";
        case 307:
            return "已临时重定向";
        case 308:
            return "已永久重定向";
        case 400:
            return "错误请求";
        case 401:
            return "未授权";
        case 403:
            return "禁止";
        case 404:
            return "未找到";
        case 405:
            return "不允许的方法";
        case 408:
            return "请求超时";
        case 409:
            return "冲突";
        case 410:
            return "不再存在";
        case 413:
            return "请求过大";
        case 429:
            return "请求过多";
        case 500:
            return "内部服务器错误";
        case 501:
            return "未实现";
        case 502:
            return "错误网关";
        case 503:
            return "服务不可用";
        case 504:
            return "网关超时";
        default:
            break;
    }
    // Each range includes its lower bound and excludes its upper one, so 299 is still "成功" and 300
    // is "已重定向".
    if (code >= 100 && code < 200) return "信息";
    if (code >= 200 && code < 300) return "成功";
    if (code >= 300 && code < 400) return "已重定向";
    if (code >= 400 && code < 500) return "客户端错误";
    // Takes whatever is left, not just 500 to 599: a default-constructed response's status 0, a
    // negative number and 600 all get this text.
    return "服务器错误";
}

NSError NSURLErrorMake(int64_t code, const std::string& url, std::string description) {
    // A caller's own text wins over the table. An empty one counts as omitted, so an error cannot
    // be made here with a blank description.
    if (description.empty()) {
        switch (code) {
            case NSURLErrorCancelled:
                description = "已取消";
                break;
            case NSURLErrorBadURL:
                description = "错误的URL";
                break;
            case NSURLErrorTimedOut:
                description = "请求超时。";
                break;
            case NSURLErrorUnsupportedURL:
                description = "不支持的URL";
                break;
            case NSURLErrorCannotFindHost:
                description = "未能找到使用指定主机名的服务器。";
                break;
            case NSURLErrorCannotConnectToHost:
                description = "未能连接到服务器。";
                break;
            case NSURLErrorNetworkConnectionLost:
                description = "网络连接已中断。";
                break;
            case NSURLErrorHTTPTooManyRedirects:
                description = "HTTP重定向过多";
                break;
            case NSURLErrorResourceUnavailable:
                description = "请求的资源不可用。";
                break;
            case NSURLErrorNotConnectedToInternet:
                description = "似乎已断开与互联网的连接。";
                break;
            case NSURLErrorBadServerResponse:
                description = "服务器返回了错误的响应。";
                break;
            case NSURLErrorCannotParseResponse:
                description = "无法解析响应";
                break;
            case NSURLErrorFileDoesNotExist:
                description = "请求的文件不存在。";
                break;
            case NSURLErrorDataLengthExceedsMaximum:
                description = "请求的资源超过了最大大小。";
                break;
            case NSURLErrorSecureConnectionFailed:
                description = "发生了SSL错误，无法建立与该服务器的安全连接。";
                break;
            case NSURLErrorServerCertificateUntrusted:
                description = "此服务器的证书无效。";
                break;
            // NSURLErrorUnknown lands here, as does a number outside the enum. Only the text is
            // generic: the error still carries the code it was given.
            default:
                description = "未知错误";
                break;
        }
    }
    // The userInfo holds the failing URL alone, stored even when empty;
    // NSURLErrorStatusCodeErrorKey is not filled in here.
    nlohmann::json info = nlohmann::json::object();
    info[NSURLErrorFailingURLStringErrorKey] = url;
    return NSError(NSURLErrorDomain, code, std::move(description), std::move(info));
}
