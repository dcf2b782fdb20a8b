#include "Yovenaiphone/usercenter/YVAboutViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
std::shared_ptr<UILabel> centredLabel(double width, double height, double centreY, double fontSize, uint32_t colour) {
    auto label = std::make_shared<UILabel>(CGRectMake(0, centreY - height / 2, width, height));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(colorWithRGBHex(colour));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}
}  // namespace

void YVAboutViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGRect bounds = root->bounds();

    auto artwork = UIImage::imageNamed("aboutBG.png");
    bgView = std::make_shared<UIImageView>(
        CGRectMake(0, 0, artwork ? artwork->size().width : 0, artwork ? artwork->size().height : 0));
    bgView->setImage(artwork);
    root->addSubview(bgView);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("关于悠维"),
                                                self<YVAboutViewController>());
    root->addSubview(navigationBar);

    versionLabel = centredLabel(bounds.size.width, 18, 311, 14, 0xB3B3B3);
    versionLabel->setText(yv::BundleInfo::main().buildVersion);
    root->addSubview(versionLabel);

    copyrightLabel = centredLabel(bounds.size.width, 10, bounds.size.height - 37, 10, 0xCCCCCC);
    copyrightLabel->setText(yv::AppConfig::shared().copyrightLine);
    reserverLabel = centredLabel(bounds.size.width, 10, bounds.size.height - 25, 10, 0xCCCCCC);
    reserverLabel->setText("All Rights Reserved");
    for (const auto& line : {copyrightLabel, reserverLabel}) {
        line->setShadowColor(UIColor::whiteColor());
        line->setShadowOffset(CGSizeMake(0, 1));
        root->addSubview(line);
    }
}

bool YVAboutViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
