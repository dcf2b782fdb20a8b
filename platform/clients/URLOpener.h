#pragma once
// What the device does with a URL the application opens (UIApplication canOpenURL / openURL):
//
// - http and https: the system browser. While the application shows in its window the desktop's
//   browser opens the address (xdg-open, started directly with the address as its one argument,
//   never through a shell); otherwise the address is only shown as a notice.
// - tel, telprompt, sms, mailto, itms-apps, itms, itms-services: the phone, messages, mail and
//   App Store applications, which the stand-in shows as a notice.
// - the QQ and WeChat applications' schemes: those applications when installed (a notice).
// - the application's own scheme: delivered back to the application (from its own bundle
//   identifier), later, on the main queue.
// - anything else: no application opens it (false).
// Every URL opened is recorded with what took it. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace yv {

class URLOpener {
public:
    static URLOpener& shared();

    enum class Handler { None, Browser, Phone, Messages, Mail, AppStore, QQ, WeChat, Application };
    struct Opened {
        std::string url;
        Handler handler;
        bool operator==(const Opened&) const = default;
    };
    const std::vector<Opened>& record() const { return record_; }

    static Handler handlerFor(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);

    // Starts the desktop's browser with the address; true when it started. The default runs
    // xdg-open; tests replace it.
    std::function<bool(const std::string& url)> launchBrowser;
    // The default: xdg-open found on PATH, started with fork and exec and the address as its
    // only argument, detached so that it never becomes a zombie. Addresses other than http(s)
    // or with control characters or blanks are refused.
    static bool launchWithXdgOpen(const std::string& url);

    void resetForTesting();

private:
    URLOpener();
    std::vector<Opened> record_;
};

}  // namespace yv
