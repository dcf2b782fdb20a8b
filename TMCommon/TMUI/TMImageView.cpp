/*
 * Shows a default picture at once and swaps in a network picture when the loader held at that
 * moment reports that it has finished. Each call with an address makes a new loader after
 * dropLoader has detached the old one, and requestFinished compares the sender with the held
 * loader, so a late result is ignored.
 */
#include "TMCommon/TMUI/TMImageView.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"

TMImageView::TMImageView() : TMImageView(CGRectZero) {}

TMImageView::TMImageView(const CGRect& frame) : UIImageView(frame) {
    setContentMode(UIViewContentMode::Center);
    setBackgroundColor(UIColor::clearColor());
}

TMImageView::~TMImageView() { dropLoader(); }

void TMImageView::dropLoader() {
    if (!imageLoader_) return;
    // The delegate goes first, so the loader no longer has this view to call while it is being
    // stopped, which matters when the destructor runs this.
    imageLoader_->setDelegate(nullptr);
    imageLoader_->reset();
    imageLoader_.reset();
}

void TMImageView::setURI(const std::optional<std::string>& URI, std::shared_ptr<UIImage> defaultImage) {
    setURI(URI, std::move(defaultImage), kDefaultCacheDuration);
}

void TMImageView::setURI(const std::optional<std::string>& URI, std::shared_ptr<UIImage> defaultImage,
                         double cacheDuration) {
    URI_ = URI;
    setImage(std::move(defaultImage));
    // The earlier address's picture must not replace what this call shows, whether a new
    // address follows or none.
    dropLoader();
    if (!URI) return;
    // Set when a load starts, not when it succeeds; a later call without an address leaves it set.
    isImgaeFromNet_ = true;
    imageLoader_ = std::make_shared<TMWebImageLoader>(URI, cacheDuration);
    imageLoader_->setDelegate(self<TMImageView>());
    imageLoader_->startLoad();
}

void TMImageView::requestFinished(TMWebImageLoader* loader) {
    if (!loader || loader != imageLoader_.get()) return;
    setImage(loader->image());
    auto d = delegate_.lock();
    if (d) d->remoteImageLoaded(this);
}

void TMImageView::setIsBorder(bool isBorder) {
    if (isBorder == isBorder_) return;
    isBorder_ = isBorder;
    if (!isBorder) return;
    auto l = layer();
    l->setMasksToBounds(false);
    l->setBorderColor(UIColor::whiteColor());
    l->setBorderWidth(2);
    l->setCornerRadius(0);
    l->setShadowColor(UIColor::blackColor());
    l->setShadowRadius(3);
    l->setShadowOpacity(0.8);
    l->setShadowOffset(CGSizeMake(0, 0));
}
