/*
 * Shows the placeholder first, then swaps in the picture only if the loader that reports is still
 * the one in loader_, so a late answer for an earlier address changes nothing.
 */
#include "Yovenaiphone/shell/YVImageView.h"

void YVImageView::setImageWithURLPlaceholderImage(const std::optional<std::string>& url,
                                                  std::shared_ptr<UIImage> placeholder) {
    loader_.reset();  // the download of an earlier address tells nobody
    setImage(std::move(placeholder));
    if (!url || url->empty()) return;
    loader_ = std::make_shared<TMWebImageLoader>(url);
    loader_->setDelegate(self<YVImageView>());
    loader_->startLoad();
}

void YVImageView::requestFinished(TMWebImageLoader* loader) {
    if (!loader || loader != loader_.get() || !loader->image()) return;
    setImage(loader->image());
}
