/*
 * Builds the views common to the history rows and gives derived rows the steps to fill and arrange
 * them. The constructor creates each view once; because table cells are reused, the filling steps
 * overwrite both pictures and visibility. Order matters: setState sets the text that
 * fitStatusLabel measures, and placeTitleBelowStatus reads the frame that fitStatusLabel leaves.
 * layoutSigns is separate from that chain and takes its position from the caller.
 */
#include "Yovenaiphone/usercenter/YVUserHistoryCell.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

// The icon spans x 15 to 47, so the state text starts 10 points after it; the title shares this
// left edge.
constexpr double kStatusX = 57;
constexpr double kStatusTop = 15;
constexpr double kStatusWidth = 90;

// A view without a picture counts as zero by zero, so callers can compute frames without testing
// for null.
CGSize pictureSize(const UIImageView& view) {
    auto image = view.image();
    return image ? image->size() : CGSizeZero;
}

}  // namespace

YVUserHistoryCell::YVUserHistoryCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    auto host = contentView();
    const yv::ImageViewOptions signViewLook{.frame = CGRectZero, .background = UIColor::clearColor()};
    statusImageView = yv::makeImageView(signViewLook);
    statusImageView->setFrame(CGRectMake(15, 12, 32, 32));
    host->addSubview(statusImageView);

    statusLabel = std::make_shared<UILabel>(CGRectMake(kStatusX, kStatusTop, kStatusWidth, 18));
    statusLabel->setFont(UIFont::systemFontOfSize(15));
    statusLabel->setTextColor(colorWithRGBHex(0x666666));
    statusLabel->setBackgroundColor(UIColor::clearColor());
    host->addSubview(statusLabel);

    timeLabel = std::make_shared<UILabel>(CGRectMake(255, kStatusTop, 55, 18));
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextColor(colorWithRGBHex(0x8591a0));
    timeLabel->setBackgroundColor(UIColor::clearColor());
    host->addSubview(timeLabel);

    sepImgView = yv::makeImageView(signViewLook, {.image = "vline.png"});
    sepImgView->setFrame(CGRectMake(250, 18, 2, 12));
    host->addSubview(sepImgView);

    // Starts with an empty frame, so a row has to size and place it before its picture can show.
    numberTypeSign = yv::makeImageView(signViewLook);
    host->addSubview(numberTypeSign);

    auditBtn = UIButton::buttonWithType(UIButtonType::Custom);
    auditBtn->setBackgroundColor(UIColor::clearColor());
    auditBtn->setHidden(true);
    // With interaction off, a touch on the sign passes to the row beneath and selects it.
    auditBtn->setUserInteractionEnabled(false);
    host->addSubview(auditBtn);

    contentLabel = std::make_shared<UILabel>(CGRectMake(kStatusX, 43, 255, 20));
    contentLabel->setFont(UIFont::systemFontOfSize(16));
    contentLabel->setNumberOfLines(1);
    contentLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    contentLabel->setBackgroundColor(UIColor::clearColor());
    host->addSubview(contentLabel);

    offerScoreSign = yv::makeImageView(signViewLook);
    hasImageSign = yv::makeImageView(signViewLook, {.image = "iconImage.png"});
    hasLocationSign = yv::makeImageView(signViewLook, {.image = "iconpositon.png"});
    for (const auto& sign : {offerScoreSign, hasImageSign, hasLocationSign}) {
        // The reward sign has no picture yet and gets an empty frame; layoutSigns sizes it once
        // the badge is known. All three stay hidden until then.
        sign->setFrame(CGRect{CGPointZero, pictureSize(*sign)});
        sign->setHidden(true);
        host->addSubview(sign);
    }
}

std::optional<std::string> YVUserHistoryCell::offerScoreImageName(int64_t score) {
    switch (score) {
        case 100:
        case 50:
        case 20:
        case 10:
        case 5:
            // A reward of 20 gives "score20.png". Any value let through here needs a picture of
            // that name.
            return "score" + std::to_string(score) + ".png";
        default:
            return std::nullopt;
    }
}

