/*
 * Creates the cell's subviews once and restacks them each time a question is filled in. The
 * constructor places the parts, awakeFromNib connects the tap, and initData can then run again and
 * again on the same cell. tempLastItemY carries the layout: it holds the bottom edge of what has
 * been placed so far, each present part moves it down, and its last value gives the cell height.
 * initData also keeps the asker's id and the anonymous flag, which avatarClick reads later, so a
 * tap always concerns the question filled in last.
 */
#include "Yovenaiphone/answertab/YVDadaQuesetionContentCell.h"

#include <algorithm>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// Drops plain spaces only; tabs and full-width blanks stay. std::remove moves the kept characters
// forward and erase cuts the leftover tail, so "a b c" becomes "abc".
std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}
}  // namespace

std::shared_ptr<YVDadaQuesetionContentCell> YVDadaQuesetionContentCell::loadFromInterfaceFile(
    const std::string& reuseIdentifier) {
    // The height of 120 only lasts until initData replaces it; the width of 320 is kept.
    return yv::loadFromInterfaceFile<YVDadaQuesetionContentCell>(CGRectMake(0, 0, 320, 120), reuseIdentifier);
}

// The interface file's layout: the name label's bottom lies at 35, the place view is 14 points
// high, so the list's own height estimate agrees with what the cell lays out.
YVDadaQuesetionContentCell::YVDadaQuesetionContentCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    UIView& c = *contentView();
    newUserAvatar = std::make_shared<YVImageView>(CGRectMake(12, 13, 28, 28));
    c.addSubview(newUserAvatar);
    userNameLabel = std::make_shared<UILabel>(CGRectMake(50, 15, 150, 20));
    userNameLabel->setFont(UIFont::systemFontOfSize(14));
    c.addSubview(userNameLabel);
    nameButton = UIButton::buttonWithType(UIButtonType::Custom);
    c.addSubview(nameButton);
    // Ends at 185 + 120 = 305, the same right edge as the title's 50 + 255.
    timeLabel = std::make_shared<UILabel>(CGRectMake(185, 15, 120, 20));
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextAlignment(NSTextAlignment::Right);
    c.addSubview(timeLabel);
    seperateLineView = std::make_shared<UIView>(CGRectMake(0, 0, 320, 0.5));
    c.addSubview(seperateLineView);
    questionTitle = std::make_shared<YVAutoResizeLabel>(CGRectMake(50, 45, kTitleWidth, 20));
    c.addSubview(questionTitle);
    // The y of 0 here, as for the place and reward views, is provisional: initData sets it once
    // the height of the parts above is known.
    imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(50, 0, kTitleWidth, kPicturesHeight));
    c.addSubview(imageArrayView);
    positionView = std::make_shared<UIView>(CGRectMake(50, 0, kTitleWidth, 14));
    auto pin = std::make_shared<UIImageView>(CGRectMake(0, 1, 9, 12));
    pin->setImage(UIImage::imageNamed("questionPlace.png"));
    positionView->addSubview(pin);
    positionLabel = std::make_shared<UILabel>(CGRectMake(13, 0, kTitleWidth - 13, 14));
    positionLabel->setFont(UIFont::systemFontOfSize(12));
    positionView->addSubview(positionLabel);
    c.addSubview(positionView);
    rewardViewNew = std::make_shared<UIImageView>(CGRectMake(50, 0, 0, 0));
    c.addSubview(rewardViewNew);
}

// The constructor leaves the button without an action, so a cell that skips this call ignores taps
// on the name.
void YVDadaQuesetionContentCell::awakeFromNib() {
    nameButton->addTarget(self<YVDadaQuesetionContentCell>(), &YVDadaQuesetionContentCell::avatarClick,
                          UIControlEventTouchUpInside);
}

// Zero, negative and unlisted scores all end without a name: 20 gives "score20.png", 15 gives
// nothing.
std::optional<std::string> YVDadaQuesetionContentCell::offerScoreImageName(int64_t score) {
    if (score == 0) return std::nullopt;
    const std::string text = std::to_string(score);
    for (const char* known : {"5", "10", "20", "50", "100"})
        if (text == known) return "score" + text + ".png";
    return std::nullopt;
}

