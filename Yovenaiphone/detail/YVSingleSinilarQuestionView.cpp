/*
 * Lays out one tappable related question. The constructor places the labels provisionally;
 * initViewWithQuestion fills them, moves them down along the running y tempHeight and fits the
 * height of the view, which the footer then reads to place the next row. The id is stored at the
 * same time, so that dealWithTap can send it with the notification without needing the question
 * object again.
 */
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"

#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// intValue of a text: the leading decimal number, 0 without one.
int32_t similarIntValue(const std::optional<std::string>& text) {
    return text ? static_cast<int32_t>(std::strtol(text->c_str(), nullptr, 10)) : 0;
}
}  // namespace

std::shared_ptr<YVSingleSinilarQuestionView> YVSingleSinilarQuestionView::loadFromInterfaceFile() {
    // The width is that of the card; the 70 points of height only hold until initViewWithQuestion
    // sets the real one.
    return yv::loadFromInterfaceFile<YVSingleSinilarQuestionView>(CGRectMake(0, 0, 310, 70));
}

YVSingleSinilarQuestionView::YVSingleSinilarQuestionView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    questionTitleLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(12, 12, 286, 20));
    addSubview(questionTitleLabel);
    // Makes a label, adds it to the view and returns it for its field. The text colours follow in
    // initViewWithQuestion.
    auto small = [&](const CGRect& frame) {
        auto l = std::make_shared<UILabel>(frame);
        l->setFont(UIFont::systemFontOfSize(12));
        l->setBackgroundColor(UIColor::clearColor());
        addSubview(l);
        return l;
    };
    // The agreement sign's place: the layout hides it and lays the caption over it, so it has no
    // picture (the list's row does the same).
    agreeImg = std::make_shared<UIImageView>(CGRectMake(12, 40, 26, 15));
    addSubview(agreeImg);
    agreeTitleLabel = small(CGRectMake(12, 40, 26, 15));
    agreeTitleLabel->setText("赞同");
    agreeLabel = small(CGRectMake(40, 40, 40, 15));
    extraLabel = small(CGRectMake(70, 40, 80, 15));
}

void YVSingleSinilarQuestionView::initViewWithQuestion(const std::shared_ptr<YVRelatedQuestionObject>& question) {
    auto me = self<YVSingleSinilarQuestionView>();
    addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVSingleSinilarQuestionView::dealWithTap));
    // A missing question or id becomes an empty text and missing counts become 0, so even a null
    // question gives a complete row.
    questionID = question && question->dataID ? *question->dataID : std::string();
    agreeCount = question ? similarIntValue(question->numOfAgreements) : 0;
    answerCount = question ? similarIntValue(question->numOfAnswers) : 0;

    // With a title 20 points high the counts stand at 12 + 20 + 10 = 42 and the row ends at 42 +
    // 15 + 12 = 69.
    tempHeight = static_cast<float>(questionTitleLabel->frame().origin.y);
    std::string title = question && question->title ? *question->title : std::string();
    questionTitleLabel->initDataWithFixedWidthAndContentWithFont(286, yv::cutText(title, kTitleUnits, 45, "…"),
                                                                 UIFont::systemFontOfSize(16));
    questionTitleLabel->setTextColor(colorFromHexString("#666666"));
    tempHeight += static_cast<float>(questionTitleLabel->frame().size.height + 10);

    // Places a view at the given x and at the current tempHeight. The height is captured by
    // reference, so the calls have to come after the title has been added to it and before the
    // count line is.
    auto moveY = [&](UIView& v, double x) {
        CGRect f = v.frame();
        v.setFrame(CGRectMake(x, tempHeight, f.size.width, f.size.height));
    };
    moveY(*agreeImg, agreeImg->frame().origin.x);
    agreeImg->setHidden(true);
    agreeTitleLabel->setFrame(agreeImg->frame());
    agreeTitleLabel->setTextColor(colorFromHexString("#bec2c7"));
    moveY(*agreeLabel, agreeLabel->frame().origin.x);
    agreeLabel->setText(std::to_string(agreeCount));
    agreeLabel->setTextColor(colorFromHexString("#bec2c7"));

    moveY(*extraLabel, agreeLabel->frame().origin.x + 30);
    extraLabel->setText("回答 " + std::to_string(answerCount));
    extraLabel->setTextColor(colorFromHexString("#bec2c7"));

    bool showAgree = agreeCount != 0;
    agreeTitleLabel->setHidden(!showAgree);
    agreeLabel->setHidden(!showAgree);
    // Undoes the x set above: without agreements the answer count moves from 70 to 12, where the
    // hidden caption stood.
    if (!showAgree) moveY(*extraLabel, agreeTitleLabel->frame().origin.x);

    tempHeight += static_cast<float>(extraLabel->frame().size.height + 12);
    // From system version 8 on the line lies a full point above the bottom edge, before that half
    // a point: in a row of 69 points at 68 or at 68.5.
    double lineY = yv::DeviceProfile::current().systemVersionNumber() >= 8 ? tempHeight - 1 : tempHeight - 0.5;
    // The line is made anew on each call, so the earlier one is taken out first; it would
    // otherwise stay at the height of the former layout.
    if (splittedLine) splittedLine->removeFromSuperview();
    splittedLine = std::make_shared<UIImageView>(CGRectMake(0, lineY, 310, 0.5));
    splittedLine->setImage(UIImage::imageNamed("splittedLine.png"));
    addSubview(splittedLine);

    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempHeight));
}

void YVSingleSinilarQuestionView::dealWithTap() {
    // The id travels as the notification's object, so a receiver can open the question without
    // knowing this row.
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoQuestionDetailFromSimilarNotification,
                                                               std::make_shared<yv::TextObject>(questionID));
}
