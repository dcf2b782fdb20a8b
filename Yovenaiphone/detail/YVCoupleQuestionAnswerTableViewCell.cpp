/*
 * Lays out one answer of a question as a card: head, tag, text, pictures, time, follow-ups, a
 * button bar and an optional extra bar. initData runs the layout steps in a fixed order, and they
 * share tempLastItemY, the y position where the next part begins. Which bar is shown depends on
 * myQuestion, questionSolved and whether the answer is the user's own. Button taps leave the cell
 * as notifications carrying the answer id, except for the "more" buttons, which call the delegate
 * with the row.
 */
#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVAnswerSupplementView.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using CoupleCell = YVCoupleQuestionAnswerTableViewCell;
using AllAnswersCell = YVMutipleQuestionDetailAnswerTableViewCell;

namespace {

constexpr uint32_t kCoupleCellButtonColour = 0x81c0e7;
constexpr double kExtraBarHeight = 28;

// Makes one of the three bars that share a place. The y of 0 is temporary: layoutBarAndButtons
// moves the chosen bar, and button positions are relative to the bar's left edge at x 5.
std::shared_ptr<UIView> coupleCellBar(UIView& parent) {
    auto bar = std::make_shared<UIView>(CGRectMake(5, 0, 310, 36));
    bar->setBackgroundColor(UIColor::clearColor());
    parent.addSubview(bar);
    return bar;
}

}  // namespace

std::shared_ptr<CoupleCell> CoupleCell::loadFromInterfaceFile() {
    // The height of 160 is a starting value; layoutCard replaces it with the height of the
    // content.
    return yv::loadFromInterfaceFile<CoupleCell>(CGRectMake(0, 0, 320, 160), kReuseIdentifier);
}

CoupleCell::YVCoupleQuestionAnswerTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    setBackgroundColor(UIColor::clearColor());
    selectionStyle = UITableViewCellSelectionStyle::None;
    UIView& c = *contentView();
    c.setBackgroundColor(UIColor::clearColor());

    // The card joins the header above it: the square background under its upper part hides the
    // card's rounded top corners.
    cornerBackGroundView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 20));
    cornerBackGroundView->setBackgroundColor(UIColor::whiteColor());
    c.addSubview(cornerBackGroundView);
    answerContentView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 150));
    answerContentView->setBackgroundColor(UIColor::whiteColor());
    c.addSubview(answerContentView);
    // The extra bar is lower than the bars on the time's row: a card whose bar is hidden is made
    // shorter by the extra bar's height (plus 5), and 28 points leave it a margin under the time.
    answerExtraView = std::make_shared<UIView>(CGRectMake(5, 0, 310, kExtraBarHeight));
    answerExtraView->setBackgroundColor(colorFromHexString("#f7f7f7"));
    agreeBtn2 = yv::addAnswerBarButton(*answerExtraView, 130, 58, "answerAgree.png");
    shitBtn2 = yv::addAnswerBarButton(*answerExtraView, 190, 58, "answerDisagree.png");
    commentBtn2 = yv::addAnswerBarButton(*answerExtraView, 250, 58, "answerComment.png");
    // These buttons are made by the same helper as those of the 36-point bars, so their height is
    // cut to 28 to fit the lower extra bar.
    for (auto& b : {agreeBtn2, shitBtn2, commentBtn2}) {
        CGRect f = b->frame();
        f.size.height = kExtraBarHeight;
        b->setFrame(f);
    }
    c.addSubview(answerExtraView);
    extraArrow = std::make_shared<UIImageView>(CGRectMake(285, 0, 15, 8));
    extraArrow->setImage(UIImage::imageNamed("answerExtraArrow.png"));
    c.addSubview(extraArrow);

    userAvatar = std::make_shared<YVSinglePeople>(CGRectMake(15, 12, 35, 35));
    buildAnswerHeader(c, userAvatar, 290, 14);
    answerTagImg = std::make_shared<UIImageView>(CGRectMake(270, 0, 40, 40));
    c.addSubview(answerTagImg);
    timeLabel =
        yv::makeLabel({.font = UIFont::systemFontOfSize(11), .frame = CGRectMake(57, 0, 120, 14), .parent = &c});
    extraAskLine = std::make_shared<UIView>(CGRectMake(57, 0, 248, 0.5));
    extraAskLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
    c.addSubview(extraAskLine);

    defaultBottomBar = coupleCellBar(c);
    agreeBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 130, 58, "answerAgree.png");
    shitBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 190, 58, "answerDisagree.png");
    commentBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 250, 58, "answerComment.png");
    // The bars sit on the answer's time row (the layout puts them 3.5 points under the time's
    // top): their buttons keep to the right of the time, ending at the "more" control the extra
    // bar's arrow points at, as the default bar's do.
    myQuestionNotDoneBottomBar = coupleCellBar(c);
    adoptBtn = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 124, 58, "", "采纳");
    keepAskBtn = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 182, 58, "", "追问");
    askerMoreBtn = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 240, 44, "answerMore.png");
    myAnswerNotDoneBottomBar = coupleCellBar(c);
    followUpAnswerButton = yv::addAnswerBarButton(*myAnswerNotDoneBottomBar, 157, 58, "", "补充");
    answererMoreBtn = yv::addAnswerBarButton(*myAnswerNotDoneBottomBar, 215, 44, "answerMore.png");
}

