/*
 * Shows one answer in a table row and computes the row's height from its content. The loader
 * builds the subviews and connects the buttons; initData then fills them in numbered steps, moving
 * tempLastItemY down past the text, pictures, time, follow-ups and button bar. Cells can be
 * refilled, so optional parts are shown or hidden anew on each call instead of being left as they
 * were. The flags myQuestion, questionSolved and judgeCornerRadius are read there but not set, so
 * they must be right before initData runs. Taps change nothing in the cell itself: they post
 * notifications carrying the answer id, the user id or the row.
 */
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVAnswerSupplementView.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

namespace {

using MultiAnswerCell = YVMutipleQuestionDetailAnswerTableViewCell;

}  // namespace

// awakeFromNib is called by hand after construction and cannot be left out: it creates
// questionContentTextView, which initData uses without a null check. The height of 160 lasts until
// initData sets the real one.
std::shared_ptr<MultiAnswerCell> MultiAnswerCell::loadFromInterfaceFile() {
    auto cell = std::make_shared<MultiAnswerCell>(yv::InterfaceFile{CGRectMake(0, 0, 320, 160)}, kReuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

MultiAnswerCell::YVMutipleQuestionDetailAnswerTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    setBackgroundColor(UIColor::clearColor());
    selectionStyle = UITableViewCellSelectionStyle::None;
    UIView& c = *contentView();
    c.setBackgroundColor(UIColor::clearColor());

    // A plain white backdrop, added first so that the views after it lie on top. The answer's
    // text, pictures and buttons are its siblings, not its children, so resizing it does not move
    // them.
    answerContentView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 150));
    answerContentView->setBackgroundColor(UIColor::whiteColor());
    c.addSubview(answerContentView);
    answerExtraView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 40));
    answerExtraView->setBackgroundColor(colorFromHexString("#f7f7f7"));
    cornerBackGroundView = std::make_shared<UIView>(CGRectMake(10, 8, 290, 24));
    cornerBackGroundView->setBackgroundColor(UIColor::whiteColor());
    answerExtraView->addSubview(cornerBackGroundView);
    c.addSubview(answerExtraView);
    // Belongs to the content view rather than to the panel, so it has to be moved and hidden along
    // with the panel separately.
    extraArrow = std::make_shared<UIImageView>(CGRectMake(285, 0, 15, 8));
    extraArrow->setImage(UIImage::imageNamed("answerExtraArrow.png"));
    c.addSubview(extraArrow);

    newUserAvatar = std::make_shared<YVImageView>(CGRectMake(15, 12, 32, 32));
    buildAnswerHeader(c, newUserAvatar, 295, 16);
    pAnonymousView = std::make_shared<UIImageView>(CGRectMake(0, 0, 13, 13));
    pAnonymousView->setImage(UIImage::imageNamed("iconAnonymous.png"));
    c.addSubview(pAnonymousView);
    answerTagImg = std::make_shared<UIImageView>(CGRectMake(270, 0, 40, 40));
    c.addSubview(answerTagImg);

    imageArrayView = std::make_shared<YVImageArrayView>(CGRectMake(52, 0, 250, 44));
    c.addSubview(imageArrayView);
    timeLabel =
        yv::makeLabel({.font = UIFont::systemFontOfSize(11), .frame = CGRectMake(57, 0, 120, 14), .parent = &c});
    showAllContentLabel =
        yv::makeLabel({.font = UIFont::systemFontOfSize(12), .frame = CGRectMake(222, 0, 80, 14), .parent = &c});
    showAllContentLabel->setText("显示全部");
    showAllContentLabel->setTextAlignment(NSTextAlignment::Right);
    // Has no frame yet; initData gives it that of the label, so that the two cover the same area.
    showAllContentBtn = UIButton::buttonWithType(UIButtonType::Custom);
    c.addSubview(showAllContentBtn);
    extraAskLine = std::make_shared<UIView>(CGRectMake(57, 0, 245, 0.5));
    extraAskLine->setBackgroundColor(colorFromHexString("#e5e5e5"));
    c.addSubview(extraAskLine);
    // Follow-up rows lay themselves out in the cell's coordinates (their text starts at x 58).
    supplementBG = std::make_shared<UIView>(CGRectMake(0, 0, 320, 0));
    c.addSubview(supplementBG);

    // Two bars of equal size take the same place, and initData shows one of them. Agree, disagree
    // and comment have the same x in both, so they do not shift between viewers; the asker's bar
    // adds two buttons to their left, from 42 to 86 and from 86 to 130.
    defaultBottomBar = std::make_shared<UIView>(CGRectMake(5, 0, 310, 36));
    agreeBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 130, 58, "answerAgree.png");
    shitBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 190, 58, "answerDisagree.png");
    commentBtn1 = yv::addAnswerBarButton(*defaultBottomBar, 250, 58, "answerComment.png");
    c.addSubview(defaultBottomBar);
    myQuestionNotDoneBottomBar = std::make_shared<UIView>(CGRectMake(5, 0, 310, 36));
    // The bar's first caption starts on the line of the name, the text and the time above it.
    adoptBtn = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 42, 44, "", "采纳");
    keepAskBtn = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 86, 44, "", "追问");
    agreeBtn2 = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 130, 58, "answerAgree.png");
    shitBtn2 = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 190, 58, "answerDisagree.png");
    commentBtn2 = yv::addAnswerBarButton(*myQuestionNotDoneBottomBar, 250, 58, "answerComment.png");
    c.addSubview(myQuestionNotDoneBottomBar);
}

