/*
 * Shows a bar whose button asks the delegate to show all answers. The constructor makes the
 * background and the button, and awakeFromNib adds the look, the action and the separator line. It
 * must have run before hideSeperateLine or forMiddleCount, which use that line. forMiddleCount
 * restyles the same views into a bar that names the number of other answers.
 */
#include "Yovenaiphone/detail/YVShowAllAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVShowAllAnswerView> YVShowAllAnswerView::loadFromInterfaceFile() {
    // The view is 45 high and its button 40, which leaves 5 points free below.
    return yv::loadFromInterfaceFile<YVShowAllAnswerView>(CGRectMake(0, 0, 320, 45));
}

YVShowAllAnswerView::YVShowAllAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    // The white behind the button is the button's height: a taller one showed a white strip under
    // the framed button, and under the bar once it is 40 points high (forMiddleCount).
    bgView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 40));
    bgView->setBackgroundColor(UIColor::whiteColor());
    addSubview(bgView);
    showButton = UIButton::buttonWithType(UIButtonType::Custom);
    showButton->setFrame(CGRectMake(5, 0, 310, 40));
    showButton->setTitle("查看全部回答", UIControlStateNormal);
    showButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    addSubview(showButton);
}

void YVShowAllAnswerView::awakeFromNib() {
    for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted}) {
        showButton->setBackgroundImage(UIImage::imageNamed("showAllAnswer.png"), state);
        showButton->setTitleColor(colorFromHexString("#0c82da"), state);
    }
    showButton->addTarget(self<YVShowAllAnswerView>(), &YVShowAllAnswerView::showClickBtn, UIControlEventTouchUpInside);
    seperateLine = std::make_shared<UIView>(CGRectMake(5, 0, 310, 0.5));
    seperateLine->setBackgroundColor(colorFromHexString("#dadada"));
    addSubview(seperateLine);
    bgView->layer()->setCornerRadius(5);
}

void YVShowAllAnswerView::hideSeperateLine() { seperateLine->setHidden(true); }

void YVShowAllAnswerView::forMiddleCount(int32_t count) {
    setBackgroundColor(UIColor::clearColor());
    bgView->setBackgroundColor(UIColor::whiteColor());
    bgView->setHidden(false);
    seperateLine->setHidden(false);
    seperateLine->setBackgroundColor(colorFromHexString("#dadada"));
    CGRect line = seperateLine->frame();
    seperateLine->setFrame({line.origin, {line.size.width, 0.5}});

    showButton->setTitle("查看其他" + std::to_string(count) + "个回答", UIControlStateNormal);
    // The negative left inset widens the title's area by 25 points to the left, so the centred
    // title moves about 12.5 that way and makes room for the arrow.
    showButton->setTitleEdgeInsets({0, -25, 0, 0});
    // awakeFromNib set the picture for both states, so both are cleared; otherwise it would come
    // back while the button is pressed.
    for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted}) {
        showButton->setBackgroundImage(nullptr, state);
        showButton->setTitleColor(colorFromHexString("#0c82da"), state);
    }

    CGRect f = frame();
    // Moves relative to the present frame: a y of 100 becomes 95, and a second call would give 90,
    // so place the view anew before calling again.
    setFrame(CGRectMake(f.origin.x, f.origin.y - 5, f.size.width, 40));
    CGRect b = showButton->frame();
    showButton->setFrame(CGRectMake(b.origin.x, 2, b.size.width, b.size.height));

    // A corner radius rounds all four corners, so it goes back to 0 and the mask rounds just the
    // lower two.
    bgView->layer()->setCornerRadius(0);
    yv::maskCorners(*bgView, UIRectCornerBottomLeft | UIRectCornerBottomRight, 5);

    // A repeated call replaces the arrow instead of adding a second one.
    if (arrowView) arrowView->removeFromSuperview();
    arrowView = std::make_shared<UIImageView>(UIImage::imageNamed("showAllAnswerArrow.png"));
    // The title's centre is read below and must already reflect the new text and inset.
    showButton->layoutIfNeeded();
    auto title = showButton->titleLabel();
    double titleWidth = yv::oneLineTextWidth(showButton->titleForState(UIControlStateNormal), title->font());
    double arrowWidth = arrowView->frame().size.width;
    // Leaves 4 points between text and arrow: a title centred at 140 and 100 wide with an arrow 10
    // wide puts the arrow's centre at 140 + 50 + 5 + 4 = 199.
    arrowView->setCenter(
        {title->center().x + titleWidth / 2 + arrowWidth / 2 + 4, showButton->frame().size.height / 2});
    showButton->addSubview(arrowView);
}

void YVShowAllAnswerView::showClickBtn() {
    // Held weakly: if the delegate is gone or lacks the interface, the tap does nothing.
    auto d = delegate.lock();
    if (auto target = dynamic_cast<YVShowAllAnswerViewDelegate*>(d.get())) target->onCallShowAllAnswers();
}
