#include "Yovenaiphone/widgets/YVWebImageBlock.h"

#include "TMCommon/TMDownload/RemoteImageManager.h"

void setImageWithURLPlaceholderImageSuccessFailure(yv::RemoteImageManager& manager,
                                                   const std::optional<std::string>& URL,
                                                   const std::shared_ptr<UIImage>&, YVWebImageSuccessBlock success,
                                                   YVWebImageFailureBlock failure) {
    if (!URL || URL->empty()) return;
    if (auto cached = manager.imageWithURL(*URL)) {
        if (success) success(cached);
        return;
    }
    // The caller learns of the download's outcome: a picture that never reaches the success
    // callback would be a load nobody can use.
    manager.downloadWithURL(*URL, std::move(success), std::move(failure));
}