void MultiAnswerCell::awakeFromNib() {
    // Made here, after the constructor's subviews, so it lies above them in the content view.
    questionContentTextView = std::make_shared<YVContentTextView>(CGRectMake(52, 0, 250, 50));
    questionContentTextView->setTextColor(colorFromHexString("#333333"));
    contentView()->addSubview(questionContentTextView);

    auto me = self<MultiAnswerCell>();
    // The matching buttons of both bars lead to one handler, so a tap has the same effect
    // whichever bar is showing.
    for (auto& b : {commentBtn1, commentBtn2})
        b->addTarget(me, &MultiAnswerCell::commentBtn, UIControlEventTouchUpInside);
    for (auto& b : {agreeBtn1, agreeBtn2}) b->addTarget(me, &MultiAnswerCell::agreeBtn, UIControlEventTouchUpInside);
    for (auto& b : {shitBtn1, shitBtn2}) b->addTarget(me, &MultiAnswerCell::disAgreeBtn, UIControlEventTouchUpInside);
    for (auto& b : {avatarBtn, nameBtn}) b->addTarget(me, &MultiAnswerCell::avatarClick, UIControlEventTouchUpInside);
    adoptBtn->addTarget(me, &MultiAnswerCell::adoptAnswerBtn, UIControlEventTouchUpInside);
    keepAskBtn->addTarget(me, &MultiAnswerCell::followUpQuestionBtn, UIControlEventTouchUpInside);
}

