/*
 * Builds and fills one row for a question the user asked, on top of the shared history row. The
 * constructor makes only the two labels this row adds. updateData then stores the record, sets the
 * texts and the state, and places the views from measured text widths, so the texts must be set
 * before the layout half runs. The height rule and the signs row both go by useHigherLayout, which
 * keeps the height given to the table in step with what the row lays out.
 */
#include "Yovenaiphone/usercenter/YVUserQuestionCell.h"

#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVUserQuestionCell::YVUserQuestionCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : YVUserHistoryCell(style, reuseIdentifier) {
    // The origin is provisional: each fill moves this label, while its width of 45.5 and height of
    // 18 stay and enter the arithmetic there.
    numberTypeLabel = std::make_shared<UILabel>(CGRectMake(195, 15, 45.5, 18));
    numberTypeLabel->setFont(UIFont::systemFontOfSize(12));
    numberTypeLabel->setTextColor(colorWithRGBHex(0x8591a0));
    numberTypeLabel->setTextAlignment(NSTextAlignment::Right);
    numberTypeLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(numberTypeLabel);

    answersNumLabel = std::make_shared<UILabel>(CGRectMake(150, 15, 30, 18));
    answersNumLabel->setFont(UIFont::systemFontOfSize(13));
    answersNumLabel->setTextAlignment(NSTextAlignment::Right);
    answersNumLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(answersNumLabel);

    contentLabel->setTextColor(colorFromHexString("#333333"));
}

int64_t YVUserQuestionCell::rewardOf(const YVUserQuestionObject& question) {
    // Read as the platform's integerValue: leading digits, 0 for anything else.
    return question.score ? std::strtoll(question.score->c_str(), nullptr, 10) : 0;
}

bool YVUserQuestionCell::useHigherLayout(const YVUserQuestionObject* question) {
    if (!question) return false;
    // One sign is enough for the taller row. A reward counts only when offerScoreImageName gives a
    // badge for its amount, so a score by itself does not raise the height.
    return question->hasImage() || offerScoreImageName(rewardOf(*question)) || question->location;
}

double YVUserQuestionCell::heightWithQuestion(const YVUserQuestionObject* question) {
    if (!question) return kNoRecordHeight;
    return heightForSigns(useHigherLayout(question));
}

void YVUserQuestionCell::updateData(const std::shared_ptr<YVUserQuestionObject>& question) {
    questionObj = question;
    // Without a record the views keep their last contents, although questionObj is already empty
    // by then.
    if (!question) return;
    const YVUserQuestionObject& q = *question;
    contentLabel->setText(q.title.value_or(""));
    timeLabel->setText(YVDateFormatter::getTimeString(q.time));

    const std::string count = "回答 " + std::to_string(q.numOfAnswers);
    if (q.solved) {
        setState("已解决", "iconSolved.png", std::nullopt, false);
        numberTypeLabel->setText(count);
        answersNumLabel->setText("");
    } else if (q.passedAudit()) {
        setState("未解决", "iconUnsolved.png", std::nullopt, false);
        numberTypeLabel->setText(count);
        answersNumLabel->setText("");
    } else {
        setState("未通过审核", "messageTypeImage3.png", std::string("iconBarModify.png"), true);
        numberTypeLabel->setText("修改");
        answersNumLabel->setText("  ");
    }

    // The top row, from the right edge inwards.
    fitStatusLabel();
    placeTitleBelowStatus(10);
    const CGRect status = statusLabel->frame();
    const double timeWidth = textWidth(*timeLabel, timeLabel->text());
    // Each view is placed from the one to its right. In a row 320 wide with a time text of 40, the
    // time starts at 270; a separator 1 wide starts at 266, and the count label at 266 - 4 - 45.5
    // = 216.5.
    const double timeX = rowWidth() - 10 - timeWidth;
    timeLabel->setFrame(CGRectMake(timeX, status.origin.y, timeWidth, status.size.height));
    const double centre = status.origin.y + status.size.height / 2;
    CGRect sep = sepImgView->frame();
    sep.origin = CGPointMake(timeX - 3 - sep.size.width, centre - sep.size.height / 2);
    sepImgView->setFrame(sep);
    CGRect countFrame = numberTypeLabel->frame();
    countFrame.origin = CGPointMake(sep.origin.x - 4 - countFrame.size.width, centre - countFrame.size.height / 2);
    numberTypeLabel->setFrame(countFrame);
    CGRect answers = answersNumLabel->frame();
    answers.origin.y = countFrame.origin.y;
    answersNumLabel->setFrame(answers);
    auto icon = numberTypeSign->image();
    const CGSize iconSize = icon ? icon->size() : CGSizeZero;
    // The label is right-aligned, so its visible text starts at its right edge less the text
    // width, not at its frame's x. An icon 14 wide is centred 11 points left of that start, which
    // leaves a gap of 4.
    const double textStart = CGRectGetMaxX(countFrame) - textWidth(*numberTypeLabel, numberTypeLabel->text());
    const double iconCentreX = textStart + 3 - iconSize.width;
    numberTypeSign->setFrame(
        CGRectMake(iconCentreX - iconSize.width / 2, centre - iconSize.height / 2, iconSize.width, iconSize.height));
    // The button follows the icon exactly; with no icon image both frames have zero size.
    auditBtn->setFrame(numberTypeSign->frame());

    Signs signs;
    signs.badge = offerScoreImageName(rewardOf(q));
    signs.hasImage = q.hasImage();
    signs.hasLocation = q.location != nullptr;
    signs.startX = 58.5;
    signs.top = CGRectGetMaxY(contentLabel->frame()) + 8;
    signs.pictureDrop = 1;
    layoutSigns(useHigherLayout(&q), signs);
}
