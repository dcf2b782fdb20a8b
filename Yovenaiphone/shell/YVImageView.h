#pragma once
// An image view that shows a picture from an address: the cached picture at once when there is
// one, else the placeholder, replaced by the downloaded picture when the download succeeds; a
// failed download leaves the placeholder. A later address replaces an earlier one's download.
// The least form of the remote image views the login screens use. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMDownload/TMWebImageLoader.h"
#include "platform/uikit/UIImageView.h"

class YVImageView : public UIImageView, public TMWebImageLoaderDelegate {
public:
    using UIImageView::UIImageView;

    // setImageWithURL:placeholderImage:
    void setImageWithURLPlaceholderImage(const std::optional<std::string>& url, std::shared_ptr<UIImage> placeholder);

    void requestFinished(TMWebImageLoader* loader) override;

private:
    std::shared_ptr<TMWebImageLoader> loader_;
};
