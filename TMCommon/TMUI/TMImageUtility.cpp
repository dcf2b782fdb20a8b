#include "TMCommon/TMUI/TMImageUtility.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"

namespace {
// Runs `draw` on a new image context of the size at scale 1 and returns its picture.
template <class Draw>
std::shared_ptr<UIImage> drawPicture(CGSize size, Draw draw) {
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (ctx) draw(*ctx);
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}
}  // namespace

std::shared_ptr<UIImage> TMImageUtility::imageByCropping(const std::shared_ptr<UIImage>& image, const CGRect& rect) {
    if (!image) return nullptr;
    return drawPicture(rect.size, [&](yv::Canvas& ctx) {
        const double d = std::max(rect.size.width, rect.size.height);
        ctx.clipToRect(CGRectMake(0, 0, d, d), d / 2);
        const CGSize size = image->size();
        ctx.drawImage(*image, CGRectMake(-rect.origin.x, -rect.origin.y, size.width, size.height));
    });
}

std::shared_ptr<UIImage> TMImageUtility::imageWithCorrectOrientation(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    const double W = image->pixelWidth();
    const double H = image->pixelHeight();
    if (!(W > 0) || !(H > 0)) return nullptr;
    double bw = W, bh = H;
    if (W > kMaxUprightSide || H > kMaxUprightSide) {
        const double r = W / H;
        if (r > 1) {
            bw = kMaxUprightSide;
            bh = kMaxUprightSide / r;
        } else {
            bh = kMaxUprightSide;
            bw = kMaxUprightSide * r;
        }
    }
    const UIImageOrientation o = image->imageOrientation();
    switch (o) {
        case UIImageOrientation::Up:
        case UIImageOrientation::Down:
        case UIImageOrientation::UpMirrored:
        case UIImageOrientation::DownMirrored:
            break;
        case UIImageOrientation::Left:
        case UIImageOrientation::Right:
        case UIImageOrientation::LeftMirrored:
        case UIImageOrientation::RightMirrored:
            std::swap(bw, bh);
            break;
        default:
            // Not one of the platform's orientations: nothing to draw it by.
            return nullptr;
    }
    // The picture as shown (its orientation applied to the stored pixels) fills the bounds: the
    // turn, the mirror and the scale of the stored bitmap in one step, the same for all eight
    // orientations.
    return drawPicture(CGSizeMake(bw, bh), [&](yv::Canvas& ctx) { ctx.drawImage(*image, CGRectMake(0, 0, bw, bh)); });
}

std::shared_ptr<UIImage> TMImageUtility::imageRectWithColor(const UIColorRef& color, CGSize size) {
    return drawPicture(size, [&](yv::Canvas& ctx) {
        if (color) ctx.fillRect(CGRect{CGPointZero, size}, *color);
    });
}

std::shared_ptr<UIImage> TMImageUtility::imageEllipseWithColor(const UIColorRef& color, CGSize size) {
    return drawPicture(size, [&](yv::Canvas& ctx) {
        if (color) ctx.fillEllipse(CGRect{CGPointZero, size}, *color);
    });
}
