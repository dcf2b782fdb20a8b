#pragma once
// Picture views: an image (and a highlighted one) drawn by the content mode, or a sequence of
// images stepped on the run loop's clock. They take no touches by default. A resizable picture
// keeps its caps only where it is stretched (scale to fill, redraw); the other modes place the
// whole picture, scaled evenly or at its size, as on the phone.
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class UIImage;

// Where content of a size goes in bounds for a content mode.
CGRect UIViewContentModeRect(UIViewContentMode mode, const CGRect& bounds, CGSize content);

class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(const CGRect& frame);
    // initWithImage: the frame takes the image's size.
    explicit UIImageView(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> highlightedImage = nullptr);

    std::shared_ptr<UIImage> image() const { return image_; }
    virtual void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }

    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int64_t animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int64_t n) { animationRepeatCount_ = n; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // Not the platform's: the view shows its picture larger than its pixels on purpose (a user's
    // photo zoomed in a photo viewer, a blurred snapshot the design takes at scale 1), so that is
    // not reported as a fault (yv::CairoCanvas::setEnlargedPictureObserver).
    bool allowsEnlargedPicture = false;

    // The image shown now (the animation frame while animating).
    std::shared_ptr<UIImage> displayedImage() const;
    CGSize sizeThatFits(CGSize size) override;
    CGSize intrinsicContentSize() override;
    // Final: drawsEveryPixelOpaquely answers for this drawing.
    void drawRect(const CGRect& rect) final;
    bool drawsEveryPixelOpaquely() const override;
    CGRect opaquelyDrawnRect() const override;
    void appendDumpAttributes(std::string& line) const override;

private:
    std::shared_ptr<UIImage> image_, highlightedImage_;
    std::vector<std::shared_ptr<UIImage>> animationImages_;
    double animationDuration_ = 0;
    int64_t animationRepeatCount_ = 0;
    bool highlighted_ = false;
    bool animating_ = false;
    double animationStart_ = 0;
    // The last resizable picture placed whole, and its copy without caps.
    std::shared_ptr<UIImage> placedResizable_, placedWhole_;
};
