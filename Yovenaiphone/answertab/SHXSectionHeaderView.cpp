/*
 * Builds a chooser section header and turns taps on its full-size button into open, close or
 * direct-choice calls on the delegate. For a header that can expand, the button's selected state
 * records whether the section is open, and the arrow and shadow line are set from it. A tap flips
 * that state first, then branches on judgeCouldExpand. Marks are kept exclusive through a
 * broadcast: the chosen header posts the deselect notification, which it receives too, and only
 * then shows its own mark.
 */
#include "Yovenaiphone/answertab/SHXSectionHeaderView.h"

#include <cmath>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kWidth = 320;
}

std::shared_ptr<SHXSectionHeaderView> SHXSectionHeaderView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<SHXSectionHeaderView>(CGRectMake(0, 0, kWidth, kHeight));
}

SHXSectionHeaderView::SHXSectionHeaderView(yv::InterfaceFile file) : UIView(file.frame) {
    titleLabel = std::make_shared<UILabel>(CGRectMake(20, 0, 220, kHeight));
    titleLabel->setFont(UIFont::systemFontOfSize(16));
    addSubview(titleLabel);
    chooseImg = std::make_shared<UIImageView>(CGRectMake(0, 15, 18, 14));
    chooseImg->setImage(UIImage::imageNamed("expandTableViewChoose.png"));
    addSubview(chooseImg);
    arrowImg = std::make_shared<UIImageView>(CGRectMake(0, 16, 13, 13));
    arrowImg->setImage(UIImage::imageNamed("expandTableViewArrow.png"));
    addSubview(arrowImg);
    disclosureButton = UIButton::buttonWithType(UIButtonType::Custom);
    disclosureButton->setFrame(bounds());
    addSubview(disclosureButton);
}

SHXSectionHeaderView::~SHXSectionHeaderView() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void SHXSectionHeaderView::awakeFromNib() {
    setBackgroundColor(colorFromHexString("#f5f5f5"));
    setUserInteractionEnabled(true);
    auto me = self<SHXSectionHeaderView>();
    disclosureButton->addTarget(me, &SHXSectionHeaderView::disclosureButtonTouchDown, UIControlEventTouchDown);
    disclosureButton->addTarget(me, &SHXSectionHeaderView::disclosureButtonTouchFinished,
                                UIControlEventTouchUpOutside | UIControlEventTouchCancel);
    disclosureButton->addTarget(me, &SHXSectionHeaderView::toggleOpen, UIControlEventTouchUpInside);

    BGView = std::make_shared<UIView>(bounds());
    BGView->setBackgroundColor(UIColor::whiteColor());
    insertSubviewAtIndex(BGView, 0);

    titleLabel->setTextColor(colorFromHexString("#333333"));
    CGRect t = titleLabel->frame();
    t.origin.x = 28;
    titleLabel->setFrame(t);
    titleLabel->setTextAlignment(NSTextAlignment::Left);
    titleLabel->setBackgroundColor(UIColor::whiteColor());

    const double w = bounds().size.width, h = bounds().size.height;
    auto shadowImage = UIImage::imageNamed("expandTableViewLineShadow.png");
    // Without the image a strip as wide as the header stands in: at 320 by 45 the shadow would be
    // at x 0, y 43, 2 points high, flush with the bottom edge.
    const CGSize shadowSize = shadowImage ? shadowImage->size() : CGSizeMake(w, 2);
    separateLineShadow = std::make_shared<UIImageView>(
        CGRectMake((w - shadowSize.width) / 2, h - shadowSize.height, shadowSize.width, shadowSize.height));
    separateLineShadow->setImage(shadowImage);
    separateLineShadow->setHidden(true);
    addSubview(separateLineShadow);
    auto lineImage = UIImage::imageNamed("expandTableViewLine.png");
    const CGSize lineSize = lineImage ? lineImage->size() : CGSizeMake(w, 1);
    separateLine = std::make_shared<UIImageView>(
        CGRectMake((w - lineSize.width) / 2, -lineSize.height / 2, lineSize.width, lineSize.height));
    separateLine->setImage(lineImage);
    addSubview(separateLine);

    // Both marks end 16 points from the right edge, so one can replace the other in place: at
    // width 320 the 18-point choice mark starts at 286 and the 13-point arrow at 291.
    for (auto* mark : {chooseImg.get(), arrowImg.get()}) {
        CGRect f = mark->frame();
        f.origin.x = w - 16 - f.size.width;
        mark->setFrame(f);
    }
    // Above the marks, so that the whole header takes the tap.
    bringSubviewToFront(disclosureButton.get());

    NSNotificationCenter::defaultCenter().addObserver(
        me, kAllDeselectNotification, yv::weakBind(this, &SHXSectionHeaderView::dealWithCancelOtherFirstClass));
}

