#include "Yovenaiphone/usercenter/YVUserGusetStatueView.h"

#include <cstdio>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVGreyNumberView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVLevelBadge.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr double kNumbersY = 300;
constexpr double kColumns[3][2] = {{0, 111}, {111, 93}, {204, 111}};

}  // namespace

std::shared_ptr<YVUserGusetStatueView> YVUserGusetStatueView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVUserGusetStatueView>(CGRectMake(0, 0, 320, 460));
}

YVUserGusetStatueView::YVUserGusetStatueView(yv::InterfaceFile file) : UIView(file.frame) {
    avatarBGImg = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 155));
    addSubview(avatarBGImg);
    avatarView = std::make_shared<UIView>(CGRectMake(120, 18, 80, 80));
    addSubview(avatarView);
    userAvatarImg = std::make_shared<YVImageView>(CGRectMake(125, 23, 70, 70));
    addSubview(userAvatarImg);
    userGenderImg = std::make_shared<UIImageView>(CGRectMake(182, 78, 15, 15));
    addSubview(userGenderImg);
    newUserNameLabel = std::make_shared<UILabel>(CGRectMake(20, 100, 280, 22));
    newUserNameLabel->setFont(UIFont::boldSystemFontOfSize(17));
    newUserNameLabel->setTextColor(UIColor::whiteColor());
    newUserNameLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(newUserNameLabel);
    userNameLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(20, 100, 280, 22));
    userNameLabel->setHidden(true);
    addSubview(userNameLabel);
    userLevelView = std::make_shared<UIView>(CGRectMake(140, 127, 40, 14));
    userLevelView->setBackgroundColor(colorFromHexString(kYVLevelGreen));
    userLevelView->layer()->setCornerRadius(7);
    addSubview(userLevelView);
    userLevelLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 40, 14));
    userLevelLabel->setTextColor(UIColor::whiteColor());
    userLevelView->addSubview(userLevelLabel);
    locationImg = std::make_shared<UIImageView>(CGRectMake(0, 0, 12, 16));
    locationImg->setImage(UIImage::imageNamed("locationIcon.png"));
    addSubview(locationImg);
    userLocationLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 20));
    addSubview(userLocationLabel);
    userIntroductionLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(37, 210, 245, 0));
    addSubview(userIntroductionLabel);
    userScoreNumberView = std::make_shared<YVGreyNumberView>(CGRectMake(0, kNumbersY, 0, 21));
    userAcceptRatioNumberView = std::make_shared<YVGreyNumberView>(CGRectMake(0, kNumbersY, 0, 21));
    userHelpedPeopleCountNumberView = std::make_shared<YVGreyNumberView>(CGRectMake(0, kNumbersY, 0, 21));
    addSubview(userScoreNumberView);
    addSubview(userAcceptRatioNumberView);
    addSubview(userHelpedPeopleCountNumberView);
    const yv::LabelOptions guestStatueCaptionLook{.font = UIFont::systemFontOfSize(13),
                                                  .color = colorFromHexString("#98a4b4"),
                                                  .alignment = NSTextAlignment::Center};
    positionLabel1 =
        yv::makeLabel(guestStatueCaptionLook,
                      {.text = "财富", .frame = CGRectMake(kColumns[0][0], kNumbersY + 26, kColumns[0][1], 16)});
    positionLabel2 =
        yv::makeLabel(guestStatueCaptionLook,
                      {.text = "采纳率", .frame = CGRectMake(kColumns[1][0], kNumbersY + 26, kColumns[1][1], 16)});
    positionLabel3 =
        yv::makeLabel(guestStatueCaptionLook,
                      {.text = "帮助人数", .frame = CGRectMake(kColumns[2][0], kNumbersY + 26, kColumns[2][1], 16)});
    addSubview(positionLabel1);
    addSubview(positionLabel2);
    addSubview(positionLabel3);
    bottomView = std::make_shared<UIView>(CGRectMake(0, 400, 320, 20));
    addSubview(bottomView);
}

std::string YVUserGusetStatueView::acceptRatio(const std::optional<std::string>& best,
                                               const std::optional<std::string>& answers) {
    const double b = best ? std::strtod(best->c_str(), nullptr) : 0;
    const double a = answers ? std::strtod(answers->c_str(), nullptr) : 0;
    const double ratio = b != 0 && a != 0 ? b / a : 0;
    if (ratio == 0) return "0%";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f%%", ratio * 100);
    return buf;
}

