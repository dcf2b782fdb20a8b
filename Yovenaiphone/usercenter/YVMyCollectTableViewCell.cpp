/*
 * Builds the row's views once, then refills and lays them out for each collected item, and reports
 * taps on a question's asker. updateData is the entry: it chooses texts and pictures by the item's
 * type, then places the labels from top to bottom, each below the frame of the one above. It ends
 * in layoutCellInnerControlFrame, which turns the lowest bottom edge into rowHeight. Frames are
 * computed there and not in layoutSubviews, so rowHeight is valid as soon as updateData returns,
 * even for a row that is not on screen.
 */
#include "Yovenaiphone/usercenter/YVMyCollectTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVDadaQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

constexpr const char* kNameBlue = "#0c82da";
constexpr const char* kGreyText = "#98a4b4";
constexpr const char* kDefaultAvatar = "defaultAvatarLarge.png";

// Measures with a fresh label that carries just the font and the text, so the line limit and frame
// of the real label have no influence. Rounding up keeps a fractional width from cutting the last
// character.
CGSize oneLineSize(const UILabel& label) {
    UILabel probe(CGRectZero);
    probe.setFont(label.font());
    probe.setText(label.text());
    const CGSize size = probe.sizeThatFits(CGSizeMake(1e7, 1e7));
    return CGSizeMake(std::ceil(size.width), std::ceil(size.height));
}

// The comma goes before each line but the first: {"a", "b"} gives "a,b", and an empty list gives
// "".
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "," : "") + lines[i];
    return out;
}

}  // namespace

YVMyCollectTableViewCell::YVMyCollectTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // 320 by 80 is a starting size; layoutCellInnerControlFrame sets the real width and height on
    // each fill.
    bgView = std::make_shared<UIView>(CGRectMake(0, 0, 320, 80));
    contentView()->addSubview(bgView);

    headBtn = std::make_shared<YVImageView>(CGRectMake(22, kTop, 32, 32));
    headBtn->setAccessibilityLabel("头像");
    // Half of the 32-point side, which makes the avatar a circle.
    headBtn->layer()->setCornerRadius(16);
    headBtn->layer()->setMasksToBounds(true);
    headBtn->setClipsToBounds(true);
    // Image views and labels ignore touches by default; without this the recognizers from
    // attachTaps would never fire.
    headBtn->setUserInteractionEnabled(true);
    headBtn->setImage(UIImage::imageNamed(kDefaultAvatar));
    bgView->addSubview(headBtn);

    nameLabel = std::make_shared<UILabel>(CGRectMake(kTextX, kTop, 100, 17));
    nameLabel->setFont(UIFont::systemFontOfSize(14));
    nameLabel->setNumberOfLines(1);
    nameLabel->setUserInteractionEnabled(true);
    nameLabel->setBackgroundColor(UIColor::clearColor());
    bgView->addSubview(nameLabel);

    timeLabel = std::make_shared<UILabel>(CGRectMake(250, kTop, 60, 15));
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextColor(colorFromHexString(kGreyText));
    timeLabel->setTextAlignment(NSTextAlignment::Right);
    timeLabel->setBackgroundColor(UIColor::clearColor());
    bgView->addSubview(timeLabel);

    // updateData later changes y and height but keeps x and width, so the main text wraps at 245
    // points whatever the row's width.
    contentLabel = std::make_shared<UILabel>(CGRectMake(kTextX, 41, kTextWidth, 20));
    contentLabel->setFont(UIFont::systemFontOfSize(16.5));
    contentLabel->setTextColor(colorWithRGBHex(0x333333));
    contentLabel->setNumberOfLines(2);
    contentLabel->setBackgroundColor(UIColor::clearColor());
    bgView->addSubview(contentLabel);

    tagView = std::make_shared<UIImageView>(UIImage::imageNamed("collect_tag_icon.png"));
    CGRect tag = tagView->frame();
    tag.origin = CGPointMake(kTextX, 70);
    tagView->setFrame(tag);
    tagView->setHidden(true);
    bgView->addSubview(tagView);

    tagLabel = std::make_shared<UILabel>(CGRectMake(kTextX, 70, kTextWidth, 17));
    tagLabel->setFont(UIFont::systemFontOfSize(14));
    tagLabel->setTextColor(UIColor::grayColor());
    tagLabel->setNumberOfLines(1);
    // One line: a longer description ends in "…" rather than stopping mid-word.
    tagLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    tagLabel->setBackgroundColor(UIColor::clearColor());
    bgView->addSubview(tagLabel);
}

