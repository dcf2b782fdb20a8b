/*
 * Lays out a fixed page once, when the view loads: the artwork goes in first and so lies at the
 * back, followed by the bar and three centred lines of text. The version line is placed from the
 * top and the other two from the bottom, using the view's bounds at that moment. A tap on the
 * bar's arrow comes back through navigationBarShouldPopItem, which pops the page.
 */
#include "Yovenaiphone/usercenter/YVAboutViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

void YVAboutViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGRect bounds = root->bounds();

    auto artwork = UIImage::imageNamed("aboutBG.png");
    // The view takes the artwork's own size and is not stretched to the screen; a missing picture
    // leaves it with zero size.
    bgView = std::make_shared<UIImageView>(
        CGRectMake(0, 0, artwork ? artwork->size().width : 0, artwork ? artwork->size().height : 0));
    bgView->setImage(artwork);
    root->addSubview(bgView);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("关于悠维"),
                                                self<YVAboutViewController>());
    root->addSubview(navigationBar);

    const yv::LabelOptions centredLabelLook{.alignment = NSTextAlignment::Center, .background = UIColor::clearColor()};
    // 311 is the middle of the line, so half its height of 18 is taken off: it runs from 302 to
    // 320.
    versionLabel = yv::makeLabel(centredLabelLook, {.font = UIFont::systemFontOfSize(14),
                                                    .color = colorWithRGBHex(0xB3B3B3),
                                                    .frame = CGRectMake(0, 311 - 18 / 2.0, bounds.size.width, 18)});
    versionLabel->setText(yv::BundleInfo::main().buildVersion);
    root->addSubview(versionLabel);

    // The middle lies 37 points above the bottom edge: in a view 480 points high the line runs
    // from 438 to 448.
    copyrightLabel = yv::makeLabel(centredLabelLook,
                                   {.font = UIFont::systemFontOfSize(10),
                                    .color = colorWithRGBHex(0xCCCCCC),
                                    .frame = CGRectMake(0, bounds.size.height - 37 - 10 / 2.0, bounds.size.width, 10)});
    copyrightLabel->setText(yv::AppConfig::shared().copyrightLine);
    reserverLabel = yv::makeLabel(centredLabelLook,
                                  {.font = UIFont::systemFontOfSize(10),
                                   .color = colorWithRGBHex(0xCCCCCC),
                                   .frame = CGRectMake(0, bounds.size.height - 25 - 10 / 2.0, bounds.size.width, 10)});
    reserverLabel->setText("All Rights Reserved");
    for (const auto& line : {copyrightLabel, reserverLabel}) {
        line->setShadowColor(UIColor::whiteColor());
        line->setShadowOffset(CGSizeMake(0, 1));
        root->addSubview(line);
    }
}

bool YVAboutViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // Without a navigation controller the page stays, yet the bar is still allowed to pop its
    // item.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
