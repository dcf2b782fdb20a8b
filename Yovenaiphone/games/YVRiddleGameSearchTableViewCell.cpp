#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/shell/UIFontTextSize.h"
#include "platform/graphics/UIImage.h"

namespace {
double textHeight(const std::optional<std::string>& text, double fontSize, double spacing) {
    if (!text || text->empty()) return 0;
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(fontSize);
    style.lineSpacing = spacing;
    return sizeOfStringwithAttribute(*style.font, *text, YVRiddleGameSearchTableViewCell::kTextWidth, style).height;
}
}  // namespace

YVRiddleGameSearchTableViewCell::YVRiddleGameSearchTableViewCell(UITableViewCellStyle style,
                                                                 const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setBackgroundColor(UIColor::clearColor());
    faceLabel = std::make_shared<YVSpacingLabel>(CGRectMake(10, 10, kTextWidth, 20));
    faceLabel->setFont(UIFont::systemFontOfSize(16));
    faceLabel->setTextColor(colorFromHexString("#695051"));
    faceLabel->setNumberOfLines(0);
    faceLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(faceLabel);

    hintLabel = std::make_shared<YVSpacingLabel>(CGRectMake(10, 40, kTextWidth, 20));
    hintLabel->setFont(UIFont::systemFontOfSize(15));
    hintLabel->setTextColor(colorFromHexString("#ae9d7b"));
    hintLabel->setNumberOfLines(0);
    hintLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(hintLabel);

    badge = std::make_shared<UIImageView>(UIImage::imageNamed("riddleGame_result_tableViewBtn.png"));
    contentView()->addSubview(badge);
    badgeLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 40, 20));
    badgeLabel->setFont(UIFont::systemFontOfSize(12));
    badgeLabel->setTextColor(UIColor::whiteColor());
    badgeLabel->setTextAlignment(NSTextAlignment::Center);
    badgeLabel->setBackgroundColor(UIColor::clearColor());
    badge->addSubview(badgeLabel);

    line = std::make_shared<UIView>(CGRectMake(0, 0, 320, 0.5));
    line->setBackgroundColor(colorFromHexString("#E1D7C4"));
    contentView()->addSubview(line);

    rightButton = UIButton::buttonWithType(UIButtonType::Custom);
    rightButton->setBackgroundColor(UIColor::clearColor());
    rightButton->setFrame(CGRectMake(220, 0, kRightButtonWidth, kRightButtonWidth));
    contentView()->addSubview(rightButton);
}

void YVRiddleGameSearchTableViewCell::setSearchData(const std::shared_ptr<YVRiddleData>& data) {
    riddle = data;
    if (!data) return;
    double faceHeight = textHeight(data->face, 16, 7);
    faceLabel->setFrame(CGRectMake(10, 10, kTextWidth, faceHeight));
    faceLabel->setTextWithSpaceHeight(data->face.value_or(""), 7);
    double hintHeight = textHeight(data->hint, 15, 7);
    hintLabel->setFrame(CGRectMake(10, 10 + faceHeight + 11, kTextWidth, hintHeight));
    hintLabel->setTextWithSpaceHeight(data->hint.value_or(""), 7);

    double width = bounds().size.width > 0 ? bounds().size.width : 320;
    double height = calculateCellHeightWithData(*data);
    badge->setImage(UIImage::imageNamed("riddleGame_play_tip_short_bg.png"));
    CGSize badgeSize = badge->image() ? badge->image()->size() : CGSize{40, 20};
    badge->setFrame(CGRectMake(width - 10 - badgeSize.width,
                               hintLabel->frame().origin.y + (hintHeight - badgeSize.height) / 2, badgeSize.width,
                               badgeSize.height));
    badgeLabel->setFrame(CGRectMake(0, 0, badgeSize.width, badgeSize.height));
    badgeLabel->setText("转发");
    line->setFrame(CGRectMake(0, height - 0.5, width, 0.5));
    rightButton->setFrame(CGRectMake(width - kRightButtonWidth, 0, kRightButtonWidth, height));
    rightButton->addTarget(self<YVRiddleGameSearchTableViewCell>(),
                           &YVRiddleGameSearchTableViewCell::rightButtonClicked, UIControlEventTouchUpInside);
}

double YVRiddleGameSearchTableViewCell::calculateCellHeightWithData(const YVRiddleData& data) {
    return textHeight(data.face, 16, 9) + 11 + textHeight(data.hint, 15, 7) + 17;
}

void YVRiddleGameSearchTableViewCell::rightButtonClicked() {
    if (auto d = delegate_.lock()) d->YVRiddleGameSearchTableViewCellRightButtonSelected(riddle);
}
