/*
 * Shows one question as a block and sizes itself to fit, working down a running y position,
 * tempLastItemY. The constructor makes the lasting subviews, awakeFromNib connects the buttons,
 * and initData fills and places name, text, pictures, reward, place, time and divider in that
 * order, so where a section lands depends on those before it. Parts that vary with the question
 * are removed and made anew, which lets initData run repeatedly on one view. It also stores the
 * id, flags and coordinates that the tap handlers later post as notifications.
 */
#include "Yovenaiphone/detail/YVMutipleHeadTitleView.h"

#include <cmath>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVLevelBadge.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVMutipleHeadTitleView> YVMutipleHeadTitleView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMutipleHeadTitleView>(CGRectMake(0, 0, 320, 120));
}

// The place and time views get a provisional y of 0, and the name button gets no frame at all.
// Their real positions depend on the question, so they are set in initData.
YVMutipleHeadTitleView::YVMutipleHeadTitleView(yv::InterfaceFile file) : UIView(file.frame) {
    userAvatar = std::make_shared<YVSinglePeople>(CGRectMake(15, 13, 35, 35));
    addSubview(userAvatar);
    avatarBtn = UIButton::buttonWithType(UIButtonType::Custom);
    avatarBtn->setFrame(CGRectMake(15, 13, 35, 35));
    avatarBtn->setAccessibilityLabel("头像");
    addSubview(avatarBtn);
    userName = std::make_shared<YVAutoResizeLabel>(CGRectMake(57, 16, 170, 20));
    addSubview(userName);
    nameBtn = UIButton::buttonWithType(UIButtonType::Custom);
    addSubview(nameBtn);
    levelBG = std::make_shared<UIImageView>(CGRectMake(232, 19, 32, 14));
    levelBG->setBackgroundColor(colorFromHexString(kYVLevelGreen));
    addSubview(levelBG);
    // Same frame as levelBG and added after it, so the white text lies on top of the green.
    levelLabel = std::make_shared<UILabel>(CGRectMake(232, 19, 32, 14));
    levelLabel->setFont(UIFont::systemFontOfSize(10));
    levelLabel->setTextColor(UIColor::whiteColor());
    levelLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(levelLabel);

    // Pin, label and button use positionView's own coordinates, so initData can move or remove the
    // place as one piece. The button is added last, to lie above the other two and take taps over
    // the full 220 by 16.
    positionView = std::make_shared<UIView>(CGRectMake(57, 0, 220, 16));
    auto pin = std::make_shared<UIImageView>(CGRectMake(0, 2, 10, 12));
    pin->setImage(UIImage::imageNamed("questionPlace.png"));
    positionView->addSubview(pin);
    positionLabel = std::make_shared<UILabel>(CGRectMake(14, 0, 206, 16));
    positionLabel->setFont(UIFont::systemFontOfSize(12));
    positionView->addSubview(positionLabel);
    positionBtn = UIButton::buttonWithType(UIButtonType::Custom);
    positionBtn->setFrame(CGRectMake(0, 0, 220, 16));
    positionView->addSubview(positionBtn);
    addSubview(positionView);

    timeLabel = std::make_shared<UILabel>(CGRectMake(57, 0, 150, 14));
    timeLabel->setFont(UIFont::systemFontOfSize(11));
    addSubview(timeLabel);
}

// Has to run after construction, as the buttons must exist, and before taps can have an effect.
// Avatar and name share one handler, so the rule about whose page may be opened stands in one
// place.
void YVMutipleHeadTitleView::awakeFromNib() {
    auto me = self<YVMutipleHeadTitleView>();
    avatarBtn->addTarget(me, &YVMutipleHeadTitleView::avatarClick, UIControlEventTouchUpInside);
    nameBtn->addTarget(me, &YVMutipleHeadTitleView::avatarClick, UIControlEventTouchUpInside);
    positionBtn->addTarget(me, &YVMutipleHeadTitleView::locationBtn, UIControlEventTouchUpInside);
}

