/*
 * Builds a small panel with two status lines and a button that starts hidden. The constructor
 * makes the panel and the empty labels; awakeFromNib rounds the panel, adds the button and fills
 * the lines. The two style methods use pBtn, so awakeFromNib must have run before them. A tap
 * passes through GotoMoreQuestion to the delegate.
 */
#include "Yovenaiphone/publish/YVPublishQuestionSuccessFooterView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVRemoteNotifications.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

using SuccessFooter = YVPublishQuestionSuccessFooterView;

std::shared_ptr<SuccessFooter> SuccessFooter::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<SuccessFooter>(CGRectMake(0, 0, kWidth, kHeight));
}

SuccessFooter::YVPublishQuestionSuccessFooterView(yv::InterfaceFile file) : UIView(file.frame) {
    // What the interface file holds: the panel and the two lines on it.
    setBackgroundColor(UIColor::clearColor());
    bgView = std::make_shared<UIView>(CGRectMake(5, 0, file.frame.size.width - 10, file.frame.size.height));
    bgView->setBackgroundColor(UIColor::whiteColor());
    addSubview(bgView);
    // The lines are subviews of the footer, not of bgView, so they are centred on the full width
    // and must be added after bgView to lie over it.
    auto line = [&](double y) {
        auto l = std::make_shared<UILabel>(CGRectMake(0, y, file.frame.size.width, 18));
        l->setFont(UIFont::systemFontOfSize(15));
        l->setTextColor(colorFromHexString("#666666"));
        l->setTextAlignment(NSTextAlignment::Center);
        l->setBackgroundColor(UIColor::clearColor());
        addSubview(l);
        return l;
    };
    pLabel1 = line(38);
    pLabel2 = line(64);
}

void SuccessFooter::awakeFromNib() {
    bgView->layer()->setCornerRadius(5);
    bgView->setClipsToBounds(true);

    auto image = UIImage::imageNamed(kButtonImage);
    // Without the picture, a stand-by size still gives the button an area to tap.
    const CGSize size = image ? image->size() : CGSizeMake(150, 32);
    pBtn = UIButton::buttonWithType(UIButtonType::Custom);
    pBtn->setFrame(CGRectMake(0, 0, size.width, size.height));
    pBtn->setImage(image, UIControlStateNormal);
    // Adding half the height keeps the button's top at 110 whatever the picture's size: at 32 high
    // the centre is 126 and the bottom 142, inside the 156-point footer.
    pBtn->setCenter(CGPointMake(frame().size.width / 2, size.height / 2 + 110));
    pBtn->addTarget(self<SuccessFooter>(), &SuccessFooter::GotoMoreQuestion, UIControlEventTouchUpInside);
    auto caption = std::make_shared<UILabel>(CGRectMake(0, 0, size.width, size.height));
    caption->setBackgroundColor(UIColor::clearColor());
    caption->setTextColor(colorFromHexString("#0c82da"));
    caption->setTextAlignment(NSTextAlignment::Center);
    caption->setFont(UIFont::systemFontOfSize(14));
    caption->setText("查看更多相似问题");
    // The caption covers the whole button, so it must let touches through to it.
    caption->setUserInteractionEnabled(false);
    pBtn->addSubview(caption);
    pBtn->setHidden(true);
    addSubview(pBtn);

    // Read once, here: a later change of the setting does not alter the lines of this footer.
    if (YVRemoteNotificationsEnabled()) {
        pLabel1->setText("悠维正将您的问题推送给广大问友");
        pLabel2->setText("若有回复将在第一时间通知您");
    } else {
        // One sentence split in the middle of a word over both labels, so the two texts must
        // change together.
        pLabel1->setText("请在【设置>通知中心>悠维】中打开消");
        pLabel2->setText("息提示以便接收回复通知");
    }
}

void SuccessFooter::noRecommendQuestionStyle() { pBtn->setHidden(true); }

void SuccessFooter::recommendQuestionStyle() { pBtn->setHidden(false); }

void SuccessFooter::GotoMoreQuestion() {
    if (auto d = delegate.lock()) d->GotoRecommendViewController();
}
