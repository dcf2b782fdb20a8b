#include "Yovenaiphone/robot/YVRobotLinks.h"

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"
#include "platform/foundation/Config.h"

// The developer panel, the web page screen and the question detail come with the shell and
// detail subsystems; until they are in the tree the robot uses titled empty pages and a log of
// its own.
#if __has_include("Yovenaiphone/shell/debug/XLDebugManager.h")
#include "Yovenaiphone/shell/debug/XLDebugManager.h"
#include "Yovenaiphone/shell/debug/XLLogView.h"
#define YV_ROBOT_HAS_DEBUG_PANEL 1
#endif
#if __has_include("Yovenaiphone/shell/YVWebViewController.h")
#include "Yovenaiphone/shell/YVWebViewController.h"
#define YV_ROBOT_HAS_WEB_PAGE 1
#endif
#if __has_include("Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h")
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#define YV_ROBOT_HAS_QUESTION_DETAIL 1
#endif

namespace {
#ifndef YV_ROBOT_HAS_DEBUG_PANEL
std::string& debugLog() {
    static std::string log;
    return log;
}
#endif
}  // namespace

bool YVRobotIsDebugAccessCode(const std::string& question) {
    const std::string& code = yv::AppConfig::shared().debugAccessCode;
    return !code.empty() && question == code;
}

void YVRobotInstallDebugPanel() {
#ifdef YV_ROBOT_HAS_DEBUG_PANEL
    XLDebugManager::shareManager()->install();
#endif
}

void YVRobotDebugLogClear() {
#ifdef YV_ROBOT_HAS_DEBUG_PANEL
    XLLogView::clear();
#else
    debugLog().clear();
#endif
}

void YVRobotDebugLogAppend(const std::string& text) {
#ifdef YV_ROBOT_HAS_DEBUG_PANEL
    XLLogView::appendString(text);
#else
    if (!debugLog().empty()) debugLog() += "\r\n";
    debugLog() += text;
#endif
}

std::string YVRobotDebugLogText() {
#ifdef YV_ROBOT_HAS_DEBUG_PANEL
    return XLLogView::currentText();
#else
    return debugLog();
#endif
}

bool YVRobotIsWebAddress(const std::string& url) {
    auto lower = [&](size_t n) {
        std::string s = url.substr(0, n);
        for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    return (url.size() > 7 && lower(7) == "http://") || (url.size() > 8 && lower(8) == "https://");
}

std::optional<std::string> YVRobotTelURL(const std::string& number) {
    bool digit = false;
    for (char ch : number) {
        if (ch >= '0' && ch <= '9')
            digit = true;
        else if (ch != '+' && ch != '-' && ch != '#' && ch != ' ')
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    std::string url = "tel://";
    for (char ch : number) {
        if (ch == '#')
            url += "%23";
        else if (ch == ' ')
            url += "%20";
        else
            url += ch;
    }
    return url;
}

std::string YVRobotLemmaURL(const std::string& path, const std::string& text) {
    const auto& config = yv::AppConfig::shared();
    std::string base = config.baikeSite.empty() ? config.apiServer : config.baikeSite;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string tail = path;
    while (!tail.empty() && tail.front() == '/') tail.erase(0, 1);
    return base + "/" + tail + text;
}

std::shared_ptr<UIViewController> YVRobotMakeWebPage(const std::string& url) {
#ifdef YV_ROBOT_HAS_WEB_PAGE
    auto page = std::make_shared<YVWebViewController>();
    page->url = url;
    return page;
#else
    (void)url;
    return std::make_shared<YVPlaceholderViewController>("网页", "返回");
#endif
}

std::shared_ptr<UIViewController> YVRobotMakeQuestionDetail(const std::optional<std::string>& questionID) {
#ifdef YV_ROBOT_HAS_QUESTION_DETAIL
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setQuestionID(questionID);
    return detail;
#else
    (void)questionID;
    return std::make_shared<YVPlaceholderViewController>("问题详情", "返回");
#endif
}
