#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/platform/uikit/UIKitTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

namespace {
using testenv::pixelAt;

// A small card: background, rounded bordered badge with a shadow, a clipped picture, a label,
// a custom button and a half transparent, rotated marker.
std::shared_ptr<UIView> smallTree() {
    auto card = uitest::view(CGRectMake(0, 0, 200, 120));
    card->setBackgroundColor(UIColor::colorWithRed(0.945, 0.945, 0.945));

    auto badge = uitest::view(CGRectMake(10, 10, 60, 40));
    badge->setBackgroundColor(UIColor::colorWithRed(0.047, 0.51, 0.855));
    badge->layer()->setCornerRadius(8);
    badge->layer()->setBorderWidth(2);
    badge->layer()->setBorderColor(UIColor::whiteColor());
    badge->layer()->setShadowOpacity(0.5);
    badge->layer()->setShadowOffset({0, 2});
    card->addSubview(badge);

    std::vector<uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = ((x / 4 + y / 4) % 2) ? 0xFFE04040 : 0xFF40A040;
    auto picture = std::make_shared<UIImageView>(CGRectMake(90, 10, 40, 40));
    picture->setImage(UIImage::imageWithPixels(16, 16, px, 1));
    picture->setContentMode(UIViewContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer()->setCornerRadius(20);
    card->addSubview(picture);

    auto label = std::make_shared<UILabel>(CGRectMake(10, 60, 180, 24));
    label->setText("悠维 Yovena 问答");
    label->setFont(UIFont::boldSystemFontOfSize(16));
    label->setTextColor(UIColor::colorWithWhite(0.13));
    card->addSubview(label);

    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(120, 88, 70, 26));
    button->setBackgroundColor(UIColor::colorWithRed(0.047, 0.51, 0.855));
    button->setTitle("关注", UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    card->addSubview(button);

    auto marker = uitest::view(CGRectMake(150, 20, 30, 30));
    marker->setBackgroundColor(UIColor::redColor());
    marker->setAlpha(0.5);
    marker->setTransform(CGAffineTransformMakeRotation(M_PI / 4));
    card->addSubview(marker);

    auto hiddenView = uitest::view(CGRectMake(0, 0, 200, 120));
    hiddenView->setBackgroundColor(UIColor::blackColor());
    hiddenView->setHidden(true);
    card->addSubview(hiddenView);
    return card;
}
}  // namespace

TEST(Rendering, SmallTreeMatchesTheGolden) {
    auto card = smallTree();
    auto canvas = yv::UIRender::renderView(*card, 2);
    ASSERT_EQ(canvas->pixelWidth(), 400);
    ASSERT_EQ(canvas->pixelHeight(), 240);
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "platform/uikit", "small_tree"), "");
}

