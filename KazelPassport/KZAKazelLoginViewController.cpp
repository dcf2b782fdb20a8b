#include "KazelPassport/KZAKazelLoginViewController.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "KazelPassport/KZAColorHelper.h"
#include "KazelPassport/KZAImageHelper.h"
#include "KazelPassport/KZALog.h"
#include "KazelPassport/KZAPNSStringHelper.h"
#include "KazelPassport/KZAUserInfo.h"
#include "KazelPassport/KZAccountInterface.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/net/NSURLError.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/WebViewFailure.h"

namespace {
// The parts of an address the screen reads.
struct Address {
    std::string scheme;  // lower case
    std::string withoutFragment;
    std::string result;  // the fragment, or the query when there is no fragment
};

Address split(const std::string& url) {
    Address a;
    size_t colon = url.find(':');
    if (colon != std::string::npos) a.scheme = yv::Text::toLower(url.substr(0, colon));
    size_t hash = url.find('#');
    a.withoutFragment = url.substr(0, hash);
    if (hash != std::string::npos) {
        a.result = url.substr(hash + 1);
    } else if (size_t q = url.find('?'); q != std::string::npos) {
        a.result = url.substr(q + 1);
    }
    return a;
}

// A result counts only from the callback scheme or from the return address's own host: a page
// anywhere else could otherwise sign a chosen account in by putting "kzid=" in its address.
bool mayHandOverResult(const Address& a) {
    if (a.scheme == KZAKazelCallbackScheme) return true;
    auto here = yv::URLComponents::parse(a.withoutFragment);
    auto back = yv::URLComponents::parse(yv::AppConfig::shared().accountReturnAddressURL());
    return here && back && here->scheme == back->scheme && here->host == back->host && here->port == back->port;
}

std::optional<std::string> valueOf(const std::map<std::string, std::string>& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// Diagnostics name where the page went, never what its address carries.
std::string forLog(const Address& a) { return a.withoutFragment.substr(0, a.withoutFragment.find('?')); }
}  // namespace

std::shared_ptr<KZAKazelLoginViewController>
KZAKazelLoginViewController::initWithSkinTypeClient_idSuccessBlockFailBlock(int64_t, int64_t client_id,
                                                                            SuccessBlock successBlock,
                                                                            FailBlock failBlock) {
    auto screen = std::make_shared<KZAKazelLoginViewController>();
    screen->setTitle("卡泽");
    screen->client_id = client_id;
    screen->successBlock = std::move(successBlock);
    screen->failBlock = std::move(failBlock);
    return screen;
}

std::string KZAKazelLoginViewController::loginPageAddress(int64_t skinType) {
    const auto& config = yv::AppConfig::shared();
    std::string url = config.accountMobileAddressURL() +
                      "/wap/index?client_id=" + yv::Text::percentEscape(config.accountWebClientId) + "&v=5";
    if (skinType == 1) url += "&skin=red";
    return url + "&ru=" + yv::Text::percentEscape(config.accountReturnAddressURL());
}

void KZAKazelLoginViewController::customViewDidLoad() {
    KZABaseViewController::customViewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    allowToCallBack = true;
    userInfo = std::make_shared<KZAUserInfo>();
    requestString = loginPageAddress(skinType);
    webView = std::make_shared<UIWebView>(UIScreen::mainScreen()->bounds());
    webView->scrollView()->scrollEnabled = false;
    webView->setDelegate(std::static_pointer_cast<KZAKazelLoginViewController>(shared_from_this()));
    view()->addSubview(webView);
    webView->loadRequest(NSURLRequest(requestString));
}

bool KZAKazelLoginViewController::webViewShouldStartLoadWithRequestNavigationType(UIWebView*,
                                                                                  const NSURLRequest& request,
                                                                                  UIWebViewNavigationType) {
    const std::string& url = request.URL;
    const Address a = split(url);
    const bool callback = a.scheme == KZAKazelCallbackScheme;
    yv::KZALog::write("login page goes to " + forLog(a));
    if (callback) {
        aRequest = request;
        hideAuthView();
    }

    std::map<std::string, std::string> params;
    if (mayHandOverResult(a)) params = KZAPNSStringHelper::parseURLParams(a.result);
    auto kzid = valueOf(params, "kzid");
    auto gender = valueOf(params, "gender");
    if (!gender || *gender == "0") gender = "2";
    auto statusText = valueOf(params, "statusText");
    const auto status = valueOf(params, "status");
    const int64_t statusNumber = status ? std::strtoll(status->c_str(), nullptr, 10) : 0;

    if (statusNumber != 0) {
        if (failBlock)
            failBlock(NSError(KazelPassportErrorDomain, statusNumber, statusText.value_or(""), {{"error", *status}}));
        return false;
    }
    // "kzid=" without a value names no account: taken as a sign-in it would only fail later, at
    // the application's exchange, with nothing the user could understand.
    if (kzid && kzid->empty()) {
        if (failBlock) failBlock(NSError(KazelPassportErrorDomain, kKzidMissingCode, kKzidMissingText));
        return false;
    }
    const auto& config = yv::AppConfig::shared();
    if (url.find(config.accountHelpThreadURL()) != std::string::npos) {
        UIApplication::sharedApplication()->openURL(config.accountHelpThreadURL() +
                                                    "&tid=" + config.accountHelpThreadNumber);
        return false;
    }
    const std::string agreement = config.accountMobileAddressURL() + "/static/agreement.html";
    if (url.find(agreement) != std::string::npos) {
        UIApplication::sharedApplication()->openURL(agreement);
        return false;
    }
    if (!kzid && url.find(config.accountReturnAddressURL() + "/") != std::string::npos) {
        webView->loadRequest(NSURLRequest(requestString));
        return false;
    }
    if (kzid) {
        userInfo->userId = valueOf(params, "userid");
        userInfo->sex = gender;
        userInfo->uniqName = valueOf(params, "uniqname");
        userInfo->largeAvatar = valueOf(params, "avatarLarge");
        userInfo->midAvatar = valueOf(params, "avatarMiddle");
        userInfo->tinyAvatar = valueOf(params, "avatarSmall");
        userInfo->kzid = kzid;
        hideAuthView();
        if (allowToCallBack) {
            allowToCallBack = false;
            if (successBlock) successBlock(*kzid, userInfo);
        }
    }
    // The callback scheme has no page: the screen has closed, and the address (with the
    // account id in it) is not handed to the system.
    return !callback;
}

void KZAKazelLoginViewController::hideAuthView() {
    auto nav = navigationController();
    if (!nav) return;
    if (nav->viewControllers().size() == 1) {
        nav->popToRootViewControllerAnimated(true);
        nav->removeFromParentViewController();
        nav->view()->removeFromSuperview();
    } else if (nav->viewControllers().back().get() == this) {
        nav->popViewControllerAnimated(true);
    }
}

void KZAKazelLoginViewController::webViewDidStartLoad(UIWebView*) {
    if (failureLabel) failureLabel->setHidden(true);
    showLoadingIndicator(std::nullopt);
}

void KZAKazelLoginViewController::webViewDidFinishLoad(UIWebView* page) {
    if (failureLabel) failureLabel->setHidden(true);
    page->stringByEvaluatingJavaScriptFromString("$('.trd-qq').hide()");
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, view()->bounds().size.width, 20));
    bar->setBackgroundColor(KZAColorHelper::colorWithHexString(skinType == 0 ? "#699111" : "#dc2515"));
    view()->addSubview(bar);
    if (auto script = yv::Files::read(KZAImageHelper::bundlePath("resouces/kazel.js")))
        page->stringByEvaluatingJavaScriptFromString(*script);
    page->stringByEvaluatingJavaScriptFromString("$('.backlink').click(function(e){ backBtnClick()})");
    hideLoadingIndicator();
}

