/*
 * Builds a table cell for one question with its first answer and refills it whenever it is given a
 * row. loadFromNib hands the subviews to the content view, which keeps them alive; the cell holds
 * weak pointers and locks them before use. updateCellWithData works from the top down: the
 * measured answer height fixes where the lower line of name, time, avatar and agreements goes, and
 * also gives rowHeight. Set belongToQA before filling, because it changes the widths and so the
 * height. The answer stored by the last fill decides what a later tap reports.
 */
#include "Yovenaiphone/robot/YVQARecCell.h"

#include <algorithm>
#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVSecondaryText.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// Missing text counts as empty, and a null clip result also becomes "", so callers can pass the
// result straight to a label.
std::string clipped(const std::optional<std::string>& text, int64_t n) {
    auto clip = clipStringWithLength(text.value_or(""), n);
    return clip ? clip->string : "";
}

// Changes y, and x or width only when they are given; the height is left alone. Passing no x keeps
// the column set in loadFromNib, such as 10 for the avatar or 40 for the name.
void moveRecViewTo(UIView& view, std::optional<double> x, double y, std::optional<double> width = std::nullopt) {
    CGRect f = view.frame();
    if (x) f.origin.x = *x;
    f.origin.y = y;
    if (width) f.size.width = *width;
    view.setFrame(f);
}
}  // namespace

YVQARecCell::YVQARecCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

std::shared_ptr<YVQARecCell> YVQARecCell::loadFromNib() {
    auto cell = std::make_shared<YVQARecCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, 320, 120));
    UIView& content = *cell->contentView();
    content.setFrame(cell->bounds());
    const yv::LabelOptions labelLook{.background = UIColor::clearColor()};
    auto title = yv::makeLabel(labelLook, {.font = UIFont::systemFontOfSize(16.5),
                                           .color = colorWithRGBAHex(0x333333FF),
                                           .frame = CGRectMake(10, 10, 250, 20),
                                           .parent = &content});
    cell->titleLabel = title;
    auto answerText = std::make_shared<YVSpacingLabel>(CGRectMake(10, 38, kAnswerWidth, 20));
    answerText->setFont(UIFont::systemFontOfSize(14));
    answerText->setTextColor(colorWithRGBAHex(0x666666FF));
    // Zero means no line limit, so sizeThatFits can later return the height of the whole wrapped
    // answer.
    answerText->setNumberOfLines(0);
    answerText->setBackgroundColor(UIColor::clearColor());
    // The content view has to take the label here: the member below is weak, and the local pointer
    // ends with this function.
    content.addSubview(answerText);
    cell->answerLabel = answerText;
    auto avatar = std::make_shared<YVImageButton>(CGRectMake(10, 68, 24, 24));
    content.addSubview(avatar);
    avatar->setAccessibilityLabel("头像");
    cell->avatarBtn = avatar;
    cell->nameLabel = yv::makeLabel(labelLook, {.font = UIFont::systemFontOfSize(13),
                                                .color = colorWithRGBAHex(0x0C82DAFF),
                                                .frame = CGRectMake(40, 68, kNameMaxWidth, 24),
                                                .parent = &content});
    // The age and the agreements in a grey that reads on the row's white.
    cell->timeLabel = yv::makeLabel(labelLook, {.font = UIFont::systemFontOfSize(12),
                                                .color = colorFromHexString(kYVSecondaryTextGrey),
                                                .frame = CGRectMake(130, 68, 100, 24),
                                                .parent = &content});
    cell->agreeNumLabel = yv::makeLabel(labelLook, {.font = UIFont::systemFontOfSize(12),
                                                    .color = colorFromHexString(kYVSecondaryTextGrey),
                                                    .frame = CGRectMake(290, 72, 20, 16),
                                                    .parent = &content});
    auto agree = std::make_shared<UIImageView>(CGRectMake(270, 72, 14, 14));
    agree->setImage(UIImage::imageNamed("qaAgreeIcon.png"));
    content.addSubview(agree);
    cell->agreeImgView = agree;
    auto badge = std::make_shared<UIImageView>(CGRectMake(270, 0, 40, 20));
    badge->setImage(UIImage::imageNamed("qaRecommendGoodAnswer.png"));
    content.addSubview(badge);
    cell->qaRecImgView = badge;
    // Runs last because it locks the weak members assigned above; any that were still empty would
    // be skipped without their setup.
    cell->awakeFromNib();
    return cell;
}

void YVQARecCell::awakeFromNib() {
    if (auto avatar = avatarBtn.lock()) {
        // Half of the 24-point width gives a radius of 12, a full circle; the clipping below is
        // what cuts the picture to it.
        avatar->layer()->setCornerRadius(avatar->frame().size.width / 2);
        avatar->setClipsToBounds(true);
    }
    if (auto name = nameLabel.lock()) {
        name->addGestureRecognizer(
            std::make_shared<UITapGestureRecognizer>(self<YVQARecCell>(), &YVQARecCell::avatarClick));
        // Labels ignore touches by default, so the recognizer would never fire without this.
        name->setUserInteractionEnabled(true);
    }
    if (auto title = titleLabel.lock()) title->setFont(UIFont::systemFontOfSize(16.5));
    if (auto badge = qaRecImgView.lock()) badge->setHidden(true);
}

