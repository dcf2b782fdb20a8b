#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

YVKeywordSetupViewController::YVKeywordSetupViewController() : YVPlaceholderViewController("擅长关键词", "返回") {}

void YVKeywordSetupViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    std::string text;
    for (const auto& keyword : keywords) text += (text.empty() ? "" : "  ") + keyword;
    auto label = std::make_shared<UILabel>(CGRectMake(15, YVTopBarHeight() + 15, view()->bounds().size.width - 30, 20));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setText(text);
    view()->addSubview(label);
}

void YVKeywordSetupViewController::back() {
    NSNotificationCenter::defaultCenter().postNotificationName(kChangedKeywordsNotification);
    YVPlaceholderViewController::back();
}
