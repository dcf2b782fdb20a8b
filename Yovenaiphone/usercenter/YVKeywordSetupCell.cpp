/*
 * Draws a list of keywords as coloured tags in a settings row. setKeywords fills the tags and
 * picks the height; upDateKeyWord feeds it from the signed-in user's record when the notification
 * registered by create arrives. The labels are made at the first fill and later found again by
 * their view tag, so refilling adds no views. Selection and highlighting end by painting the tag
 * colours again.
 */
#include "Yovenaiphone/usercenter/YVKeywordSetupCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// With these sizes the columns start at 35, 125 and 215, the last ending at 300; the rows end at
// 84 and 128, inside the heights 110 and 150.
constexpr double kKeywordCellTagWidth = 85;
constexpr double kKeywordCellTagHeight = 38;
constexpr double kKeywordCellTagLeft = 35;
constexpr double kKeywordCellTagGap = 5;
constexpr double kKeywordCellRowTops[2] = {46, 90};
}  // namespace

std::shared_ptr<UILabel> YVKeywordSetupCell::makeTagLabel(const CGRect& frame, int slot) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(colorFromHexString(kKeywordColor[slot % kMaxKeywords]));
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    label->layer()->setCornerRadius(5);
    // The corner radius rounds the background but cuts the contents only with clipping on.
    label->setClipsToBounds(true);
    return label;
}

// Registration needs a shared pointer to the cell, which exists only once make_shared has
// returned, so the constructor cannot do it. The private Token keeps outside code from building a
// cell that skips this step.
std::shared_ptr<YVKeywordSetupCell> YVKeywordSetupCell::create() {
    auto cell = std::make_shared<YVKeywordSetupCell>(Token{});
    NSNotificationCenter::defaultCenter().addObserver(cell, kUpdateKeyWordFinishedNotification,
                                                      yv::weakBind(cell.get(), &YVKeywordSetupCell::upDateKeyWord));
    return cell;
}

YVKeywordSetupCell::YVKeywordSetupCell(Token) {
    height = 150;
    setPosition(3);
    auto detail = detailTextLabel();
    detail->setText(kDetail);
    detail->setTextColor(colorFromHexString("#999999"));
    detail->setFont(UIFont::systemFontOfSize(13));
    detail->setNumberOfLines(0);
    firstLabel->setBackgroundColor(UIColor::clearColor());
    firstLabel->setFont(UIFont::systemFontOfSize(17));
    setAccessoryView(makeArrowView());
}

YVKeywordSetupCell::~YVKeywordSetupCell() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void YVKeywordSetupCell::setKeywords(const std::vector<std::string>& keywords) {
    const size_t count = keywords.size();
    height = count == 0 ? 72 : count <= 3 ? 110 : 150;
    // Visits all six slots even for a short list, so that tags left from a longer one are emptied
    // and hidden. Keywords past the sixth are not drawn.
    for (int slot = 0; slot < kMaxKeywords; ++slot) {
        auto label = std::dynamic_pointer_cast<UILabel>(viewWithTag(kFirstTag + slot));
        if (!label) {
            // Slot 4 falls in column 1 of row 1, giving x = 125 and y = 90.
            const double x = kKeywordCellTagLeft + (slot % 3) * (kKeywordCellTagWidth + kKeywordCellTagGap);
            label = makeTagLabel(
                CGRectMake(x, kKeywordCellRowTops[slot / 3], kKeywordCellTagWidth, kKeywordCellTagHeight), slot);
            label->setTag(kFirstTag + slot);
            contentView()->addSubview(label);
        }
        const bool shown = static_cast<size_t>(slot) < count;
        label->setText(shown ? keywords[static_cast<size_t>(slot)] : std::string());
        label->setHidden(!shown);
    }
    detailTextLabel()->setHidden(count > 0);
}

void YVKeywordSetupCell::upDateKeyWord() {
    // With nobody signed in the list is empty, which brings the detail text back.
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    setKeywords(user ? user->keyword : std::vector<std::string>{});
}

// UIKit clears the background of a cell's subviews while it is selected or highlighted, so both
// setters call this after the base class has done its work. Slots without a label yet are passed
// over.
void YVKeywordSetupCell::SetLabelBackGroundColor() {
    for (int slot = 0; slot < kMaxKeywords; ++slot) {
        auto label = std::dynamic_pointer_cast<UILabel>(viewWithTag(kFirstTag + slot));
        if (!label) continue;
        label->setHighlighted(false);
        label->setBackgroundColor(colorFromHexString(kKeywordColor[slot]));
    }
}

void YVKeywordSetupCell::layoutSubviews() {
    // The base layout goes first, since it may place the same views that get their own frames
    // below.
    YVFixedTableViewCell::layoutSubviews();
    firstLabel->setFrame(CGRectMake(12, 15, 200, 20));
    auto detail = detailTextLabel();
    // The text wraps at 260 points; 1000 is just ample room for measuring the height.
    const CGSize fitted = detail->sizeThatFits(CGSizeMake(260, 1000));
    detail->setFrame(CGRectMake(35, 42, 260, fitted.height));
    if (auto arrow = accessoryView()) {
        CGRect f = arrow->frame();
        f.origin.y = 17.5;
        arrow->setFrame(f);
    }
}

void YVKeywordSetupCell::setSelected(bool selected, bool animated) {
    YVFixedTableViewCell::setSelected(selected, animated);
    SetLabelBackGroundColor();
}

void YVKeywordSetupCell::setHighlighted(bool highlighted, bool animated) {
    YVFixedTableViewCell::setHighlighted(highlighted, animated);
    SetLabelBackGroundColor();
}
