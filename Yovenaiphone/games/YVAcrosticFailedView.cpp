/*
 * Adds a picture and two text lines to the base board and animates them in and out together with
 * the create-poem button. The three views are built transparent, so nothing of the failure shows
 * until the appear animation runs. The texts can be set at any time after make, and a tap on the
 * button goes to the delegate.
 */
#include "Yovenaiphone/games/YVAcrosticFailedView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/foundation/WeakBind.h"

// build must come first, because buildFailure measures and fills the bgView it creates.
std::shared_ptr<YVAcrosticFailedView> YVAcrosticFailedView::make(const CGRect& frame) {
    auto board = std::make_shared<YVAcrosticFailedView>(frame);
    board->build();
    board->buildFailure();
    return board;
}

void YVAcrosticFailedView::buildFailure() {
    const double width = bgView->bounds().size.width;
    failView = YVGamePicture::viewNamed("acrostic_failInfo.png", {100, 100});
    const CGSize p = failView->bounds().size;
    // Centred across the area: a picture 100 wide in an area of 320 starts at 110.
    failView->setFrame(CGRectMake((width - p.width) / 2, 120, p.width, p.height));
    failView->setAlpha(0);
    bgView->addSubview(failView);

    // Placed from the picture's real height. With a picture 100 high the line starts at 120 + 100
    // + 18 = 238.
    infoLabel = std::make_shared<UILabel>(CGRectMake(10, CGRectGetMaxY(failView->frame()) + 18, width - 20, 17));
    infoLabel->setBackgroundColor(UIColor::clearColor());
    infoLabel->setFont(UIFont::systemFontOfSize(15));
    infoLabel->setTextColor(colorFromHexString("#D9C4A3"));
    infoLabel->setTextAlignment(NSTextAlignment::Center);
    infoLabel->setAlpha(0);
    bgView->addSubview(infoLabel);

    // Measured from the first line's centre, not its lower edge: a centre of 246.5 puts this top
    // at 271.5.
    infoLabelTwo = std::make_shared<UILabel>(CGRectMake(10, infoLabel->center().y + 25, width - 20, 20));
    infoLabelTwo->setBackgroundColor(UIColor::clearColor());
    infoLabelTwo->setNumberOfLines(0);
    infoLabelTwo->setFont(UIFont::systemFontOfSize(18));
    infoLabelTwo->setTextColor(colorFromHexString("#998054"));
    infoLabelTwo->setTextAlignment(NSTextAlignment::Center);
    infoLabelTwo->setAlpha(0);
    bgView->addSubview(infoLabelTwo);
}

void YVAcrosticFailedView::SetInfoLabelTextSecondLabelText(const std::string& first, const std::string& second) {
    infoLabel->setText(first);
    infoLabelTwo->setText(second);
}

void YVAcrosticFailedView::startAppearAnimationWithDuration(double, double) {
    UIView::animateWithDuration(
        0.3, 0.3, 0,
        yv::weakBind(this,
                     [](YVAcrosticFailedView& board) {
                         // Only changes made inside this block are animated.
                         board.infoLabel->setAlpha(1);
                         board.failView->setAlpha(1);
                         board.infoLabelTwo->setAlpha(1);
                         const double bottom = board.bounds().size.height;
                         // Sets the height from the board's bottom and keeps x, so it works from
                         // wherever the disappear animation left the button.
                         board.createPoemBtn->setCenter(CGPointMake(board.createPoemBtn->center().x, bottom - 53));
                     }),
        [](bool) {});
}

void YVAcrosticFailedView::startDisappearAnimationWithDuration(double, double) {
    // Set outside the animation block, so these three vanish at once while the button is still
    // moving.
    infoLabel->setAlpha(0);
    infoLabelTwo->setAlpha(0);
    failView->setAlpha(0);
    UIView::animateWithDuration(
        0.5, 0, 0,
        yv::weakBind(this,
                     [](YVAcrosticFailedView& board) {
                         const double bottom = board.bounds().size.height;
                         auto& button = *board.createPoemBtn;
                         // A centre one whole button height below the bottom leaves the top edge
                         // half a height below it: for a button 44 high, 22 points.
                         button.setCenter(CGPointMake(button.center().x, bottom + button.bounds().size.height));
                     }),
        [](bool) {});
}

// Overrides the empty action that build registered as the button's target, so the tap arrives here
// by virtual dispatch. With the delegate gone the tap does nothing.
void YVAcrosticFailedView::createPoemBtnClicked() {
    if (auto d = delegate.lock()) d->YVAcrosticFailedViewFlip();
}
