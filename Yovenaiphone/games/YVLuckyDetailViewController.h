#pragma once
// One anniversary red envelope ("七周年活动红包"): its total value, the user's own share, how
// many friends must still open it, and "召集小伙伴一起拆红包", which shares the campaign link so
// that friends come and open it. When a share started here has been sent, the envelope is
// reported to the service ("anniv7/api/Distribute").
//
// Opened by the red-envelope list: plain constructor, setLmid, pushed. States: loading (empty
// card, no button), shown (the button while friends are still needed; an envelope opened by as
// many friends as it needs, or more, congratulates instead), failed ("糟糕，好像出问题了" and the
// button disabled for good). A failed share report shows its text as a toast and leaves the
// card as it is; no report is sent before an envelope is shown, nor for a share that was not
// started on this screen (each share started here reports at most once). Parse errors are
// silent. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

class YVLuckyDetailContainerObject;
class YVLuckyDetailProvider;
class YVYearShareProvider;
struct NSNotification;

class YVLuckyDetailViewController : public UIViewController,
                                    public TMDataProviderDelegate,
                                    public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "七周年活动红包";
    static constexpr const char* kAskTitle = "召集小伙伴一起拆红包";
    static constexpr const char* kShareTitle = "悠维七周年，大奖抢不停";
    static constexpr const char* kShareDescription = "悠维百万红包免费送，先到先得，拿到手软！";
    static constexpr const char* kInfoText = "才可以提取您抢到的Q币哦";
    static constexpr const char* kFailedText = "糟糕，好像出问题了";
    static constexpr const char* kNoAnswer = "服务器数据错误";
    static constexpr const char* kRefused = "获取红包信息失败";
    static constexpr const char* kHighlightColour = "#E4005B";
    static constexpr int64_t kShareMode = 3;

    YVLuckyDetailViewController() = default;
    ~YVLuckyDetailViewController() override;

    std::optional<std::string> lmid;
    void setLmid(const std::optional<std::string>& envelope) { lmid = envelope; }

    std::shared_ptr<UILabel> totalLabel, ownLabel, invitersLabel, infoLabel;
    std::shared_ptr<UIButton> askBtn;
    std::shared_ptr<YVLuckyDetailProvider> luckyDetailProvider;
    std::shared_ptr<YVLuckyDetailContainerObject> currentContainer;
    std::shared_ptr<YVYearShareProvider> shareProvider;

    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UIView> card() const { return card_; }
    std::shared_ptr<UIImageView> envelopePicture() const { return envelopePicture_; }
    std::shared_ptr<YVNavigationBar> navigationBar() const { return navigationBar_; }
    // A share was started here and has not been answered yet.
    bool shareStarted() const { return shareStarted_; }

    void viewDidLoad() override;
    void onUpdateFinished(const std::optional<std::string>& text);
    // Opens the share panel with the envelope's campaign links.
    void shareToOutSide();
    // "shareFinishNoti": reports the envelope shown, once for the share started here.
    void dealWithShareFinishNoti(const NSNotification& note);
    // "shareCancelNoti": the share started here ended without being sent.
    void dealWithShareCancelNoti(const NSNotification& note);
    // Fills the card from currentContainer.
    void updateContent();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

    // `before`, then `value` in the highlight (colour #E4005B, the bold system font of the
    // size), then `after`, all else in the system font of the size and `colour`.
    static yv::AttributedText highlighted(const std::string& before, const std::string& value, const std::string& after,
                                          double fontSize, const char* colour);

private:
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> card_;
    std::shared_ptr<UIImageView> envelopePicture_;
    std::shared_ptr<YVNavigationBar> navigationBar_;
    bool shareStarted_ = false;
};
