/*
 * Sizes a bubble to its text and runs the timer that hides it. create and upateText follow the
 * same path: measure the text, frame the label, frame the bubble 10 points larger, place the
 * arrow, post clearSelf. Both post through the one hide_ scope, which is how an update can call
 * off an earlier hide.
 */
#include "Yovenaiphone/publish/YVPublishBlackInfoView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVPublishBlackInfoView::YVPublishBlackInfoView() = default;

CGSize YVPublishBlackInfoView::sizeOfText(const std::string& text) const {
    yv::TextStyle style;
    // The label's font decides the size, so it must be set before this is called; create does so
    // first.
    style.font = label->font();
    return yv::TextLayout::measure(text, style, CGSizeMake(10000, 10000));
}

void YVPublishBlackInfoView::placeArrow() {
    const CGRect b = bounds();
    const double arrowHeight = arrowView->bounds().size.height;
    // Puts the arrow's top edge on the bubble's bottom edge, outside its bounds: for a bubble 60 ×
    // 21 and an arrow 6 high the centre is (30, 24). Clipping the bubble to its bounds would hide
    // the arrow.
    arrowView->setCenter(CGPointMake(b.size.width / 2, b.size.height + arrowHeight / 2));
}

std::shared_ptr<YVPublishBlackInfoView> YVPublishBlackInfoView::create(const std::string& text) {
    auto bubble = std::make_shared<YVPublishBlackInfoView>();
    bubble->label = std::make_shared<UILabel>();
    bubble->label->setText(text);
    bubble->label->setTextColor(colorFromHexString("#ffffff"));
    bubble->label->setBackgroundColor(UIColor::blackColor());
    bubble->label->setFont(UIFont::systemFontOfSize(9));
    const CGSize size = bubble->sizeOfText(text);
    bubble->label->setFrame(CGRectMake(5, 2, size.width, size.height));
    bubble->setFrame(CGRectMake(0, 0, size.width + 10, size.height + 10));
    bubble->addSubview(bubble->label);
    bubble->arrowView = std::make_shared<UIImageView>(UIImage::imageNamed("blackArrow_down.png"));
    bubble->placeArrow();
    bubble->addSubview(bubble->arrowView);
    bubble->setBackgroundColor(colorFromHexString("#000000"));
    bubble->layer()->setCornerRadius(5);
    bubble->layer()->setShadowColor(bubble->backgroundColor());
    bubble->layer()->setShadowOffset(CGSizeMake(1, 1));
    bubble->layer()->setShadowOpacity(0.5);
    yv::RunLoop::main().postDelayed(kFirstHideDelay,
                                    bubble->hide_.bind(bubble.get(), &YVPublishBlackInfoView::clearSelf));
    return bubble;
}

void YVPublishBlackInfoView::upateText(const std::string& text) {
    // Without this, a bubble made at 0 s and updated at 2 s would vanish at 3 s instead of 3.5 s.
    hide_.cancel();
    setAlpha(1);
    label->setText(text);
    const CGSize size = sizeOfText(text);
    label->setFrame(CGRectMake(5, 5, size.width, size.height));
    setFrame(CGRectMake(0, 0, size.width + 10, size.height + 10));
    // Reads the bounds, so it has to follow setFrame.
    placeArrow();
    yv::RunLoop::main().postDelayed(kUpdateHideDelay, hide_.bind(this, &YVPublishBlackInfoView::clearSelf));
}

void YVPublishBlackInfoView::clearSelf() { setAlpha(0); }
