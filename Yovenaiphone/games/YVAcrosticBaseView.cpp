/*
 * Lays out the content area and the create-poem button shared by the acrostic boards, and makes
 * the button shake at intervals. make constructs the board and then runs build, which hands the
 * board out as the button's target and starts the timer. The timer calls the shake method until
 * stopTimer ends it, either when the board leaves its window or in the destructor.
 */
#include "Yovenaiphone/games/YVAcrosticBaseView.h"

#include <numbers>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<YVAcrosticBaseView> YVAcrosticBaseView::make(const CGRect& frame) {
    auto board = std::make_shared<YVAcrosticBaseView>(frame);
    board->build();
    return board;
}

YVAcrosticBaseView::YVAcrosticBaseView(const CGRect& frame) : UIView(frame) {}

YVAcrosticBaseView::~YVAcrosticBaseView() { stopTimer(); }

// The mode's size is in pixels and both sides must match exactly, so a 640 by 960 screen gets the
// 320 by 320 area.
CGSize YVAcrosticBaseView::contentAreaSize() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return {320, pixels.width == 640 && pixels.height == 1136 ? 390.0 : 320.0};
}

void YVAcrosticBaseView::build() {
    const double barHeight = YVSystemVersionAtLeast7() ? 64 : 44;
    const CGSize f = frame().size;
    const CGSize area = contentAreaSize();
    bgView = std::make_shared<UIView>(CGRectMake(0, 0, area.width, area.height));
    // Puts the area's top edge 10 points under the bar: with a bar of 64 and a height of 390 the
    // centre is at 269 and the top at 74.
    bgView->setCenter(CGPointMake(f.width / 2, area.height / 2 + barHeight + 10));
    bgView->setBackgroundColor(UIColor::clearColor());
    bgView->setUserInteractionEnabled(true);
    addSubview(bgView);

    auto image = UIImage::imageNamed("acrostic_button_createPoem.png");
    const CGSize size = image ? image->size() : CGSize{160, 44};
    createPoemBtn = UIButton::buttonWithType(UIButtonType::Custom);
    createPoemBtn->setFrame(CGRectMake(0, 0, size.width, size.height));
    createPoemBtn->setBackgroundImage(image, UIControlStateNormal);
    // With a bar of 64 the centre is 53 points above the bottom, the height to which the failure
    // board's appear animation brings the button back.
    createPoemBtn->setCenter(CGPointMake(f.width / 2, f.height - barHeight + 11));
    createPoemBtn->addTarget(self<YVAcrosticBaseView>(), &YVAcrosticBaseView::createPoemBtnClicked,
                             UIControlEventTouchUpInside);
    addSubview(createPoemBtn);

    writeButtonDoShakeAnimation();
    startTimer();
}

void YVAcrosticBaseView::writeButtonDoShakeAnimation() {
    auto shake = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // About 5.6 degrees to each side. One swing takes 0.1 s and the reversal another 0.1 s, so a
    // shake is over long before the next tick.
    const float angle = static_cast<float>(std::numbers::pi / 32);
    shake->fromValue = static_cast<double>(-angle);
    shake->toValue = static_cast<double>(angle);
    shake->duration = 0.1;
    shake->autoreverses = true;
    shake->repeatCount = 1;
    createPoemBtn->layer()->addAnimation(shake, kShakeKey);
}

// The run loop holds a scheduled timer too, so dropping the pointer alone would leave it firing;
// it has to be invalidated first. Calling this with no timer does nothing.
void YVAcrosticBaseView::stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void YVAcrosticBaseView::startTimer() {
    stopTimer();
    // The first tick comes only after a full interval, which is why build shakes once itself. The
    // weak binding keeps the repeating timer from owning the board.
    timer = NSTimer::scheduledTimerWithTimeInterval(
        kShakeInterval, true, yv::weakBind(this, &YVAcrosticBaseView::writeButtonDoShakeAnimation));
}

// Entering a window does not start the timer again; a board put back on screen needs a startTimer
// call to go on shaking.
void YVAcrosticBaseView::willMoveToWindow(UIWindow* newWindow) {
    UIView::willMoveToWindow(newWindow);
    // A board off screen has nothing to shake; its timer would otherwise run on.
    if (!newWindow) stopTimer();
}
