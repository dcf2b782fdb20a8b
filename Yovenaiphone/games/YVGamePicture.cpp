/*
 * Sizes pictures from the image itself, or from the caller's size when none is found.
 */
#include "Yovenaiphone/games/YVGamePicture.h"

#include "platform/graphics/UIImage.h"

std::shared_ptr<UIImageView> YVGamePicture::viewNamed(const std::string& name, CGSize drawnFor) {
    auto image = UIImage::imageNamed(name);
    auto view = std::make_shared<UIImageView>(image);
    const CGSize size = image ? image->size() : drawnFor;
    view->setFrame(CGRectMake(0, 0, size.width, size.height));
    return view;
}

// Follows the same rule as viewNamed, so a layout can be measured before the view exists.
CGSize YVGamePicture::sizeNamed(const std::string& name, CGSize drawnFor) {
    auto image = UIImage::imageNamed(name);
    return image ? image->size() : drawnFor;
}
