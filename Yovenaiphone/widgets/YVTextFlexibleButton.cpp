/*
 * Fits a button to its title: the text is measured in the title label's present font, the frame
 * takes that width, then title and background go in. The font must therefore be set before the
 * call.
 */
#include "Yovenaiphone/widgets/YVTextFlexibleButton.h"

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"

void YVTextFlexibleButton::setTitleAndImage(const std::string& title, const std::shared_ptr<UIImage>& image) {
    yv::TextStyle style;
    style.font = titleLabel()->font();
    // From 7.0 on the size with the font attribute is fractional; before, rounded up.
    const double width =
        static_cast<float>(YVSystemVersionAtLeast7() ? yv::TextLayout::boundingSize(title, style, CGSizeZero).width
                                                     : yv::TextLayout::measure(title, style, CGSizeZero).width);
    // Only the width changes; the origin and height stay as the caller set them.
    CGRect f = frame();
    f.size.width = width + 20;
    setFrame(f);
    setTitle(title, UIControlStateNormal);
    titleLabel()->setTextAlignment(NSTextAlignment::Center);
    if (image) {
        // A picture 50 wide gets caps of 20 on each side, leaving the middle 10 to stretch.
        const double cap = 0.4 * image->size().width;
        setBackgroundImage(image->resizableImageWithCapInsets(UIEdgeInsetsMake(0, cap, 0, cap)), UIControlStateNormal);
    } else {
        setBackgroundImage(nullptr, UIControlStateNormal);
    }
}
