// The games' own pictures under the light titles their screens set on them: each title reads on
// its picture at 4.5:1 (the titles' colours are the screens'; the pictures' colours are ours).
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"

namespace {
// The luminance of what a title of `ink` at `alpha` shows over a pixel of luminance `under`
// (a hint drawn at part strength mixes with the picture).
double inkOver(const UIColor& ink, double alpha, uint32_t under) {
    const double r = ((under >> 16) & 0xFF) / 255.0, g = ((under >> 8) & 0xFF) / 255.0, b = (under & 0xFF) / 255.0;
    return yv::relativeLuminance(UIColor(alpha * ink.red + (1 - alpha) * r, alpha * ink.green + (1 - alpha) * g,
                                         alpha * ink.blue + (1 - alpha) * b, 1));
}
}  // namespace

TEST(GamePictures, LightTitlesReadOnThePicturesUnderThem) {
    struct Case {
        const char* picture;
        CGPoint at;  // where the title stands, in the picture's points
        const char* title;
        double alpha;
        const char* what;
    } cases[] = {
        {"riddleSearch_navBg.png", {290, 32}, "#efcb97", 1, "the riddle search's 取消"},
        {"riddleSearch_searchBarBG.png", {127, 15}, "#fff7e6", 1, "the riddle typed"},
        {"riddleSearch_searchBarBG.png", {127, 15}, "#fff7e6", 0.6, "the hint 请输入谜底"},
        {"riddleGame_result_btn_0.png", {33.5, 19}, "#ffffff", 1, "炫耀一下"},
        {"riddleGame_result_btn_1.png", {33.5, 19}, "#ffffff", 1, "再次挑战"},
        {"riddleGame_result_btn_2.png", {33.5, 19}, "#ffffff", 1, "查看错题"},
        {"idiomResultListMenuRedIcon.png", {11, 11}, "#fafaf6", 1, "the chain's key character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = UIImage::imageNamed(c.picture);
        ASSERT_TRUE(image) << c.picture;
        auto view = std::make_shared<UIImageView>(image);
        view->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
        const double scale = 2;
        auto pixels = yv::UIRender::renderView(*view, scale);
        const uint32_t under =
            pixels->pixelData()[int(c.at.y * scale) * (pixels->pixelStride() / 4) + int(c.at.x * scale)];
        ASSERT_EQ(under >> 24, 0xFFu) << "the picture is opaque under its title";
        const double ratio =
            yv::contrastRatio(inkOver(*colorFromHexString(c.title), c.alpha, under), yv::pixelLuminance(under));
        EXPECT_GE(ratio, yv::kReadableContrast);
    }
}
