#include "Yovenaiphone/usercenter/YVStaticViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"

std::string YVStaticViewController::rulePageURL(const std::string& file) {
    const auto& config = yv::AppConfig::shared();
    std::string site = config.staticPageSite.empty() ? config.apiServer : config.staticPageSite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site + kRulePath + file;
}

void YVStaticViewController::setStatisticType(int64_t type) {
    statisticType = type;
    switch (type) {
        case 1:
            return initScoreView();
        case 2:
            return initAuditView();
        case 3:
            return initExperienceView();
        case 4:
            return initCheatAndPunishView();
        default:
            return;
    }
}

void YVStaticViewController::initScoreView() { url = rulePageURL("score_rule.htm"); }
void YVStaticViewController::initAuditView() { url = rulePageURL("audit_rule.htm"); }
void YVStaticViewController::initExperienceView() { url = rulePageURL("exp_rule.htm"); }
void YVStaticViewController::initCheatAndPunishView() { url = rulePageURL("penalize_rule.htm"); }

void YVStaticViewController::viewDidLoad() {
    YVWebViewController::viewDidLoad();
    view()->setBackgroundColor(colorFromHexString("#f1f1f1"));
    if (navigationBar_) navigationBar_->setTitle(YVLocalizedString(titleStr));
    createGotoFeedBackBtn();
}

void YVStaticViewController::createGotoFeedBackBtn() {
    if (!needFeedBackBtn) return;
    auto root = view();
    const double height = YVTopBarHeight();
    const CGRect bounds = root->bounds();
    feedBackBtn = UIButton::buttonWithType(UIButtonType::Custom);
    feedBackBtn->setFrame(CGRectMake(0, bounds.size.height - height, bounds.size.width, height));
    feedBackBtn->setBackgroundColor(colorFromHexString("#f5f5f5"));
    auto layer = feedBackBtn->layer();
    layer->setShadowColor(UIColor::grayColor());
    layer->setShadowOpacity(0.5);
    layer->setShadowOffset(CGSizeMake(0, -1));
    feedBackBtn->addTarget(self<YVStaticViewController>(), &YVStaticViewController::gotoFeedback,
                           UIControlEventTouchUpInside);

    auto circleImage = UIImage::imageNamed("rules_gotoFeedbackCircle.png");
    const CGSize circleSize = circleImage ? circleImage->size() : CGSizeMake(height - 10, height - 10);
    auto circle = std::make_shared<UIImageView>(CGRectMake((bounds.size.width - circleSize.width) / 2,
                                                           (height - circleSize.height) / 2, circleSize.width,
                                                           circleSize.height));
    circle->setImage(circleImage);
    feedBackBtn->addSubview(circle);

    auto iconImage = UIImage::imageNamed("rules_gotoFeedbackIcon.png");
    const CGSize iconSize = iconImage ? iconImage->size() : CGSizeMake(18, 18);
    auto icon =
        std::make_shared<UIImageView>(CGRectMake(40, (height - iconSize.height) / 2, iconSize.width, iconSize.height));
    icon->setImage(iconImage);
    feedBackBtn->addSubview(icon);

    auto label = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 15));
    label->initDataWithFixedHeightAndContentWithFont(15, "我要反馈", UIFont::systemFontOfSize(15));
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(colorWithRGBHex(0x0C82DA));
    const CGRect iconFrame = icon->frame();
    const CGRect l = label->frame();
    label->setFrame(CGRectMake(iconFrame.origin.x + iconFrame.size.width + 6,
                               iconFrame.origin.y + (iconFrame.size.height - l.size.height) / 2, l.size.width,
                               l.size.height));
    feedBackBtn->addSubview(label);
    root->addSubview(feedBackBtn);

    if (webView) {
        CGRect w = webView->frame();
        webView->setFrame(CGRectMake(w.origin.x, w.origin.y, w.size.width, w.size.height - height));
    }
}

bool YVStaticViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void YVStaticViewController::gotoFeedback() {
    auto feedback = std::make_shared<YVFeedBackViewController>();
    if (auto nav = navigationController()) nav->pushViewController(feedback, true);
}
