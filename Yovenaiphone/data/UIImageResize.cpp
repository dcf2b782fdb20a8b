/*
 * Crops, redraws and scales images, and makes stretchable ones. Cropping and nearest-pixel
 * resizing copy from the upright pixel array, where a pixel's index is row × width + column.
 * Smooth resizing and proportional scaling draw on a canvas at scale 1 and return its snapshot.
 * The functions share no state.
 */
#include "Yovenaiphone/data/UIImageResize.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"

namespace {
// Whole pixels for a size that may carry a fraction (rounding up, as an integral rectangle does).
int wholePixels(double v) { return std::max(0, static_cast<int>(std::ceil(v - 1e-9))); }

// The first system version whose images take cap insets.
constexpr double kCapInsetsSystemVersion = 5.0;
}  // namespace

std::shared_ptr<UIImage> croppedImage(const std::shared_ptr<UIImage>& image, const CGRect& pixelRect) {
    if (!image) return nullptr;
    int W = 0, H = 0;
    std::vector<uint32_t> shown = image->orientedPixels(&W, &H);
    // Negative sizes are turned positive, then the edges move outwards to whole pixels: x 1.5 with
    // width 2 becomes 1 to 4. The intersection keeps the row copies below inside the pixel array.
    CGRect r = CGRectIntersection(CGRectIntegral(CGRectStandardize(pixelRect)), CGRectMake(0, 0, W, H));
    if (CGRectIsNull(r) || CGRectIsEmpty(r)) return nullptr;
    const int x0 = static_cast<int>(r.origin.x), y0 = static_cast<int>(r.origin.y);
    const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&shown[static_cast<size_t>(y0 + y) * W + x0], w, &out[static_cast<size_t>(y) * w]);
    return UIImage::imageWithPixels(w, h, std::move(out), image->scale());
}

std::shared_ptr<UIImage> resizedImageInterpolationQuality(const std::shared_ptr<UIImage>& image, CGSize newSize,
                                                          CGInterpolationQuality quality) {
    if (!image) return nullptr;
    // Rounds up, but forgives an excess below 1e-9: 99.2 gives 100, while 100 plus a tiny
    // floating-point error stays 100 and adds no extra row or column.
    const int w = wholePixels(newSize.width), h = wholePixels(newSize.height);
    if (w <= 0 || h <= 0) return nullptr;
    if (quality == CGInterpolationQuality::None) {
        int W = 0, H = 0;
        std::vector<uint32_t> shown = image->orientedPixels(&W, &H);
        if (W <= 0 || H <= 0) return nullptr;
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            // Samples at the centre of the target pixel: shrinking 4 rows to 2 reads rows 1 and 3.
            // The limit H - 1 keeps the index inside the array.
            int sy = std::min(H - 1, static_cast<int>((y + 0.5) * H / h));
            for (int x = 0; x < w; ++x) {
                int sx = std::min(W - 1, static_cast<int>((x + 0.5) * W / w));
                out[static_cast<size_t>(y) * w + x] = shown[static_cast<size_t>(sy) * W + sx];
            }
        }
        return UIImage::imageWithPixels(w, h, std::move(out), 1);
    }
    // Default, Low, Medium and High all take this path; the canvas is not told the quality.
    yv::CairoCanvas canvas(w, h, 1);
    canvas.drawImage(*image, CGRectMake(0, 0, w, h));
    return canvas.snapshot();
}

std::shared_ptr<UIImage> stretchableImageTopcapLeftcapBottomcapRightcap(const std::shared_ptr<UIImage>& image,
                                                                        double top, double left, double bottom,
                                                                        double right) {
    if (!image) return nullptr;
    if (yv::DeviceProfile::current().systemVersionNumber() >= kCapInsetsSystemVersion)
        return image->resizableImageWithCapInsets(UIEdgeInsetsMake(top, left, bottom, right));
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(std::max(left, right)),
                                                   static_cast<int>(std::max(top, bottom)));
}

CGRect proportionalScalingRect(CGSize size, CGSize target) {
    const double w = size.width, h = size.height, W = target.width, H = target.height;
    if (w == W && h == H) return CGRectMake(0, 0, W, H);
    // Divides by the image's sides, so both must be above zero; imageByScalingProportionallyToSize
    // checks this before calling.
    const double fw = W / w, fh = H / h;
    const double f = fw < fh ? fw : fh;
    CGRect r = CGRectMake(0, 0, w * f, h * f);
    // Only the side with room left is centred: 200 × 100 into 100 × 100 has factors 0.5 and 1,
    // giving 100 × 50 at y 25. With equal factors the origin stays at (0, 0).
    if (fw < fh)
        r.origin.y = (H - h * f) / 2;
    else if (fw > fh)
        r.origin.x = (W - w * f) / 2;
    return r;
}

std::shared_ptr<UIImage> imageByScalingProportionallyToSize(const std::shared_ptr<UIImage>& image, CGSize target) {
    if (!image) return nullptr;
    yv::CairoCanvas canvas(target.width, target.height, 1);
    CGSize size = image->size();
    // An image with an empty side is not drawn, and the result is the blank canvas at the target
    // size.
    if (size.width > 0 && size.height > 0) canvas.drawImage(*image, proportionalScalingRect(size, target));
    return canvas.snapshot();
}
