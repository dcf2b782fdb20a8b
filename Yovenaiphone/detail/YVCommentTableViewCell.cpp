/*
 * Lays out one comment as a table row by running a y position down the cell. Construction and
 * awakeFromNib make the views and wire the buttons; initData then fills them, places the reply
 * parts along the name line, stacks the text below and ends by setting the cell's height. It also
 * records the ids and own-comment flags that the click handlers read, so a tap acts on the comment
 * given last. Where a tap leads is left to the observers of the posted notification.
 */
#include "Yovenaiphone/detail/YVCommentTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using CommentCell = YVCommentTableViewCell;

std::shared_ptr<CommentCell> CommentCell::loadFromInterfaceFile() {
    auto cell = std::make_shared<CommentCell>(yv::InterfaceFile{CGRectMake(0, 0, 320, 80)}, kReuseIdentifier);
    // initData dereferences commentTitle and seperateLine, which awakeFromNib creates, so the cell
    // must not be handed out before this call.
    cell->awakeFromNib();
    return cell;
}

CommentCell::YVCommentTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
    setFrame(file.frame);
    setBackgroundColor(UIColor::clearColor());
    selectionStyle = UITableViewCellSelectionStyle::None;
    UIView& c = *contentView();
    c.setBackgroundColor(UIColor::clearColor());
    newUserAvatar = std::make_shared<YVImageView>(CGRectMake(12, 12, 34, 34));
    c.addSubview(newUserAvatar);
    // The three buttons get no frame while the cell is built: initData lays each over the avatar
    // or name it serves.
    avatarBtn = UIButton::buttonWithType(UIButtonType::Custom);
    avatarBtn->setAccessibilityLabel("头像");
    c.addSubview(avatarBtn);
    userName = std::make_shared<YVAutoResizeLabel>(CGRectMake(55, 12, 180, 20));
    c.addSubview(userName);
    nameBtn1 = UIButton::buttonWithType(UIButtonType::Custom);
    c.addSubview(nameBtn1);
    middleLabel = std::make_shared<UILabel>(CGRectMake(0, 12, 32, 20));
    middleLabel->setFont(UIFont::systemFontOfSize(14));
    middleLabel->setText("回复");
    middleLabel->setTextAlignment(NSTextAlignment::Center);
    c.addSubview(middleLabel);
    beRepliedName = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 12, 70, 20));
    beRepliedName->setFont(UIFont::systemFontOfSize(15));
    c.addSubview(beRepliedName);
    nameBtn2 = UIButton::buttonWithType(UIButtonType::Custom);
    c.addSubview(nameBtn2);
    // Under the avatar: the name line is taken by the author and the replied-to author. Centred
    // on the avatar and as wide as the column left of the text, so that the longest form of the
    // time ("2025年11月") shows whole; in the grey of the reply word, which reads on the
    // screen's light ground.
    timeLabel = std::make_shared<UILabel>(CGRectMake(0, 48, 56, 14));
    timeLabel->setFont(UIFont::systemFontOfSize(10));
    timeLabel->setTextColor(colorFromHexString("#666666"));
    timeLabel->setTextAlignment(NSTextAlignment::Center);
    c.addSubview(timeLabel);
}

void CommentCell::awakeFromNib() {
    commentTitle = std::make_shared<YVContentTextView>(CGRectMake(55, 0, 250, 50));
    commentTitle->setFont(UIFont::systemFontOfSize(16));
    commentTitle->setTextColor(colorFromHexString("#333333"));
    contentView()->addSubview(commentTitle);
    seperateLine = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 0.5));
    seperateLine->setImage(UIImage::imageNamed("singleGreyLine.png"));
    contentView()->addSubview(seperateLine);
    auto me = self<CommentCell>();
    avatarBtn->addTarget(me, &CommentCell::avatarClick, UIControlEventTouchUpInside);
    nameBtn1->addTarget(me, &CommentCell::avatarClick, UIControlEventTouchUpInside);
    nameBtn2->addTarget(me, &CommentCell::repliedAvatarClick, UIControlEventTouchUpInside);
}