// The vote and comment buttons exist twice, in the default bar and in the extra bar. Both copies
// share one handler, so it makes no difference which bar was tapped.
void CoupleCell::awakeFromNib() {
    auto me = self<CoupleCell>();
    for (auto& b : {commentBtn1, commentBtn2}) b->addTarget(me, &CoupleCell::commentBtn, UIControlEventTouchUpInside);
    for (auto& b : {agreeBtn1, agreeBtn2}) b->addTarget(me, &CoupleCell::agreeBtn, UIControlEventTouchUpInside);
    for (auto& b : {shitBtn1, shitBtn2}) b->addTarget(me, &CoupleCell::disAgreeBtn, UIControlEventTouchUpInside);
    for (auto& b : {askerMoreBtn, answererMoreBtn})
        b->addTarget(me, &CoupleCell::doTransform, UIControlEventTouchUpInside);
    for (auto& b : {avatarBtn, nameBtn}) b->addTarget(me, &CoupleCell::avatarClick, UIControlEventTouchUpInside);
    adoptBtn->addTarget(me, &CoupleCell::adoptAnswerBtn, UIControlEventTouchUpInside);
    keepAskBtn->addTarget(me, &CoupleCell::followUpQuestionBtn, UIControlEventTouchUpInside);
    followUpAnswerButton->addTarget(me, &CoupleCell::followUpAnswerBtn, UIControlEventTouchUpInside);
}

// Fills the cell for one answer. myQuestion and questionSolved are read during the layout but not
// set here, so the owner must set them first; a null answer changes nothing. The fields stored at
// the top are needed by the layout steps below and later by the tap handlers.
void CoupleCell::initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer) {
    if (!answer) return;
    rememberAnswerID = answer->dataID.value_or("");
    judgeAnonymous = answer->anonymous;
    avatarSelf = answer->mine;
    userIDStr = answer->user ? answer->user->dataID.value_or("") : std::string();

    yv::moveViewToY(*cornerBackGroundView, 5);
    adoptBtn->setTitleColor(colorWithRGBHex(kCoupleCellButtonColour), UIControlStateNormal);
    keepAskBtn->setTitleColor(colorWithRGBHex(kCoupleCellButtonColour), UIControlStateNormal);

    // The order is fixed: each step after the head builds on the position or frames left by the
    // ones before. layoutCard comes last because the card's height is the final position plus a
    // margin.
    layoutHead(*answer);
    layoutTag(*answer);
    layoutBody(*answer);
    layoutBarAndButtons(*answer);
    layoutCard(*answer);
}