void YVUserGusetStatueView::placeNumber(YVGreyNumberView& view, const std::string& text, double columnX,
                                        double columnWidth) {
    view.setNumber(text);
    CGRect f = view.frame();
    view.setFrame(CGRectMake(columnX + (columnWidth - f.size.width) / 2, f.origin.y, f.size.width, f.size.height));
}

void YVUserGusetStatueView::initWithUserObject(const std::shared_ptr<YVUserObject>& user) {
    if (!user) return;
    const bool tall = YVGuestStatueViewController::isTallScreen();
    setBackgroundColor(colorFromHexString("#f1f1f1"));
    avatarBGImg->setImage(UIImage::imageNamed("userDefaultBg"));
    avatarBGImg->setFrame(CGRectMake(0, 0, 320, tall ? 155 : 130));

    userAvatarImg->layer()->setCornerRadius(userAvatarImg->frame().size.width / 2);
    userAvatarImg->setClipsToBounds(true);
    userAvatarImg->setImageWithURL(user->photo, UIImage::imageNamed("defaultAvatarLarge.png"));

    if (user->gender == "男") {
        userGenderImg->setImage(UIImage::imageNamed("male"));
        userGenderImg->setHidden(false);
    } else if (user->gender == "女") {
        userGenderImg->setImage(UIImage::imageNamed("female"));
        userGenderImg->setHidden(false);
    } else {
        userGenderImg->setHidden(true);
    }

    newUserNameLabel->setText(user->name.value_or(""));

    if (user->level) {
        userLevelLabel->setText("LV" + *user->level);
        userLevelLabel->setTextAlignment(NSTextAlignment::Center);
        userLevelLabel->setFont(UIFont::boldSystemFontOfSize(10));
        userLevelLabel->setHidden(false);
        userLevelView->setHidden(false);
    } else {
        userLevelLabel->setHidden(true);
        userLevelView->setHidden(true);
    }

    if (user->location && !user->location->empty()) {
        userLocationLabel->setFont(UIFont::systemFontOfSize(14));
        userLocationLabel->initDataWithFixedHeightAndContentWithFont(20, *user->location, UIFont::systemFontOfSize(14));
        userLocationLabel->setTextColor(colorFromHexString("#98a4b4"));
        const CGRect icon = locationImg->frame();
        const CGRect label = userLocationLabel->frame();
        const CGRect name = userNameLabel->frame();
        const double x = (320 - (icon.size.width + 6 + label.size.width)) / 2;
        const double y = name.origin.y + name.size.height + 60;
        locationImg->setFrame(CGRectMake(x, y, icon.size.width, icon.size.height));
        userLocationLabel->setFrame(CGRectMake(x + icon.size.width + 3, y + (icon.size.height - label.size.height) / 2,
                                               label.size.width, label.size.height));
        locationImg->setHidden(false);
        userLocationLabel->setHidden(false);
    } else {
        locationImg->setHidden(true);
        userLocationLabel->setHidden(true);
    }

    userIntroductionLabel->setFont(UIFont::systemFontOfSize(17));
    userIntroductionLabel->setTextColor(colorWithRGBHex(0x666666));
    userIntroductionLabel->setNumberOfLines(0);
    userIntroductionLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    userIntroductionLabel->initGDataWithFixedHeightAndFixedWidthAndContentWithFont(
        80, 245, user->introduction.value_or(kNoIntroduction), UIFont::systemFontOfSize(17));
    const CGRect intro = userIntroductionLabel->frame();
    userIntroductionLabel->setFrame(
        CGRectMake((320 - intro.size.width) / 2, intro.origin.y, intro.size.width, std::min(intro.size.height, 80.0)));

    scoreText = std::to_string(user->score);
    acceptRatioText = user->stats ? acceptRatio(user->stats->numOfBestAnswers, user->stats->numOfAnswers) : "0%";
    helpedPeopleText = user->stats ? user->stats->numOfHelpedPeople.value_or("") : "";
    placeNumber(*userScoreNumberView, scoreText, kColumns[0][0], kColumns[0][1]);
    placeNumber(*userAcceptRatioNumberView, acceptRatioText, kColumns[1][0], kColumns[1][1]);
    placeNumber(*userHelpedPeopleCountNumberView, helpedPeopleText, kColumns[2][0], kColumns[2][1]);

    const CGRect app = UIScreen::mainScreen()->applicationFrame();
    const CGRect b = bottomView->frame();
    bottomView->setFrame(
        CGRectMake(b.origin.x, app.origin.y + app.size.height - 44 - b.size.height, b.size.width, b.size.height));
}
