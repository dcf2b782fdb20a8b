// The in-house picture view (its own loader per address), the round avatar, the zooming view
// (limits by type, centring, double taps, remote pictures) and the picture utilities.
#include <gtest/gtest.h>

#include <cmath>

#include "TMCommon/TMUI/TMImageUtility.h"
#include "TMCommon/TMUI/TMImageView.h"
#include "TMCommon/TMUI/TMZoomingImageView.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using Reply = testenv::TestServer::Reply;

// The delay holds the reply back, so that a later request can overtake it.
Reply picture(int w, int h, double delay = 0) {
    return Reply::text(widgets::png(0xFF3366CC, w, h)).header("Content-Type", "image/png").after(delay);
}

// One operand is widened before the multiplication, so the pixel count is computed as size_t and
// not as int.
std::shared_ptr<UIImage> solid(int w, int h, uint32_t argb = 0xFF808080) {
    return UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

// Counts arrivals instead of setting a flag, so a test can also notice a second, unwanted load.
struct LoadCounter : TMImageViewDelegate {
    int loads = 0;
    void remoteImageLoaded(TMImageView*) override { ++loads; }
};
}  // namespace

// Two races are played through: a newer address overtaking a slow one, and no address at all
// following a slow one. The pictures differ in size, 9 by 9 against 5 by 5, so the size tells
// which one arrived.
TEST(TMImageViewLoads, OnlyThePictureOfTheLastAddressArrives) {
    testenv::TestServer server;
    server.on("/slow.png", picture(9, 9, 0.3));
    server.on("/fast.png", picture(5, 5));
    auto fallback = UIImage::imageNamed("photoDefault.png");
    auto counter = std::make_shared<LoadCounter>();
    auto view = std::make_shared<TMImageView>(CGRectMake(0, 0, 50, 50));
    view->setDelegate(counter);
    EXPECT_EQ(view->contentMode(), UIViewContentMode::Center);

    // No address: the default picture and no loader.
    view->setURI(std::nullopt, fallback);
    EXPECT_EQ(view->image(), fallback);
    EXPECT_FALSE(view->imageLoader());
    EXPECT_FALSE(view->isImgaeFromNet());

    // The slow picture is on its way when the view gets the next address.
    view->setURI(server.url("/slow.png"), fallback);
    // Waits until the slow request has really reached the server; without this the address could
    // change before there was any load to overtake.
    ASSERT_TRUE(server.waitForRequests(1));
    view->setURI(server.url("/fast.png"), nullptr);
    EXPECT_TRUE(view->isImgaeFromNet());
    EXPECT_EQ(view->image(), nullptr);  // a null default clears the picture
    ASSERT_TRUE(widgets::waitFor([&] { return counter->loads == 1; }));
    // The first arrival alone proves little. Settling gives the slow reply time to turn up, and
    // the checks below then show that it neither replaced the picture nor called the delegate.
    testenv::settle();
    EXPECT_EQ(view->image()->size(), CGSizeMake(5, 5));
    EXPECT_EQ(counter->loads, 1);

    // No address after one: the earlier picture does not replace the default.
    server.on("/slow2.png", picture(9, 9, 0.3));
    view->setURI(server.url("/slow2.png"), nullptr);
    // The server counts over its whole life: slow, fast and slow2 make three.
    ASSERT_TRUE(server.waitForRequests(3));
    view->setURI(std::nullopt, fallback);
    testenv::settle();
    EXPECT_EQ(view->image(), fallback);
    EXPECT_EQ(counter->loads, 1);
}

// The reply succeeds as a request but its body is HTML, so no picture can be decoded from it.
TEST(TMImageViewLoads, AFailedLoadKeepsTheDefaultPicture) {
    testenv::TestServer server;
    server.on("/page", Reply::text("<html>no</html>"));
    auto fallback = UIImage::imageNamed("photoDefault.png");
    auto view = std::make_shared<TMImageView>(CGRectMake(0, 0, 50, 50));
    view->setURI(server.url("/page"), fallback);
    // There is no arrival to wait for here, so the test waits for the request and then lets the
    // reply be handled before it looks.
    ASSERT_TRUE(widgets::waitFor([&] { return server.requestCount() == 1; }));
    testenv::settle();
    EXPECT_EQ(view->image(), fallback);
}

TEST(TMImageViewLoads, TheBorderIsSetOnceTurnedOn) {
    auto view = std::make_shared<TMImageView>(CGRectMake(0, 0, 50, 50));
    // On a view that never had a border, false must leave the width at 0.
    view->setIsBorder(false);
    EXPECT_EQ(view->layer()->borderWidth(), 0);
    view->setIsBorder(true);
    auto l = view->layer();
    EXPECT_EQ(l->borderWidth(), 2);
    EXPECT_EQ(*l->borderColor(), *UIColor::whiteColor());
    EXPECT_EQ(l->shadowRadius(), 3);
    EXPECT_DOUBLE_EQ(l->shadowOpacity(), 0.8);
    EXPECT_EQ(l->shadowOffset(), CGSizeMake(0, 0));
    EXPECT_FALSE(l->masksToBounds());
    view->setIsBorder(false);  // turning it off leaves the layer as it is
    EXPECT_EQ(l->borderWidth(), 2);
}

