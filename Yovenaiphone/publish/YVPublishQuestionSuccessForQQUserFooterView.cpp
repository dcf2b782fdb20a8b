/*
 * Lays out a confirmation panel and works out its height. The constructor places the icon and two
 * lines, adds the reminder bar when shouldShowForSignedInUser holds, and ends with refreshView,
 * which sets the final height. refreshView asks the same question again, so it can be called when
 * the answer may have changed.
 */
#include "Yovenaiphone/publish/YVPublishQuestionSuccessForQQUserFooterView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVPublishQuestionSuccessForQQUserFooterView::YVPublishQuestionSuccessForQQUserFooterView(const CGRect& frame)
    : UIView(frame) {
    const double width = frame.size.width;
    finishInfoView = std::make_shared<UIView>(CGRectMake(5, 0, width - 10, kPanelWithBar));
    finishInfoView->setBackgroundColor(UIColor::whiteColor());
    addSubview(finishInfoView);
    height = kPanelWithBar;

    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("askQuestionSuccessIcon.png"));
    CGRect iconFrame = icon->frame();
    iconFrame.origin = CGPointMake(89, 26);
    icon->setFrame(iconFrame);
    finishInfoView->addSubview(icon);

    auto first = std::make_shared<UILabel>(CGRectMake(0, 6, width, 17));
    // Replaces the y of 6 given above by the icon's middle. With an icon 20 high that is 36, so
    // the line spans 27.5 to 44.5 and the second one starts at 53.5.
    first->setCenter(CGPointMake(first->center().x, CGRectGetMidY(iconFrame)));
    first->setFont(UIFont::systemFontOfSize(17));
    first->setTextAlignment(NSTextAlignment::Center);
    first->setText("问题已发送");
    first->setTextColor(colorFromHexString("#333333"));
    finishInfoView->addSubview(first);

    auto second = std::make_shared<UILabel>(CGRectMake(0, CGRectGetMaxY(first->frame()) + 9, width, 14));
    second->setFont(UIFont::systemFontOfSize(14));
    second->setTextColor(colorFromHexString("#bec2c7"));
    second->setTextAlignment(NSTextAlignment::Center);
    second->setText("若有回复将在第一时间通知您");
    finishInfoView->addSubview(second);

    if (YVQQNotificationBarView::shouldShowForSignedInUser()) {
        // height is still the full 126 here, so the bar starts at 82, which equals
        // kPanelWithoutBar: shrinking the panel to that height cuts off exactly the bar's strip.
        qqNotifView = YVQQNotificationBarView::createWithFrameInfo(
            CGRectMake(0, height - 44, finishInfoView->frame().size.width, 44), "接收答案更便捷");
        finishInfoView->addSubview(qqNotifView);
        qqNotifView->setSuperViewName4Statistic("YVPublishSuccessViewController");
    }
    refreshView();
}

void YVPublishQuestionSuccessForQQUserFooterView::refreshView() {
    const bool withBar = YVQQNotificationBarView::shouldShowForSignedInUser();
    height = withBar ? kPanelWithBar : kPanelWithoutBar;
    // Hidden and not removed, so that a later call can show it again.
    if (qqNotifView) qqNotifView->setHidden(!withBar);
    CGRect panel = finishInfoView->frame();
    panel.size.height = height;
    finishInfoView->setFrame(panel);
    finishInfoView->setClipsToBounds(true);
    finishInfoView->layer()->setCornerRadius(5);
    // The margin is added after the panel has taken its height. Since height restarts from a
    // constant on each call, repeated calls do not add up: 126 gives 131 every time.
    height += 5;
}
