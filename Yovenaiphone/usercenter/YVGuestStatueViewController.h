#pragma once
// Another user's public page ("详细资料"). It loads the user's record by id ("user" with "id" and
// the device token as "appledev") under the loading cover "加载中" and shows one card by the kind
// of account: an ordinary user (pseudo NO), the service's official account (pseudo and system) or
// an open-platform account (pseudo, not system). The result record is not consulted: a record
// with a user shows the card, one without shows "数据错误，请稍后重试." on the fading cover; a
// transport failure shows its description there. The back arrow (and the official card's back
// button) closes this page only.
//
// Openers make it with plain construction (its interface file is code), set userIDStr and push
// it. The page does not reload: a new visit makes a new page. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/usercenter/YVYovenaGusetStatueView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIScrollView;
class YVUserInfoProvider;
class YVUserObject;

class YVGuestStatueViewController : public UIViewController,
                                    public TMDataProviderDelegate,
                                    public UINavigationBarDelegate,
                                    public YVYovenaGusetStatueViewDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVGuestStatueViewController";
    static constexpr const char* kLoading = "加载中";
    static constexpr const char* kNoUser = "数据错误，请稍后重试.";

    YVGuestStatueViewController() = default;

    std::optional<std::string> userIDStr;
    void setUserIDStr(const std::optional<std::string>& value) { userIDStr = value; }

    std::shared_ptr<YVUserInfoProvider> provider;
    std::shared_ptr<YVUserObject> userObj;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIScrollView> scrollView;
    // The card shown, once the record arrived.
    std::shared_ptr<UIView> card;
    // The usage page name of the card shown ("PageGuestInfo", "PageOfficialInfo",
    // "PageThirdPartyInfo"), empty before.
    std::string pageName;

    void viewDidLoad() override;
    // Pops the page, animated (the official card's back button).
    void goBack() override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    void initDataWithUser();
    void initUserGusest();
    void initYovenaGuest();
    void initOpenPlatformGuest();

    // A screen at least as high as the 4-inch one (640 × 1136 pixels, kTallScreenHeight points),
    // for which the cards were drawn; a shorter screen gets the 480-point page.
    static constexpr double kTallScreenHeight = 568;
    static bool isTallScreen();

private:
    void addCard(const std::shared_ptr<UIView>& view, bool moveDown);
};
