// Pictures of a post: the picker's permission states and limits, the gallery that deletes from
// the bar's own list, and the photo browser's paging, zoom and spinner.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/publish/PKAAlbumPickerController.h"
#include "Yovenaiphone/publish/PKAAsset.h"
#include "Yovenaiphone/publish/PKAAssetTablePicker.h"
#include "Yovenaiphone/publish/PKAImagePickerController.h"
#include "Yovenaiphone/publish/YVAssetPickerViewController.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVPublishGalleryViewController.h"
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "Yovenaiphone/widgets/PHBPhotoView.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/clients/CameraDevice.h"
#include "platform/clients/PhotoLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"
#include "tests/support/Settle.h"

using namespace publishtest;
using Status = yv::PrivacyPermission::Status;

namespace {
using Pictures = PublishTest;

// Names what the controller presents as a word, so a failed case prints readable text instead of a
// pointer. A class that is neither of the two pickers gives "other".
std::string presentedKind(UIViewController& c) {
    auto shown = c.presentedViewController();
    if (!shown) return "nothing";
    if (std::dynamic_pointer_cast<PKAImagePickerController>(shown)) return "album picker";
    if (std::dynamic_pointer_cast<UIImagePickerController>(shown)) return "camera";
    return "other";
}
}  // namespace

// Each row sets availability and permission separately. The two unavailable rows are authorized on
// purpose, so their alert can only come from the missing device.
TEST_F(Pictures, LibraryAndCameraFollowTheirPermissions) {
    struct Case {
        const char* name;
        bool camera;  // else the library
        bool available;
        Status status;
        std::string alert, presented;
    } cases[] = {
        {"library authorized", false, true, Status::Authorized, "(none)", "album picker"},
        {"library not determined", false, true, Status::NotDetermined, "(none)", "album picker"},
        // The bar goes on to the picker, whose album list cannot read the photos and explains.
        {"library restricted", false, true, Status::Restricted, PKAAlbumPickerController::kDeniedMessage,
         "album picker"},
        {"library denied", false, true, Status::Denied, YVNewPublishBottomView::kPhotosDeniedMessage, "nothing"},
        {"no library", false, false, Status::Authorized, "该设备不支持相册", "nothing"},
        {"camera authorized", true, true, Status::Authorized, "(none)", "camera"},
        {"camera denied", true, true, Status::Denied, YVNewPublishBottomView::kCameraDeniedMessage, "nothing"},
        {"no camera", true, false, Status::Authorized, "该设备不支持拍照", "nothing"},
    };
    // The rows share one composer and the global device state, so each pass has to clean up what
    // it presented before the next begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.camera) {
            yv::CameraDevice::shared().available = c.available;
            AVCaptureDevice::permissionForMediaType(AVMediaTypeVideo)->setStatus(c.status);
        } else {
            yv::PhotoLibrary::shared().available = c.available;
            yv::PhotoLibrary::shared().permission.setStatus(c.status);
        }
        // The bar is added after the permission is set, so it meets the row's state from the
        // start.
        auto bar = addBar();
        if (c.camera)
            bar->showCamara();
        else
            bar->showLibrary();
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_EQ(presentedKind(*composer), c.presented);
        // Besides reading the text, this taps the alert away, so it cannot be taken for the next
        // row's alert. Rows expecting "(none)" also prove that no alert came up.
        EXPECT_EQ(takeAlertMessage(), c.alert);
        // A picker left on the composer would be reported as the next row's result. The second run
        // of the clock lets the dismissal finish before the bar goes.
        if (composer->presentedViewController()) composer->dismissViewControllerAnimated(false);
        yv::RunLoop::main().fastForwardBy(1);
        bar->removeFromSuperview();
    }
}