// The picture is a square as high as the avatar, centred across it: (74 - 68) / 2 = 3 for x. The
// radius is half the side, 34, which makes it round.
TEST(AvatarView, LaysOutARoundPictureAndRedrawsArrivalsAtScreenPixels) {
    testenv::TestServer server;
    server.on("/face.png", picture(300, 200));
    auto avatar = std::make_shared<YVAvatarView>(CGRectMake(15, 15, 74, 68));
    EXPECT_EQ(avatar->recursiveDescription(),
              "YVAvatarView frame={{15, 15}, {74, 68}}\n"
              "  TMImageView frame={{3, 0}, {68, 68}}\n");
    EXPECT_EQ(avatar->avatarView->layer()->cornerRadius(), 34);
    EXPECT_TRUE(avatar->avatarView->layer()->masksToBounds());
    EXPECT_EQ(avatar->avatarView->layer()->borderWidth(), 0);

    for (double scale : {2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Set before the load starts, because the arriving picture is redrawn for the screen
        // scale. The same avatar is used in both rounds, so the second one also shows the
        // placeholder returning over an earlier picture.
        yv::DeviceProfile::current().screenScale = scale;
        avatar->startLoad(server.url("/face.png"));
        // Compares pointers, so it relies on imageNamed handing out the same object for the same
        // name.
        EXPECT_EQ(avatar->avatarView->image(), UIImage::imageNamed("defaultAvatarLarge.png"));
        ASSERT_TRUE(widgets::waitFor([&] {
            auto image = avatar->avatarView->image();
            // The bundled placeholder has a name and the redrawn picture has none, so an empty
            // name marks the arrival.
            return image && image->name().empty();
        }));
        auto shown = avatar->avatarView->image();
        // The 300 by 200 source ends as 136 by 136 pixels at scale 2 and 204 by 204 at scale 3;
        // both measure 68 points.
        EXPECT_EQ(shown->pixelWidth(), 68 * scale);
        EXPECT_EQ(shown->pixelHeight(), 68 * scale);
        EXPECT_EQ(shown->scale(), scale);
        EXPECT_EQ(shown->size(), CGSizeMake(68, 68));
    }
}

// For type 0 the minimum is the smaller of the two fitting ratios, but never above 1: 640 by 480
// in 320 by 480 gives min(320/640, 480/480) = 0.5, while 100 by 80 stays at 1. The maximum is 4
// divided by the screen scale, so 2 at scale 2 and 4 at scale 1. The picture is centred where it
// is smaller than the view: at 0.5 it is 240 high, so y is (480 - 240) / 2 = 120.
TEST(ZoomingImageView, ZoomLimitsFollowTheTypeAndTheScreen) {
    // For type 1 the picture must cover an area of 320 by 330 centred in the view, which is why y
    // is (480 - 330) / 2 = 75. The larger ratio wins: 640 by 480 gives max(320/640, 330/480) =
    // 0.6875 and a width of 440. The maximum is 4 here even at screen scale 2, and it rises with
    // the minimum when covering needs more: 32 by 33 needs 10, so both limits are 10.
    struct Case {
        const char* what;
        int32_t type;
        CGSize bounds;
        int w, h;
        double screenScale;
        double minimum, maximum;
        CGRect shown;  // the picture view's frame at the minimum
    } cases[] = {
        {"small picture, not enlarged", 0, {320, 480}, 100, 80, 2, 1, 2, {{110, 200}, {100, 80}}},
        {"large picture, fitted", 0, {320, 480}, 640, 480, 2, 0.5, 2, {{0, 120}, {320, 240}}},
        {"tall picture, fitted", 0, {320, 480}, 300, 960, 2, 0.5, 2, {{85, 0}, {150, 480}}},
        {"fit above the maximum", 0, {320, 480}, 40, 600, 2, 0.8, 2, {{144, 0}, {32, 480}}},
        {"screen of scale 1", 0, {320, 480}, 640, 480, 1, 0.5, 4, {{0, 120}, {320, 240}}},
        {"crop area covered", 1, {320, 480}, 640, 480, 2, 0.6875, 4, {{0, 75}, {440, 330}}},
        {"crop area, small picture", 1, {320, 480}, 160, 110, 2, 3, 4, {{0, 75}, {480, 330}}},
        {"crop area, tiny picture", 1, {320, 480}, 32, 33, 2, 10, 10, {{0, 75}, {320, 330}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        yv::DeviceProfile::current().screenScale = c.screenScale;
        auto view = TMZoomingImageView::createWithFrame(CGRect{CGPointZero, c.bounds});
        view->zoomingImageType = c.type;
        view->setOriginalImage(solid(c.w, c.h));
        // The view is in no window here, so the layout pass is run by hand before the frame is
        // read.
        view->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(view->minimumZoomScale, c.minimum);
        EXPECT_DOUBLE_EQ(view->maximumZoomScale, c.maximum);
        EXPECT_DOUBLE_EQ(view->zoomScale(), c.minimum);
        const CGRect f = view->imageView->frame();
        EXPECT_NEAR(f.origin.x, c.shown.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.shown.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.shown.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.shown.size.height, 1e-9);
    }
}

TEST(ZoomingImageView, BuildsAsAPictureScrollView) {
    auto view = TMZoomingImageView::createWithFrame(CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(*view->backgroundColor(), *UIColor::blackColor());
    EXPECT_FALSE(view->showsHorizontalScrollIndicator);
    EXPECT_FALSE(view->showsVerticalScrollIndicator);
    EXPECT_EQ(view->decelerationRate, UIScrollViewDecelerationRateFast);
    EXPECT_EQ(view->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    EXPECT_TRUE(view->alwaysBounceHorizontal && view->alwaysBounceVertical && view->bounces);
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews()[0], view->imageView);
    // The picture view has no size of its own until a picture is set.
    EXPECT_EQ(view->imageView->frame(), CGRectZero);
}

TEST(ZoomingImageView, DoubleTapsZoomInAroundThePointAndBackOut) {
    // Simulated taps need a window to land in. The view sits at its origin, so window points and
    // view points are the same.
    auto window = widgets::keyWindow();
    auto view = TMZoomingImageView::createWithFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    view->setOriginalImage(solid(640, 480));  // fitted at 0.5, at most 2 (4 pixels / scale 2)
    window->layoutIfNeeded();
    ASSERT_DOUBLE_EQ(view->zoomScale(), 0.5);

    // The picture's point (160, 120) shows at (80, 180) in the view: a double tap there zooms
    // to the maximum with that point in the middle.
    yv::UITouchSimulation::tap(CGPointMake(80, 180), 2);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->zoomScale(), 2);
    // The offset plus half the view's size is the content point in the middle of the view;
    // dividing by the zoom of 2 turns it back into picture coordinates. The offset should come out
    // near (160, 0): 160 * 2 - 160 and 120 * 2 - 240.
    const CGPoint middle{view->contentOffset().x + 160, view->contentOffset().y + 240};
    EXPECT_NEAR(middle.x / 2, 160, 1);
    EXPECT_NEAR(middle.y / 2, 120, 1);

    yv::UITouchSimulation::tap(CGPointMake(200, 200), 2);  // at the maximum: back out
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->zoomScale(), 0.5);

    yv::UITouchSimulation::tap(CGPointMake(200, 200), 1);  // a single tap changes nothing
    EXPECT_DOUBLE_EQ(view->zoomScale(), 0.5);
}

TEST(ZoomingImageView, PicturesFromTheNetworkAndNoPicture) {
    testenv::TestServer server;
    server.on("/zoom.png", picture(640, 960));
    auto view = TMZoomingImageView::createWithFrame(CGRectMake(0, 0, 320, 480));
    view->imageView->setURI(server.url("/zoom.png"), nullptr);
    // Waits on the zooming view and not on its picture view, so it also proves that a picture
    // loaded by the inner view is passed on to the outer one.
    ASSERT_TRUE(widgets::waitFor([&] { return view->originalImage() != nullptr; }));
    EXPECT_EQ(view->originalImage(), view->imageView->image());
    // Both ratios agree for this picture: 320/640 and 480/960 are 0.5.
    EXPECT_DOUBLE_EQ(view->minimumZoomScale, 0.5);

    // A second picture replaces the first in the view, not only in the layout.
    auto next = solid(100, 100, 0xFFFF0000);
    view->setOriginalImage(next);
    EXPECT_EQ(view->imageView->image(), next);
    // The limits are worked out again for the new picture: 100 by 100 fits without shrinking, so
    // the minimum goes from 0.5 to 1.
    EXPECT_DOUBLE_EQ(view->minimumZoomScale, 1);

    view->setZoomScale(1);
    view->setOriginalImage(nullptr);  // empties the view, zoom untouched
    EXPECT_EQ(view->imageView->image(), nullptr);
    EXPECT_DOUBLE_EQ(view->zoomScale(), 1);
}

// The limit of 660 applies to the longer side, and the other side follows: 3000 by 2000 becomes
// 660 by 2000 * 660 / 3000 = 440. Sides are taken as shown, after the turn: 3264 by 2448 turned
// right is shown as 2448 by 3264 and gives 495 by 660. Smaller pictures are not enlarged.
TEST(ImageUtility, UprightRedrawsKeepWhatIsShownWithinSixHundredSixtyPixels) {
    struct Case {
        int w, h;
        UIImageOrientation orientation;
        int outW, outH;
    } cases[] = {
        {3000, 2000, UIImageOrientation::Up, 660, 440}, {2000, 3000, UIImageOrientation::Up, 440, 660},
        {600, 400, UIImageOrientation::Up, 600, 400},   {3264, 2448, UIImageOrientation::Right, 495, 660},
        {800, 800, UIImageOrientation::Left, 660, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto image = UIImage::imageWithPixels(
            c.w, c.h, std::vector<uint32_t>(static_cast<size_t>(c.w) * c.h, 0xFF204060), 1, c.orientation);
        auto upright = TMImageUtility::imageWithCorrectOrientation(image);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->pixelWidth(), c.outW);
        EXPECT_EQ(upright->pixelHeight(), c.outH);
        EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
        EXPECT_EQ(upright->scale(), 1);
    }
}

TEST(ImageUtility, UprightRedrawsTurnEveryOrientationAsShown) {
    // Four quadrants of distinct colours make any turn or mirror visible.
    const int w = 8, h = 6;
    // Width and height differ, so a quarter turn also shows in the size, and both are far below
    // 660, so no scaling disturbs the exact comparison of pixels.
    std::vector<uint32_t> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] =
                (y < h / 2) ? (x < w / 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < w / 2 ? 0xFF0000FF : 0xFFFFFFFF);
    // The eight orientations have the raw values 0 to 7: four turns and their mirrored forms.
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        auto image = UIImage::imageWithPixels(w, h, pixels, 1, static_cast<UIImageOrientation>(o));
        int ew = 0, eh = 0;
        // The expected pixels come from the image's own oriented reading, which also fills in the
        // size after the turn.
        const std::vector<uint32_t> expected = image->orientedPixels(&ew, &eh);
        auto upright = TMImageUtility::imageWithCorrectOrientation(image);
        ASSERT_TRUE(upright);
        ASSERT_EQ(upright->pixelWidth(), ew);
        ASSERT_EQ(upright->pixelHeight(), eh);
        EXPECT_EQ(upright->pixels(), expected);
    }
}