void CoupleCell::layoutHead(const YVQuestionDetailAnswer& answer) {
    // Anonymity hides a person from others only: the signed-in user still sees their own avatar
    // and level on an anonymous answer.
    const bool hiddenPerson = judgeAnonymous && !avatarSelf;
    if (hiddenPerson)
        userAvatar->initAnonymousimData();
    else
        userAvatar->initData(answer.user);

    const auto& level = answer.user ? answer.user->level : std::nullopt;
    levelLabel->setText("LV" + level.value_or(""));
    // The badge needs a level that is present and not empty, so "LV" is never shown without a
    // value.
    const bool badge = level && !level->empty() && (!judgeAnonymous || avatarSelf);
    levelLabel->setHidden(!badge);
    levelBG->setHidden(!badge);

    const CGRect name = fillAnswerHeader(answer, hiddenPerson, avatarSelf, userAvatar->frame().origin.y);
    // The name's bottom edge is the starting position for everything below the head.
    tempLastItemY = static_cast<float>(name.origin.y + name.size.height);

    if (avatarSelf && judgeAnonymous) {
        // The mark follows the visible end of the name. A name 60 points wide puts it 69 points
        // from the name's left edge; a name longer than its frame counts only as wide as the
        // frame.
        const double w = std::min(yv::oneLineTextWidth(userName->text(), userName->font()), name.size.width);
        anonymousMark = std::make_shared<UIImageView>(UIImage::imageNamed("iconAnonymous.png"));
        const CGRect m = anonymousMark->frame();
        anonymousMark->setFrame(CGRectMake(name.origin.x + w + 9, name.origin.y + 7, m.size.width, m.size.height));
        addSubview(anonymousMark);
    }
}

void CoupleCell::layoutTag(const YVQuestionDetailAnswer& answer) {
    // The tag overlaps the card's upper right part, so it is raised above its sibling views.
    contentView()->bringSubviewToFront(answerTagImg.get());
    // An elite answer shows the elite picture even when it is also selected, and returns before
    // the stamp animation can start.
    if (answer.elite) {
        answerTagImg->setImage(UIImage::imageNamed("newEpicImg.png"));
        answerTagImg->setHidden(false);
        return;
    }
    if (!answer.selected) {
        answerTagImg->setHidden(true);
        return;
    }
    answerTagImg->setImage(UIImage::imageNamed("newAdoptStop.png"));
    answerTagImg->setHidden(false);
    // Without the animation flag the stamp simply stands in its place. stampPlayed is set only
    // when the animation starts.
    if (!answer.selectedAnimation) return;
    stampPlayed = true;
    // The stamp falls from large, turned and off-centre onto its place.
    answerTagImg->setTransform(CGAffineTransformConcat(CGAffineTransformMakeScale(kStampScale, kStampScale),
                                                       CGAffineTransformMakeRotation(kStampRadians)));
    // Moving the anchor to the corner without changing the position puts the corner where the
    // centre was, so the 40-point tag starts 20 points too far right and down. The animation
    // brings back the centre anchor together with the plain transform, which lands the tag on its
    // place.
    answerTagImg->layer()->setAnchorPoint({0, 0});
    // The blocks capture the image view by value and do not use the cell, so the view stays alive
    // until the animation has ended.
    auto tag = answerTagImg;
    UIView::animateWithDuration(
        kStampSeconds, 0, UIViewAnimationOptionCurveEaseOut,
        [tag] {
            tag->setTransform(CGAffineTransformIdentity);
            tag->layer()->setAnchorPoint({0.5, 0.5});
        },
        [tag](bool) { tag->setImage(UIImage::imageNamed("newAdoptStop.png")); });
}

