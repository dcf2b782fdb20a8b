#pragma once
// What a web screen tells its user when its web view's load fails (webViewDidFailLoadWithError):
// nothing when the application stopped the load itself (a newer navigation, stopLoading, a
// refused address), else a sentence in Chinese that says what happened. A page the server refused
// (an answer outside 200–299) or that cannot be shown (beyond its budget, or the page helper
// went on it) does not say the network failed; only a failure to reach the page does.
#include <string>

#include "platform/foundation/NSError.h"

namespace yv {

enum class WebPageFailure {
    Stopped,     // the application stopped it: nothing to say
    Network,     // the page could not be reached (no connection, time-out, a broken answer)
    Refused,     // the server answered with a failing status, or nobody opens the address
    CannotShow,  // the page arrived but cannot be shown
};

WebPageFailure webPageFailureOf(const NSError& error);
// "页面加载失败，请检查网络后重试" for a network failure, "页面暂时无法打开，请稍后再试" for a refused
// page, the web view's reason ("页面内容过于复杂，无法显示。", "无法显示此页面。") for one that cannot
// be shown; "" for a stopped load.
std::string webPageFailureText(const NSError& error);

inline constexpr const char* kWebPageNetworkFailureText = "页面加载失败，请检查网络后重试";
inline constexpr const char* kWebPageRefusedText = "页面暂时无法打开，请稍后再试";
inline constexpr const char* kWebPageCannotShowText = "无法显示此页面。";

}  // namespace yv