void SHXSectionHeaderView::setPressColor(const UIColorRef& color) {
    BGView->setBackgroundColor(color);
    titleLabel->setBackgroundColor(color);
}

void SHXSectionHeaderView::disclosureButtonTouchDown() { setPressColor(colorFromHexString("#d9d9d9")); }

void SHXSectionHeaderView::disclosureButtonTouchFinished() { setPressColor(UIColor::whiteColor()); }

void SHXSectionHeaderView::showChooseImg(bool show) {
    chooseImg->setHidden(!show);
    arrowImg->setHidden(show);
    if (buttonStyle) {
        chooseImg->setHidden(true);
        arrowImg->setHidden(true);
    }
    // Comes last because the lines above would otherwise bring the arrow back when the mark goes
    // away.
    if (!judgeCouldExpand) arrowImg->setHidden(true);
}

void SHXSectionHeaderView::defaultArrow(bool closed) {
    // The angles are absolute, so calling this again with the same value leaves the arrow where it
    // is.
    const double angle = closed ? M_PI / 2 : -M_PI / 2;
    // The animation block holds the arrow view itself, so it does not depend on the header still
    // being there.
    auto arrow = arrowImg;
    UIView::animateWithDuration(kArrowDuration, 0, UIViewAnimationOptionCurveLinear,
                                [arrow, angle] { arrow->setTransform(CGAffineTransformMakeRotation(angle)); }, {});
    separateLineShadow->setHidden(closed);
}

// Sets the state without telling the delegate, unlike a tap.
void SHXSectionHeaderView::initWithOpend(bool opened) {
    disclosureButton->setSelected(opened);
    defaultArrow(!opened);
}

void SHXSectionHeaderView::toggleOpen() {
    // A touch that ends inside the button does not reach disclosureButtonTouchFinished, so the
    // pressed colour is cleared here.
    setPressColor(UIColor::whiteColor());
    toggleOpenWithUserAction(true);
}

void SHXSectionHeaderView::toggleOpenWithUserAction(bool userAction) {
    disclosureButton->setSelected(!disclosureButton->isSelected());
    // A call from code flips the state and turns the arrow to closed without telling the delegate.
    // It suits a header whose section is open, since the selected state then goes from true to
    // false.
    if (!userAction) {
        defaultArrow(true);
        return;
    }
    if (judgeCouldExpand) {
        const bool opened = disclosureButton->isSelected();
        if (auto d = delegate.lock()) {
            if (opened)
                d->sectionHeaderViewSectionOpened(this, section);
            else
                d->sectionHeaderViewSectionClosed(this, section);
        }
        defaultArrow(!opened);
        return;
    }
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    auto direct = std::dynamic_pointer_cast<SectionHeaderViewDirectChoiceDelegate>(delegate.lock());
    // Null when the delegate is gone or has no direct-choice operation; the tap then ends with the
    // marks unchanged.
    if (!direct) return;
    // The choice may rebuild the table and drop this header: keep it for the rest of the tap.
    auto keep = self<SHXSectionHeaderView>();
    direct->sectionHeaderViewSectionDirectly(this, section);
    defaultArrow(true);
    if (!buttonStyle) {
        // Posted before this header marks itself: the notification also reaches this header and
        // would wipe a mark set earlier.
        NSNotificationCenter::defaultCenter().postNotificationName(kAllDeselectNotification);
        showChooseImg(true);
    }
}

void SHXSectionHeaderView::dealWithCancelOtherFirstClass() {
    chooseImg->setHidden(true);
    showChooseImg(false);
    setBackgroundColor(UIColor::whiteColor());
    setBackgroundColor(colorFromHexString("#f5f5f5"));
}