void CoupleCell::layoutBody(const YVQuestionDetailAnswer& answer) {
    const CGRect name = userName->frame();
    // With a name ending at y 34 the text starts at 38; a text 40 high takes the position to 38 +
    // 40 - 8 = 70. Without pictures the time then starts at 70.
    tempLastItemY += 4;
    answerTextView = std::make_shared<YVContentTextView>(CGRectMake(52, 0, 250, 50));
    answerTextView->initDataWithFixedWidthWithContentWithFont(250, answer.content.value_or(""),
                                                              UIFont::systemFontOfSize(16.5));
    answerTextView->setTextColor(colorFromHexString("#333333"));
    CGRect t = answerTextView->frame();
    // The x and y given at creation are replaced here: the text goes 5 points right of the name's
    // left edge, while its measured size is kept.
    answerTextView->setFrame(CGRectMake(name.origin.x + 5, tempLastItemY, t.size.width, t.size.height));
    t = answerTextView->frame();
    addSubview(answerTextView);
    tempLastItemY += static_cast<float>(t.size.height - 8);

    // Pictures just posted from the device come as data, the service's as ids.
    const bool fakePictures = answer.fake && !answer.fakeImageDatas.empty();
    // A fake answer shows pictures only from its own data and never falls back to ids; with no
    // data it gets no picture row.
    if (fakePictures || (!answer.fake && answer.hasImage())) {
        tempLastItemY += 3;
        imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(t.origin.x, tempLastItemY, t.size.width, 44));
        // The row takes its fixed height of 44, whatever the number of pictures, so the position
        // can advance before the view is filled.
        tempLastItemY += static_cast<float>(imageArrayView->frame().size.height);
        if (fakePictures)
            imageArrayView->initFakeData(answer.fakeImageDatas);
        else
            imageArrayView->initData(answer.image);
        addSubview(imageArrayView);
    }

    timeLabel->setTextColor(colorFromHexString("#bec2c7"));
    timeLabel->setText(YVDateFormatter::getTimeString(answer.time));
    timeLabel->setBackgroundColor(UIColor::clearColor());
    const CGRect tl = timeLabel->frame();
    timeLabel->setFrame(CGRectMake(name.origin.x, tempLastItemY, tl.size.width, tl.size.height));
    // Less than the label's height is added: a time at 70 and 14 high moves the position to 78,
    // not 84.
    tempLastItemY += static_cast<float>(tl.size.height - 6);

    // The line's height counts even while it is hidden.
    if (answer.hasFollowUp()) {
        tempLastItemY += 6;
        yv::moveViewToY(*extraAskLine, tempLastItemY);
        extraAskLine->setHidden(false);
    } else {
        extraAskLine->setHidden(true);
    }
    // For a time at 70 and no follow-ups the position is now 78.5, and the next 3 points make it
    // 81.5.
    tempLastItemY += static_cast<float>(extraAskLine->frame().size.height);

    tempLastItemY += 3;
    // Each follow-up gets its own row, stacked in list order. The last one is marked before it is
    // filled, and a row's height is read after its initData so that the next row starts below the
    // finished one.
    for (size_t i = 0; i < answer.followUp.size(); ++i) {
        auto row = YVAnswerSupplementView::loadFromInterfaceFile();
        row->setJudgeLastSupplement(i + 1 == answer.followUp.size());
        row->initData(answer.followUp[i]);
        yv::moveViewToY(*row, tempLastItemY);
        tempLastItemY += static_cast<float>(row->frame().size.height);
        contentView()->addSubview(row);
    }
}