TEST(Rendering, ProbesOfTheScreen) {
    // The probes lie in the status bar's band: it is hidden here (StatusBarTests draw it).
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    auto window = testenv::keyWindow(uitest::kWindowTag);
    window->setBackgroundColor(UIColor::whiteColor());
    auto clip = uitest::view(CGRectMake(0, 0, 50, 50));
    clip->setClipsToBounds(true);
    auto inner = uitest::view(CGRectMake(0, 0, 100, 100));  // sticks out, clipped away
    inner->setBackgroundColor(UIColor::blueColor());
    clip->addSubview(inner);
    window->addSubview(clip);
    auto scrolled = uitest::view(CGRectMake(100, 0, 100, 100));
    scrolled->setBounds(CGRectMake(0, 50, 100, 100));
    auto content = uitest::view(CGRectMake(0, 50, 10, 10));  // shows at the top left of `scrolled`
    content->setBackgroundColor(UIColor::redColor());
    scrolled->addSubview(content);
    window->addSubview(scrolled);
    auto faded = uitest::view(CGRectMake(0, 200, 20, 20));
    faded->setBackgroundColor(UIColor::blackColor());
    window->addSubview(faded);
    UIView::animateWithDuration(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { faded->setAlpha(0); }, nullptr);
    yv::RunLoop::main().fastForwardBy(0.5);

    auto canvas = yv::UIRender::renderScreen(1);
    EXPECT_EQ(pixelAt(*canvas, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(*canvas, 70, 10), 0xFFFFFFFFu) << "clipped";
    EXPECT_EQ(pixelAt(*canvas, 105, 5), 0xFFFF0000u) << "content offset by the bounds origin";
    uint32_t grey = pixelAt(*canvas, 10, 210);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 3) << "half way through the fade";

    // A snapshot of a view in an image context, through the platform's calls.
    UIGraphicsBeginImageContextWithOptions({10, 10}, false, 1);
    clip->layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels()[0], 0xFF0000FFu);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    std::string path = testenv::sandbox() + "/screen.png";
    EXPECT_TRUE(yv::UIRender::writeScreenPNG(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A layer without an opaque background casts the shadow of what it draws: a clear label's
// shadow follows its glyphs instead of filling its bounds with a dark band.
TEST(Rendering, AClearLabelsShadowFollowsItsGlyphs) {
    auto card = uitest::view(CGRectMake(0, 0, 100, 40));
    card->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 80, 20));
    label->setBackgroundColor(UIColor::clearColor());
    label->setText("一二");
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor::redColor());
    label->layer()->setShadowColor(UIColor::blackColor());
    label->layer()->setShadowOpacity(1);
    label->layer()->setShadowOffset({0, 2});
    label->layer()->setShadowRadius(0);
    card->addSubview(label);

    auto canvas = yv::UIRender::renderView(*card, 1);
    int red = 0, dark = 0;
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 90; ++x) {
            const uint32_t p = pixelAt(*canvas, x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 200 && g < 80 && b < 80) ++red;
            if (r < 80 && g < 80 && b < 80) ++dark;
        }
    EXPECT_GT(red, 0) << "the glyphs are drawn";
    EXPECT_GT(dark, 0) << "the glyphs cast a shadow";
    EXPECT_LT(dark, 2 * red) << "the shadow has the glyphs' size, not the label's";
    EXPECT_EQ(pixelAt(*canvas, 80, 14), 0xFFFFFFFFu) << "no band right of the text";
    EXPECT_EQ(pixelAt(*canvas, 12, 31), 0xFFFFFFFFu) << "no band along the label's bottom";

    // An opaque label still casts the shadow of its whole bounds.
    label->setBackgroundColor(UIColor::whiteColor());
    auto opaque = yv::UIRender::renderView(*card, 1);
    EXPECT_EQ(pixelAt(*opaque, 80, 31), 0xFF000000u);
}

namespace {
// A 640 × 480 picture, red inside a blue frame 80 pixels wide: shrunk whole into a small slot it
// shows blue at the slot's edges, cut to the slot's size it would show only red.
std::shared_ptr<UIImage> framedPicture() {
    std::vector<uint32_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool frame = x < 80 || x >= 560 || y < 80 || y >= 400;
            px[static_cast<size_t>(y) * 640 + x] = frame ? 0xFF0000FFu : 0xFFFF0000u;
        }
    return UIImage::imageWithPixels(640, 480, px, 1);
}

std::shared_ptr<UIButton> pictureButton(const CGRect& frame, const std::shared_ptr<UIImage>& picture) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setImage(picture, UIControlStateNormal);
    return button;
}

bool near(uint32_t p, uint32_t want, int tolerance = 12) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
}  // namespace

// A button draws its picture as the phone does: shrunk whole into the room the button gives it
// (by the image view's content mode, the image insets and a resizable picture's caps), never a
// window of the picture at its own size.
TEST(Rendering, AButtonShowsItsWholePictureShrunkIntoItsSlot) {
    auto card = uitest::view(CGRectMake(0, 0, 260, 60));
    card->setBackgroundColor(UIColor::whiteColor());
    auto picture = framedPicture();

    // Scale to fill, the phone's default: the frame shows on every side of a 52 × 52 slot.
    auto filled = pictureButton(CGRectMake(0, 0, 52, 52), picture);
    card->addSubview(filled);
    // Aspect fit set by the owner: the picture keeps its proportions, 52 × 39 in the middle.
    auto fitted = pictureButton(CGRectMake(60, 0, 52, 52), picture);
    fitted->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
    card->addSubview(fitted);
    // Image insets give the picture less room: 40 × 40 at (10, 10) of a 60 × 60 button.
    auto inset = pictureButton(CGRectMake(120, 0, 60, 60), picture);
    inset->setImageEdgeInsets(UIEdgeInsetsMake(10, 10, 10, 10));
    card->addSubview(inset);
    // The composer's thumbnail: resizable with right and bottom caps of the shorter side, so the
    // slot shows the picture's right square (its left 160 columns are left out), shrunk.
    auto capped = pictureButton(CGRectMake(190, 0, 52, 52),
                                picture->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 0, 480, 480)));
    card->addSubview(capped);

    auto canvas = yv::UIRender::renderView(*card, 1);
    const uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u, white = 0xFFFFFFFFu;
    EXPECT_TRUE(near(pixelAt(*canvas, 2, 26), blue)) << "left edge of the frame";
    EXPECT_TRUE(near(pixelAt(*canvas, 49, 26), blue)) << "right edge of the frame";
    EXPECT_TRUE(near(pixelAt(*canvas, 26, 2), blue)) << "top edge of the frame";
    EXPECT_TRUE(near(pixelAt(*canvas, 26, 49), blue)) << "bottom edge of the frame";
    EXPECT_TRUE(near(pixelAt(*canvas, 26, 26), red)) << "the middle";

    EXPECT_TRUE(near(pixelAt(*canvas, 86, 3), white)) << "above the fitted picture";
    EXPECT_TRUE(near(pixelAt(*canvas, 86, 9), blue)) << "the fitted picture's top edge";
    EXPECT_TRUE(near(pixelAt(*canvas, 86, 26), red));
    EXPECT_TRUE(near(pixelAt(*canvas, 86, 48), white)) << "below the fitted picture";

    EXPECT_TRUE(near(pixelAt(*canvas, 125, 30), white)) << "inside the inset";
    EXPECT_TRUE(near(pixelAt(*canvas, 132, 30), blue)) << "the inset picture's left edge";
    EXPECT_TRUE(near(pixelAt(*canvas, 150, 30), red));
    EXPECT_TRUE(near(pixelAt(*canvas, 168, 30), blue)) << "the inset picture's right edge";
    EXPECT_TRUE(near(pixelAt(*canvas, 175, 30), white));

    EXPECT_TRUE(near(pixelAt(*canvas, 192, 26), red)) << "the thumbnail starts inside the frame";
    EXPECT_TRUE(near(pixelAt(*canvas, 239, 26), blue)) << "and ends with the frame's right edge";
    EXPECT_TRUE(near(pixelAt(*canvas, 216, 2), blue)) << "top edge";
    EXPECT_TRUE(near(pixelAt(*canvas, 216, 49), blue)) << "bottom edge";
}

