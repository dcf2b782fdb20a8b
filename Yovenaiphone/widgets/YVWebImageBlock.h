#pragma once
// The block form of the remote-image manager's loading (an addition to the manager, as a free
// function taking it first): with a cached picture for the URL the success callback runs at
// once with it; otherwise the URL is downloaded (into the manager's caches) and, when it
// arrives, the success callback runs with it — or the failure callback when it cannot be had.
// The placeholder is not used. No screen calls it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"

class UIImage;
namespace yv {
class RemoteImageManager;
}

using YVWebImageSuccessBlock = std::function<void(const std::shared_ptr<UIImage>& image)>;
using YVWebImageFailureBlock = std::function<void(const std::optional<NSError>& error)>;

void setImageWithURLPlaceholderImageSuccessFailure(yv::RemoteImageManager& manager,
                                                   const std::optional<std::string>& URL,
                                                   const std::shared_ptr<UIImage>& placeholder,
                                                   YVWebImageSuccessBlock success, YVWebImageFailureBlock failure);