void CoupleCell::layoutBarAndButtons(const YVQuestionDetailAnswer& answer) {
    // The asker's bar wins over the answerer's when both could apply. Once the question is solved
    // neither is used and everybody gets the default bar.
    const bool askerBar = myQuestion && !questionSolved;
    const bool answererBar = !askerBar && avatarSelf && !questionSolved;
    myQuestionNotDoneBottomBar->setHidden(!askerBar);
    myAnswerNotDoneBottomBar->setHidden(!answererBar);
    defaultBottomBar->setHidden(askerBar || answererBar);
    UIView& bar = askerBar ? *myQuestionNotDoneBottomBar : answererBar ? *myAnswerNotDoneBottomBar : *defaultBottomBar;
    // The arrow points at the "more" control of the bar that has one.
    if (askerBar || answererBar) {
        // Arrow and bar use different origins: the asker's "more" button spans 245 to 289 in the
        // content view (5 + 240, 44 wide) and the arrow at 255 lies within it; the answerer's
        // spans 220 to 264, with the arrow at 230.
        CGRect a = extraArrow->frame();
        a.origin.x = askerBar ? 255 : 230;
        extraArrow->setFrame(a);
    }
    // Going back 8 puts the bar on the time's row when there are no follow-ups: 81.5 - 8 = 73.5
    // for a time at 70. The bar's 36 points then take the position to 109.5.
    tempLastItemY -= 8;
    yv::moveViewToY(bar, tempLastItemY);
    tempLastItemY += static_cast<float>(bar.frame().size.height);

    const auto& counts = answer.numOfAgreements;
    // An answer without counts still gets titles: counterTitle is then given an empty optional.
    const std::string yes = yv::counterTitle(counts ? counts->yes : std::nullopt);
    const std::string no = yv::counterTitle(counts ? counts->no : std::nullopt);
    const std::string comments = yv::counterTitle(counts ? counts->comment : std::nullopt);
    // Both sets of buttons get the same titles, so the numbers agree whichever bar is open.
    for (auto& [button, title] :
         {std::pair{agreeBtn1, yes}, std::pair{shitBtn1, no}, std::pair{commentBtn1, comments},
          std::pair{agreeBtn2, yes}, std::pair{shitBtn2, no}, std::pair{commentBtn2, comments}}) {
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(colorWithRGBHex(kCoupleCellButtonColour), UIControlStateNormal);
    }
    // A vote in either direction closes both buttons. The asker votes in the extra bar, as the
    // asker's bar has no vote buttons; otherwise the default bar's buttons are the ones concerned.
    if (answer.agreed || answer.disagreed) {
        (askerBar ? agreeBtn2 : agreeBtn1)->setEnabled(false);
        (askerBar ? shitBtn2 : shitBtn1)->setEnabled(false);
    }
    // The set not in use is reset to "no vote" first; the set in use then shows the vote that was
    // given.
    yv::showVoteGiven(*(askerBar ? agreeBtn1 : agreeBtn2), *(askerBar ? shitBtn1 : shitBtn2), false, false);
    yv::showVoteGiven(*(askerBar ? agreeBtn2 : agreeBtn1), *(askerBar ? shitBtn2 : shitBtn1), answer.agreed,
                      answer.disagreed);
    // Nobody can vote on their own answer, so both sets are switched off here whatever was decided
    // above.
    if (avatarSelf)
        for (auto& b : {agreeBtn1, shitBtn1, agreeBtn2, shitBtn2}) b->setEnabled(false);
    // Comments stay closed while the answer is a fake one, and open when initData runs with one
    // that is not.
    for (auto& b : {commentBtn1, commentBtn2}) b->setEnabled(!answer.fake);
}