// A disabled button shows the disabled state's own title colour and pictures; pictures it borrows
// from the normal state are drawn lighter, unless the button is told not to.
TEST(Rendering, ADisabledButtonLooksDisabled) {
    auto card = uitest::view(CGRectMake(0, 0, 300, 50));
    card->setBackgroundColor(UIColor::whiteColor());
    const uint32_t green = 0xFF22AA44u, grey = 0xFF888888u;
    auto solid = [](uint32_t argb) { return UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, argb), 1); };
    auto make = [&](double x) {
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        b->setFrame(CGRectMake(x, 0, 90, 50));
        b->setBackgroundImage(solid(green), UIControlStateNormal);
        b->setImage(solid(green), UIControlStateNormal);
        b->setTitle("登录登录", UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
        b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        card->addSubview(b);
        return b;
    };
    auto enabled = make(0);
    auto borrowed = make(100);
    borrowed->setEnabled(false);
    auto own = make(200);
    own->setBackgroundImage(solid(grey), UIControlStateDisabled);
    own->setTitleColor(UIColor::colorWithRed(0, 0, 0), UIControlStateDisabled);
    own->setEnabled(false);
    card->layoutIfNeeded();

    auto canvas = yv::UIRender::renderView(*card, 1);
    EXPECT_TRUE(near(pixelAt(*canvas, 3, 3), green)) << "enabled: the background as it is";
    const uint32_t lighter = pixelAt(*canvas, 103, 3);
    EXPECT_FALSE(near(lighter, green, 30)) << "disabled: the borrowed background is lighter";
    EXPECT_GT((lighter >> 16) & 0xFF, (green >> 16) & 0xFF);
    EXPECT_GT(lighter & 0xFF, green & 0xFF);
    EXPECT_TRUE(near(pixelAt(*canvas, 203, 3), grey)) << "disabled: its own background as it is";
    // The picture borrowed from the normal state (left of the title) is lighter too.
    const CGRect image = borrowed->imageView()->frame();
    EXPECT_FALSE(near(pixelAt(*canvas, 100 + static_cast<int>(image.origin.x) + 1, 25), green, 30));

    // The disabled title colour: black glyphs on the grey button, none on the others.
    auto darkPixels = [&](int x0) {
        int n = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = x0; x < x0 + 90; ++x) n += (pixelAt(*canvas, x, y) & 0xFFFFFF) < 0x303030 ? 1 : 0;
        return n;
    };
    EXPECT_GT(darkPixels(200), 20);
    EXPECT_EQ(darkPixels(100), 0);

    // Told not to adjust, a disabled button draws its borrowed pictures unchanged.
    borrowed->adjustsImageWhenDisabled = false;
    borrowed->setEnabled(true);
    borrowed->setEnabled(false);
    auto unadjusted = yv::UIRender::renderView(*card, 1);
    EXPECT_TRUE(near(pixelAt(*unadjusted, 103, 3), green));
}
