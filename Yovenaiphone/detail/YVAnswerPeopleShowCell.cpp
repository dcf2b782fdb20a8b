/*
 * Shows one answerer in a table row that is reused for different people. The constructor places
 * the views, awakeFromNib connects the avatar button, and initData fills everything from one
 * answer. initData also stores two flags and the user id, which avatarClick reads later to decide
 * whether a tap is announced and for whom. The cell knows nothing of the screen around it; a tap
 * leaves only as a notification.
 */
#include "Yovenaiphone/detail/YVAnswerPeopleShowCell.h"

#include <cstdio>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/widgets/YVLevelBadge.h"
#include "Yovenaiphone/widgets/YVSecondaryText.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// Use this rather than the bare constructor, which leaves the avatar button without a target. The
// target is added afterwards because no shared pointer to the cell exists while its constructor is
// still running.
std::shared_ptr<YVAnswerPeopleShowCell> YVAnswerPeopleShowCell::loadFromInterfaceFile() {
    auto cell =
        std::make_shared<YVAnswerPeopleShowCell>(yv::InterfaceFile{CGRectMake(0, 0, 320, 67)}, kReuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

YVAnswerPeopleShowCell::YVAnswerPeopleShowCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    selectionStyle = UITableViewCellSelectionStyle::None;
    UIView& c = *contentView();
    userAvatar = std::make_shared<YVSinglePeople>(CGRectMake(15, 16, 35, 35));
    c.addSubview(userAvatar);
    // Same frame as the avatar and added after it, so the button lies on top and receives the tap.
    avatarButton = UIButton::buttonWithType(UIButtonType::Custom);
    avatarButton->setFrame(CGRectMake(15, 16, 35, 35));
    avatarButton->setAccessibilityLabel("头像");
    c.addSubview(avatarButton);
    userName = std::make_shared<UILabel>(CGRectMake(60, 14, 150, 18));
    userName->setFont(UIFont::systemFontOfSize(15));
    // The layout's own colours (an anonymous name, the rate) in a grey that reads on white.
    userName->setTextColor(colorFromHexString(kYVSecondaryTextGrey));
    c.addSubview(userName);
    levelLabel = std::make_shared<UILabel>(CGRectMake(215, 15, 40, 16));
    levelLabel->setFont(UIFont::systemFontOfSize(11));
    levelLabel->setTextColor(colorFromHexString(kYVLevelGreen));
    c.addSubview(levelLabel);
    genderView = std::make_shared<UIImageView>(CGRectMake(60, 38, 12, 12));
    c.addSubview(genderView);
    ratioLabel = std::make_shared<UILabel>(CGRectMake(82, 36, 150, 16));
    ratioLabel->setFont(UIFont::systemFontOfSize(12));
    ratioLabel->setTextColor(colorFromHexString(kYVSecondaryTextGrey));
    c.addSubview(ratioLabel);
    endLine = std::make_shared<UIImageView>(CGRectMake(0, 66, 320, 1));
    endLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
    c.addSubview(endLine);
}

void YVAnswerPeopleShowCell::awakeFromNib() {
    avatarButton->addTarget(self<YVAnswerPeopleShowCell>(), &YVAnswerPeopleShowCell::avatarClick,
                            UIControlEventTouchUpInside);
}

// strtof reads the leading number and gives 0 for text without one. "3" of "4" gives 0.75 and so
// "采纳率 75%"; "1" of "3" gives "采纳率 33%". The result is not capped, so "5" of "4" reads 125%.
std::string YVAnswerPeopleShowCell::ratioText(const std::optional<std::string>& adopted,
                                              const std::optional<std::string>& answers) {
    // Read as single-precision numbers, as the counts' floatValue.
    float best = adopted ? std::strtof(adopted->c_str(), nullptr) : 0;
    float all = answers ? std::strtof(answers->c_str(), nullptr) : 0;
    // Testing both counts for 0 keeps the division from ever having a zero divisor.
    float rate = best != 0 && all != 0 ? best / all : 0;
    // Only an exact 0 ends here. A tiny rate such as 1 of 300 goes on and is rounded to 0% by the
    // format below.
    if (rate == 0) return "采纳率 0%";
    char buf[48];
    // The size limit cuts off the text of an absurdly large rate instead of writing past the
    // buffer.
    std::snprintf(buf, sizeof buf, "采纳率 %.0f%%", static_cast<double>(rate * 100.0F));
    return buf;
}

// Every branch sets both the shown and the hidden state, since a reused cell still carries the
// previous person's values. Keep that when adding a view. A null answer clears both flags and the
// id, and leaves the name and level texts empty.
void YVAnswerPeopleShowCell::initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer) {
    CGRect e = endLine->frame();
    endLine->setFrame({e.origin, {e.size.width, 0.5}});
    judgeAnonymous = answer && answer->anonymous;
    avatarSelf = answer && answer->mine;
    auto user = answer ? answer->user : nullptr;
    // Stored for a hidden answerer too; the flag check in avatarClick is what keeps it from being
    // posted.
    userIDStr = user && user->dataID ? *user->dataID : std::string();

    // Another user's anonymous answer keeps the answerer hidden: the service may still send the
    // counts, the level and the gender, which together would point at the person.
    const bool hidden = judgeAnonymous && !avatarSelf;
    if (hidden) {
        userAvatar->initAnonymousimData();
        userName->setText("热心网友");
        userName->setTextColor(colorFromHexString(kYVSecondaryTextGrey));
    } else {
        userAvatar->initData(user);
        userName->setText(user ? user->nickname.value_or("") : std::string());
        userName->setTextColor(colorFromHexString("#30a0d7"));
    }
    // A user without a level shows a bare "LV"; without a user the text is empty.
    levelLabel->setText(user && !hidden ? "LV" + user->level.value_or("") : std::string());
    levelLabel->setHidden(hidden);

    const bool hasGender = !hidden && user && user->gender.has_value();
    CGRect r = ratioLabel->frame();
    if (hasGender) {
        genderView->setImage(UIImage::imageNamed(*user->gender == "男" ? "maleGender" : "femaleGender"));
        genderView->setHidden(false);
        CGRect g = genderView->frame();
        // With the sign at 60 and 12 wide, the rate starts at 60 + 12 + 10 = 82. Without a sign it
        // starts at 90, so the position must be set in both branches.
        r.origin.x = g.origin.x + g.size.width + 10;
    } else {
        genderView->setHidden(true);
        r.origin.x = 90;
    }
    ratioLabel->setFrame(r);
    ratioLabel->setText(hidden || !user ? std::string() : ratioText(user->numOfBestAnswers, user->numOfAnswers));
    ratioLabel->setHidden(hidden);
}

void YVAnswerPeopleShowCell::avatarClick() {
    // Flags and id come from the last initData, so a reused cell answers for the person it shows
    // now.
    if (avatarSelf || judgeAnonymous) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userIDStr));
}
