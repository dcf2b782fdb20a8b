/*
 * Sorts a URL by its scheme alone into one of a fixed set of handlers and then acts on that
 * choice. openURL records the URL first, then posts it back to this application through the main
 * run loop, starts the desktop browser, or shows a notice. canOpenURL and openURL use the same two
 * checks, so they agree as long as the installed applications do not change in between. The record
 * and the replaceable browser launcher live in the one shared object.
 */
#include "platform/clients/URLOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/clients/OutsideApplication.h"
#include "platform/clients/SystemNotice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIApplication.h"

namespace yv {

namespace {
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    const std::string scheme = url.substr(0, colon);
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    return Text::toLower(scheme);
}

// What follows the scheme, without "//".
std::string addressOf(const std::string& url) {
    std::string rest = url.substr(url.find(':') + 1);
    if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
    return rest;
}

// Just the QQ and WeChat handlers depend on an installed application; None is never present and
// the others count as always there.
bool installed(URLOpener::Handler h) {
    if (h == URLOpener::Handler::QQ) return OutsideApplication::isInstalled(OutsideApplication::App::QQ);
    if (h == URLOpener::Handler::WeChat) return OutsideApplication::isInstalled(OutsideApplication::App::WeChat);
    return h != URLOpener::Handler::None;
}

std::string noticeFor(URLOpener::Handler h, const std::string& url) {
    switch (h) {
        case URLOpener::Handler::Browser:
            return "在浏览器中打开：" + url;
        case URLOpener::Handler::Phone:
            return "拨打电话：" + addressOf(url);
        case URLOpener::Handler::Messages:
            return "发送短信：" + addressOf(url);
        case URLOpener::Handler::Mail:
            return "写邮件：" + addressOf(url);
        case URLOpener::Handler::AppStore:
            return "打开 App Store：" + url;
        case URLOpener::Handler::QQ:
            return "打开 QQ：" + url;
        case URLOpener::Handler::WeChat:
            return "打开微信：" + url;
        default:
            return {};
    }
}

// The program's path on PATH, found before forking (the child may only call exec).
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The last entry has no colon after it, so end is clamped to the length and start then passes
    // it, ending the loop: "/a:/b" has length 5, and start goes 0, 3, 6. Empty entries, which a
    // shell reads as the current directory, are skipped.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}
}  // namespace

URLOpener& URLOpener::shared() {
    static auto* opener = new URLOpener();  // lives as long as the process
    return *opener;
}

URLOpener::URLOpener() : launchBrowser(&URLOpener::launchWithXdgOpen) {}

void URLOpener::resetForTesting() {
    record_.clear();
    launchBrowser = &URLOpener::launchWithXdgOpen;
}

URLOpener::Handler URLOpener::handlerFor(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return Handler::None;
    if (scheme == "http" || scheme == "https") return Handler::Browser;
    if (scheme == "tel" || scheme == "telprompt") return Handler::Phone;
    if (scheme == "sms") return Handler::Messages;
    if (scheme == "mailto") return Handler::Mail;
    if (scheme == "itms-apps" || scheme == "itms" || scheme == "itms-services") return Handler::AppStore;
    if (scheme == "mqq" || scheme == "mqqapi" || scheme == "mqqopensdkapi" || scheme == "mqqwpa" ||
        scheme == "mqqopensdkssologin")
        return Handler::QQ;
    if (scheme == "weixin" || scheme == "wechat") return Handler::WeChat;
    // Compared last, so the schemes above win over an equal configured one. The configured text is
    // lowered because schemeOf already lowered its side.
    if (scheme == Text::toLower(AppConfig::shared().appScheme)) return Handler::Application;
    return Handler::None;
}

bool URLOpener::canOpenURL(const std::string& url) const { return installed(handlerFor(url)); }

bool URLOpener::openURL(const std::string& url) {
    const Handler handler = handlerFor(url);
    const bool opens = installed(handler);
    // Refused URLs are recorded too, with None: a WeChat address while WeChat is not installed
    // does not appear as WeChat.
    record_.push_back({url, opens ? handler : Handler::None});
    if (!opens) return false;
    if (handler == Handler::Application) {
        const std::string self = BundleInfo::main().bundleIdentifier;
        // The task runs after openURL has returned, so it holds its own copies of both strings;
        // true here means the URL was queued.
        RunLoop::main().post([url, self] { UIApplication::sharedApplication()->simulateOpenURL(url, self); });
        return true;
    }
    // The launcher is tried only while the application runs in a window. When it is unset or
    // returns false, control falls through to the notice, so a web address still counts as opened.
    if (handler == Handler::Browser && UIApplication::sharedApplication()->runsInWindow() && launchBrowser &&
        launchBrowser(url))
        return true;
    SystemNotice::show(noticeFor(handler, url));
    return true;
}

bool URLOpener::launchWithXdgOpen(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") return false;
    // The unsigned type matters: where char is signed, UTF-8 bytes above 0x7f would be negative
    // and refused as if they were control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    const std::string program = findOnPath("xdg-open");
    if (program.empty()) return false;
    // Built before the fork from strings that outlive it, so the child needs no allocation.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The child starts the opener in a grandchild and leaves at once, so the opener belongs
        // to init and nobody has to wait for it. Only async-signal-safe calls from here on.
        if (::fork() == 0) {
            // The opener gets no signal blocked, whatever this process blocks for itself.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
            }
            ::setsid();
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    // This reaps the first child, which leaves right after its own fork, so the wait does not last
    // as long as the browser. A signal can interrupt waitpid, hence the retry on EINTR.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace yv
