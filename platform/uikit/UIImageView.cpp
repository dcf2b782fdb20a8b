#include "platform/uikit/UIImageView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

CGRect UIViewContentModeRect(UIViewContentMode mode, const CGRect& b, CGSize c) {
    if (c.width <= 0 || c.height <= 0) return b;
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    switch (mode) {
        case UIViewContentMode::ScaleToFill:
        case UIViewContentMode::Redraw:
            return b;
        case UIViewContentMode::ScaleAspectFit:
        case UIViewContentMode::ScaleAspectFill: {
            double sx = w / c.width, sy = h / c.height;
            double s = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            CGSize sz{c.width * s, c.height * s};
            return {{x + (w - sz.width) / 2, y + (h - sz.height) / 2}, sz};
        }
        case UIViewContentMode::Center:
            return {{x + (w - c.width) / 2, y + (h - c.height) / 2}, c};
        case UIViewContentMode::Top:
            return {{x + (w - c.width) / 2, y}, c};
        case UIViewContentMode::Bottom:
            return {{x + (w - c.width) / 2, y + h - c.height}, c};
        case UIViewContentMode::Left:
            return {{x, y + (h - c.height) / 2}, c};
        case UIViewContentMode::Right:
            return {{x + w - c.width, y + (h - c.height) / 2}, c};
        case UIViewContentMode::TopLeft:
            return {{x, y}, c};
        case UIViewContentMode::TopRight:
            return {{x + w - c.width, y}, c};
        case UIViewContentMode::BottomLeft:
            return {{x, y + h - c.height}, c};
        case UIViewContentMode::BottomRight:
            return {{x + w - c.width, y + h - c.height}, c};
    }
    return b;
}

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage)
    : UIView(CGRect{{0, 0}, image ? image->size() : CGSizeZero}),
      image_(std::move(image)),
      highlightedImage_(std::move(highlightedImage)) {
    setUserInteractionEnabled(false);
}

void UIImageView::startAnimating() {
    if (animationImages_.empty()) return;
    animating_ = true;
    animationStart_ = yv::RunLoop::main().now();
}

void UIImageView::stopAnimating() { animating_ = false; }

bool UIImageView::isAnimating() const {
    if (!animating_ || animationImages_.empty()) return false;
    if (animationRepeatCount_ <= 0) return true;
    double d = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    return yv::RunLoop::main().now() - animationStart_ < d * static_cast<double>(animationRepeatCount_);
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
    if (isAnimating()) {
        double d = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
        double t = std::fmod(yv::RunLoop::main().now() - animationStart_, d);
        size_t i = static_cast<size_t>(t / d * static_cast<double>(animationImages_.size()));
        return animationImages_[std::min(i, animationImages_.size() - 1)];
    }
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

CGSize UIImageView::sizeThatFits(CGSize size) {
    auto img = displayedImage();
    return img ? img->size() : bounds().size;
}

CGSize UIImageView::intrinsicContentSize() {
    auto img = displayedImage();
    return img ? img->size() : CGSize{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
}

void UIImageView::drawRect(const CGRect&) {
    auto img = displayedImage();
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!img || !ctx) return;
    CGRect b = bounds();
    const UIViewContentMode mode = contentMode();
    const CGRect shown = UIViewContentModeRect(mode, b, img->size());
    if (allowsEnlargedPicture) ctx->beginEnlargingAllowed();
    if (img->isResizable() && mode != UIViewContentMode::ScaleToFill && mode != UIViewContentMode::Redraw) {
        if (placedResizable_ != img) {
            placedResizable_ = img;
            placedWhole_ = img->withoutCaps();
        }
        ctx->drawImage(*placedWhole_, shown);
    } else {
        ctx->drawImage(*img, shown);
    }
    if (allowsEnlargedPicture) ctx->endEnlargingAllowed();
    if (isAnimating()) {
        // The next frame's picture, or the still picture when the last repeat ends.
        const double d = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
        const double n = static_cast<double>(animationImages_.size());
        const double elapsed = yv::RunLoop::main().now() - animationStart_;
        const double next = animationStart_ + (std::floor(elapsed / d * n) + 1) * d / n;
        yv::ScreenUpdates::redrawAt(*ctx, CGRectUnion(shown, b), next);
    }
}

bool UIImageView::drawsEveryPixelOpaquely() const {
    // Only a still picture of opaque pixels drawn whole over the bounds: an animation's frames and
    // a resizable picture's caps may leave pixels through. A picture drawn from a document counts
    // by its own pixels: its renderings at other sizes paint the same shapes over every pixel.
    if (isAnimating()) return false;
    auto img = displayedImage();
    if (!img || img->isResizable()) return false;
    const CGRect b = bounds();
    return CGRectContainsRect(UIViewContentModeRect(contentMode(), b, img->size()), b) && img->isOpaque();
}

// A picture only partly opaque (a see-through overlay with a solid band) hides what lies under
// that band: its longest run of opaque rows, placed as drawn, less a row of its pixels and two
// points at each end (where the picture is shown larger or smaller than its pixels, the rows next
// to the band are blended into pixels that far in). Only pictures shown upright and large enough
// for the views under them to be worth leaving out are read through for it, once each.
CGRect UIImageView::opaquelyDrawnRect() const {
    if (drawsEveryPixelOpaquely()) return bounds();
    if (isAnimating()) return CGRectNull;
    auto img = displayedImage();
    if (!img || img->isResizable() || img->imageOrientation() != UIImageOrientation::Up) return CGRectNull;
    const int W = img->pixelWidth(), H = img->pixelHeight();
    constexpr double kLeastPixels = 1 << 16;
    if (W <= 0 || H <= 0 || double(W) * H < kLeastPixels) return CGRectNull;
    const auto [first, end] = img->opaqueRows();
    if (end - first < 3) return CGRectNull;
    const CGRect b = bounds();
    const CGRect shown = UIViewContentModeRect(contentMode(), b, img->size());
    const double row = shown.size.height / H, margin = row + 2;
    const CGRect opaque{{shown.origin.x, shown.origin.y + first * row + margin},
                        {shown.size.width, (end - first) * row - 2 * margin}};
    if (opaque.size.height <= 0) return CGRectNull;
    const CGRect within = CGRectIntersection(opaque, b);
    return CGRectIsEmpty(within) ? CGRectNull : within;
}

void UIImageView::appendDumpAttributes(std::string& line) const {
    auto img = displayedImage();
    if (!img) return;
    if (!img->name().empty())
        line += " image=" + UIDumpQuote(img->name());
    else
        line += " image=" + NSStringFromCGSize(img->size());
}
