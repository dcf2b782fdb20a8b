#pragma once
// The chosen pictures of a composer's bottom bar, one at a time, full width, with paging and a
// "删除" button that deletes the picture shown. The screen works on the bar's own list (the same
// list object), so a deletion here is a deletion in the bar; when no picture remains the
// screen pops itself. Pushed by the bar with `images` and `showingIndex` set. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/widgets/PHBPhotoBrowserDataSource.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class UIImage;
class PHBPhotoScrollViewController;
class YVNavigationBar;

class YVPublishGalleryViewController : public UIViewController,
                                       public PHBPhotoBrowserDataSource,
                                       public PHBPhotoBrowserImageSource,
                                       public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "图片预览";

    YVPublishGalleryViewController();

    // The bar's list itself (shared, not a copy).
    std::shared_ptr<std::vector<std::shared_ptr<UIImage>>> images;
    int64_t showingIndex = 0;
    std::shared_ptr<PHBPhotoScrollViewController> galleryController;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> deleteButton;

    void viewDidLoad() override;
    void onDeleteButtonClicked(UIButton* sender);

    // PHBPhotoBrowserDataSource
    int64_t numberOfPhotos() override;
    std::shared_ptr<UIImage> imageAtIndex(int64_t index) override;
    // UINavigationBarDelegate: the back control pops the screen.
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
};
