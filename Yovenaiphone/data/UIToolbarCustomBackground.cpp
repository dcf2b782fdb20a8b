/*
 * Replaces toolbar drawing with a tiled picture: the installed callback passes the bar's frame on,
 * and the picture is looked up by name at each draw.
 */
#include "Yovenaiphone/data/UIToolbarCustomBackground.h"

#include "platform/uikit/UIToolbar.h"

void UIToolbarCustomBackgroundInstall() {
    UIToolbar::setDrawRectOverride([](UIToolbar& toolbar, yv::Canvas& canvas, const CGRect&) {
        UIToolbarCustomBackgroundDrawRect(canvas, toolbar.frame());
    });
}

void drawToolbarBackgroundPattern(yv::Canvas& canvas, CGSize size, const std::shared_ptr<UIImage>& pattern) {
    if (!pattern || pattern->pixelWidth() <= 0 || pattern->pixelHeight() <= 0) return;
    // A resizable image without caps tiles its whole self over the destination, from its origin.
    auto tiled = pattern->resizableImageWithCapInsets(UIEdgeInsetsZero, UIImageResizingMode::Tile);
    if (tiled) canvas.drawImage(*tiled, CGRectMake(0, 0, size.width, size.height));
}

void UIToolbarCustomBackgroundDrawRect(yv::Canvas& canvas, const CGRect& frame) {
    // Only the size is used: the frame's origin is in the superview's coordinates, while the
    // pattern starts at the bar's own corner.
    drawToolbarBackgroundPattern(canvas, frame.size, UIImage::imageNamed(kToolbarBackgroundImageName));
}