TEST(ImageUtility, CircularCropsAndSolidShapes) {
    auto image = solid(300, 300, 0xFFFF0000);
    auto square = TMImageUtility::imageByCropping(image, CGRectMake(50, 50, 100, 100));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), CGSizeMake(100, 100));
    // Returns only the alpha, the top byte of an ARGB pixel: 0xFF is opaque and 0 is cut away.
    // Points are counted in pixels from the top left.
    auto at = [](const std::shared_ptr<UIImage>& img, int x, int y) {
        return img->pixels()[static_cast<size_t>(y) * img->pixelWidth() + x] >> 24;
    };
    EXPECT_EQ(at(square, 50, 50), 0xFFu);  // inside the inscribed circle
    // The circle has the radius 50 around (50, 50); (2, 2) is about 68 away from there and (97,
    // 97) about 66, so both lie outside.
    EXPECT_EQ(at(square, 2, 2), 0u);       // its corners are cut away
    EXPECT_EQ(at(square, 97, 97), 0u);

    // A wide rectangle: the circle of its width, clipped by the picture's height.
    auto wide = TMImageUtility::imageByCropping(image, CGRectMake(0, 0, 200, 100));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), CGSizeMake(200, 100));
    EXPECT_EQ(at(wide, 100, 2), 0xFFu);  // near the circle's top, well inside
    EXPECT_EQ(at(wide, 5, 5), 0u);
    EXPECT_EQ(at(wide, 195, 5), 0u);

    auto rect = TMImageUtility::imageRectWithColor(UIColor::blueColor(), CGSizeMake(4, 2));
    ASSERT_TRUE(rect);
    // Eight entries for a size of 4 by 2 mean one pixel per point, each opaque blue.
    EXPECT_EQ(rect->pixels(), std::vector<uint32_t>(8, 0xFF0000FF));
    auto ellipse = TMImageUtility::imageEllipseWithColor(UIColor::blueColor(), CGSizeMake(40, 20));
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(at(ellipse, 20, 10), 0xFFu);
    EXPECT_EQ(at(ellipse, 0, 0), 0u);
    // A missing source or an empty size gives a null result, not an empty picture, so callers have
    // to check for it.
    EXPECT_FALSE(TMImageUtility::imageByCropping(nullptr, CGRectMake(0, 0, 10, 10)));
    EXPECT_FALSE(TMImageUtility::imageRectWithColor(UIColor::blueColor(), CGSizeZero));
}
