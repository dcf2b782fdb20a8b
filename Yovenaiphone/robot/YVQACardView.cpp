/*
 * Provides the frame, footer, table sizing and tap reporting that the answer cards build on. A
 * card's build() calls buildTable or buildInfoView as it needs, and the sizing methods then work
 * on whichever of those parts exist. A touch on the footer button goes through moreTapped to the
 * card's own seeMore. Height changes pass through setHeight, but only adjustHeightOfTableview also
 * tells the page, so other callers must do that themselves.
 */
#include "Yovenaiphone/robot/YVQACardView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

YVQACardView::YVQACardView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    layer()->setCornerRadius(4);
    // Clipping hides whatever lies beyond the card's height, so a shorter card never draws its
    // subviews over what follows it.
    setClipsToBounds(true);
}

void YVQACardView::setHeight(double height) {
    CGRect f = frame();
    f.size.height = height;
    setFrame(f);
}

void YVQACardView::buildTable() {
    const CGRect f = frame();
    m_tableView = std::make_shared<UITableView>(CGRectMake(0, 0, f.size.width, f.size.height));
    m_tableView->scrollEnabled = false;
    addSubview(m_tableView);
}

void YVQACardView::buildInfoView(const SourceMark* mark, const char* arrowImage) {
    const double width = frame().size.width;
    infoView = std::make_shared<UIView>(CGRectMake(0, 0, width, kInfoHeight));
    infoView->setBackgroundColor(colorFromHexString("#fbfbfb"));
    // Without a mark infoLabel stays null, so a card that passes none must not use it.
    if (mark) {
        auto icon = std::make_shared<UIImageView>(UIImage::imageNamed(mark->icon));
        icon->setFrame(CGRectMake(11, 9, 17, 17));
        infoView->addSubview(icon);
        infoLabel = std::make_shared<UILabel>(CGRectMake(32, mark->labelY, 150, 20));
        infoLabel->setFont(UIFont::systemFontOfSize(14));
        infoLabel->setTextColor(colorFromHexString("#999999"));
        infoLabel->setBackgroundColor(UIColor::clearColor());
        infoLabel->setText(YVLocalizedString(mark->label));
        infoView->addSubview(infoLabel);
    }
    moreBtn = UIButton::buttonWithType(UIButtonType::Custom);
    moreBtn->setFrame(CGRectMake(205, 9, 100, 20));
    moreBtn->setTitle(YVLocalizedString("查看更多"), UIControlStateNormal);
    moreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    moreBtn->setBackgroundColor(UIColor::clearColor());
    moreBtn->setImage(UIImage::imageNamed(arrowImage), UIControlStateNormal);
    // The button is 100 wide, so the arrow sits at 87 and the title ends at 83. A card that later
    // changes the title, font or button width has to place the arrow again.
    placeArrowAfterTitle(*moreBtn, moreBtn->frame().size.width - 13);
    moreBtn->addTarget(self<YVQACardView>(), &YVQACardView::moreTapped, UIControlEventTouchUpInside);
    infoView->addSubview(moreBtn);
    lineImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, width, 0.5));
    lineImgView->setBackgroundColor(colorFromHexString("#dadada"));
    // Added last so that the hairline draws above the strip's other subviews.
    infoView->addSubview(lineImgView);
    addSubview(infoView);
}

void YVQACardView::moreTapped() { seeMore(); }

// Three rows of 44 give a table of 132 - 1 = 131 and, with the footer, a card of 131 + 37 = 168.
// The card height leaves out the table's y, so the sum fits a table at y 0, where buildTable puts
// it.
void YVQACardView::adjustHeightOfTableview() {
    if (!m_tableView) return;
    // An empty table has no content: the card must not get a negative height from it.
    const double h = std::max(0.0, m_tableView->contentSize().height - 1);
    CGRect t = m_tableView->frame();
    t.size.height = h;
    m_tableView->setFrame(t);
    // Stays 0 without a footer; a footer taken out by removeMoreBtn also adds 0, as its frame is
    // zero.
    double strip = 0;
    if (infoView) {
        CGRect i = infoView->frame();
        i.origin.y = t.origin.y + h;
        infoView->setFrame(i);
        strip = i.size.height;
    }
    setHeight(h + strip);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVQACardView::removeMoreBtn() {
    if (!infoView) return;
    // The strip's height has to be read before its frame is zeroed below. A second call then
    // subtracts 0 and leaves the card's height alone.
    setHeight(std::max(0.0, frame().size.height - infoView->frame().size.height));
    infoView->removeFromSuperview();
    infoView->setFrame(CGRectZero);
}

void YVQACardView::hideMoreBtn() {
    if (moreBtn) moreBtn->setHidden(true);
}

// With first = 5, a total of 8 shows 5 rows and keeps the button; totals of 5 or 3 show them all
// and hide it.
int64_t YVQACardView::firstShownRows(int64_t total, int64_t first) {
    if (total > first) return first;
    hideMoreBtn();
    return total;
}

int64_t YVQACardView::moreShownRows(int64_t shown, int64_t total, int64_t step) {
    // Integer division rounds down to a full step before adding one: with step 5, 3 rows shown
    // lead to 5, and 5 lead to 10. If total is 8, that 10 becomes 8 and the button goes. step must
    // not be zero.
    const int64_t next = shown / step * step + step;
    if (next < total) return next;
    hideMoreBtn();
    return total;
}

void YVQACardView::sendTapReport(const std::shared_ptr<YVQACardDelegate>& page, const std::string& subtype,
                                 const std::string& idKey, const std::optional<std::string>& idValue,
                                 const std::vector<std::pair<std::string, std::string>>& extra) {
    // Without a page the rid is passed as absent, which differs from a page that returns an empty
    // one.
    YVRobotSendReport(subtype, idKey, idValue, page ? std::optional<std::string>(page->rid()) : std::nullopt, extra);
}

void YVQACardView::placeArrowAfterTitle(UIButton& button, double arrowX) {
    // An image inset moves a centred image by only half its value, which put the arrow in the
    // middle of the title; from the left edge both insets count in full.
    button.setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    auto image = button.currentImage();
    const double imageWidth = image ? image->size().width : 0;
    // Fitting to a zero size asks for the title's natural width, independent of the label's
    // current frame.
    const double titleWidth = button.titleLabel() ? button.titleLabel()->sizeThatFits(CGSizeZero).width : 0;
    button.setImageEdgeInsets(UIEdgeInsetsMake(0, arrowX, 0, 0));
    // The title normally starts after the image, hence the subtraction of imageWidth. With arrowX
    // 87, a title 60 wide and an image 10 wide, the inset is 87 - 4 - 60 - 10 = 13, so the title
    // runs from 23 to 83. A title too wide for the space gets a negative inset and extends to the
    // left, still ending at 83.
    button.setTitleEdgeInsets(UIEdgeInsetsMake(0, arrowX - kArrowGap - titleWidth - imageWidth, 0, 0));
}

std::string YVQACardView::clipped(const std::optional<std::string>& text, int64_t n) {
    auto cut = clipStringWithLength(text, n);
    // A null result becomes an empty string, so callers can join the result without a check.
    return cut ? cut->string : std::string();
}
