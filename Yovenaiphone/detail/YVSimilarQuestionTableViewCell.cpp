/*
 * Fills and lays out one list row in two stages. The constructor makes the subviews once, with
 * their x positions and widths but mostly no useful y; initViewWithQuestion then sets the texts
 * and moves everything down along tempHeight, which ends as the height of the cell. Cells are
 * reused, so whatever depends on the question, including hidden flags and the x of the answer
 * count, is set again on each filling.
 */
#include "Yovenaiphone/detail/YVSimilarQuestionTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// Reads the leading number, so "12abc" gives 12. A missing text gives 0, and so does a number too
// large for int, because stoi throws for it.
int similarCountOf(const std::optional<std::string>& text) {
    try {
        return text ? std::stoi(*text) : 0;
    } catch (...) {
        return 0;  // a count that is no number counts as none
    }
}

}  // namespace

YVSimilarQuestionTableViewCell::YVSimilarQuestionTableViewCell(UITableViewCellStyle style, const std::string& id)
    : UITableViewCell(style, id) {
    questionTitleLabel = std::make_shared<YVAutoResizeLabel>(CGRectMake(17, 12, 286, 20));
    contentView()->addSubview(questionTitleLabel);
    agreeImg = std::make_shared<UIImageView>(CGRectMake(17, 0, 24, 15));
    contentView()->addSubview(agreeImg);
    const yv::LabelOptions similarGreyLabelLook{.font = UIFont::systemFontOfSize(12),
                                                .color = colorFromHexString("#bec2c7")};
    agreeTitleLabel = yv::makeLabel(similarGreyLabelLook, {.frame = agreeImg->frame()});
    agreeTitleLabel->setText("赞同");
    contentView()->addSubview(agreeTitleLabel);
    agreeLabel = yv::makeLabel(similarGreyLabelLook, {.frame = CGRectMake(43, 0, 30, 15)});
    contentView()->addSubview(agreeLabel);
    extraLabel = yv::makeLabel(similarGreyLabelLook, {.frame = CGRectMake(73, 0, 100, 15)});
    contentView()->addSubview(extraLabel);
    splittedLine = std::make_shared<UIImageView>(UIImage::imageNamed("splittedLine.png"));
    contentView()->addSubview(splittedLine);
}

void YVSimilarQuestionTableViewCell::initViewWithQuestion(const std::shared_ptr<YVQANewQuestion>& question) {
    // Without a question the cell keeps its texts and height as they are.
    if (!question) return;
    questionID = question->dataID;
    agreeCount = similarCountOf(question->numOfAgreements);
    answerCount = similarCountOf(question->numOfAnswers);

    // The running y starts at the title's top. With a title 20 points high the counts stand at 12
    // + 20 + 12 = 44, the cell becomes 44 + 15 + 13 = 72 points high and the line lies at 71.5.
    tempHeight = static_cast<float>(questionTitleLabel->frame().origin.y);
    questionTitleLabel->initDataWithFixedWidthAndContentWithFont(
        286, clipStringWithLength(question->title.value_or(""), kTitleLength)->string, UIFont::systemFontOfSize(16));
    tempHeight += static_cast<float>(questionTitleLabel->frame().size.height) + 12;

    auto moveTo = [](UIView& v, double x, double y) {
        const CGRect f = v.frame();
        v.setFrame(CGRectMake(x, y, f.size.width, f.size.height));
    };
    moveTo(*agreeImg, agreeImg->frame().origin.x, tempHeight);
    agreeImg->setHidden(true);
    // The caption takes the place of the hidden picture, so agreeImg still serves as the anchor
    // for the left edge.
    agreeTitleLabel->setFrame(agreeImg->frame());
    moveTo(*agreeLabel, agreeLabel->frame().origin.x, tempHeight);
    agreeLabel->setText(std::to_string(agreeCount));
    // Set from agreeLabel on every call (43 + 30 = 73), which brings the label back after a
    // question without agreements had moved it to 17.
    moveTo(*extraLabel, agreeLabel->frame().origin.x + 30, tempHeight);
    extraLabel->setText("回答 " + std::to_string(answerCount));
    const bool agreed = agreeCount != 0;
    agreeTitleLabel->setHidden(!agreed);
    agreeLabel->setHidden(!agreed);
    // With both agreement labels hidden, the answer count moves to the left edge so that no gap is
    // left.
    if (!agreed) moveTo(*extraLabel, agreeImg->frame().origin.x, tempHeight);

    tempHeight += static_cast<float>(extraLabel->frame().size.height) + 13;
    splittedLine->setFrame(CGRectMake(0, tempHeight - 0.5, 320, 0.5));
    const CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempHeight));
}