void CommentCell::initData(const std::shared_ptr<YVCommentObject>& comment) {
    // A null comment leaves the cell as it was, including its height and the ids used by taps.
    if (!comment) return;
    const auto& author = comment->user;
    // A missing author or id becomes an empty string, which avatarClick takes as "nowhere to go".
    userIDStr = author && author->dataID ? *author->dataID : std::string();
    commentMyself = author && author->myself;
    const auto nameColour = colorFromHexString(commentMyself ? "#666666" : "#0c82da");

    // Half the width turns the square into a circle: 34 wide gives a radius of 17. The clipping
    // below is what makes the picture follow that edge.
    newUserAvatar->layer()->setCornerRadius(newUserAvatar->frame().size.width / 2);
    newUserAvatar->setClipsToBounds(true);
    newUserAvatar->setImageWithURL(author ? author->photo : std::nullopt, UIImage::imageNamed("imgPlaceHolder.png"));
    avatarBtn->setFrame(newUserAvatar->frame());

    const bool reply = !comment->thread.empty();
    userName->setFont(UIFont::systemFontOfSize(14));
    userName->setTextColor(nameColour);
    userName->setBackgroundColor(UIColor::clearColor());
    userName->setText(author && author->nickname ? *author->nickname : std::string());
    CGRect name = userName->frame();
    // A reply needs room for two names on one line. With the name at x 55 and 130 wide, "回复"
    // starts at 185 and, being 32 wide, puts the second name at 217; without a reply the author
    // gets 180.
    name.size.width = reply ? 130 : 180;
    userName->setFrame(name);
    nameBtn1->setFrame(name);

    // A reused cell may have shown a reply before, so the reply state is cleared first; otherwise
    // a plain comment would keep the earlier author's id.
    repliedUserIDStr.clear();
    repliedCommentMyself = false;
    middleLabel->setHidden(!reply);
    beRepliedName->setHidden(!reply);
    nameBtn2->setHidden(!reply);
    if (reply) {
        // The last entry of the thread supplies the author shown as replied to.
        const auto& replied = comment->thread.back()->user;
        repliedUserIDStr = replied && replied->dataID ? *replied->dataID : std::string();
        repliedCommentMyself = replied && replied->myself;
        middleLabel->setTextColor(colorFromHexString("#666666"));
        CGRect middle = middleLabel->frame();
        middle.origin.x = name.origin.x + name.size.width;
        middleLabel->setFrame(middle);
        beRepliedName->setFrame(CGRectMake(middle.origin.x + middle.size.width, name.origin.y, 70, 20));
        beRepliedName->initDataWithFixedHeightAndFixedWidthAndContentWithFont(
            20, 70, replied && replied->nickname ? *replied->nickname : std::string(), UIFont::systemFontOfSize(15));
        // Sized to the part of the name that fits 70 × 20 points: what does not fit ends with "…"
        // on the one line, rather than being cut off.
        beRepliedName->setNumberOfLines(1);
        beRepliedName->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
        beRepliedName->setTextColor(colorFromHexString(repliedCommentMyself ? "#666666" : "#30a0d7"));
        // Copied after the label has been sized, so that the tap area matches the name as it is
        // shown.
        nameBtn2->setFrame(beRepliedName->frame());
    }

    // The name line ends at 12 + 20 = 32, and the text starts 2 points lower, at 34. For a text 40
    // high the position then goes to 34 + 40 - 7 = 67, and the 15 added further down makes the row
    // 82 high.
    tempLastItemY = static_cast<float>(name.origin.y + name.size.height);
    commentTitle->initDataWithFixedWidthWithContentWithFont(250, comment->content.value_or(""),
                                                            UIFont::systemFontOfSize(16));
    commentTitle->setBackgroundColor(UIColor::clearColor());
    CGRect text = commentTitle->frame();
    text.origin.y = tempLastItemY + 2;
    commentTitle->setFrame(text);
    tempLastItemY = static_cast<float>(tempLastItemY + 2 + text.size.height - 7);

    timeLabel->setText(YVDateFormatter::getTimeString(comment->time));
    timeLabel->setBackgroundColor(UIColor::clearColor());

    tempLastItemY += 15;
    const CGRect f = frame();
    // Half a point up from the bottom edge keeps the separator inside the row: at y 81.5 in a row
    // 82 high.
    seperateLine->setFrame(CGRectMake(0, tempLastItemY - 0.5, f.size.width, 0.5));
    // The table's height callback reads this height from a measuring cell, so any change to the
    // steps above changes the row height as well.
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, tempLastItemY));
}

void CommentCell::avatarClick() {
    // The signed-in user's own comments and comments without an author id lead to no page.
    if (commentMyself || userIDStr.empty()) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(userIDStr));
}

void CommentCell::repliedAvatarClick() {
    // The same rule as in avatarClick, applied to the replied-to author. For a comment that is not
    // a reply the id is empty, so nothing is posted.
    if (repliedCommentMyself || repliedUserIDStr.empty()) return;
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoGuestStatueNotification,
                                                               std::make_shared<yv::TextObject>(repliedUserIDStr));
}
