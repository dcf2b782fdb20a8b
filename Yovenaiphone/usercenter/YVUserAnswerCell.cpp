#include "Yovenaiphone/usercenter/YVUserAnswerCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

// The top row is drawn for a time text of this width; wider or narrower texts shift it.
constexpr double kDesignTimeWidth = 55;
constexpr double kIconSide = 13.5;

}  // namespace

YVUserAnswerCell::YVUserAnswerCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : YVUserHistoryCell(style, reuseIdentifier) {
    likesNumLabel = std::make_shared<UILabel>(CGRectMake(202, 17, 40, 14));
    likesNumLabel->setFont(UIFont::systemFontOfSize(13));
    likesNumLabel->setTextColor(colorWithRGBHex(0x8591a0));
    likesNumLabel->setTextAlignment(NSTextAlignment::Right);
    likesNumLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(likesNumLabel);

    CGRect title = contentLabel->frame();
    contentLabel->setFrame(CGRectMake(title.origin.x, 46, 256, title.size.height));
    contentLabel->setTextColor(colorWithRGBHex(0x222222));
}

bool YVUserAnswerCell::useHigherLayout(const YVUserAnswerObject* record) {
    if (!record) return false;
    return record->hasImage() || offerScoreImageName(record->score) || record->location;
}

double YVUserAnswerCell::heightWithQuestion(const YVUserAnswerObject* record) {
    if (!record) return kNoRecordHeight;
    return heightForSigns(useHigherLayout(record));
}

void YVUserAnswerCell::updateData(const std::shared_ptr<YVUserAnswerObject>& record) {
    answerObj = record;
    if (!record) return;
    const YVUserAnswerObject& r = *record;
    const YVMyAnswerObject* own = r.myanswer.get();

    bool countShown = false;
    if (!own) {
        // Nothing to say about an answer the record does not carry.
        setState("", "", std::nullopt, false);
        likesNumLabel->setText("");
    } else if (own->selected || own->passedAudit()) {
        const bool adopted = own->selected;
        setState(adopted ? "被采纳" : "已回答", adopted ? "messageTypeImage1.png" : "messageTypeImage2.png",
                 std::string("iconLike.png"), false);
        likesNumLabel->setText(std::to_string(own->numOfAgreements));
        countShown = own->numOfAgreements != 0;
    } else {
        setState("未通过审核", "messageTypeImage3.png", std::string("iconBarModify.png"), true);
        likesNumLabel->setText("修改");
        countShown = true;
    }
    numberTypeSign->setHidden(!countShown);
    likesNumLabel->setHidden(!countShown);
    sepImgView->setHidden(!countShown);

    contentLabel->setText(r.title.value_or(""));
    timeLabel->setText(YVDateFormatter::getTimeString(own ? own->time : r.time));

    const double countWidth = textWidth(*likesNumLabel, likesNumLabel->text());
    numberTypeSign->setFrame(CGRectMake(217.5 - countWidth, 13.5, kIconSide, kIconSide));
    FixPositionWithTimeStringLength(textWidth(*timeLabel, timeLabel->text()));

    Signs signs;
    signs.badge = offerScoreImageName(r.score);
    signs.hasImage = r.hasImage();
    signs.hasLocation = r.location != nullptr;
    signs.startX = 57;
    signs.top = CGRectGetMaxY(contentLabel->frame()) + 10;
    signs.pictureDrop = 0;
    layoutSigns(useHigherLayout(&r), signs);
}

void YVUserAnswerCell::FixPositionWithTimeStringLength(double timeWidth) {
    fitStatusLabel();
    const CGRect status = statusLabel->frame();
    const double shift = timeWidth - kDesignTimeWidth;
    const double centre = status.origin.y + status.size.height / 2;
    timeLabel->setFrame(CGRectMake(kTimeRight - timeWidth, status.origin.y, timeWidth, status.size.height));

    CGRect sep = sepImgView->frame();
    sep.origin = CGPointMake(timeLabel->frame().origin.x - 5 - sep.size.width, centre - sep.size.height / 2);
    sepImgView->setFrame(sep);

    CGRect likes = likesNumLabel->frame();
    likes.origin = CGPointMake(sep.origin.x - 7 - likes.size.width, centre - likes.size.height / 2);
    likesNumLabel->setFrame(likes);

    // The icon follows the group, 6 points nearer the count than where the design drew it.
    CGRect icon = numberTypeSign->frame();
    icon.origin = CGPointMake(icon.origin.x - shift + 6, centre - icon.size.height / 2);
    numberTypeSign->setFrame(icon);
    auditBtn->setFrame(icon);

    placeTitleBelowStatus(10);
}