// Runs on every fill, but the flag lets it work once. Otherwise a reused row would gain another
// pair of recognizers each time, and one tap would call userInfoClick repeatedly.
void YVMyCollectTableViewCell::attachTaps() {
    // The recognizers target the row itself, which exists as a shared object only after
    // construction.
    if (tapsAttached_) return;
    tapsAttached_ = true;
    auto me = self<YVMyCollectTableViewCell>();
    headBtn->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVMyCollectTableViewCell::userInfoClick));
    nameLabel->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVMyCollectTableViewCell::userInfoClick));
}

// Falls back to 320 while the row has no width, so the widths and right-aligned positions derived
// from it stay positive.
double YVMyCollectTableViewCell::rowWidth() const {
    const double width = bounds().size.width;
    return width > 0 ? width : 320;
}

void YVMyCollectTableViewCell::updateData(const std::shared_ptr<YVMyCollectFitemDataObject>& item) {
    attachTaps();
    myData = item;
    tagView->setHidden(true);
    nameLabel->setTextColor(colorFromHexString(kNameBlue));
    // A null item and an item without a type both give "" and reach the last branch, so the typed
    // branches may use item without testing it.
    const std::string type = item && item->type ? *item->type : std::string();

    if (type == "QUESTION") {
        const auto* question = item->question.get();
        const auto* asker = question ? question->user.get() : nullptr;
        nameLabel->setText(asker ? asker->nickname.value_or("") : "");
        contentLabel->setText(question ? question->title.value_or("") : "");
        tagLabel->setText(question ? question->content.value_or("") : "");
        tagLabel->setHidden(false);
        // Must come after the nickname is set above, because it replaces both the name and its
        // blue colour.
        if (question && question->anonymous) {
            headBtn->setImageWithURL(std::nullopt, nullptr);
            headBtn->setImage(UIImage::imageNamed("anonymousAvatar"));
            nameLabel->setText("匿名用户");
            nameLabel->setTextColor(colorFromHexString(kGreyText));
        } else {
            headBtn->setImageWithURL(asker ? asker->photo : std::nullopt);
        }
    } else if (type == "POEM") {
        const auto* poem = item->poem.get();
        headBtn->setImageWithURL(std::nullopt, nullptr);
        headBtn->setImage(UIImage::imageNamed("collect_list_acrosticIconImg.png"));
        nameLabel->setText("舞文弄墨");
        contentLabel->setText(poem ? joinedLines(poem->line) : "");
        // A missing poem counts as one without tags: icon and tag line are both hidden, and the
        // row then ends at the main text.
        const std::string tags = poem ? poem->tags.value_or("") : "";
        tagView->setHidden(tags.empty());
        tagLabel->setHidden(tags.empty());
        tagLabel->setText(tags.empty() ? "" : "标签:" + tags);
    } else if (type == "ARTICLE") {
        headBtn->setImageWithURL(std::nullopt, nullptr);
        headBtn->setImage(UIImage::imageNamed("collect_list_dailyIconImg.png"));
        nameLabel->setText("悠维日刊");
        contentLabel->setText(item->article ? item->article->title.value_or("") : "");
        tagLabel->setText("");
        tagLabel->setHidden(true);
    } else {
        // An item this version cannot show: a neutral row rather than the previous item's texts.
        headBtn->setImageWithURL(std::nullopt, nullptr);
        headBtn->setImage(UIImage::imageNamed(kDefaultAvatar));
        nameLabel->setText("");
        contentLabel->setText("");
        tagLabel->setText("");
        tagLabel->setHidden(true);
    }

    const double width = rowWidth();
    timeLabel->setText(YVDateFormatter::getTimeString(item ? item->time : std::nullopt));
    // Measured after the text is set. In a 320-point row a time 60 points wide starts at x = 250
    // and ends at 310.
    const CGSize time = oneLineSize(*timeLabel);
    timeLabel->setFrame(CGRectMake(width - 10 - time.width, kTop, time.width, time.height));

    nameLabel->setFrame(CGRect{CGPointMake(kTextX, kTop), oneLineSize(*nameLabel)});

    CGRect content = contentLabel->frame();
    // With a name 17 points high this is 14 + 17 + 10 = 41.
    content.origin.y = CGRectGetMaxY(nameLabel->frame()) + 10;
    // The height offered is practically unlimited; the label's limit of two lines is what caps the
    // result.
    content.size.height = std::ceil(contentLabel->sizeThatFits(CGSizeMake(content.size.width, 1e7)).height);
    contentLabel->setFrame(content);

    const bool poemTag = type == "POEM" && !tagLabel->isHidden();
    // With an icon 14 points wide the text starts at 69 + 14 + 5 = 88, which leaves 320 - 10 - 88
    // = 222 points for it.
    const double tagX = poemTag ? CGRectGetMaxX(tagView->frame()) + 5 : kTextX;
    // The tag line ends 10 points inside the row, as the time does (not at its edge).
    const double tagWidth = width - 10 - tagX;
    CGSize tagSize = tagLabel->sizeThatFits(CGSizeMake(tagWidth, 1e7));
    // The text may need more than the width offered; capping the frame is what makes the tail
    // truncation take effect.
    tagSize.width = std::min(std::ceil(tagSize.width), tagWidth);
    tagSize.height = std::ceil(tagSize.height);
    if (tagLabel->text().empty()) tagSize.height = 0;
    tagLabel->setFrame(CGRectMake(tagX, CGRectGetMaxY(content) + 10, tagSize.width, tagSize.height));

    CGRect icon = tagView->frame();
    // Centres the icon on the tag line. Just y changes, so the tagX computed from the icon's right
    // edge still holds.
    icon.origin.y = CGRectGetMidY(tagLabel->frame()) - icon.size.height / 2;
    tagView->setFrame(icon);

    layoutCellInnerControlFrame();
}