// Compares the amount as text with the list of known badges: 20 gives "score20.png", while 15 or a
// negative amount gives none.
std::optional<std::string> YVMutipleHeadTitleView::offerScoreImageName(int32_t points) {
    if (points == 0) return std::nullopt;
    std::string text = std::to_string(points);
    for (const char* known : {"5", "10", "20", "50", "100"})
        if (text == known) return "score" + text + ".png";
    return std::nullopt;
}

// An unset name counts as empty. "a b c" becomes "a b"; two blanks in a row make an empty part
// between them, so "a  b" keeps just "a" and a blank.
std::string YVMutipleHeadTitleView::placeText(const std::optional<std::string>& name) {
    std::string place = name.value_or("");
    // Split at single blanks, as a text split by " " gives its parts.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = place.find(' ', start)) != std::string::npos; start = at + 1)
        parts.push_back(place.substr(start, at - start));
    // Adds what follows the last blank, even if that is empty, so parts has at least one entry.
    parts.push_back(place.substr(start));
    if (parts.size() >= 2) place = parts[0] + " " + parts[1];
    return yv::cutText(place, kPlaceUnits, kPlaceUnits, "...");
}

void YVMutipleHeadTitleView::initData(const std::shared_ptr<YVQuestionDetail>& q) {
    // A null question leaves the earlier content, ids and height as they were.
    if (!q) return;
    // These three outlive the call because avatarClick runs later, without the question at hand. A
    // missing user or id becomes empty text.
    avatarSelf = q->mine;
    judgeAnonymous = q->anonymous;
    userID = q->user && q->user->dataID ? *q->user->dataID : std::string();

    std::string place = placeText(q->location ? q->location->name : std::nullopt);
    // A new object for each call, so a location already posted is not altered by the next
    // question. The coordinates are copied even when the place itself ends up hidden further down.
    locationRemember = std::make_shared<YVLocationObject>();
    if (q->location) {
        locationRemember->latitude = q->location->latitude;
        locationRemember->longitude = q->location->longitude;
    }

    // Avatar.
    if (q->anonymous && !q->mine)
        userAvatar->initAnonymousimData();
    else
        userAvatar->initData(q->user);
    // The size is read back after filling and kept; just the origin is pinned to 15, 13.
    CGRect a = userAvatar->frame();
    userAvatar->setFrame(CGRectMake(15, 13, a.size.width, a.size.height));

    // Level.
    const bool hasLevel = q->user && q->user->level && !q->user->level->empty();
    // The user's own question shows the badge even when anonymous or without a level: level "3"
    // gives "LV3", an unset one plain "LV". For other askers the badge needs a level and a
    // question that is not anonymous.
    const bool showLevel = q->mine || (hasLevel && !q->anonymous);
    levelLabel->setText(showLevel ? "LV" + (q->user ? q->user->level.value_or("") : std::string()) : std::string());
    levelLabel->setHidden(!showLevel);
    levelBG->setHidden(!showLevel);

    // Name.
    CGRect n = userName->frame();
    userName->setFrame(CGRectMake(n.origin.x, 16, n.size.width, n.size.height));
    userName->setTextColor(colorFromHexString("#0c82da"));
    // The marker from an earlier question goes first, since the new one may not need it or may
    // need it at another x.
    if (anonymousIcon) anonymousIcon->removeFromSuperview();
    anonymousIcon = nullptr;
    if (q->mine) {
        // The user's own name comes from the login manager rather than from q->user, and is empty
        // text when there is no user object.
        auto me = YVLoginManager::sharedLoginManager()->userObject;
        userName->initDataWithNormalLabelWithContentWidth(me && me->name ? *me->name : std::string());
        if (q->anonymous) {
            n = userName->frame();
            double textWidth = yv::oneLineTextWidth(userName->text(), userName->font());
            anonymousIcon = std::make_shared<UIImageView>(UIImage::imageNamed("iconAnonymous.png"));
            CGRect i = anonymousIcon->frame();
            // Sits 9 points after the visible end of the name. The smaller of text and label width
            // is used, so a name too long for its label does not push the icon further out. With
            // the name at x 57 and text 60 wide, the icon starts at 126.
            anonymousIcon->setFrame(CGRectMake(n.origin.x + std::min(textWidth, n.size.width) + 9, n.origin.y + 3,
                                               i.size.width, i.size.height));
            addSubview(anonymousIcon);
        }
        userName->setTextColor(colorFromHexString("#98a4b4"));
    } else if (q->anonymous) {
        userName->initDataWithNormalLabelWithContentWidth("匿名用户");
        userName->setTextColor(colorFromHexString("#98a4b4"));
    } else {
        userName->initDataWithNormalLabelWithContentWidth(q->user ? q->user->nickname.value_or("") : std::string());
        userName->setTextColor(colorFromHexString("#0c82da"));
    }
    // Follows the text assignment above so that the tap area and the start of the layout use the
    // name's final frame. A name 20 high puts tempLastItemY at 36.
    nameBtn->setFrame(userName->frame());
    tempLastItemY = static_cast<float>(16 + userName->frame().size.height);

    // Text.
    std::string title = q->title.value_or(""), content = q->content.value_or("");
    // Without content the break is left out too, so the title does not gain an empty last line.
    std::string text = content.empty() ? title : title + "\n" + content;
    if (contentTextView) contentTextView->removeFromSuperview();
    contentTextView = std::make_shared<YVContentTextView>(CGRectMake(0, 0, 250, 50));
    contentTextView->initDataWithFixedWidthWithContentWithFont(250, text, UIFont::systemFontOfSize(16.5));
    contentTextView->setTextColor(colorFromHexString("#333333"));
    contentTextView->setTextAlignment(NSTextAlignment::Left);
    // The text box is pulled up by 1.5 and later counted 10 shorter than it is, which draws the
    // next section closer. From 36 it starts at 34.5, and a box 60 high moves the position on to
    // 84.5.
    tempLastItemY -= 1.5F;
    CGRect t = contentTextView->frame();
    contentTextView->setFrame(CGRectMake(userName->frame().origin.x, tempLastItemY, t.size.width, t.size.height));
    tempLastItemY += static_cast<float>(t.size.height - 10);
    addSubview(contentTextView);

    // Pictures: the data just posted, else the service's picture ids.
    if (imageArrayView) imageArrayView->removeFromSuperview();
    imageArrayView = nullptr;
    // The two sources exclude each other: a fake question shows pictures from fakeImageDatas or
    // none, even if it also carries picture ids.
    const bool fakePictures = q->fake && !q->fakeImageDatas.empty();
    const bool servicePictures = !q->fake && q->hasImage();
    if (fakePictures || servicePictures) {
        tempLastItemY += 7;
        imageArrayView = std::make_shared<YVImageArrayView>(
            CGRectMake(userName->frame().origin.x, tempLastItemY, contentTextView->frame().size.width, 40));
        tempLastItemY += 40;
        if (fakePictures)
            imageArrayView->initFakeData(q->fakeImageDatas);
        else
            imageArrayView->initData(q->image);
        addSubview(imageArrayView);
    }

    // Reward.
    if (rewardView) rewardView->removeFromSuperview();
    rewardView = nullptr;
    if (q->hasScore()) {
        tempLastItemY += 10;
        // Text that is not a number parses as 0 and so has no badge. The view is still made in
        // that case, and the place below then lines up with it.
        auto name = offerScoreImageName(static_cast<int32_t>(std::strtol(q->score->c_str(), nullptr, 10)));
        rewardView = std::make_shared<UIImageView>(name ? UIImage::imageNamed(*name) : nullptr);
        CGRect r = rewardView->frame();
        rewardView->setFrame(CGRectMake(userName->frame().origin.x + 2, tempLastItemY, r.size.width, r.size.height));
        tempLastItemY += static_cast<float>(r.size.height);
        addSubview(rewardView);
    }

    // Place.
    if (!q->hasLocation() || (q->location->judgeHide && *q->location->judgeHide == "true")) {
        // The member still holds the view after removal, so a later question can add it again.
        positionView->removeFromSuperview();
    } else {
        if (!positionView->superview()) addSubview(positionView);
        positionLabel->setText(place);
        positionLabel->setTextColor(colorFromHexString("#8591a0"));
        CGRect p = positionView->frame();
        if (rewardView) {
            CGRect r = rewardView->frame();
            // Shares the reward's line, so tempLastItemY stays as it is. A badge at x 59 and 30
            // wide puts the place at x 98.
            positionView->setFrame(
                CGRectMake(r.origin.x + r.size.width + 9, r.origin.y - 1, p.size.width, p.size.height));
        } else {
            positionView->setFrame(CGRectMake(57, tempLastItemY + 12, p.size.width, p.size.height));
            // On a line of its own the place takes the gap of 12 plus the label's height of 16, so
            // the position moves on by 28.
            tempLastItemY += static_cast<float>(positionLabel->frame().size.height + 12);
        }
    }

    // Time.
    if (!q->time) {
        // A hidden time takes no height, but the label keeps its x, which the divider below still
        // reads.
        timeLabel->setHidden(true);
    } else {
        timeLabel->setHidden(false);
        timeLabel->setText(YVDateFormatter::getTimeString(q->time));
        timeLabel->setBackgroundColor(UIColor::clearColor());
        timeLabel->setTextColor(colorFromHexString("#bec2c7"));
        tempLastItemY += 6;
        CGRect tl = timeLabel->frame();
        timeLabel->setFrame(CGRectMake(tl.origin.x, tempLastItemY, tl.size.width, tl.size.height));
        tempLastItemY += static_cast<float>(tl.size.height);
    }

    // Supplement divider.
    if (supplementDivider) supplementDivider->removeFromSuperview();
    supplementDivider = nullptr;
    CGRect f = frame();
    if (q->hasSupplement()) {
        double x = timeLabel->frame().origin.x;
        // Leaves 15 points free at the right of the 320 wide block: from x 57 the width is 248.
        double width = std::trunc(320 - x - 15);
        supplementDivider = std::make_shared<UIImageView>(CGRectMake(x, 0, width, 17));
        supplementDivider->setImage(UIImage::imageNamed("supplementQuestionLine.png"));
        tempLastItemY += 6;
        supplementDivider->setFrame(CGRectMake(x, tempLastItemY, width, 17));
        // Counts half of the divider's 17 points, so the view ends at the divider's middle and its
        // lower half hangs below. From 200 the divider starts at 206 and the view is 214.5 high.
        tempLastItemY += 17 - 8.5F;
        auto label = std::make_shared<UILabel>(CGRectMake(0, 0, width, 17));
        label->setText("以下为补充内容");
        label->setTextAlignment(NSTextAlignment::Center);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(UIColor::colorWithRed(152 / 255.0, 152 / 255.0, 152 / 255.0, 1));
        label->setFont(UIFont::systemFontOfSize(10));
        supplementDivider->addSubview(label);
        addSubview(supplementDivider);
        setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY));
    } else {
        // With no divider the block closes with 12 points of space. In both branches origin and
        // width are kept and just the height follows the content.
        setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY + 12));
    }
    setBackgroundColor(UIColor::clearColor());
}

void YVMutipleHeadTitleView::avatarClick() {
    // Keeps an anonymous asker's id from being sent out, and the user's own avatar from opening a
    // guest page.
    if (avatarSelf || judgeAnonymous) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userID));
}

void YVMutipleHeadTitleView::locationBtn() {
    // Sends the object made by the latest initData; before the first one it is null.
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoMapViewNotification, locationRemember);
}