void YVUserHistoryCell::setState(const std::string& text, const std::string& icon,
                                 const std::optional<std::string>& countIcon, bool failedAudit) {
    statusLabel->setText(text);
    // An empty name clears the picture; otherwise a reused row would keep the icon of the question
    // it showed before. The count's icon is cleared the same way.
    statusImageView->setImage(icon.empty() ? nullptr : UIImage::imageNamed(icon));
    numberTypeSign->setImage(countIcon ? UIImage::imageNamed(*countIcon) : nullptr);
    auditBtn->setHidden(!failedAudit);
}

void YVUserHistoryCell::fitStatusLabel() {
    // The huge bounds keep the measurement from being limited by the current frame. Rounding up
    // avoids cutting off a fraction: 17.9 becomes 18.
    const double height = std::ceil(statusLabel->sizeThatFits(CGSizeMake(1e7, 1e7)).height);
    statusLabel->setFrame(CGRectMake(kStatusX, kStatusTop, kStatusWidth, height));
}

void YVUserHistoryCell::placeTitleBelowStatus(double gap) {
    CGRect title = contentLabel->frame();
    // Only the top moves. With a state text 18 points high and a gap of 10 the title starts at 15
    // + 18 + 10 = 43, where the constructor put it.
    title.origin.y = CGRectGetMaxY(statusLabel->frame()) + gap;
    contentLabel->setFrame(title);
}

double YVUserHistoryCell::textWidth(const UILabel& label, const std::string& text) {
    // A throwaway label does the measuring, so the visible label's text and frame stay untouched.
    UILabel probe(CGRectZero);
    probe.setFont(label.font());
    probe.setText(text);
    return std::ceil(probe.sizeThatFits(CGSizeMake(1e7, 1e7)).width);
}

void YVUserHistoryCell::layoutSigns(bool showsSigns, const Signs& signs) {
    if (!showsSigns) {
        offerScoreSign->setHidden(true);
        hasImageSign->setHidden(true);
        hasLocationSign->setHidden(true);
        return;
    }
    const CGSize place = pictureSize(*hasLocationSign);
    const CGSize picture = pictureSize(*hasImageSign);
    // Uses the location picture's height even when that sign is hidden, so badge and picture keep
    // the same height on the row in each combination. With top 70, a 14-point picture and a drop
    // of 1, the centres are 77 and 78.
    const double locationCentre = signs.top + place.height / 2;
    const double pictureCentre = locationCentre + signs.pictureDrop;
    double x = signs.startX;

    offerScoreSign->setHidden(!signs.badge);
    if (signs.badge) {
        // The picture is set before it is measured, because reward badges may differ in size and a
        // reused row still holds the previous one.
        offerScoreSign->setImage(UIImage::imageNamed(*signs.badge));
        const CGSize badge = pictureSize(*offerScoreSign);
        offerScoreSign->setFrame(CGRectMake(x, pictureCentre - badge.height / 2, badge.width, badge.height));
        // From a start of 57, a 30-point badge puts the picture at 93; a 16-point picture then
        // puts the location at 115. Without the badge the picture starts at 57.
        x += badge.width + 6;
    }
    hasImageSign->setHidden(!signs.hasImage);
    if (signs.hasImage) {
        hasImageSign->setFrame(CGRectMake(x, pictureCentre - picture.height / 2, picture.width, picture.height));
        x += picture.width + 6;
    }
    hasLocationSign->setHidden(!signs.hasLocation);
    if (signs.hasLocation) hasLocationSign->setFrame(CGRectMake(x, signs.top, place.width, place.height));
}

double YVUserHistoryCell::rowWidth() const {
    const double width = bounds().size.width;
    return width > 0 ? width : 320;
}