TEST_F(Pictures, TheAlbumGridKeepsToTheBarsLimitAndHandsOverInAlbumOrder) {
    yv::PhotoLibrary::shared().permission.setStatus(Status::Authorized);
    auto bar = addBar();
    // Three pictures already in the bar leave room for two more, since a post holds five. That is
    // where the picker's limit of 2 below comes from.
    for (int i = 0; i < 3; ++i) bar->selectedImages->push_back(picture(30, 30));
    bar->updateImagesWithType(1);
    bar->showLibrary();
    yv::RunLoop::main().fastForwardBy(1);
    auto picker = std::dynamic_pointer_cast<PKAImagePickerController>(composer->presentedViewController());
    ASSERT_TRUE(picker);
    auto albums = bar->albumController;
    // The albums arrive asynchronously, so the test waits for the condition; selecting row 0
    // before the groups are there would have nothing to open.
    ASSERT_TRUE(testenv::settle(0, [&] { return !albums->assetGroups.empty(); }));
    // The list starts below the picker's navigation bar.
    EXPECT_EQ(albums->tableView->contentInset().top, 64);
    EXPECT_EQ(albums->tableView->contentOffset().y, -64);
    // The delegate method is called directly in place of a tap on the first album.
    albums->tableViewDidSelectRowAtIndexPath(albums->tableView.get(), NSIndexPath::indexPathForRowInSection(0, 0));
    yv::RunLoop::main().fastForwardBy(1);
    auto screen = std::dynamic_pointer_cast<YVAssetPickerViewController>(picker->topViewController());
    ASSERT_TRUE(screen);
    auto grid = screen->tablePicker;
    ASSERT_TRUE(testenv::settle(0, [&] { return grid->photosReady(); }));
    // Indexes 0 to 2 are used below, so fewer photos must stop the test here rather than read past
    // the end.
    ASSERT_GE(grid->pkaAssets.size(), 3u);
    EXPECT_EQ(grid->maxPickNumber, 2);
    // Chosen in the order 2, 0, then 1: the third is refused with the limit toast.
    grid->pkaAssets[2]->setSelected(true);
    grid->pkaAssets[0]->setSelected(true);
    grid->pkaAssets[1]->setSelected(true);
    // The refusal has to undo the selection on the asset itself, not just leave it out of
    // selectedAssets; otherwise the grid would show a photo that is not going to be sent.
    EXPECT_FALSE(grid->pkaAssets[1]->selected());
    EXPECT_EQ(toast(), "最多只能选择2张照片");
    ASSERT_EQ(grid->selectedAssets.size(), 2u);
    EXPECT_EQ(grid->selectedAssets[0], grid->pkaAssets[2]);  // previews in the order of choosing
    // Giving one up and choosing another keeps within the limit.
    grid->pkaAssets[2]->setSelected(false);
    // Dropping photo 2 leaves only photo 0, so photo 1, refused a moment ago, now fits as the
    // second.
    grid->pkaAssets[1]->setSelected(true);
    EXPECT_EQ(grid->selectedAssets.size(), 2u);
    grid->doneAction(nullptr);
    yv::RunLoop::main().fastForwardBy(1);
    // The three pictures from before plus the two chosen make five. The bar is then full, which is
    // why its add button is hidden below.
    EXPECT_EQ(bar->selectedImages->size(), 5u);
    EXPECT_FALSE(composer->presentedViewController());
    EXPECT_TRUE(bar->addImageButton->isHidden());
}

