#include "Yovenaiphone/detail/YVShareViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

YVShareViewController::YVShareViewController(std::optional<std::string> nib) : nibName(std::move(nib)) {}

void YVShareViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto bounds = view()->bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    sheet = std::make_shared<UIView>(CGRectMake(0, bounds.size.height, bounds.size.width, kSheetHeight));
    sheet->setBackgroundColor(colorFromHexString("#f7f3ec"));
    view()->addSubview(sheet);

    titleLabel = std::make_shared<UILabel>(CGRectMake(0, 12, bounds.size.width, 24));
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    titleLabel->setText(titleStr.value_or(""));
    sheet->addSubview(titleLabel);

    collectButton = UIButton::buttonWithType(UIButtonType::Custom);
    collectButton->setFrame(CGRectMake(20, 50, 60, 60));
    sheet->addSubview(collectButton);
    collectLabel = std::make_shared<UILabel>(CGRectMake(20, 112, 60, 20));
    collectLabel->setTextAlignment(NSTextAlignment::Center);
    collectLabel->setFont(UIFont::systemFontOfSize(12));
    collectLabel->setText("收藏");
    sheet->addSubview(collectLabel);

    cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
    cancelButton->setFrame(CGRectMake(0, kSheetHeight - 50, bounds.size.width, 50));
    cancelButton->setTitle("取消", UIControlStateNormal);
    cancelButton->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    cancelButton->addTarget(self<YVShareViewController>(), &YVShareViewController::hideShare,
                            UIControlEventTouchUpInside);
    sheet->addSubview(cancelButton);
}

void YVShareViewController::setTitleStr(const std::optional<std::string>& title) {
    titleStr = title;
    if (titleLabel) titleLabel->setText(title.value_or(""));
}

void YVShareViewController::HideCollectMethod(bool hide) {
    view();  // the buttons exist once the view is loaded
    collectButton->setHidden(hide);
    collectLabel->setHidden(hide);
}

void YVShareViewController::showShare() {
    auto bounds = view()->bounds();
    UIView::animateWithDuration(
        kSlideDuration, yv::weakBind(sheet.get(), [bounds](UIView& s) {
            s.setFrame(CGRectMake(0, bounds.size.height - kSheetHeight, bounds.size.width, kSheetHeight));
        }));
}

void YVShareViewController::hideShare() {
    auto bounds = view()->bounds();
    UIView::animateWithDuration(
        kSlideDuration,
        yv::weakBind(
            sheet.get(),
            [bounds](UIView& s) { s.setFrame(CGRectMake(0, bounds.size.height, bounds.size.width, kSheetHeight)); }),
        yv::weakBind(this, [](YVShareViewController& panel, bool) {
            panel.view()->removeFromSuperview();
            panel.removeFromParentViewController();
            auto d = panel.delegate.lock();
            if (auto owner = dynamic_cast<YVShareViewControllerDelegate*>(d.get()))
                owner->YVShareViewControllerDismiss();
        }));
}
