#pragma once
// A scroll view that shows one picture to pinch, pan and double-tap: fitted into its bounds
// (type 0) or covering a fixed 320 × 330 crop area (any other type).
//
// Zoom limits (setMaxMinZoomScalesForCurrentBounds), with B the bounds and I the picture's size:
// - type 0: the minimum is 1 when the picture is smaller than B in both directions (it is not
//   enlarged), else the smaller of B.width / I.width and B.height / I.height; the maximum 4;
// - other types: the minimum is the larger of 320 / I.width and 330 / I.height; the maximum 8;
// the maximum is divided by the screen's scale (at most 4 or 8 device pixels per picture
// point at zoom 1) and never below the minimum. The view shows the picture at the minimum.
// A picture smaller than the bounds is centred (layoutSubviews).
//
// A double tap at the maximum zoom goes back to the minimum; any other double tap zooms to the
// maximum around the tapped point of the picture.
//
// The view is its own scroll-view delegate and its picture view's delegate, so it is made with
// createWithFrame.
#include <cstdint>
#include <memory>

#include "TMCommon/TMUI/TMImageView.h"
#include "platform/uikit/UIScrollView.h"

class TMZoomingImageView : public UIScrollView, public UIScrollViewDelegate, public TMImageViewDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr double kCropAreaWidth = 320;
    static constexpr double kCropAreaHeight = 330;

    // initWithFrame: — the picture view (zero frame) as the only content, black background, no
    // scroll indicators, fast deceleration, flexible width and height, bouncing both ways.
    static std::shared_ptr<TMZoomingImageView> createWithFrame(const CGRect& frame);
    TMZoomingImageView(Token, const CGRect& frame);

    // The picture view; a remote picture loaded into it becomes originalImage.
    std::shared_ptr<TMImageView> imageView;
    int32_t zoomingImageType = 0;

    const std::shared_ptr<UIImage>& originalImage() const { return originalImage_; }
    // Null empties the picture view (the zoom stays); any other picture is shown and laid out
    // anew (displayImage).
    void setOriginalImage(std::shared_ptr<UIImage> image);
    // Zoom 1, the picture view at (0, 0) in the picture's size, then the zoom limits; nothing
    // without a picture.
    void displayImage();
    void setMaxMinZoomScalesForCurrentBounds();
    void handleDoubleTap(UITouch* touch);

    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) override;
    void remoteImageLoaded(TMImageView* view) override;

private:
    std::shared_ptr<UIImage> originalImage_;
};
