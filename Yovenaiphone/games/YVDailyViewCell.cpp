#include "Yovenaiphone/games/YVDailyViewCell.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVDailyContainerObject.h"
#include "Yovenaiphone/games/YVIdiomInputView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/graphics/UIImage.h"

namespace {
// The card, its cover and the article slots in the cell. The second and third titles are centred
// on 85 points and the fourth lies 31 points into its slot, so the middle slots end where their
// longest title (two lines) ends and the fourth starts there: the four titles then stand about
// 32 points apart, and the card's end as far under the last. The cover takes what is left.
constexpr CGRect kCard = {{10, 10}, {300, 354}};
constexpr CGRect kCover = {{10, 10}, {300, 140}};
constexpr double kIssueLineY = 154;
constexpr CGRect kSlots[4] = {
    {{10, 176}, {300, 40}}, {{10, 216}, {150, 65}}, {{160, 216}, {150, 65}}, {{10, 281}, {300, 83}}};

std::shared_ptr<YVAutoResizeLabel> resizingLabel(const CGRect& frame) {
    auto label = std::make_shared<YVAutoResizeLabel>(frame);
    label->setTextColor(colorFromHexString("#333333"));
    label->setUserInteractionEnabled(false);
    return label;
}
}  // namespace

YVDailyViewCell::YVDailyViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    build();
}

void YVDailyViewCell::build() {
    selectionStyle = UITableViewCellSelectionStyle::None;
    setBackgroundColor(UIColor::clearColor());
    auto content = contentView();
    content->setBackgroundColor(UIColor::clearColor());
    auto card = std::make_shared<UIView>(kCard);
    card->setBackgroundColor(UIColor::whiteColor());
    card->setUserInteractionEnabled(false);
    content->addSubview(card);

    titleImage = std::make_shared<YVImageView>(kCover);
    // The covers are drawn wider than the slot (8:5): filled and cut at the slot, never squeezed.
    titleImage->setContentMode(UIViewContentMode::ScaleAspectFill);
    content->addSubview(titleImage);
    const yv::LabelOptions plainLabelLook{.background = UIColor::clearColor()};
    // The texts read on the white card: the issue and the third title's first character in the
    // games' darker red (5.2:1), the weekday in a grey of 5.7:1 (its thin antialiased strokes
    // read under 4.5:1 in a grey of exactly that).
    issueLabel = yv::makeLabel(plainLabelLook, {.font = UIFont::systemFontOfSize(15),
                                                .color = colorFromHexString("#b54a4f"),
                                                .frame = CGRectMake(20, kIssueLineY, 150, 22)});
    content->addSubview(issueLabel);
    timeLabel = yv::makeLabel(plainLabelLook, {.font = UIFont::systemFontOfSize(13),
                                               .color = colorFromHexString("#666666"),
                                               .frame = CGRectMake(180, kIssueLineY, 120, 22)});
    timeLabel->setTextAlignment(NSTextAlignment::Right);
    content->addSubview(timeLabel);

    for (int i = 0; i < 4; ++i) {
        auto control = UIButton::buttonWithType(UIButtonType::Custom);
        control->setFrame(kSlots[i]);
        control->setTag(kFirstArticleTag + i);
        control->setBackgroundColor(UIColor::clearColor());
        articleControls[i] = control;
    }
    firstLabel = yv::makeLabel(plainLabelLook, {.font = UIFont::systemFontOfSize(17),
                                                .color = colorFromHexString("#333333"),
                                                .frame = CGRectMake(10, 0, 280, 40)});
    articleControls[0]->addSubview(firstLabel);
    secondLabel = resizingLabel(CGRectMake(10, 0, 105, 43));
    articleControls[1]->addSubview(secondLabel);
    thirdBigLabel = yv::makeLabel(plainLabelLook, {.font = UIFont::systemFontOfSize(30),
                                                   .color = colorFromHexString("#b54a4f"),
                                                   .frame = CGRectMake(4, 20, 30, 45)});
    articleControls[2]->addSubview(thirdBigLabel);
    thirdLabel = resizingLabel(CGRectMake(34, 0, 112, 43));
    articleControls[2]->addSubview(thirdLabel);
    fourthLabel = resizingLabel(CGRectMake(10, 0, 280, 44));
    articleControls[3]->addSubview(fourthLabel);
    for (auto& control : articleControls) content->addSubview(control);
}

