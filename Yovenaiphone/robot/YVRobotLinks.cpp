/*
 * Puts the robot's outside calls behind free functions, so its cards need not include the debug
 * tools, the data provider or the target screens. The address helpers check or build text and
 * return it, and the screen makers return a controller for the caller to show. Only the dialling
 * functions hand an address to the system. The dial alert works in two steps: one function shows
 * it, and the delegate passes the clicked index back to the other with the number.
 */
#include "Yovenaiphone/robot/YVRobotLinks.h"

#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLLogView.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"

bool YVRobotIsDebugAccessCode(const std::string& question) { return XLDebugManager::isDebugAccessCode(question); }

void YVRobotInstallDebugPanel() { XLDebugManager::shareManager()->install(); }

void YVRobotDebugLogClear() { XLLogView::clear(); }

void YVRobotDebugLogAppend(const std::string& text) { XLLogView::appendString(text); }

std::string YVRobotDebugLogText() { return XLLogView::currentText(); }

bool YVRobotIsWebAddress(const std::string& url) {
    auto lower = [&](size_t n) {
        std::string s = url.substr(0, n);
        // Through unsigned char, because tolower is undefined for negative values, which the bytes
        // of non-ASCII text can be where char is signed.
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

// Slashes are trimmed on both sides of the join so that exactly one remains, whether or not the
// setting ends in one or the path starts with one. text is appended as it is, so a caller must
// escape it first if it needs that.
std::string YVRobotLemmaURL(const std::string& path, const std::string& text) {
    const auto& config = yv::AppConfig::shared();
    std::string base = config.baikeSite.empty() ? config.apiServer : config.baikeSite;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string tail = path;
    while (!tail.empty() && tail.front() == '/') tail.erase(0, 1);
    return base + "/" + tail + text;
}

void YVRobotSendReport(const std::string& subtype, const std::string& key, const std::optional<std::string>& value,
                       const std::optional<std::string>& rid,
                       const std::vector<std::pair<std::string, std::string>>& extra) {
    TMParams params;
    params.set("type", "say");
    params.set("subtype", subtype);
    // An empty but present value is still sent; only an absent one leaves the key out.
    if (value) params.set(key, *value);
    for (const auto& [k, v] : extra) params.set(k, v);
    params.set("rid", rid.value_or(""));
    auto report = std::make_shared<YVDataProvider>("report", params, nullptr);
    report->startRefresh();
}

std::shared_ptr<UIViewController> YVRobotMakeWebPage(const std::string& url) {
    auto page = std::make_shared<YVWebViewController>();
    page->url = url;
    return page;
}

std::shared_ptr<UIViewController> YVRobotMakeQuestionDetail(const std::optional<std::string>& questionID) {
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setQuestionID(questionID);
    return detail;
}

std::shared_ptr<UIViewController> YVRobotMakeUserPage(const std::string& userID) {
    auto guest = std::make_shared<YVGuestStatueViewController>();
    guest->setUserIDStr(userID);
    return guest;
}

// "NULL" is matched as exact text, so "null" gets past this test and is turned down by the address
// check instead. "|" is not a legal raw character in a URL, hence the escape.
std::optional<std::string> YVRobotRowLinkURL(const std::optional<std::string>& link) {
    if (!link || *link == "NULL") return std::nullopt;
    std::string url;
    for (char ch : *link)
        if (ch == '|')
            url += "%7C";
        else
            url += ch;
    if (!YVRobotIsWebAddress(url)) return std::nullopt;
    return url;
}

bool YVRobotDialRowLink(const std::optional<std::string>& link) {
    if (!link) return false;
    // With no colon, find gives npos and substr returns the whole link, so a plain "tel" would
    // look like the scheme. The npos test on the next line rejects it.
    const std::string scheme = yv::Text::toLower(link->substr(0, link->find(':')));
    if (link->find(':') == std::string::npos || (scheme != "tel" && scheme != "telprompt")) return false;
    // The link goes out unchanged, without YVRobotTelURL's character check. True means the link
    // was a phone number, not that a call was made.
    UIApplication::sharedApplication()->openURL(*link);
    return true;
}

void YVRobotShowDialAlert(const std::optional<std::string>& number,
                          const std::shared_ptr<UIAlertViewDelegate>& delegate) {
    if (!YVRobotHasText(number)) return;
    // "取消" is the cancel button and "呼叫" dials: the design had the two swapped, so the button
    // labelled as cancelling was the one that called.
    auto alert =
        std::make_shared<UIAlertView>("", number.value_or(""), delegate, "取消", std::vector<std::string>{"呼叫"});
    alert->show();
}

// Compares against the alert's own cancel index rather than a fixed number, so the button order
// does not matter. Any other index dials.
void YVRobotDialAlertClicked(UIAlertView* alert, int64_t index, const std::string& number) {
    if (!alert || index == alert->cancelButtonIndex()) return;
    if (auto url = YVRobotTelURL(number)) UIApplication::sharedApplication()->openURL(*url);
}
