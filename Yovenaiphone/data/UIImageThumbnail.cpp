/*
 * Shrinks an image towards a maximum size, then crops the middle where the minimum size kept it
 * too large.
 */
#include "Yovenaiphone/data/UIImageThumbnail.h"

#include <algorithm>

#include "Yovenaiphone/data/UIImageResize.h"

double thumbnailScaleFactor(CGSize size, CGSize maxSize, CGSize minSize) {
    const double w = size.width, h = size.height;
    const double fitting = std::min(maxSize.width / w, maxSize.height / h);
    // For 1000 × 100 with maximum 100 × 100 and minimum 50 × 50, fitting gives 0.1 and the minimum
    // 0.5. The image is drawn at 500 × 50 and its middle 100 columns, from x 200, are kept.
    const double reachingMinimum = std::min(1.0, std::max(minSize.width / w, minSize.height / h));
    return std::max(fitting, reachingMinimum);
}

std::shared_ptr<UIImage> thumbnailWithMaxSizeAndMinSize(const std::shared_ptr<UIImage>& image, CGSize maxSize,
                                                        CGSize minSize) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    const double w = size.width, h = size.height;
    if (h <= maxSize.height && w <= maxSize.width) return image;
    // thumbnailScaleFactor divides by both sides, so an image with an empty one must leave here.
    if (w <= 0 || h <= 0) return image;
    const double f = thumbnailScaleFactor(size, maxSize, minSize);
    auto resized = resizedImageInterpolationQuality(image, CGSizeMake(w * f, h * f), CGInterpolationQuality::High);
    if (!resized) return nullptr;
    if (h * f > maxSize.height)
        return croppedImage(resized, CGRectMake(0, (h * f - maxSize.height) / 2, w * f, maxSize.height));
    if (w * f > maxSize.width)
        return croppedImage(resized, CGRectMake((w * f - maxSize.width) / 2, 0, maxSize.width, h * f));
    return resized;
}