void KZAKazelLoginViewController::webViewDidFailLoadWithError(UIWebView*, const NSError& error) {
    yv::KZALog::write("login page failed: " + error.localizedDescription);
    hideLoadingIndicator();
    // A page that could not be had leaves the user without the page's own back links: the
    // navigation bar with the library's back button comes back. Loads this screen stopped
    // itself (a refused address, a newer navigation) are not failures of the page.
    if (yv::webPageFailureOf(error) == yv::WebPageFailure::Stopped) return;
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    // The web view keeps the empty page: without a word the user would face a blank screen.
    if (!failureLabel) {
        const CGRect b = view()->bounds();
        failureLabel = std::make_shared<UILabel>(CGRectMake(20, b.size.height / 2 - 50, b.size.width - 40, 100));
        failureLabel->setText(kPageFailedText);
        failureLabel->setFont(UIFont::systemFontOfSize(17));
        failureLabel->setTextColor(KZAColorHelper::textColor());
        failureLabel->setBackgroundColor(UIColor::clearColor());
        failureLabel->setTextAlignment(NSTextAlignment::Center);
        failureLabel->setNumberOfLines(0);
        failureLabel->setUserInteractionEnabled(false);
    }
    // The network's text only when the page could not be reached: a refused page, or one that
    // cannot be shown, says so.
    const bool network = yv::webPageFailureOf(error) == yv::WebPageFailure::Network;
    failureLabel->setText(network ? std::string(kPageFailedText) : yv::webPageFailureText(error));
    view()->addSubview(failureLabel);  // over the page and over the bars added by finished loads
    failureLabel->setHidden(false);
}
