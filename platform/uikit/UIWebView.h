#pragma once
// The web view: pages laid out and painted by yv::HTMLDocument (HTML and CSS through litehtml,
// text with Pango in the bundled font) in the page helper process (yv::HTMLPageProcess), drawn
// here from the display list it answers, inside a scroll view. The main thread never waits for
// the helper: a page that arrived shows once the helper has laid it out (the page before stays
// meanwhile), a page whose view changed size shows its last layout until the new one comes, and
// a load finishes only once everything that arrived for it is laid out. A page on which the helper
// crashes or passes its limits fails as one that cannot be shown.
//
// There is no script engine. stringByEvaluatingJavaScriptFromString answers the expressions
// the application evaluates, from the laid-out page: "document.body.scrollHeight",
// "document.body.offsetHeight" (with or without the final ";") and "navigator.userAgent";
// every other script gives "" and does nothing. "javascript:" links do nothing.
//
// Loading. Pages, style sheets, pictures and frames load through the project's HTTP client with
// the web view's user agent, the language of the device, and the cookies of the shared cookie
// storage that match each address (answers' cookies go there too). Only http, https, data: and
// about:blank load; a page of any other scheme is, once the delegate allows it, handed to
// UIApplication::openURL, and when no application takes it the load fails with
// NSURLErrorUnsupportedURL.
//
// The delegate is asked webViewShouldStartLoadWithRequestNavigationType for every navigation:
// the first load (Other), a link tapped (LinkClicked), back and forward (BackForward), reload
// (Reload), each redirect (Other) and each frame (Other; its request's mainDocumentURL is the
// page's). A refused navigation does nothing; a refused redirect ends the load with
// WebKitErrorDomain 102 "Frame load interrupted". Then, as the platform did:
//   webViewDidStartLoad — when a page (or a frame) starts loading;
//   webViewDidFinishLoad — when it and everything in it (style sheets, pictures, frames) has
//     arrived; a frame finishes before the page that holds it;
//   webViewDidFailLoadWithError — instead of the finish, when the page cannot be had: the
//     client's error for transport failures and for answers outside 200–299 (a 404 page is a
//     failure), NSURLErrorCancelled when a new navigation or stopLoading interrupts it, and
//     NSURLErrorCannotParseResponse (its description the reason, in Chinese) when the page
//     cannot be shown: beyond its budget however it is shaped, failed on by the page library
//     (yv::HTMLDocument::failure), or past the page helper's limits. The page shown then stays.
// Pictures and style sheets that fail to load are left out; the page still finishes.
// Navigations start on the main queue after the call that asks for them (loadRequest, goBack,
// a tap, ...), never inside it. The page shown stays until the next page has arrived.
//
// The user agent is the registered default "UserAgent" (NSUserDefaults) when the web view is
// made, else defaultUserAgent(). Links are followed by tapping them: the touch goes through
// hit testing to the tap recogniser of the page view, as any tap does. The page's text is selected
// as a read-only text view's (a drag or a long press from the text, a double tap on a word) and the
// page view, then the first responder, answers select-all and copy (docs/decisions/platform.md).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/net/NSURLRequest.h"
#include "platform/uikit/UIView.h"

class UIWebView;
class UIScrollView;

enum class UIWebViewNavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

inline constexpr const char* WebKitErrorDomain = "WebKitErrorDomain";
inline constexpr int64_t WebKitErrorFrameLoadInterruptedByPolicyChange = 102;

// Every operation is optional; the should-start question is answered yes by default.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                                 UIWebViewNavigationType navigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView* webView) {}
    virtual void webViewDidFinishLoad(UIWebView* webView) {}
    virtual void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) {}
};

namespace yv {
// A delegate that also derives from this hears how far the page being loaded has come: 0
// right after the page's webViewDidStartLoad, values in between as the page and the things in
// it arrive, 1 right after its webViewDidFinishLoad (nothing more after a failure).
class UIWebViewLoadProgressObserver {
public:
    virtual ~UIWebViewLoadProgressObserver() = default;
    virtual void webViewLoadProgressDidChange(UIWebView* webView, double fraction) = 0;
};
}  // namespace yv

class UIWebView : public UIView {
public:
    UIWebView();
    explicit UIWebView(const CGRect& frame);
    ~UIWebView() override;

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& delegate) { delegate_ = delegate; }
    // The scroll view that holds the page (its content size is the page's size).
    std::shared_ptr<UIScrollView> scrollView() const;

    void loadRequest(const NSURLRequest& request);
    // A page from text; relative addresses resolve against baseURL (about:blank when empty).
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void loadDataMIMETypeTextEncodingNameBaseURL(const std::vector<uint8_t>& data, const std::string& MIMEType,
                                                 const std::string& textEncodingName, const std::string& baseURL);

    // The request of the page shown, its URL the address that answered (after redirects).
    std::optional<NSURLRequest> request() const;
    bool isLoading() const;
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void reload();
    // Stops the running load (it fails with NSURLErrorCancelled).
    void stopLoading();

    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // Our own additions.
    const std::string& userAgent() const { return userAgent_; }
    // Whether the web view loads the address itself (http, https, data: and about:blank) rather
    // than hand it to UIApplication::openURL.
    static bool loadsItself(const std::string& url);
    // "Mozilla/5.0 (<model>; CPU <system name> <version with _ for .>) Mobile", from the device
    // profile ("Mozilla/5.0 (iPhone; CPU iPhone OS 8_1) Mobile").
    static std::string defaultUserAgent();
    // The page's title, its text as shown (blocks on lines of their own) and its links with their
    // boxes in this view's coordinates (yv::HTMLDocument::Link; for dumps, tests and the
    // desktop's Escape).
    std::string pageTitle() const;
    std::string pageText() const;
    std::vector<std::pair<std::string, CGRect>> linkFrames() const;
    struct PageLink {
        std::string url;
        std::string text;
        CGRect frame;
    };
    std::vector<PageLink> pageLinks() const;

    void layoutSubviews() override;
    void appendDumpAttributes(std::string& line) const override;

    struct Impl;

private:
    void setUp();
    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::string userAgent_;
    std::unique_ptr<Impl> impl_;
};
