/*
 * Shows a shared list of pictures in a paging browser and deletes from that list in place.
 * viewDidLoad makes the browser, which asks for the count and the pictures through a
 * GalleryPictures forwarder. The answers come from images at the time of the call, so the browser
 * must be reloaded after a deletion. showingIndex is read in viewDidLoad and has to be set before
 * the view loads.
 */
#include "Yovenaiphone/publish/YVPublishGalleryViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// The browser keeps its data source for its whole life, and the gallery keeps the browser:
// the browser gets this forwarder, which reaches the gallery weakly, so neither keeps the
// other alive.
class GalleryPictures : public NSObject, public PHBPhotoBrowserDataSource, public PHBPhotoBrowserImageSource {
public:
    explicit GalleryPictures(std::weak_ptr<YVPublishGalleryViewController> gallery) : gallery_(std::move(gallery)) {}
    int64_t numberOfPhotos() override {
        // Holds the gallery for the length of the call; once the gallery is gone the browser is
        // told of an empty list.
        auto g = gallery_.lock();
        return g ? g->numberOfPhotos() : 0;
    }
    std::shared_ptr<UIImage> imageAtIndex(int64_t index) override {
        auto g = gallery_.lock();
        return g ? g->imageAtIndex(index) : nullptr;
    }

private:
    std::weak_ptr<YVPublishGalleryViewController> gallery_;
};
}  // namespace

YVPublishGalleryViewController::YVPublishGalleryViewController() { setTitle(kTitle); }

int64_t YVPublishGalleryViewController::numberOfPhotos() { return images ? static_cast<int64_t>(images->size()) : 0; }

std::shared_ptr<UIImage> YVPublishGalleryViewController::imageAtIndex(int64_t index) {
    // The cast comes after the range checks, since -1 as a size_t would be a huge index.
    if (!images || index < 0 || index >= static_cast<int64_t>(images->size())) return nullptr;
    return (*images)[static_cast<size_t>(index)];
}

void YVPublishGalleryViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVPublishGalleryViewController>();
    auto root = view();
    // The start index is unsigned, so a negative showingIndex is raised to 0 before the cast.
    galleryController = PHBPhotoScrollViewController::initNonFullScreenWithDataSourceAndStartIndex(
        std::make_shared<GalleryPictures>(me), static_cast<uint64_t>(std::max<int64_t>(showingIndex, 0)));
    galleryController->view()->setFrame(root->bounds());
    root->addSubview(galleryController->view());
    addChildViewController(galleryController);
    galleryController->didMoveToParentViewController(this);

    // From system 7 on the bar also lies under the 20-point status bar: hence 64 instead of 44,
    // and 27 instead of 7 for the button's y.
    const bool modern = YVSystemVersionAtLeast7();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, modern ? 64 : 44));
    navigationBar->setDelegate(me);
    // Added after the browser's view, which fills the screen, so that the bar lies on top of it.
    root->addSubview(navigationBar);
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), "", me);

    deleteButton = UIButton::buttonWithType(UIButtonType::Custom);
    deleteButton->setTitle("删除", UIControlStateNormal);
    deleteButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    deleteButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    deleteButton->setFrame(CGRectMake(270, modern ? 27 : 7, 46, 30));
    deleteButton->addTarget(me, &YVPublishGalleryViewController::onDeleteButtonClicked, UIControlEventTouchUpInside);
    navigationBar->addSubview(deleteButton);
}

void YVPublishGalleryViewController::onDeleteButtonClicked(UIButton*) {
    // Popping may drop the last other reference to this screen; this one keeps it alive until the
    // method returns.
    auto keep = self<YVPublishGalleryViewController>();
    if (!images || !galleryController) return;
    int64_t index = galleryController->currentIndex();
    if (index < 0 || index >= static_cast<int64_t>(images->size())) return;
    // Erases by position, so a picture chosen twice loses just the copy on show.
    images->erase(images->begin() + index);
    if (images->empty()) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    galleryController->reloadImageViews();
    // Deleting the last of three (index 2) moves to index 1; deleting index 1 stays there and
    // shows the former third picture.
    if (index >= static_cast<int64_t>(images->size())) index = static_cast<int64_t>(images->size()) - 1;
    galleryController->setCurrentIndex(index);
    galleryController->scrollToIndex(index);
}

bool YVPublishGalleryViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    auto keep = self<YVPublishGalleryViewController>();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