TEST_F(Pictures, TheGalleryDeletesFromTheBarsOwnListAndLeavesWhenItIsEmpty) {
    auto bar = addBar();
    const int widths[] = {100, 200, 300};
    // Each picture has its own width, so the widths left in the list later show which one was
    // deleted.
    for (int w : widths) bar->selectedImages->push_back(picture(w, 50));
    bar->updateImagesWithType(1);
    // The button on a thumbnail does not delete at once; it opens the gallery at that picture,
    // here index 1.
    bar->onDeleteImageButtonClicked(bar->deleteImageButtons[1].get());
    yv::RunLoop::main().fastForwardBy(1);
    auto gallery = std::dynamic_pointer_cast<YVPublishGalleryViewController>(navigation->topViewController());
    ASSERT_TRUE(gallery);
    // This compares pointers, not contents: bar and gallery share one list, so a deletion in the
    // gallery is at once a deletion in the bar, with nothing to copy back.
    EXPECT_EQ(gallery->images, bar->selectedImages);
    EXPECT_EQ(gallery->galleryController->currentIndex(), 1);
    gallery->onDeleteButtonClicked(nullptr);  // the 200-wide picture
    // Deleting index 1 from widths 100, 200, 300 leaves 100 and 300 in their old order. The size
    // is asserted because both elements are read next.
    ASSERT_EQ(bar->selectedImages->size(), 2u);
    EXPECT_EQ((*bar->selectedImages)[0]->size().width, 100);
    EXPECT_EQ((*bar->selectedImages)[1]->size().width, 300);
    EXPECT_EQ(gallery->galleryController->photoCount(), 2);
    // Two more deletions empty the list without choosing a page in between, so the gallery has to
    // keep its current index valid as the list shrinks. With the last picture gone it pops itself.
    gallery->onDeleteButtonClicked(nullptr);
    gallery->onDeleteButtonClicked(nullptr);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_TRUE(bar->selectedImages->empty());
    EXPECT_EQ(navigation->topViewController(), composer);
    // Back in the composer the panel is redrawn.
    bar->updateImagesWithType(1);
    EXPECT_TRUE(bar->deleteImageButtons[0]->isHidden());
    // With no pictures left the add button moves back to the first slot, the place of the first
    // delete button, and the count shows nothing.
    EXPECT_EQ(bar->addImageButton->frame().origin.x, bar->deleteImageButtons[0]->frame().origin.x);
    EXPECT_EQ(bar->imageCountLabel->text(), "");
}

// ---- the photo browser ----

namespace {
// Serves the browser as both count source and image source, from pictures made in advance, so
// pages need no network.
class Album : public PHBPhotoBrowserDataSource, public PHBPhotoBrowserImageSource {
public:
    // Widths run from 300 upward, one apart, so no two pictures have the same size.
    explicit Album(int count) {
        for (int i = 0; i < count; ++i) pictures.push_back(PublishTest::picture(300 + i, 200));
    }
    int64_t numberOfPhotos() override { return static_cast<int64_t>(pictures.size()); }
    // The checked at() throws for an index outside the album. A negative index becomes a huge
    // size_t and throws too, so a browser asking for a neighbour beyond either end fails the test.
    std::shared_ptr<UIImage> imageAtIndex(int64_t index) override { return pictures.at(static_cast<size_t>(index)); }
    std::vector<std::shared_ptr<UIImage>> pictures;
};
using PhotoBrowser = PublishTest;
}  // namespace

// A page is the 320-wide screen with 20 on both sides, so the strip is 360 wide and starts at -20.
// Page i then lies at 360 * i + 20: page 2 at 740.
TEST_F(PhotoBrowser, PagesLoadAroundTheCurrentOneAndTheDotsFollow) {
    auto browser =
        PHBPhotoScrollViewController::initWithDataSourceAndStartWithPhotoAtIndex(std::make_shared<Album>(6), 2);
    navigation->pushViewController(browser, false);
    yv::RunLoop::main().fastForwardBy(1);
    auto strip = browser->pagingScrollView();
    EXPECT_EQ(strip->frame(), CGRectMake(-20, 0, 360, 568));
    EXPECT_EQ(strip->contentSize(), CGSizeMake(360 * 6, 284));
    struct Case {
        int64_t index;
        std::vector<bool> loaded;
    } cases[] = {
        // Page by page, as a swipe goes: the current page and its neighbours exist.
        {2, {false, true, true, true, false, false}}, {3, {false, false, true, true, true, false}},
        {4, {false, false, false, true, true, true}}, {5, {false, false, false, false, true, true}},
        {4, {false, false, false, true, true, true}},
    };
    for (const auto& c : cases) {
        // The strip is scrolled first and the index set afterwards, standing in for the end of a
        // swipe. The rows run in sequence on one browser, so each also checks that pages left
        // behind are dropped: going from 2 to 3 unloads page 1.
        browser->scrollToIndex(c.index);
        browser->setCurrentIndex(c.index);
        std::vector<bool> loaded;
        // A page outside the window comes back as null. At index 5 only 4 and 5 are loaded,
        // because there is no page 6.
        for (int64_t i = 0; i < 6; ++i) loaded.push_back(browser->pageAtIndex(i) != nullptr);
        EXPECT_EQ(loaded, c.loaded) << c.index;
        EXPECT_EQ(browser->pageControl()->currentPage(), c.index);
        auto page = browser->pageAtIndex(c.index);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->frame(), CGRectMake(c.index * 360 + 20, 0, 320, 568));
    }
    EXPECT_EQ(browser->pageControl()->numberOfPages(), 6);
}