void MultiAnswerCell::initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer) {
    // A null answer leaves the cell as it was, including its height.
    if (!answer) return;
    // 1. The answer and its ids.
    answerObj = answer;
    // Copies for the tap handlers, with empty text where the user or an id is missing.
    rememberAnswerID = answer->dataID.value_or("");
    userIDStr = answer->user ? answer->user->dataID.value_or("") : std::string();
    judgeAnonymous = answer->anonymous;
    avatarSelf = answer->mine;
    // True for someone else's anonymous answer. The user's own anonymous answer keeps its avatar
    // and name and gets the marker of step 8 instead.
    const bool hiddenPerson = judgeAnonymous && !avatarSelf;
    adoptBtn->setTitleColor(colorWithRGBHex(0x81c0e7), UIControlStateNormal);
    keepAskBtn->setTitleColor(colorWithRGBHex(0x81c0e7), UIControlStateNormal);
    cornerBackGroundView->layer()->setCornerRadius(5);

    // 2. Counts.
    auto counts = answer->numOfAgreements;
    std::string yes = yv::counterTitle(counts ? counts->yes : std::nullopt);
    std::string no = yv::counterTitle(counts ? counts->no : std::nullopt);
    std::string comments = yv::counterTitle(counts ? counts->comment : std::nullopt);

    // 3. Text: cut at 500 units unless the reader asked for all of it (never inside a pair).
    std::string text = answer->content.value_or("");
    // Length is counted in UTF-16 units and exactly 500 still fits; 501 is cut. The result is kept
    // in contentCut because step 13 uses it to offer the full text.
    contentCut = !answer->judgeShowAllContent && yv::Text::utf16Length(text) > kContentUnits;
    if (contentCut) text = yv::cutText(text, kContentUnits, kContentUnits, "...");

    // 4. Pictures.
    questionImageArray.clear();
    if (answer->fake)
        questionImageArray.assign(answer->fakeImageDatas.begin(), answer->fakeImageDatas.end());
    else
        questionImageArray.assign(answer->image.begin(), answer->image.end());

    // 5. Avatar.
    newUserAvatar->layer()->setCornerRadius(newUserAvatar->frame().size.width / 2);
    newUserAvatar->setClipsToBounds(true);
    if (hiddenPerson)
        newUserAvatar->setImage(UIImage::imageNamed("anonymousAvatar.png"));
    else
        newUserAvatar->setImageWithURL(answer->user ? answer->user->photo : std::nullopt,
                                       UIImage::imageNamed("imgPlaceHolder.png"));

    // 6. Level.
    const bool hasLevel = answer->user && answer->user->level && !answer->user->level->empty();
    // The user's own answer shows the badge even when anonymous or without a level. Level "3"
    // reads "LV3", an unset level just "LV", and a missing user leaves the text empty.
    const bool showLevel = avatarSelf || (hasLevel && !judgeAnonymous);
    levelLabel->setText(showLevel && answer->user ? "LV" + answer->user->level.value_or("") : std::string());
    levelLabel->setHidden(!showLevel);
    levelBG->setHidden(!showLevel);

    // 7. Name (and the separator's final height).
    const CGRect name = fillAnswerHeader(*answer, hiddenPerson, avatarSelf, newUserAvatar->frame().origin.y);
    tempLastItemY = static_cast<float>(name.origin.y + name.size.height);

    // 8. Anonymous marker on the user's own anonymous answer.
    if (avatarSelf && judgeAnonymous) {
        double textWidth = yv::oneLineTextWidth(userName->text(), userName->font());
        CGRect m = pAnonymousView->frame();
        // The first call sets x and size, 9 points after the visible text or after the label's
        // edge if the name is longer than its label. Centring afterwards changes y alone, so the
        // marker sits level with the name whatever its height.
        pAnonymousView->setFrame(CGRectMake(name.origin.x + std::min(textWidth, name.size.width) + 9, name.origin.y,
                                            m.size.width, m.size.height));
        pAnonymousView->setCenter({pAnonymousView->center().x, userName->center().y});
        pAnonymousView->setHidden(false);
    } else {
        pAnonymousView->setHidden(true);
    }

    // 9. Tag: elite wins over adopted.
    if (answer->elite) {
        answerTagImg->setImage(UIImage::imageNamed("newEpicImg.png"));
        answerTagImg->setHidden(false);
    } else if (answer->selected) {
        answerTagImg->setImage(UIImage::imageNamed("newAdoptStop.png"));
        answerTagImg->setHidden(false);
    } else {
        answerTagImg->setHidden(true);
    }

    // 10. Text.
    tempLastItemY += 4;
    // The text must be set before the frame is read, as the box's height depends on it. Counting
    // the box 3 points short brings the next part closer.
    questionContentTextView->initDataWithFixedWidthWithContentWithFont(250, text, UIFont::systemFontOfSize(16.5));
    CGRect t = questionContentTextView->frame();
    questionContentTextView->setFrame(CGRectMake(name.origin.x + 5, tempLastItemY, t.size.width, t.size.height));
    t = questionContentTextView->frame();
    tempLastItemY += static_cast<float>(t.size.height - 3);

    // 11. Pictures.
    const bool carriesPictures = answer->fake ? !answer->fakeImageDatas.empty() : answer->hasImage();
    if (carriesPictures && !questionImageArray.empty()) {
        // The strip starts 5 points above the running position but adds its full 44. From 100 it
        // covers 95 to 139 and the position becomes 144, which step 12 lowers to 140 for the time.
        imageArrayView->setFrame(CGRectMake(t.origin.x, tempLastItemY - 5, t.size.width, 44));
        tempLastItemY += 44;
        if (answer->fake)
            imageArrayView->initFakeData(answer->fakeImageDatas);
        else
            imageArrayView->initData(answer->image);
        imageArrayView->setHidden(false);
    } else {
        imageArrayView->setHidden(true);
    }

    // 12. Time.
    tempLastItemY -= 4;
    timeLabel->setTextColor(colorFromHexString("#bec2c7"));
    timeLabel->setBackgroundColor(UIColor::clearColor());
    timeLabel->setText(YVDateFormatter::getTimeString(answer->time));
    CGRect tl = timeLabel->frame();
    timeLabel->setFrame(CGRectMake(name.origin.x, tempLastItemY, tl.size.width, tl.size.height));
    // Counts the label 4 points short: at a height of 14 the position moves on by 10.
    tempLastItemY += static_cast<float>(tl.size.height - 4);

    // 13. Show all.
    yv::moveViewToY(*showAllContentLabel, timeLabel->frame().origin.y);
    showAllContentLabel->setTextColor(colorFromHexString("#0c82da"));
    showAllContentBtn->setFrame(showAllContentLabel->frame());
    showAllContentBtn->setBackgroundColor(UIColor::clearColor());
    showAllContentBtn->addTarget(self<MultiAnswerCell>(), &MultiAnswerCell::showAllContent,
                                 UIControlEventTouchUpInside);
    showAllContentLabel->setHidden(!contentCut);
    showAllContentBtn->setHidden(!contentCut);

    // 14. Follow-up separator (its height counts even when hidden).
    supplementAnswers = answer->followUp;
    // Either sign of follow-ups brings up the separator, but the rows in step 15 come from the
    // list alone. An answer that reports follow-ups with an empty list shows the line and no rows.
    if (answer->hasFollowUp() || !supplementAnswers.empty()) {
        tempLastItemY += 8;
        yv::moveViewToY(*extraAskLine, tempLastItemY);
        extraAskLine->setHidden(false);
    } else {
        extraAskLine->setHidden(true);
    }
    tempLastItemY += static_cast<float>(extraAskLine->frame().size.height);

    // 15. Follow-ups.
    if (!supplementAnswers.empty()) {
        // The loop runs over a copy of the list, because removing a view changes the subviews
        // being walked.
        for (auto sub : std::vector(supplementBG->subviews())) sub->removeFromSuperview();
        int sum = 0;
        for (size_t i = 0; i < supplementAnswers.size(); ++i) {
            auto view = YVAnswerSupplementView::loadFromInterfaceFile();
            // Set before initData so that the row already knows it is the last one while it is
            // being filled.
            if (i + 1 == supplementAnswers.size()) view->setJudgeLastSupplement(true);
            view->initData(supplementAnswers[i]);
            yv::moveViewToY(*view, sum);
            supplementBG->addSubview(view);
            // Row positions are whole points, with the fraction dropped after each addition. Rows
            // of 40.5 and 30.7 start at 0 and 40, and the sum ends at 70.
            sum = static_cast<int>(sum + view->frame().size.height);
        }
        CGRect s = supplementBG->frame();
        supplementBG->setFrame(CGRectMake(s.origin.x, tempLastItemY, s.size.width, sum));
        supplementBG->setHidden(false);
        tempLastItemY += static_cast<float>(sum);
    } else {
        // Old rows may remain inside the hidden view; they are cleared when follow-ups are next
        // shown.
        supplementBG->setHidden(true);
    }

    // 16. The bar that fits the viewer.
    const bool askerBar = myQuestion && !questionSolved;
    myQuestionNotDoneBottomBar->setHidden(!askerBar);
    defaultBottomBar->setHidden(askerBar);
    UIView& bar = askerBar ? *myQuestionNotDoneBottomBar : *defaultBottomBar;
    yv::moveViewToY(bar, tempLastItemY);
    tempLastItemY += static_cast<float>(bar.frame().size.height);

    // 17. Enabled states.
    for (auto& b : {agreeBtn1, shitBtn1, agreeBtn2, shitBtn2}) b->setEnabled(!avatarSelf);
    for (auto& b : {commentBtn1, commentBtn2}) b->setEnabled(!answer->fake);

    // 18. Titles of the visible bar; a vote already given closes both vote buttons.
    auto& agree = askerBar ? agreeBtn2 : agreeBtn1;
    auto& disagree = askerBar ? shitBtn2 : shitBtn1;
    auto& comment = askerBar ? commentBtn2 : commentBtn1;
    // The pairs hold copies of the shared pointers, which still refer to the cell's own buttons.
    for (auto& [button, title] : {std::pair{agree, yes}, std::pair{disagree, no}, std::pair{comment, comments}}) {
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(colorWithRGBHex(0x81c0e7), UIControlStateNormal);
    }
    if (answer->agreed || answer->disagreed) {
        agree->setEnabled(false);
        disagree->setEnabled(false);
    }
    auto& otherAgree = askerBar ? agreeBtn1 : agreeBtn2;
    auto& otherDisagree = askerBar ? shitBtn1 : shitBtn2;
    // Clears the vote marks on the hidden bar, so that none from an earlier answer turn up when
    // that bar is shown again.
    yv::showVoteGiven(*otherAgree, *otherDisagree, false, false);
    yv::showVoteGiven(*agree, *disagree, answer->agreed, answer->disagreed);

    // 19. Heights.
    CGRect content = answerContentView->frame();
    // The white area ends 4 points above the running position and the cell 5 points below that
    // area. At 200 the area is 196 high and the cell 201.
    answerContentView->setFrame(CGRectMake(content.origin.x, content.origin.y, content.size.width, tempLastItemY - 4));
    double height = answerContentView->frame().size.height + 5;

    // 20. Expanded panel.
    rememberTransform = answer->transformed;
    if (rememberTransform) {
        // The panel begins where the collapsed cell would end. With a white area 196 high it runs
        // from 201 to 241, which becomes the cell's height, and the arrow starts at 193.5 to
        // bridge the gap and overlap the panel by half a point.
        yv::moveViewToY(*answerExtraView, answerContentView->frame().size.height + 5);
        answerExtraView->setHidden(false);
        height += answerExtraView->frame().size.height;
        yv::moveViewToY(*extraArrow, answerExtraView->frame().origin.y - 7.5);
        extraArrow->setHidden(false);
    } else {
        answerExtraView->setHidden(true);
        extraArrow->setHidden(true);
    }
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, height));

    // 21. Bottom corners.
    applyCornerMasks(judgeCornerRadius);
}

