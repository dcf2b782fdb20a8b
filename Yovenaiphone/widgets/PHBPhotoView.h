#pragma once
// One page of the photo browser: a scroll view that is its own delegate, holding an aspect-fit
// picture view (the view that zooms, from 1 up to kMaximumZoomScale) and a large white spinner
// (hidden while stopped) in the middle of the screen.
//
// Taps: a single tap ending on the page asks its browser, 0.3 seconds later, to toggle the
// chrome (a full-screen browser closes); a double tap cancels that and zooms to the maximum
// scale around the touch, or back out when zoomed. While not zoomed, layout keeps the picture
// view exactly over the page's bounds.
//
// Remote pictures come through the shared remote-image manager (the steps of
// YVRemoteImageLoading): a cached picture shows at once; otherwise the placeholder shows and the
// spinner turns while the picture downloads. The spinner stops when the download ends, also when
// it fails (the placeholder stays). A later address replaces an earlier one's download.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "Yovenaiphone/widgets/YVRemoteImageLoading.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIScrollView.h"

class UIImageView;
class UIActivityIndicatorView;
class PHBPhotoScrollViewController;

class PHBPhotoView : public UIScrollView,
                     public UIScrollViewDelegate,
                     public YVRemoteImageLoading,
                     public yv::RemoteImageManagerFailureDelegate {
public:
    static constexpr double kMaximumZoomScale = 5;
    static constexpr double kSingleTapDelay = 0.3;

    // initWithFrame: — the page, its own delegate.
    static std::shared_ptr<PHBPhotoView> create(const CGRect& frame);
    explicit PHBPhotoView(const CGRect& frame);

    // The browser that shows the page (not owned).
    std::weak_ptr<PHBPhotoScrollViewController> scroller;
    int64_t index = 0;
    std::shared_ptr<UIImageView> imageView() const { return imageView_; }
    std::shared_ptr<UIActivityIndicatorView> spinner() const { return spinner_; }

    // Shows the picture at once.
    void setImage(const std::shared_ptr<UIImage>& image);
    void setImageWithURL(const std::optional<std::string>& URL);
    void setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);
    void startLoading();
    void stopLoading();
    // When zoomed, zooms back out (animated).
    void turnOffZoom();
    // The zoom scale differs from the minimum.
    bool isZoomed() const;
    // The single tap's delayed step: forwarded to the browser.
    void toggleChromeDisplay();

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

    // UIScrollViewDelegate
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) override;

    // The remote-image manager's failure report.
    void webImageManagerDidFailWithError(yv::RemoteImageManager* manager, const std::string& URL,
                                         const std::optional<NSError>& error) override;

protected:
    void showCachedImage(const std::shared_ptr<UIImage>& image) override { setImage(image); }
    void showPlaceholderImage(const std::shared_ptr<UIImage>& image) override { setImage(image); }
    void loadingChanged(bool loading) override;

private:
    void loadSubviewsWithFrame(const CGRect& frame);
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
    yv::CancelScope pendingTap_;
};
