/*
 * Draws a divider from two thin lines at half height and a diamond in the middle, laid out once
 * from the constructor's frame.
 */
#include "Yovenaiphone/games/YVRiddleGameFinishSeprateLineView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVGamePicture.h"

YVRiddleGameFinishSeprateLineView::YVRiddleGameFinishSeprateLineView(const CGRect& frame) : UIView(frame) {
    const double W = frame.size.width;
    const double H = frame.size.height;
    auto left = std::make_shared<UIView>(CGRectMake(35, H / 2, kLineWidth, 0.5));
    left->setBackgroundColor(colorFromHexString("#F2E0BB"));
    addSubview(left);
    auto right = std::make_shared<UIView>(CGRectMake(W - 155, H / 2, kLineWidth, 0.5));
    right->setBackgroundColor(colorFromHexString("#F2E0BB"));
    addSubview(right);
    auto diamond = YVGamePicture::viewNamed("riddleGame_result_diamond.png", {10, 10});
    // Uses the line's centre, not H / 2: at a height of 20 the half-point line is centred on
    // 10.25.
    diamond->setCenter(CGPointMake(W / 2, left->center().y));
    addSubview(diamond);
}
