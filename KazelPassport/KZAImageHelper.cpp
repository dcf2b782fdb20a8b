/*
 * Finds pictures in the library's resource folder, trying a vector drawing before the
 * double-resolution bitmap, and can make them stretchable.
 */
#include "KazelPassport/KZAImageHelper.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/VectorDrawing.h"

std::string KZAImageHelper::bundlePath(const std::string& relative) {
    return yv::Resources::folder() + "/KazelPassport.bundle/" + relative;
}

std::shared_ptr<UIImage> KZAImageHelper::imageNamed(const std::string& name) {
    // The bundle's pictures are drawings ("<name>.svg"), as the application's are.
    if (auto drawing = yv::vectorImageWithContentsOfFile(bundlePath("images/" + name + ".svg"))) return drawing;
    // Reached only when no drawing could be had for the name.
    return UIImage::imageWithContentsOfFile(bundlePath("images/" + name + "@2x.png"));
}

std::shared_ptr<UIImage> KZAImageHelper::stretchableImageNamed(const std::string& name) {
    auto image = imageNamed(name);
    if (!image) return nullptr;
    const CGSize size = image->size();
    // The cast drops fractions: a picture of 11 by 19 gets caps of 5 and 9, which leaves a strip
    // in the middle to stretch.
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2), static_cast<int>(size.height / 2));
}