void YVMyCollectTableViewCell::layoutCellInnerControlFrame() {
    // A hidden tag label still has a frame, so it must be left out here or the row would keep room
    // for an invisible line.
    const double bottom =
        tagLabel->isHidden() ? CGRectGetMaxY(contentLabel->frame()) : CGRectGetMaxY(tagLabel->frame());
    rowHeight = bottom + 15;
    const double width = rowWidth();
    CGRect bg = bgView->frame();
    // The x origin is kept, since layoutSubviews may have shifted the view for edit mode.
    bgView->setFrame(CGRectMake(bg.origin.x, 0, width, rowHeight));
    contentView()->setFrame(CGRectMake(0, 0, width, rowHeight));
}

// A tap is dropped silently unless the item is a question with a named asker who has an id. An
// unset type compares unequal to "QUESTION" and is dropped too.
void YVMyCollectTableViewCell::userInfoClick() {
    if (!myData || !myData->question || myData->question->anonymous) return;
    if (myData->type != "QUESTION") return;
    // The locked pointer keeps the delegate alive during the call; the cast gives null if it is
    // gone or does not implement the interface.
    auto target = std::dynamic_pointer_cast<YVMyCollectTableViewCellDelegate>(delegate.lock());
    if (!target) return;
    const auto& asker = myData->question->user;
    if (asker && asker->dataID) target->YVMyCollectTableViewCellHeadClicked(*asker->dataID);
}

// Touches just the horizontal shift and the time's visibility, so entering or leaving edit mode
// never changes rowHeight.
void YVMyCollectTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGRect bg = bgView->frame();
    bg.origin.x = isEditing() ? -20 : 0;
    bgView->setFrame(bg);
    timeLabel->setHidden(isEditing());
}
