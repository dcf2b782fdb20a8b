/*
 * Shows the first answer of a community question and reports taps on it to the page. build()
 * creates the views once with placeholder content, and updateWithAnswer() then fills them,
 * measures the texts and moves the footer strip and the card's height to match. The question it
 * stores is what the tap handlers read later, so a tap refers to the question passed last. build()
 * has to run first, because the update writes to the views without checking them.
 */
#include "Yovenaiphone/robot/YVQAGoodAnswer.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// buildInfoView receives the address of this constant; at namespace scope it lives as long as the
// program, so the pointer cannot dangle.
constexpr YVQACardView::SourceMark kGoodAnswerMark{"qayovenalogo.png", "悠维社区", 7};

// Gives null for a missing question as well as for one with an empty answer list, so callers need
// a single test before they use the answer.
std::shared_ptr<YVQAAnswer> firstAnswer(const std::shared_ptr<YVQANewQuestion>& question) {
    return question && !question->answer.empty() ? question->answer.front() : nullptr;
}
}  // namespace

void YVQAGoodAnswer::build() {
    const double w = frame().size.width;
    auto me = self<YVQAGoodAnswer>();
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVQAGoodAnswer::seeMore));

    imgBtn = std::make_shared<YVImageButton>(CGRectMake(12, 13, 32, 32));
    imgBtn->setImage(UIImage::imageNamed("baikePlaceHolder.png"), UIControlStateNormal);
    imgBtn->setContentMode(UIViewContentMode::ScaleAspectFit);
    imgBtn->addTarget(me, &YVQAGoodAnswer::avatarClick, UIControlEventTouchUpInside);
    addSubview(imgBtn);

    infoLabel = std::make_shared<UILabel>(CGRectMake(54, 20, 200, 20));
    infoLabel->setFont(UIFont::systemFontOfSize(16));
    infoLabel->setTextColor(colorFromHexString("#0c82da"));
    infoLabel->setBackgroundColor(UIColor::clearColor());
    infoLabel->setText(" 推荐答案");
    // A UILabel ignores touches by default; without this the recognizer added next would not fire,
    // and a tap on the name would not reach avatarClick.
    infoLabel->setUserInteractionEnabled(true);
    infoLabel->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVQAGoodAnswer::avatarClick));
    addSubview(infoLabel);

    textLabel = std::make_shared<YVSpacingLabel>(CGRectMake(13, 50, 290, 100));
    textLabel->setTextColor(colorFromHexString("#333333"));
    textLabel->setBackgroundColor(UIColor::clearColor());
    textLabel->setNumberOfLines(0);
    addSubview(textLabel);

    // The strip's own label is the community's name; the card's infoLabel is the answerer's.
    auto nameLabel = infoLabel;
    buildInfoView(&kGoodAnswerMark, kArrowRight);
    // updateWithAnswer writes the answerer's name through infoLabel, so the pointer must lead back
    // to the card's own label before build() ends.
    infoLabel = nameLabel;

    auto badge = std::make_shared<UIImageView>(UIImage::imageNamed("qaGoodAnswer.png"));
    badge->setFrame(CGRectMake(w - 45, 0, 45, 45));
    addSubview(badge);
}

// The question is stored even when it has no answer; in that case the views and the height stay as
// they were, and avatarClick finds no answer and does nothing.
void YVQAGoodAnswer::updateWithAnswer(const std::shared_ptr<YVQANewQuestion>& q) {
    question = q;
    auto answer = firstAnswer(q);
    if (!answer) return;
    const bool anonymous = answer->anonymous;
    infoLabel->setText(anonymous ? std::string("匿名用户")
                                 : clipped(answer->user ? answer->user->nickname : std::nullopt, kNameLength));
    CGRect n = infoLabel->frame();
    // The very large width lets the name take its natural size on one line, and the label's tap
    // area shrinks or grows with it.
    n.size = infoLabel->sizeThatFits(CGSizeMake(1e6, n.size.height));
    infoLabel->setFrame(n);

    // Half the width as radius, 16 for the 32-point button, makes the avatar a circle once
    // clipping is on.
    imgBtn->layer()->setCornerRadius(imgBtn->frame().size.width / 2);
    imgBtn->setClipsToBounds(true);
    imgBtn->setImageWithURL(anonymous || !answer->user ? std::optional<std::string>("") : answer->user->photo,
                            UIImage::imageNamed("defaultAvatarLarge.png"));

    // The text must be set before it is measured: the width stays 290 and the height follows the
    // wrapped lines.
    textLabel->setText(clipped(answer->content, kTextLength));
    CGRect t = textLabel->frame();
    t.size.height = textLabel->sizeThatFits(CGSizeMake(t.size.width, 1e6)).height;
    textLabel->setFrame(t);

    CGRect i = infoView->frame();
    // With the text at y 50 and 60 high, the strip starts at 50 + 60 + 16 = 126 and the card
    // becomes 162 high, which leaves 36 points from the strip's top edge down.
    i.origin.y = t.origin.y + t.size.height + 16;
    infoView->setFrame(i);
    setHeight(t.size.height + 102);
}

void YVQAGoodAnswer::seeMore() {
    if (auto d = delegate()) d->googdAnswerSeeMore(question);
}

// Serves both the avatar button and the name label. An answer that is not anonymous but has no
// user still reaches the page, with an empty id.
void YVQAGoodAnswer::avatarClick() {
    auto answer = firstAnswer(question);
    if (!answer || answer->anonymous) return;
    if (auto d = delegate()) d->avatarBtnClick(answer->user ? answer->user->dataID : std::nullopt);
}