TEST_F(PhotoBrowser, ZoomStaysWithinFitAndFiveAfterARotation) {
    auto browser =
        PHBPhotoScrollViewController::initWithDataSourceAndStartWithPhotoAtIndex(std::make_shared<Album>(3), 1);
    navigation->pushViewController(browser, false);
    yv::RunLoop::main().fastForwardBy(1);
    auto page = browser->pageAtIndex(1);
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->maximumZoomScale, PHBPhotoView::kMaximumZoomScale);
    // A zoom above the fit has to be in place before the turn, so that the limits are recomputed
    // for a page already zoomed.
    page->setZoomScale(3);
    EXPECT_TRUE(page->isZoomed());
    // Both rotation callbacks are called by hand, in the order UIKit sends them.
    browser->willRotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft, 0.3);
    browser->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft, 0.3);
    // With page 1 current, pages 0 and 2 are its loaded neighbours, so all three exist and must
    // get new limits, not only the visible one.
    for (int64_t i : {0, 1, 2}) {
        auto p = browser->pageAtIndex(i);
        ASSERT_TRUE(p) << i;
        EXPECT_DOUBLE_EQ(p->maximumZoomScale, 5) << i;
        // The minimum is the scale that fits the picture to the page, and it may not exceed 1. The
        // zoom must then lie between it and 5.
        EXPECT_LE(p->minimumZoomScale, 1) << i;
        EXPECT_GE(p->zoomScale(), p->minimumZoomScale) << i;
        EXPECT_LE(p->zoomScale(), 5) << i;
    }
    // A double tap zooms out again.
    page->turnOffZoom();
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_FALSE(page->isZoomed());
}

// One page view goes through a failed and a successful download in turn, so the failure must not
// keep it from loading again.
TEST_F(PhotoBrowser, TheSpinnerStopsWhenADownloadFails) {
    auto page = PHBPhotoView::create(CGRectMake(0, 0, 320, 568));
    composer->view()->addSubview(page);
    auto placeholder = picture(20, 20);
    page->setImageWithURL("http://127.0.0.1:" + std::to_string(port) + "/p/missing/missing_picture.png", placeholder);
    // Checked before the clock runs: the spinner has to start within the call itself, not when the
    // first answer arrives.
    EXPECT_TRUE(page->spinner()->isAnimating());
    ASSERT_TRUE(testenv::settle(0, [&] { return !page->spinner()->isAnimating(); }));
    // Images are compared by pointer. After a failure the very placeholder passed in must still be
    // shown.
    EXPECT_EQ(page->imageView()->image(), placeholder);
    // A picture that exists replaces the placeholder.
    page->setImageWithURL("http://127.0.0.1:" + std::to_string(port) + "/p/yvavatr/yvavatr_01.png", placeholder);
    // The spinner stops on success as well as on failure, so stopping alone proves nothing; the
    // image check after it tells the two apart.
    ASSERT_TRUE(testenv::settle(0, [&] { return !page->spinner()->isAnimating(); }));
    EXPECT_NE(page->imageView()->image(), placeholder);
}
