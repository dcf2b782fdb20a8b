#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace {
uint32_t at(const yv::CairoCanvas& c, int x, int y) {
    return c.pixelData()[static_cast<size_t>(y) * c.pixelWidth() + x];
}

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
    EXPECT_EQ(at(*canvas, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(at(*canvas, 70, 10), 0xFFFFFFFFu) << "clipped";
    EXPECT_EQ(at(*canvas, 105, 5), 0xFFFF0000u) << "content offset by the bounds origin";
    uint32_t grey = at(*canvas, 10, 210);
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
            const uint32_t p = at(*canvas, x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 200 && g < 80 && b < 80) ++red;
            if (r < 80 && g < 80 && b < 80) ++dark;
        }
    EXPECT_GT(red, 0) << "the glyphs are drawn";
    EXPECT_GT(dark, 0) << "the glyphs cast a shadow";
    EXPECT_LT(dark, 2 * red) << "the shadow has the glyphs' size, not the label's";
    EXPECT_EQ(at(*canvas, 80, 14), 0xFFFFFFFFu) << "no band right of the text";
    EXPECT_EQ(at(*canvas, 12, 31), 0xFFFFFFFFu) << "no band along the label's bottom";

    // An opaque label still casts the shadow of its whole bounds.
    label->setBackgroundColor(UIColor::whiteColor());
    auto opaque = yv::UIRender::renderView(*card, 1);
    EXPECT_EQ(at(*opaque, 80, 31), 0xFF000000u);
}
