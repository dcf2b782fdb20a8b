#pragma once
// The photo browser's data source of the question screens: each entry of `images` is a picture
// id (loaded from its picture address, "photoDefault.png" meanwhile) or the bytes of a picture
// (shown at once); any other entry leaves its page empty.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Yovenaiphone/widgets/PHBPhotoBrowserDataSource.h"
#include "platform/foundation/NSObject.h"

class PHBImageDataSource : public NSObject, public PHBPhotoBrowserDataSource, public PHBPhotoBrowserPageFilling {
public:
    // A picture id or address text, a picture's bytes, or nothing usable.
    using Entry = std::variant<std::monostate, std::string, std::vector<uint8_t>>;

    std::vector<Entry> images;

    int64_t numberOfPhotos() override { return static_cast<int64_t>(images.size()); }
    void imageAtIndexPhotoView(int64_t index, PHBPhotoView* photoView) override;
};
