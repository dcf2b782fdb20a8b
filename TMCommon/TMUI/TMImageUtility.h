#pragma once
// Class operations on pictures. Each draws into a new bitmap context of scale 1 (pixels =
// points) and returns the picture taken from it; an absent picture or an empty size gives
// nothing.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIImage;

class TMImageUtility {
public:
    TMImageUtility() = delete;

    // imageByCropping:toRect: — a w × h picture: the part of the image under the rectangle,
    // cut to the circle that starts at the picture's origin with the diameter of the larger of
    // w and h (for a square, the inscribed circle). The image is drawn at (-x, -y) in its size.
    static std::shared_ptr<UIImage> imageByCropping(const std::shared_ptr<UIImage>& image, const CGRect& rect);

    // imageWithCorrectOrientation: — the image redrawn upright (orientation Up), at most 660
    // pixels on its longer side, kept in proportion. An orientation outside the platform's
    // eight gives nothing.
    static constexpr double kMaxUprightSide = 660;
    static std::shared_ptr<UIImage> imageWithCorrectOrientation(const std::shared_ptr<UIImage>& image);

    // imageRectWithColor:andSize: — the size filled with the colour.
    static std::shared_ptr<UIImage> imageRectWithColor(const UIColorRef& color, CGSize size);
    // imageEllipseWithColor:andSize: — transparent but for the inscribed ellipse in the colour.
    static std::shared_ptr<UIImage> imageEllipseWithColor(const UIColorRef& color, CGSize size);
};
