#pragma once
// The photo browser's data source: the number of pictures, and the pages' pictures through one
// of the optional operations (each its own interface, tested with dynamic_cast).
#include <cstdint>
#include <memory>

class PHBPhotoView;
class UIImage;

class PHBPhotoBrowserDataSource {
public:
    virtual ~PHBPhotoBrowserDataSource() = default;
    virtual int64_t numberOfPhotos() = 0;
};

// imageAtIndex:photoView: — the data source fills the page itself.
class PHBPhotoBrowserPageFilling {
public:
    virtual ~PHBPhotoBrowserPageFilling() = default;
    virtual void imageAtIndexPhotoView(int64_t index, PHBPhotoView* photoView) = 0;
};

// imageAtIndex: — the picture of a page.
class PHBPhotoBrowserImageSource {
public:
    virtual ~PHBPhotoBrowserImageSource() = default;
    virtual std::shared_ptr<UIImage> imageAtIndex(int64_t index) = 0;
};