// Sets both blocks on every call, one of them to radius 0, so a corner rounded earlier disappears
// when the panel opens or closes.
void MultiAnswerCell::applyCornerMasks(bool rounded) {
    const uint32_t bottom = UIRectCornerBottomLeft | UIRectCornerBottomRight;
    // The lowest block is rounded: the panel while expanded, else the content view.
    yv::maskCorners(*answerContentView, bottom, rounded && !rememberTransform ? 5 : 0);
    yv::maskCorners(*answerExtraView, bottom, rounded && rememberTransform ? 5 : 0);
}

// Rounds the corners at once but does not change judgeCornerRadius, so the next initData goes back
// to what that flag says.
void MultiAnswerCell::SetBottomCornerRadius() { applyCornerMasks(true); }

// Shared by the answer's buttons. The receiver gets the answer's id as text, which is empty if the
// answer had none.
void MultiAnswerCell::post(const char* name) {
    NSNotificationCenter::defaultCenter().postNotificationName(name,
                                                               std::make_shared<yv::TextObject>(rememberAnswerID));
}

void MultiAnswerCell::commentBtn() {
    YVStatisticsManager::buttonClickedAtPageExtra("commentBtn", kStatisticsPage, std::nullopt);
    post(kCommentAnswerNotification);
}

// Records the click and announces it, without marking the vote. The buttons change when initData
// runs again with agreed set on the answer.
void MultiAnswerCell::agreeBtn() {
    YVStatisticsManager::buttonClickedAtPageExtra("agreeBtn", kStatisticsPage, std::nullopt);
    post(kAgreeAnswerNotification);
}