std::string YVDadaQuesetionContentCell::placeText(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at every single blank, so two blanks in a row yield an empty part: "a  b" becomes
    // "a", "" and "b", and the text shown is "a ". The last part is pushed before the loop ends,
    // so parts is never empty.
    while (true) {
        const size_t blank = name.find(' ', start);
        parts.push_back(name.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    std::string text = parts.size() >= 2 ? parts[0] + " " + parts[1] : name;
    // The limit applies after the two parts are joined and counts UTF-16 units, not bytes. A text
    // of 16 units stays whole; one of 17 keeps 16 and gains the dots.
    if (yv::Text::utf16Length(text) > kPlaceMaxLength) text = yv::Text::utf16Prefix(text, kPlaceMaxLength) + "...";
    return text;
}

// A null question leaves the cell as it was, earlier content included. Otherwise every optional
// part is explicitly shown or hidden, and the name colour is set back before the anonymous case
// changes it, because a reused cell still carries the previous question's state.
void YVDadaQuesetionContentCell::initData(const std::shared_ptr<YVNearlyQuestionObject>& question) {
    if (!question) return;
    tempLastItemY = 0;
    userNameLabel->setTextColor(colorFromHexString("#0c82da"));
    seperateLineView->setBackgroundColor(colorFromHexString("#c8c8c8"));
    positionLabel->setTextColor(colorFromHexString("#98a4b4"));
    timeLabel->setTextColor(colorFromHexString("#98a4b4"));

    auto user = question->user;
    userIDStr = user && user->dataID ? *user->dataID : std::string();
    judgeAnonymous = question->anonymous;
    const double avatarWidth = newUserAvatar->frame().size.width;
    // Half the width turns the square avatar into a circle (28 wide, radius 14); without the
    // clipping below, the picture's corners would still show.
    newUserAvatar->layer()->setCornerRadius(avatarWidth / 2);
    newUserAvatar->setClipsToBounds(true);
    if (judgeAnonymous) {
        newUserAvatar->setImage(UIImage::imageNamed("anonymousAvatar.png"));
        userNameLabel->setText(kAnonymousName);
        userNameLabel->setTextColor(colorFromHexString("#98a4b4"));
    } else {
        // A missing user is tolerated: there is no picture address, only the placeholder, and the
        // name is empty.
        newUserAvatar->setImageWithURL(user ? user->photo : std::nullopt, UIImage::imageNamed("imgPlaceHolder.png"));
        userNameLabel->setText(withoutBlanks(user ? user->nickname.value_or("") : std::string()));
    }
    // The button has no frame until now; it takes the name label's, so the tap area follows the
    // label.
    nameButton->setFrame(userNameLabel->frame());
    tempLastItemY = userNameLabel->frame().origin.y + userNameLabel->frame().size.height;

    timeLabel->setText("回答" + question->numOfAnswers.value_or("") + " | " +
                       YVDateFormatter::getTimeString(question->time));
    timeLabel->setBackgroundColor(UIColor::clearColor());

    questionTitle->setTextColor(colorWithRGBHex(0x333333));
    questionTitle->initDataWithFixedWidthAndContentWithFont(kTitleWidth, question->title.value_or(""),
                                                            UIFont::systemFontOfSize(kTitleFontSize));
    tempLastItemY += kGap;
    // The frame is read after the text is set, so a height the label takes from its text is
    // counted. Its x and width also serve the pictures below.
    CGRect t = questionTitle->frame();
    t.origin.y = tempLastItemY;
    questionTitle->setFrame(t);
    tempLastItemY += t.size.height;

    if (!question->image.empty()) {
        tempLastItemY += kGap;
        imageArrayView->setFrame(CGRectMake(t.origin.x, tempLastItemY, t.size.width, kPicturesHeight));
        tempLastItemY += kPicturesHeight;
        imageArrayView->initData(question->image);
        imageArrayView->setHidden(false);
    } else {
        imageArrayView->setHidden(true);
    }

    if (question->location) {
        positionLabel->setText(placeText(question->location->name.value_or("")));
        tempLastItemY += kGap;
        CGRect p = positionView->frame();
        p.origin.y = tempLastItemY;
        positionView->setFrame(p);
        tempLastItemY += p.size.height;
        positionView->setHidden(false);
    } else {
        positionView->setHidden(true);
    }

    // A score that is present but has no badge, such as "0" or text that atoll reads as 0, still
    // adds the gap, with a view of zero size.
    if (question->score) {
        tempLastItemY += kGap;
        const auto name = offerScoreImageName(std::atoll(question->score->c_str()));
        auto badge = name ? UIImage::imageNamed(*name) : nullptr;
        const CGSize size = badge ? badge->size() : CGSizeMake(0, 0);
        rewardViewNew->setImage(badge);
        rewardViewNew->setFrame(CGRectMake(t.origin.x, tempLastItemY, size.width, size.height));
        tempLastItemY += size.height;
        rewardViewNew->setHidden(false);
    } else {
        rewardViewNew->setHidden(true);
    }

    // With a title 20 high, pictures and a place, the sum runs 35 + 10 + 20 + 10 + 40 + 10 + 14 =
    // 139, and the cell becomes 154 high.
    const CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY + kBottom));
}

void YVDadaQuesetionContentCell::avatarClick() {
    // userIDStr is filled in for anonymous questions too, so this check alone keeps the asker's id
    // from being posted.
    if (judgeAnonymous) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userIDStr));
}