// Turns the final position into heights. A position of 109.5 gives a card 114.5 high and a cell of
// 129.5, which leaves 15 points below the card. The extra bar adds its 28 points to the cell, not
// to the card.
void CoupleCell::layoutCard(const YVQuestionDetailAnswer& answer) {
    CGRect card = answerContentView->frame();
    card.size.height = tempLastItemY + 5;
    answerContentView->setFrame(card);
    double height = card.size.height + 15;
    const double extraHeight = answerExtraView->frame().size.height;
    if (answer.transformed) {
        // The bar starts 5 points below the card, at 119.5 in the example, and the cell grows to
        // 157.5. The arrow at 112.5 is 8 high and so bridges the gap, reaching 1 point into the
        // bar.
        yv::moveViewToY(*answerExtraView, card.size.height + 5);
        answerExtraView->setHidden(false);
        height += extraHeight;
        yv::moveViewToY(*extraArrow, answerExtraView->frame().origin.y - 7);
        extraArrow->setHidden(false);
        yv::maskCorners(*answerExtraView, UIRectCornerBottomLeft | UIRectCornerBottomRight, 5);
    } else {
        extraArrow->setHidden(true);
        answerExtraView->setHidden(true);
        answerContentView->layer()->setCornerRadius(5);
    }
    // Overrides the choice of bar made earlier. In the example the card shrinks to 114.5 - 28 + 5
    // = 91.5, which leaves 7.5 points under a time that ends at 84, and the cell becomes 101.5
    // high.
    if (answer.hideBottomBar) {
        for (auto& bar : {defaultBottomBar, myQuestionNotDoneBottomBar, myAnswerNotDoneBottomBar}) bar->setHidden(true);
        card = answerContentView->frame();
        answerContentView->setFrame(
            CGRectMake(card.origin.x, card.origin.y, card.size.width, card.size.height - extraHeight + 5));
        height -= extraHeight;
    }
    card = answerContentView->frame();
    setFrame(CGRectMake(card.origin.x, card.origin.y, card.size.width, height));
}

// The notification carries the answer id and nothing else, so an observer has to find the answer
// by that id.
void CoupleCell::post(const char* name) {
    NSNotificationCenter::defaultCenter().postNotificationName(name,
                                                               std::make_shared<yv::TextObject>(rememberAnswerID));
}

// The click is counted under the page name of the cell for all answers, and the notification uses
// that cell's name too, so one observer can serve both kinds of cell.
void CoupleCell::commentBtn() {
    YVStatisticsManager::buttonClickedAtPageExtra("commentBtn", AllAnswersCell::kStatisticsPage, std::nullopt);
    post(AllAnswersCell::kCommentAnswerNotification);
}

void CoupleCell::agreeBtn() {
    YVStatisticsManager::buttonClickedAtPageExtra("agreeBtn", AllAnswersCell::kStatisticsPage, std::nullopt);
    post(AllAnswersCell::kAgreeAnswerNotification);
}

void CoupleCell::disAgreeBtn() {
    // The name reported is "shitBtn", not the handler's name; renaming the method must leave this
    // string alone, or the clicks would be counted under another name.
    YVStatisticsManager::buttonClickedAtPageExtra("shitBtn", AllAnswersCell::kStatisticsPage, std::nullopt);
    post(AllAnswersCell::kDisAgreeAnswerNotification);
}

void CoupleCell::adoptAnswerBtn() { post(AllAnswersCell::kAdoptAnswerNotification); }
void CoupleCell::followUpQuestionBtn() { post(AllAnswersCell::kPublishFollowUpQuestionNotification); }
// Unlike the other answer notifications, this name belongs to this class and not to the cell for
// all answers.
void CoupleCell::followUpAnswerBtn() { post(kPublishFollowUpAnswerNotification); }

void CoupleCell::avatarClick() {
    // An anonymous author must not be revealed by a tap, and the user's own avatar leads nowhere.
    if (avatarSelf || judgeAnonymous) return;
    NSNotificationCenter::defaultCenter().postNotificationName(AllAnswersCell::kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userIDStr));
}

// Changes nothing in the cell itself. The delegate gets the cell and its row, and the extra bar
// appears once initData runs with an answer whose transformed flag is set; without a suitable
// delegate the tap is ignored.
void CoupleCell::doTransform() {
    auto d = delegate.lock();
    if (auto target = dynamic_cast<YVCoupleQuestionAnswerTableViewCellDelegate*>(d.get()))
        target->answerCellClickMoreBtnWithRow(this, theRow);
}