// Fills the cell and lays it out again. Positions are derived from one another, so the order
// matters: answer height first, then the name, then the time that follows the name.
void YVQARecCell::updateCellWithData(const std::shared_ptr<YVQANewQuestion>& question, const NSIndexPath& indexPath) {
    auto title = titleLabel.lock();
    auto text = answerLabel.lock();
    auto avatar = avatarBtn.lock();
    auto name = nameLabel.lock();
    auto time = timeLabel.lock();
    auto number = agreeNumLabel.lock();
    auto symbol = agreeImgView.lock();
    auto badge = qaRecImgView.lock();
    // If a subview is gone nothing is written, and answer and rowHeight keep their earlier values.
    if (!title || !text || !avatar || !name || !time || !number || !symbol || !badge) return;
    // A null question is shown as an empty one. The object is static so that the reference below
    // stays valid without a copy.
    static const YVQANewQuestion kNone;
    const YVQANewQuestion& q = question ? *question : kNone;

    title->setText(clipped(q.title, 17));
    // A title clipped to 17 needs about 281 points at 16.5: it runs as far as the answer below it,
    // and stops short of the good-answer badge only where the badge is shown.
    const bool badgeShown = indexPath.row == 0 && q.goodAnswer;
    CGRect tf = title->frame();
    // With the badge at x 270 and the title at 10, the title gets 270 - 10 - 10 = 250 points.
    // Without the badge it gets 290 in the answer card and 300 elsewhere.
    tf.size.width =
        badgeShown ? badge->frame().origin.x - 10 - tf.origin.x : (belongToQA ? kAnswerWidth - 10 : kAnswerWidth);
    title->setFrame(tf);
    // A reused cell keeps nothing of its last row: without answers the answer goes too.
    answer = q.answer.empty() ? nullptr : q.answer.front();
    // A question without answers says so where the answer would be, and shows no answerer.
    const std::string answerText = answer ? clipped(answer->content, 46) : kNoAnswerText;
    // The spacing label keeps its text when given an empty one; this cell must not.
    if (answerText.empty())
        text->UILabel::setText("");
    else
        text->setText(answerText);
    avatar->setHidden(!answer);
    // The answer keeps 10 points from the row's right edge, as from its left: in the answer card,
    // whose rows are 10 points narrower (`belongToQA`), it ran to the card's edge at 300.
    CGRect af = text->frame();
    af.size.width = belongToQA ? kAnswerWidth - 10 : kAnswerWidth;
    // Measured with the width just set, since the wrapping depends on it; the unlimited height
    // lets the text take what it needs.
    af.size.height = text->sizeThatFits({af.size.width, std::numeric_limits<double>::max()}).height;
    text->setFrame(af);
    // An answer 34 high starting at y 38 gives A = 34 and B = 72: name, time and avatar go to 82,
    // the agreements to 86, and rowHeight becomes 124.
    const double A = af.size.height;
    const double B = af.origin.y + A;

    if (answer && answer->anonymous) {
        name->setText("匿名用户");
        avatar->setImageWithURL(std::string("http://"), UIImage::imageNamed("anonymousAvatar.png"));
        // Uses the time label's grey instead of the blue, matching avatarClick, which does nothing
        // for an anonymous answer.
        name->setTextColor(time->textColor());
    } else {
        // Without an answer, or with an answer that has no user, the name is emptied and the
        // picture is given no address, just the default image.
        const auto user = answer ? answer->user : nullptr;
        name->setText(user ? clipped(user->nickname, 7) : "");
        avatar->setImageWithURL(user ? user->photo : std::nullopt, UIImage::imageNamed("defaultAvatarLarge.png"));
        // Has to be set again on this path, because a reused cell may still have the grey of an
        // anonymous answer.
        name->setTextColor(colorWithRGBAHex(0x0C82DAFF));
    }
    const double nameHeight = name->frame().size.height;
    // The natural width, limited to kNameMaxWidth: a name needing 50 points gets 50, one needing
    // 95 gets 82.
    const double nameWidth =
        std::min(kNameMaxWidth, name->sizeThatFits({std::numeric_limits<double>::max(), nameHeight}).width);
    moveRecViewTo(*name, std::nullopt, B + 10, nameWidth);

    time->setText(answer ? "|  " + YVDateFormatter::getTimeString(answer->time) : "");
    time->setTextAlignment(NSTextAlignment::Left);
    // Reads the name's frame, so the name must already be resized. A name 50 wide at x 40 puts the
    // time at 40 + 50 + 10 = 100.
    moveRecViewTo(*time, name->frame().origin.x + name->frame().size.width + 10, B + 10);

    avatar->addTarget(self<YVQARecCell>(), &YVQARecCell::avatarClick, UIControlEventTouchUpInside);
    moveRecViewTo(*avatar, std::nullopt, B + 10);

    const std::optional<std::string> agreements = answer ? answer->numOfAgreements : std::nullopt;
    // The count is text and is compared as text; a missing count and "0" both hide the symbol and
    // empty the number.
    const bool none = !agreements || *agreements == "0";
    number->setText(none ? "" : *agreements);
    symbol->setHidden(none);
    const double W = number->sizeThatFits({std::numeric_limits<double>::max(), number->frame().size.height}).width;
    // Works leftwards from the cell's right edge. In a cell 320 wide, a number 14 wide starts at
    // 296 and its symbol at 276; with belongToQA they start at 288 and 268.
    const double left = frame().size.width - 10 - W - (belongToQA ? 8 : 0);
    // Starting 4 points below the name centres the 16-point number on the 24-point line.
    moveRecViewTo(*number, left, B + 14, W);
    moveRecViewTo(*symbol, left - 20, B + 14);

    // The lower line ends at A + 72 (38 above the answer, a gap of 10, then 24), which leaves 18
    // points under it. Moving the answer or that line means changing this sum too.
    rowHeight = A + 90;
    badge->setHidden(!badgeShown);
}

// Acts on the answer of the last fill. An answer that is not anonymous but has no user still
// reaches the delegate, with no id.
void YVQARecCell::avatarClick() {
    if (!answer || answer->anonymous) return;
    if (auto d = delegate.lock()) d->avatarBtnClick(answer->user ? answer->user->dataID : std::nullopt);
}
