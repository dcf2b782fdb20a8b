#pragma once
// The share panel: a sheet that slides up from the bottom of the screen it is shown on and
// offers five targets for one link, title and description: a WeChat chat, WeChat moments, a QQ
// chat, QZone (through QLWeiXinLoginManager) and collecting the item on the service.
//
// Opening: construct, set the texts and links, add the panel as a child view controller and its
// view to the opener's view (the panel takes the opener's frame), showShare; modes without
// collecting then call HideCollectMethod(true).
//
// Link and text fallbacks: a WeChat chat uses weixinUrl, else shareUrl; WeChat moments
// weixinFCUrl, else weixinUrl, else shareUrl, and weixinFCTitle when not empty, else titleStr;
// QQ and QZone use shareUrl. A WeChat chat and a QQ chat use descriptionStrSpecialForFirend when
// set. Without WeChat on the device both WeChat buttons are disabled with grey captions.
//
// Collecting: signed out, the login screen comes and the "login" of that sign-in collects once
// (another sign-in does not); signed in, "addfavorite" with the mode's parameters (0 question "qid", 1 article
// "url", 2 poem "url" and "tags" when set; others collect nothing) and a "favorite" refresh
// whose answer is ignored. The outcome closes the panel and shows "已收藏", the service's message
// (or "收藏失败" when a refusal has none) or "您收藏过啦" (status 4): as an alert with the
// collections hint the first time, then as a toast; a transport failure, or an answer without
// its result record, toasts "收藏失败" and keeps the panel open.
//
// Closing (cancel, the dimmed area, "shareCancelNoti", a button of the "分享成功" or "您尚未安装
// 微信应用" alert) slides the sheet out, removes the panel and then tells the delegate.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

class YVMyCollectProvider;
struct NSNotification;

// The panel's owner hears YVShareViewControllerDismiss once the panel has gone.
class YVShareViewControllerDelegate {
public:
    virtual ~YVShareViewControllerDelegate() = default;
    virtual void YVShareViewControllerDismiss() = 0;
};

class YVShareViewController : public UIViewController, public TMDataProviderDelegate, public UIAlertViewDelegate {
public:
    static constexpr double kSheetHeight = 200;
    static constexpr double kSlideDuration = 0.3;
    static constexpr const char* kCollectShownKey = "myCollectShown";
    static constexpr const char* kCollectFailed = "收藏失败";

    // initWithNibName:bundle: — the nib name is kept; the panel's views are built in code.
    explicit YVShareViewController(std::optional<std::string> nibName = std::nullopt);
    ~YVShareViewController() override;

    void setShareUrl(const std::optional<std::string>& url) { shareUrl = url; }
    // The question the collect button saves in mode 0.
    void setQuestionId(const std::optional<std::string>& id) { questionId = id; }
    // The kind of content: what collecting sends and the page the usage events name.
    void setShareMode(int64_t mode) { shareMode = mode; }
    void setTitleStr(const std::optional<std::string>& title) { titleStr = title; }
    void setWeixinFCTitle(const std::optional<std::string>& title) { weixinFCTitle = title; }
    void setDescriptionStr(const std::optional<std::string>& text) { descriptionStr = text; }
    void setWeixinUrl(const std::optional<std::string>& url) { weixinUrl = url; }
    void setWeixinFCUrl(const std::optional<std::string>& url) { weixinFCUrl = url; }
    void setDescriptionStrSpecialForFirend(const std::optional<std::string>& text) {
        descriptionStrSpecialForFirend = text;
    }
    void setPoemTag(const std::optional<std::string>& tag) { poemTag = tag; }
    // YES hides the collect button and its caption; the targets shown then share the row evenly.
    void HideCollectMethod(bool hide);
    // Slides the sheet up from below over kSlideDuration seconds and dims the opener.
    void showShare();
    // Told (when it is a YVShareViewControllerDelegate) after the panel left its parent.
    std::weak_ptr<NSObject> delegate;
    void setDelegate(const std::shared_ptr<NSObject>& d) { delegate = d; }
    // Slides the sheet down, removes the panel from its parent and tells the delegate.
    void hideShare();

    // Targets (the interface's actions).
    void weixinShare();
    void weixinFCShare();
    void qqShare();
    void qqZoneShare();
    void collect();
    void cancelShare() { hideShare(); }

    std::optional<std::string> nibName;
    std::optional<std::string> shareUrl;
    std::optional<std::string> weixinUrl;
    std::optional<std::string> weixinFCUrl;
    std::optional<std::string> questionId;
    int64_t shareMode = 0;
    std::optional<std::string> titleStr;
    std::optional<std::string> weixinFCTitle;
    std::optional<std::string> descriptionStr;
    std::optional<std::string> descriptionStrSpecialForFirend;
    std::optional<std::string> poemTag;

    std::shared_ptr<YVMyCollectProvider> provider;       // "addfavorite": its answer is shown
    std::shared_ptr<YVMyCollectProvider> checkProvider;  // "favorite" refresh: ignored

    // Outlets.
    std::shared_ptr<UIView> blackMiddleView;
    std::shared_ptr<UIView> bottomView;
    std::shared_ptr<UIView> bottomMiddleView;
    std::shared_ptr<UIView> seperateLine;
    std::shared_ptr<UIButton> weixinBtn, weixinFCBtn, qqBtn, qqZoneBtn, collectBtn, cancelBtn;
    std::shared_ptr<UILabel> shareLabel1, shareLabel2, shareLabel3, shareLabel4, shareLabel5;
    // The collect button under the name its first callers used.
    std::shared_ptr<UIButton>& collectButton = collectBtn;

    void viewDidLoad() override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

private:
    void layOutTargets();
    void statisticData(const char* button);
    void showCollectFinishMessage(const std::string& text);
    void showAlert(const std::string& title);
    void onShareFinish(const NSNotification& note);
    void onShareCancel(const NSNotification& note);
    void onNoWXInstalled(const NSNotification& note);
    void afterLogin(const NSNotification& note);
    bool closing_ = false;
    bool collectLoginAsked_ = false;  // this panel presented the login for collecting
};
