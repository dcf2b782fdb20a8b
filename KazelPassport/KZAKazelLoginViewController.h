#pragma once
// The account library's web login screen: the account service's mobile login page in a web
// view, watched address by address for the sign-in result.
//
// A result is read from an address's fragment (or its query when it has none): "kzid",
// "userid", "uniqname", "gender" (missing or "0" means "2"), "avatarSmall", "avatarMiddle",
// "avatarLarge", "status" (nonzero: failure) and "statusText". Only two kinds of address may
// hand over a result: the callback scheme "kzpassportscheme" and the configured return
// address's host (scheme, host and port); any other page is only loaded, whatever its address
// carries. A good result fills `userInfo`, closes the screen and calls the success callback,
// at most once per screen; a nonzero status, or a "kzid" without a value (kKzidMissingCode),
// calls the failure callback, refuses the address and keeps the screen. An address of the callback scheme always closes
// the screen and is never loaded. The help thread and the user agreement open in the system browser; the return address
// without a result loads the login page again. When the page cannot be loaded the navigation bar (with the library's
// back button) shows, so the user can leave, and the page area says the page could not be loaded
// (`failureLabel`, until the next load starts).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KazelPassport/KZABaseViewController.h"
#include "platform/net/NSURLRequest.h"
#include "platform/uikit/UIWebView.h"

class KZAUserInfo;
class UILabel;

inline constexpr const char* KZAKazelCallbackScheme = "kzpassportscheme";

class KZAKazelLoginViewController : public KZABaseViewController, public UIWebViewDelegate {
public:
    using SuccessBlock = std::function<void(const std::string& kzid, const std::shared_ptr<KZAUserInfo>& userInfo)>;
    using FailBlock = std::function<void(const NSError& error)>;

    // The failure of a result whose "kzid" is empty (KazelPassportErrorDomain).
    static constexpr int64_t kKzidMissingCode = 10019;
    static constexpr const char* kKzidMissingText = "kzid错误";
    static constexpr const char* kPageFailedText = "页面加载失败，请检查网络后重试";

    // Title "卡泽"; the skin argument is not kept (the creator sets skinType before the view
    // loads); the client id is kept only.
    static std::shared_ptr<KZAKazelLoginViewController> initWithSkinTypeClient_idSuccessBlockFailBlock(
        int64_t skinType, int64_t client_id, SuccessBlock successBlock, FailBlock failBlock);

    SuccessBlock successBlock;
    FailBlock failBlock;
    int64_t client_id = 0;
    int64_t skinType = 0;  // 1 red, others the plain page
    std::optional<std::string> backType, backSubtype;
    std::shared_ptr<UIWebView> webView;
    std::shared_ptr<KZAUserInfo> userInfo;
    bool allowToCallBack = false;
    std::string requestString;
    std::optional<NSURLRequest> aRequest;  // the last request of the callback scheme
    // Over the page while the page could not be loaded; null until a load fails.
    std::shared_ptr<UILabel> failureLabel;

    // The login page's address for a skin.
    static std::string loginPageAddress(int64_t skinType);

    void customViewDidLoad() override;
    // Closes the screen: the hosting navigation controller leaves the window when this is its
    // only screen, else this screen is popped. A second close changes nothing.
    void hideAuthView();

    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView* webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
};
