// Drawing leaves out what an opaque subview paints over: the view's own look and the subviews
// under the cover are not drawn, what comes after the cover is, and the pixels are those of the
// cover drawn alone. Whatever lets a pixel through keeps everything drawn.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "tests/platform/uikit/UIKitTestSupport.h"
#include "tests/support/Golden.h"

namespace {
// Records whether the renderer asked the view to draw. The override paints nothing itself, so the
// pixels of such a view come from its background alone.
class CountingView : public UIView {
public:
    explicit CountingView(const CGRect& frame) : UIView(frame) {}
    int draws = 0;
    void drawRect(const CGRect&) override { ++draws; }
};

constexpr uint32_t kOpaqueTeal = 0xFF208080u;

// Makes an image view of the cover's size whose picture is opaque except, if the caller wants it,
// in its top left pixel. That one pixel is enough to decide whether the picture may count as a
// cover. Both dimensions must be at least 1, as the first pixel is written unconditionally.
std::shared_ptr<UIImageView> pictureView(int w, int h, uint32_t firstPixel, UIViewContentMode mode) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, kOpaqueTeal);
    px[0] = firstPixel;
    auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 60));
    view->setImage(UIImage::imageWithPixels(w, h, px, 1));
    view->setContentMode(mode);
    return view;
}

std::shared_ptr<UIView> plainCover() {
    auto cover = uitest::view(CGRectMake(0, 0, 100, 60));
    cover->setBackgroundColor(UIColor::colorWithRed(0.1, 0.3, 0.8));
    return cover;
}