// The click is recorded as "shitBtn", which differs from the method's name; renaming the method
// must leave that key alone if the counts are to stay together.
void MultiAnswerCell::disAgreeBtn() {
    YVStatisticsManager::buttonClickedAtPageExtra("shitBtn", kStatisticsPage, std::nullopt);
    post(kDisAgreeAnswerNotification);
}

// Their buttons exist in the asker's bar alone. Unlike the votes and the comment, these taps
// record no statistics.
void MultiAnswerCell::adoptAnswerBtn() { post(kAdoptAnswerNotification); }
void MultiAnswerCell::followUpQuestionBtn() { post(kPublishFollowUpQuestionNotification); }

void MultiAnswerCell::avatarClick() {
    // An anonymous author's id must not leave the cell, and the user's own avatar leads to no
    // guest page.
    if (avatarSelf || judgeAnonymous) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userIDStr));
}

void MultiAnswerCell::doTransform() {
    // Locking keeps the delegate alive during the call. If it is gone, or does not implement the
    // cell's delegate interface, the cast gives null and the tap does nothing.
    auto d = delegate.lock();
    if (auto target = dynamic_cast<YVMutipleQuestionDetailAnswerTableViewCellDelegate*>(d.get()))
        target->answerCellClickMoreBtnWithRow(this, theRow);
}

void MultiAnswerCell::showAllContent() {
    // The table holds its cells directly here (the platform has no wrapper view between them).
    int32_t row = 0;
    // Climbs to the nearest enclosing table and asks it for this cell's current row, so no stored
    // row can be out of date. Row 0 is sent if there is no table or it has no path for the cell.
    for (UIView* v = superview().get(); v; v = v->superview().get())
        if (auto table = dynamic_cast<UITableView*>(v)) {
            if (auto path = table->indexPathForCell(this)) row = static_cast<int32_t>(path->row);
            break;
        }
    // The text stays cut for now: it appears in full once initData runs with judgeShowAllContent
    // set on the answer. The number carries the row without its section.
    NSNotificationCenter::defaultCenter().postNotificationName(kShowAllContentNotification,
                                                               NSNumber::numberWithInt(row));
}
