// The photo crop screen: the fixed geometry on both screen heights, the zoom floor that makes a
// small picture cover the frame, the first framing that covers the whole circle, the cut-out
// (transparent outside the circle and where the picture does not reach, 11 points higher on a
// tall screen), the 148 × 148 PNG it uploads, and how an accepted, a refused and a cancelled
// crop end.
#include <gtest/gtest.h>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMZoomingImageView.h"
#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"

using namespace editortest;
using Reply = testenv::TestServer::Reply;

namespace {

// Fully opaque, so any transparency found in a cut-out comes from the cropping and not from the
// picture.
constexpr uint32_t kCropRed = 0xFFE03030;

std::shared_ptr<UIImage> cropPicture(int w, int h, uint32_t argb = kCropRed) {
    // The width is widened before the multiplication, so the pixel count is not computed in int.
    return UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

uint32_t cropAlpha(const UIImage& image, int x, int y) {
    // Pixels lie row by row with alpha in the top byte. The coordinates are pixels, not points,
    // and are not checked against the size.
    return image.pixels()[static_cast<size_t>(y) * image.pixelWidth() + x] >> 24;
}

// Opens crop screens with the fixture itself as their delegate and counts the two ways a crop can
// end.
class CropScreen : public EditorTest, public ::testing::Test, public YVCropImageViewControllerDelegate {
protected:
    // The tests change the shared screen height. Restoring it in the destructor also covers a test
    // that an ASSERT ends early.
    ~CropScreen() override { yv::DeviceProfile::resetToDefaults(); }
    std::shared_ptr<YVCropImageViewController> openWith(const std::shared_ptr<UIImage>& picture) {
        crop = std::make_shared<YVCropImageViewController>();
        // The pointer shares ownership of the int but points at the fixture, so releasing the last
        // copy frees the int and never deletes the fixture.
        crop->delegate = std::shared_ptr<YVCropImageViewControllerDelegate>(self, this);
        // Delegate and picture are set before the push, so the screen has both when it first
        // appears.
        crop->updateTargetImage(picture);
        open(crop);
        return crop;
    }
    void cropCanceled(YVCropImageViewController*) override { ++cancelled; }
    void cropFinished(YVCropImageViewController*) override { ++finished; }

    std::shared_ptr<int> self = std::make_shared<int>();
    std::shared_ptr<YVCropImageViewController> crop;
    int cancelled = 0, finished = 0;
};

}  // namespace

TEST_F(CropScreen, GeometryFollowsTheScreenHeight) {
    // The square is 10 points wider than the zooming view on the left and right. Vertically the
    // two start together at 80 on the short screen, while on the tall one the square starts at 124
    // and the view at 135, 11 points apart.
    struct Case {
        double height;
        CGRect zooming, square;
        const char* overlay;
    } cases[] = {
        {568, CGRectMake(10, 135, 300, 300), CGRectMake(0, 124, 320, 320), "resizingMaskB.png"},
        {480, CGRectMake(10, 80, 300, 300), CGRectMake(0, 80, 320, 320), "resizingMask.png"},
    };
    for (const auto& c : cases) {
        // The height has to be set before the frames are asked for and before the screen is built,
        // since both follow it.
        yv::DeviceProfile::current().screenHeight = c.height;
        EXPECT_EQ(YVCropImageViewController::zoomingFrame(), c.zooming) << c.height;
        EXPECT_EQ(YVCropImageViewController::cropSquare(), c.square) << c.height;
        auto screen = openWith(cropPicture(400, 400));
        EXPECT_EQ(screen->cropImageView->zoomingImageView->frame(), c.zooming);
        // Without clipping, the picture stays visible beyond the 300-point frame, and an overlay
        // that takes no touches lets them through to the picture.
        EXPECT_FALSE(screen->cropImageView->zoomingImageView->clipsToBounds());
        EXPECT_FALSE(screen->overlayView->isUserInteractionEnabled());
        // The buttons mirror each other: 30 points from the left edge, and 247 + 43 = 290, so 30
        // from the right edge of 320. Their place does not depend on the screen height.
        EXPECT_EQ(screen->backButton->frame(), CGRectMake(30, 409, 43, 43));
        EXPECT_EQ(screen->doneButton->frame(), CGRectMake(247, 409, 43, 43));
        // The crop view lies under the overlay and the buttons.
        EXPECT_EQ(screen->view()->subviews().front(), screen->cropImageView);
        EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
        EXPECT_TRUE(nav->isNavigationBarHidden());
        // Leaving must bring the status bar back, and it also gives the next height a bare stack
        // to start from.
        nav->popToRootViewControllerAnimated(false);
        settle();
        EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
    }
}

// The stack moved 20 points up still reaches the screen's bottom edge: no band of the screen
// below shows under the crop screen.
TEST_F(CropScreen, NothingShowsBelowTheCropScreen) {
    auto screen = openWith(cropPicture(400, 400));
    window->layoutIfNeeded();
    // A null target view means window coordinates. With the top at -20, the view must be at least
    // 588 high to reach 568.
    const CGRect seen = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(seen.origin.y, -20);
    EXPECT_GE(CGRectGetMaxY(seen), 568);
    auto canvas = yv::UIRender::renderScreen(1);
    // At scale 1 a point is a pixel, so 567 is the last row of the 568-point screen and 160 its
    // middle column.
    for (int y : {540, 555, 567}) {
        const uint32_t p = canvas->pixelData()[static_cast<size_t>(y) * canvas->pixelWidth() + 160];
        // Only the lowest colour byte is compared; a white background would give 255 there.
        EXPECT_LT(p & 0xFF, 40u) << "row " << y << " is dark, not the screen below";
    }
}

TEST_F(CropScreen, ASmallPictureIsEnlargedToCoverTheFrame) {
    struct Case {
        int w, h;
        double minimum;
    } cases[] = {
        {100, 50, 6.6},    // 330 / 50
        {640, 100, 3.3},   // 330 / 100
        {160, 1000, 2.0},  // 320 / 160
        {3200, 3300, 0.1},
    };
    for (const auto& c : cases) {
        auto screen = openWith(cropPicture(c.w, c.h));
        auto& zooming = *screen->cropImageView->zoomingImageView;
        // The screen opens at its floor, before any zooming by the test.
        EXPECT_NEAR(zooming.zoomScale(), c.minimum, 1e-9) << c.w << "×" << c.h;
        zooming.setZoomScale(c.minimum / 2);
        EXPECT_NEAR(zooming.zoomScale(), c.minimum, 1e-9) << "no zooming out below the floor";
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(CropScreen, TheCutOutIsTransparentOutsideTheCircleAndThePicture) {
    struct Case {
        double height;
        bool topStripEmpty;  // the tall screen's square starts 11 points above the picture
    } cases[] = {{568, true}, {480, false}};
    for (const auto& c : cases) {
        yv::DeviceProfile::current().screenHeight = c.height;
        auto screen = openWith(cropPicture(800, 800));
        // Moved to the zooming view's top-left corner, the picture starts 10 points right of the
        // square's left edge (and on a tall screen 11 points below its top).
        screen->cropImageView->zoomingImageView->setContentOffset(CGPointZero);
        auto cut = screen->getTransformedImage();
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->pixelWidth(), 320);
        EXPECT_EQ(cut->pixelHeight(), 320);
        EXPECT_EQ(cropAlpha(*cut, 160, 160), 255u);
        // The corner pixels lie far outside the circle. The points (5, 160) and (160, 5) are about
        // 155 from the centre and so inside it: if they are empty, the picture does not reach
        // them.
        EXPECT_EQ(cropAlpha(*cut, 3, 3), 0u) << "outside the circle";
        EXPECT_EQ(cropAlpha(*cut, 316, 316), 0u) << "outside the circle";
        EXPECT_EQ(cropAlpha(*cut, 5, 160), 0u);
        EXPECT_EQ(cropAlpha(*cut, 160, 5), c.topStripEmpty ? 0u : 255u) << c.height;
        // Moved left by 10 points, the picture fills the left edge.
        screen->cropImageView->zoomingImageView->setContentOffset(CGPointMake(10, 20));
        cut = screen->getTransformedImage();
        EXPECT_EQ(cropAlpha(*cut, 5, 160), 255u);
        EXPECT_EQ(cropAlpha(*cut, 160, 5), 255u);
        nav->popToRootViewControllerAnimated(false);
    }
}

// Before the user moves it, the picture lies centred under the crop square, so that the circle
// takes in nothing but the picture: a camera's portrait, a landscape, a square and a small
// picture, on both screen heights.
TEST_F(CropScreen, TheFirstFramingCoversTheWholeCircle) {
    struct Case {
        int w, h;
    } pictures[] = {{960, 1280}, {800, 600}, {400, 400}, {60, 40}, {3000, 500}};
    for (double height : {568.0, 480.0}) {
        yv::DeviceProfile::current().screenHeight = height;
        for (const auto& c : pictures) {
            auto screen = openWith(cropPicture(c.w, c.h));
            // The cut-out is taken with no zoom or offset set by the test, so it shows the framing
            // the screen chose itself.
            auto cut = screen->getTransformedImage();
            ASSERT_TRUE(cut);
            int uncovered = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 320; ++x) {
                    // Distances are measured from pixel centres. The radius of 158 instead of 160
                    // leaves out the rim, where a smoothed edge may be partly transparent. Misses
                    // are counted so that a bad framing gives one failure and not thousands.
                    const double dx = x + 0.5 - 160, dy = y + 0.5 - 160;
                    if (dx * dx + dy * dy <= 158.0 * 158.0 && cropAlpha(*cut, x, y) != 255) ++uncovered;
                }
            EXPECT_EQ(uncovered, 0) << c.w << "×" << c.h << " on a screen " << height << " high";
            nav->popToRootViewControllerAnimated(false);
        }
    }
}

TEST_F(CropScreen, TheUploadIsAlwaysA148PixelPNG) {
    for (const auto& [w, h] : {std::pair{60, 40}, std::pair{1000, 700}, std::pair{2448, 3264}}) {
        auto screen = openWith(cropPicture(w, h));
        // Asks for an extreme zoom on a tiny, a middling and a camera-sized picture: neither the
        // zoom nor the source size may change the size of the upload.
        screen->cropImageView->zoomingImageView->setZoomScale(100);
        const auto bytes = screen->uploadBytes();
        // A PNG starts with an eight-byte signature whose second to fourth bytes spell "PNG". The
        // length check keeps the slice below within the data.
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        auto decoded = UIImage::imageWithData(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixelWidth(), 148) << w << "×" << h;
        EXPECT_EQ(decoded->pixelHeight(), 148);
        EXPECT_EQ(cropAlpha(*decoded, 0, 0), 0u) << "the corners stay transparent";
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(CropScreen, AnAcceptedUploadPopsAndTellsTheDelegate) {
    int updates = 0;
    auto observer = std::make_shared<NSObject>();
    // Registered before the upload starts, so that the notification sent on success is counted.
    NSNotificationCenter::defaultCenter().addObserver(observer, YVProfileUpdate::kNeedUpdateUserInfoNotification,
                                                      [&](const NSNotification&) { ++updates; });
    auto screen = openWith(cropPicture(400, 400));
    screen->cropFinished();
    // The answer comes first; the settling after it leaves time for the screen to be popped.
    ASSERT_TRUE(answered(screen->submitter));
    settle();
    auto request = server.requestsTo(kSetUserPath).back();
    // The picture travels alone: one file part and no text fields of the profile.
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "photo");
    EXPECT_EQ(request.parts[0].fileName, "photo");
    EXPECT_EQ(request.parts[0].contentType, "*/*");
    EXPECT_EQ(UIImage::imageWithData(request.parts[0].data)->pixelWidth(), 148);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(CropScreen, ARefusedUploadKeepsTheFramingForAnotherTry) {
    // Takes the place of the status 0 answer that the fixture's constructor set up.
    server.on(kSetUserPath, Reply::text(usertest::statusXML(5, "头像图片太大了")));
    auto screen = openWith(cropPicture(400, 400));
    auto& zooming = *screen->cropImageView->zoomingImageView;
    // A scale of 2 is well above this picture's floor of 330 / 400 = 0.825, so it is not
    // corrected. The offset is set after the zoom, which may itself move the content.
    zooming.setZoomScale(2);
    zooming.setContentOffset(CGPointMake(40, 30));
    screen->cropFinished();
    ASSERT_TRUE(answered(screen->submitter));
    // Only a short wait, so that the toast is still there to be read.
    settle(0.1);
    EXPECT_EQ(usertest::toast(), "头像图片太大了");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_DOUBLE_EQ(zooming.zoomScale(), 2);
    EXPECT_EQ(zooming.contentOffset(), CGPointMake(40, 30));
    EXPECT_EQ(finished, 0);
    settle(3);
    server.on(kSetUserPath, Reply::text(usertest::statusXML(0)));
    // The second try comes from the same screen without opening it anew. Two requests but only one
    // finished crop show that the refusal was not reported as success.
    screen->cropFinished();
    ASSERT_TRUE(answered(screen->submitter));
    settle();
    EXPECT_EQ(server.requestCountTo(kSetUserPath), 2u);
    EXPECT_EQ(finished, 1);
}

TEST_F(CropScreen, GoingBackSendsNothing) {
    auto screen = openWith(cropPicture(400, 400));
    // A simulated touch instead of a direct call, so the button must really be reachable on the
    // screen.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*screen->backButton));
    settle();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(nav->topViewController(), root);
    // The local pointer keeps the popped screen alive, so it can be checked that its picture was
    // let go. The stack must also be back at 0 from its 20-point shift.
    EXPECT_FALSE(screen->cropImageView->zoomingImageView->originalImage());
    EXPECT_EQ(nav->view()->frame().origin.y, 0);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(server.requestCountTo(kSetUserPath), 0u);
}