// A container without a background of root's size, holding `inside` (a plain cover unless said).
std::shared_ptr<UIView> holding(std::shared_ptr<UIView> inside = plainCover()) {
    // With no background of its own, the container can cover only through what it holds, so the
    // search for a cover has to look into subviews. The default argument is evaluated on each
    // call, which gives every container a fresh cover.
    auto container = uitest::view(CGRectMake(0, 0, 100, 60));
    container->addSubview(inside);
    return container;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct CoverCase {
    const char* name;
    // Also selects the checks: true expects no draws and compares pixels with a reference, false
    // expects one draw of each counted view.
    bool leftOut;  // whether what lies under the cover is left out
    // The cover over the 100 × 60 view `root` (which clips to its bounds), made and shaped.
    std::shared_ptr<UIView> (*make)(UIView& root);
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }

class CoveredDrawing : public testing::TestWithParam<CoverCase> {};

// A white holder of 120 × 80 points with, at (10, 10), the grey view `root` (100 × 60, clipping
// to its bounds) holding a red band under the cover and a green square drawn after it.
TEST_P(CoveredDrawing, WhatACoverPaintsOverIsLeftOutAndNoPixelChanges) {
    auto holder = uitest::view(CGRectMake(0, 0, 120, 80));
    holder->setBackgroundColor(UIColor::whiteColor());
    auto root = std::make_shared<CountingView>(CGRectMake(10, 10, 100, 60));
    root->setBackgroundColor(UIColor::colorWithWhite(0.5));
    root->setClipsToBounds(true);
    holder->addSubview(root);
    // The band spans y 5 to 55 over the full width, so a cover of root's size hides it entirely.
    auto under = std::make_shared<CountingView>(CGRectMake(0, 5, 100, 50));
    under->setBackgroundColor(UIColor::redColor());
    root->addSubview(under);
    // The case runs before its cover is added, while `root` is already in the holder and the band
    // is its only subview. Cases that reshape the band or the holder depend on this order.
    auto cover = GetParam().make(*root);
    root->addSubview(cover);
    auto after = uitest::view(CGRectMake(5, 5, 10, 10));
    after->setBackgroundColor(UIColor::greenColor());
    root->addSubview(after);
    holder->layoutIfNeeded();

    const auto drawn = yv::UIRender::renderView(*holder, 2);
    EXPECT_EQ(under->draws, GetParam().leftOut ? 0 : 1);
    EXPECT_EQ(root->draws, GetParam().leftOut ? 0 : 1);
    // The middle of the green square (root's 10, 10), at 2 pixels a point.
    const int gx = static_cast<int>(2 * (root->frame().origin.x + 10)),
              gy = static_cast<int>(2 * (root->frame().origin.y + 10));
    // The position is taken from root's frame because some cases move it: an origin of (10, 10)
    // gives pixel (40, 40), an origin of (0, 0) gives (20, 20).
    EXPECT_EQ(testenv::pixelAt(*drawn, gx, gy), 0xFF00FF00u) << "what comes after the cover is drawn";
    // Where the cover lets something through, the grey view or the band may show, so a picture of
    // the cover alone would be no reference.
    if (!GetParam().leftOut) return;

    // The same cover drawn alone where root was, and the green view over it.
    auto alone = uitest::view(CGRectMake(0, 0, 120, 80));
    alone->setBackgroundColor(UIColor::whiteColor());
    // Stands in for root with the same frame and clip but no background and no band, so a trace of
    // either in the first picture counts as a difference.
    auto place = uitest::view(root->frame());
    place->setClipsToBounds(true);
    alone->addSubview(place);
    // The views themselves are moved, not copied, so the first picture has to be rendered before
    // this point. Adding the cover first keeps the green square on top.
    cover->removeFromSuperview();
    place->addSubview(cover);
    after->removeFromSuperview();
    place->addSubview(after);
    alone->layoutIfNeeded();
    const auto expected = yv::UIRender::renderView(*alone, 2);
    size_t differing = 0;
    // Both trees are 120 × 80 points rendered at 2, so the 240 × 160 pixels of one picture index
    // the other as well. Each comparison adds 0 or 1.
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int x = 0; x < drawn->pixelWidth(); ++x)
            differing += testenv::pixelAt(*drawn, x, y) != testenv::pixelAt(*expected, x, y);
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Views, CoveredDrawing,
    testing::Values(CoverCase{"opaque_background", true, [](UIView&) { return plainCover(); }},
                    CoverCase{"opaque_picture_filling_it", true,
                              [](UIView&) -> std::shared_ptr<UIView> {
                                  return pictureView(4, 4, kOpaqueTeal, UIViewContentMode::ScaleToFill);
                              }},
                    CoverCase{"opaque_picture_filling_it_and_more", true,
                              [](UIView&) -> std::shared_ptr<UIView> {
                                  // Filling 100 × 60 from 8 × 2 takes the larger scale, 30 rather
                                  // than 12.5. The picture becomes 240 × 60 and runs over the
                                  // sides, leaving no gap.
                                  return pictureView(8, 2, kOpaqueTeal, UIViewContentMode::ScaleAspectFill);
                              }},
                    CoverCase{"larger_than_the_view", true,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  // Reaches 20 points past root on each side; root's clip cuts it
                                  // back to exactly 100 × 60.
                                  cover->setFrame(CGRectMake(-20, -20, 140, 100));
                                  return cover;
                              }},
                    CoverCase{"inside_a_plain_view", true, [](UIView&) { return holding(); }},
                    CoverCase{"two_plain_views_down", true, [](UIView&) { return holding(holding()); }},
                    CoverCase{"inside_a_rounded_clip_of_its_own", false,
                              [](UIView&) {
                                  auto container = holding();
                                  container->layer()->setCornerRadius(6);
                                  // The corner radius cuts the cover inside only together with
                                  // clipping; the corners it removes let root show.
                                  container->setClipsToBounds(true);
                                  return container;
                              }},
                    CoverCase{"inside_a_plain_view_and_a_point_short", false,
                              [](UIView&) {
                                  auto inside = plainCover();
                                  // The first point from the left stays bare, which is two columns
                                  // of pixels at this scale.
                                  inside->setFrame(CGRectMake(1, 0, 99, 60));
                                  return holding(inside);
                              }},
                    CoverCase{"picture_with_a_clear_pixel", false,
                              [](UIView&) -> std::shared_ptr<UIView> {
                                  // One clear pixel of the 4 × 4 stretches over about 25 × 15
                                  // points, where root shows.
                                  return pictureView(4, 4, 0x00000000u, UIViewContentMode::ScaleToFill);
                              }},
                    CoverCase{"picture_fitted_inside", false,
                              [](UIView&) -> std::shared_ptr<UIView> {
                                  // Fitting takes the smaller scale, 12.5, so the picture is 100 ×
                                  // 25 and 35 points of the height stay uncovered.
                                  return pictureView(8, 2, kOpaqueTeal, UIViewContentMode::ScaleAspectFit);
                              }},
                    CoverCase{"see_through_background", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  cover->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.5));
                                  return cover;
                              }},
                    CoverCase{"below_full_opacity", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  // The colour is opaque, but the view's alpha still lets a tenth
                                  // of what lies below through.
                                  cover->setAlpha(0.9);
                                  return cover;
                              }},
                    CoverCase{"hidden", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  cover->setHidden(true);
                                  return cover;
                              }},
                    CoverCase{"rounded", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  // No clipping is needed here: the radius rounds the view's own
                                  // background, and its corners open.
                                  cover->layer()->setCornerRadius(4);
                                  return cover;
                              }},
                    CoverCase{"scaled_up", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  // Scaled about its centre the cover spans 120 × 72 and would
                                  // hide root, yet everything is expected to be drawn: a scaled
                                  // view is not taken as a cover.
                                  cover->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
                                  return cover;
                              }},
                    CoverCase{"a_point_short", false,
                              [](UIView&) {
                                  auto cover = plainCover();
                                  cover->setFrame(CGRectMake(0, 0, 99, 60));
                                  return cover;
                              }},
                    // What the view draws reaches past it (the red band's ends) where nothing covers it.
                    CoverCase{"over_a_view_that_does_not_clip", false,
                              [](UIView& root) {
                                  root.setClipsToBounds(false);
                                  // Index 0 is the band. It now runs from -5 to 105, so 5 points
                                  // stick out on either side of the cover.
                                  root.subviews()[0]->setFrame(CGRectMake(-5, 5, 110, 50));
                                  return plainCover();
                              }},
                    // A clip that covers part of a pixel lets that part of what is under the cover through.
                    CoverCase{"in_a_rounded_clip", false,
                              [](UIView& root) {
                                  root.layer()->setCornerRadius(6);
                                  return plainCover();
                              }},
                    CoverCase{"in_a_rounded_clip_further_up", false,
                              [](UIView& root) {
                                  // Moved into the holder's corner so that the holder's rounding
                                  // cuts root. At (10, 10) root's corner would lie inside the arc
                                  // of radius 12 and stay whole.
                                  root.setFrame(CGRectMake(0, 0, 100, 60));
                                  root.superview()->layer()->setCornerRadius(12);
                                  root.superview()->setClipsToBounds(true);
                                  return plainCover();
                              }},
                    CoverCase{"in_a_clip_off_the_pixels", false,
                              [](UIView& root) {
                                  // At 2 pixels a point the left edge falls on 20.5, so the clip
                                  // covers only half of that pixel column.
                                  root.setFrame(CGRectMake(10.25, 10, 100, 60));
                                  return plainCover();
                              }}),
    [](const testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });
}  // namespace