void YVDailyViewCell::clear() {
    item1 = item2 = item3 = item4 = nullptr;
    rememberFirstTitle = rememberSecondTitle = rememberThirdTitle = rememberFourthTitle = std::nullopt;
    for (auto* label : {firstLabel.get(), thirdBigLabel.get(), static_cast<UILabel*>(secondLabel.get()),
                        static_cast<UILabel*>(thirdLabel.get()), static_cast<UILabel*>(fourthLabel.get())})
        label->setText("");
}

void YVDailyViewCell::initDaily(const std::shared_ptr<YVDailyObject>& daily) {
    // The table makes cells by construction, before the cell has an owner to be the target; the
    // first fill connects the controls (a repeated connection is kept once).
    for (auto& control : articleControls)
        control->addTarget(self<YVDailyViewCell>(), &YVDailyViewCell::dailyClick, UIControlEventTouchUpInside);
    clear();
    if (!daily) return;
    issueStr = daily->issue;
    const std::string week = YVDateFormatter::getWeekString(daily->time);
    const std::string shortDate = daily->time ? YVDateFormatter::dailyStringFromDate(*daily->time) : "";

    std::shared_ptr<YVInnerDailyObject>* slots[4] = {&item1, &item2, &item3, &item4};
    for (size_t i = 0; i < daily->item.size() && i < 4; ++i) *slots[i] = daily->item[i];
    auto titleOf = [](const std::shared_ptr<YVInnerDailyObject>& item) {
        return item ? item->title : std::optional<std::string>();
    };
    rememberFirstTitle = titleOf(item1);
    rememberSecondTitle = titleOf(item2);
    rememberThirdTitle = titleOf(item3);
    rememberFourthTitle = titleOf(item4);

    titleImage->setClipsToBounds(true);
    titleImage->setImageWithURL(daily->image, UIImage::imageNamed("dailyPlaceHolder.png"));
    issueLabel->setText(issueStr.value_or(shortDate));
    timeLabel->setText(week);
    firstLabel->setText(rememberFirstTitle.value_or(""));

    auto font17 = UIFont::systemFontOfSize(17);
    if (rememberSecondTitle) {
        secondLabel->initDataWithFixedHeightAndFixedWidthAndContentWithFont(43, 105, *rememberSecondTitle, font17);
        CGRect f = secondLabel->frame();
        f.origin.y = (85 - f.size.height) / 2;
        secondLabel->setFrame(f);
    }
    if (rememberThirdTitle) {
        const std::string& title = *rememberThirdTitle;
        const std::string first = YVIdiomInputView::firstCharacter(title);
        thirdBigLabel->setText(first);
        thirdLabel->initDataWithFixedHeightAndFixedWidthAndContentWithFont(43, 112, title.substr(first.size()), font17);
        CGRect f = thirdLabel->frame();
        f.origin.y = static_cast<float>((85.0f - static_cast<float>(f.size.height)) / 2.0f);
        thirdLabel->setFrame(f);
    }
    if (rememberFourthTitle) {
        fourthLabel->initDataWithFixedHeightAndFixedWidthAndContentWithFont(44, 280, *rememberFourthTitle,
                                                                            UIFont::systemFontOfSize(18));
        CGRect f = fourthLabel->frame();
        f.origin.y = (83 - f.size.height) / 2;
        fourthLabel->setFrame(f);
    }
}

void YVDailyViewCell::dailyClick(UIButton* sender) {
    if (!sender) return;
    const int64_t i = sender->tag() - kFirstArticleTag;
    const std::shared_ptr<YVInnerDailyObject> items[4] = {item1, item2, item3, item4};
    if (i < 0 || i >= 4 || !items[i]) return;
    nlohmann::json uris = nlohmann::json::array(), titles = nlohmann::json::array();
    const std::optional<std::string>* remembered[4] = {&rememberFirstTitle, &rememberSecondTitle, &rememberThirdTitle,
                                                       &rememberFourthTitle};
    for (int k = 0; k < 4 && items[k]; ++k) {
        uris.push_back(items[k]->uri.value_or(""));
        titles.push_back(remembered[k]->value_or(""));
    }
    nlohmann::json info = {{"uri", uris}, {"title", titles}, {"time", nlohmann::json::array({issueLabel->text()})}};
    NSNotificationCenter::defaultCenter().postNotificationName(kOpenNotification, NSNumber::numberWithInt(i), info);
}
