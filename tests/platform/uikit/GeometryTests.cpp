/*
 * Pins exact results for the geometry helpers, their text forms and colour values. Each test feeds
 * literal inputs to free functions or factories and shares no state with the others, so order does
 * not matter. Where a result goes through division or trigonometry a small tolerance is used;
 * elsewhere the numbers must match.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

namespace {
// EXPECT_DOUBLE_EQ allows four units in the last place. Failures are reported at these lines and
// not at the caller's, so `what` is what tells one call from another.
void expectRect(const CGRect& r, double x, double y, double w, double h, const std::string& what) {
    EXPECT_DOUBLE_EQ(r.origin.x, x) << what;
    EXPECT_DOUBLE_EQ(r.origin.y, y) << what;
    EXPECT_DOUBLE_EQ(r.size.width, w) << what;
    EXPECT_DOUBLE_EQ(r.size.height, h) << what;
}
}  // namespace

TEST(Geometry, RectangleOperations) {
    CGRect a = CGRectMake(0, 0, 10, 10);
    // The overlap runs from the larger minimum, 5, to the smaller maximum, 10, on both axes.
    expectRect(CGRectIntersection(a, CGRectMake(5, 5, 10, 10)), 5, 5, 5, 5, "overlap");
    // The result is the null rectangle, not a zero-width one at x = 10.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(10, 0, 10, 10)))) << "touching edges do not intersect";
    EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(10, 0, 5, 5)));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(20, 20, 1, 1))));
    // x spans 0 to 25 and y spans -5 to 10, hence 25 by 15.
    expectRect(CGRectUnion(a, CGRectMake(20, -5, 5, 5)), 0, -5, 25, 15, "union");
    expectRect(CGRectUnion(CGRectNull, a), 0, 0, 10, 10, "union with null");
    // The origin moves to the smallest corner: 10 - 4 = 6 and 10 - 6 = 4.
    expectRect(CGRectStandardize(CGRectMake(10, 10, -4, -6)), 6, 4, 4, 6, "negative size");
    expectRect(CGRectInset(a, 2, 3), 2, 3, 6, 4, "inset");
    // Taking 6 from both sides of a width of 10 would leave -2.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(a, 6, 0))) << "inset past the middle";
    // Edges round outwards: x from 0.5 to 1.7 becomes 0 to 2, y from 0.2 to 1.4 becomes 0 to 2.
    expectRect(CGRectIntegral(CGRectMake(0.5, 0.2, 1.2, 1.2)), 0, 0, 2, 2, "integral");
    // Insets go top, left, bottom, right: the width is 10 - 2 - 4 = 4 and the height 10 - 1 - 3 =
    // 6.
    expectRect(UIEdgeInsetsInsetRect(a, UIEdgeInsetsMake(1, 2, 3, 4)), 2, 1, 4, 6, "insets");

    // Half-open containment: the max edges are outside.
    EXPECT_TRUE(CGRectContainsPoint(a, {0, 0}));
    EXPECT_TRUE(CGRectContainsPoint(a, {9.99, 9.99}));
    EXPECT_FALSE(CGRectContainsPoint(a, {10, 5}));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, {0, 0}));
    // Unlike a point, a rectangle may share the max edges, so one contains itself.
    EXPECT_TRUE(CGRectContainsRect(a, CGRectMake(0, 0, 10, 10)));
    EXPECT_FALSE(CGRectContainsRect(a, CGRectMake(5, 5, 6, 1)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(3, 3, 0, 5)));
    // The negative width is standardized first: the rectangle spans 6 to 10, so the maximum is 10,
    // not 6.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(CGRectMake(10, 0, -4, 1)), 10);
    EXPECT_DOUBLE_EQ(CGRectGetMidY(CGRectMake(0, 10, 1, 20)), 20);
}

TEST(Geometry, AffineTransforms) {
    CGAffineTransform t =
        CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(5, 7));
    // (1 * 2 + 5, 1 * 3 + 7) = (7, 10); the opposite order would give (12, 24).
    CGPoint p = CGPointApplyAffineTransform({1, 1}, t);
    EXPECT_DOUBLE_EQ(p.x, 7);  // scaled first, then moved
    EXPECT_DOUBLE_EQ(p.y, 10);
    CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    // Translate/Scale/Rotate apply their step before the given transform.
    CGAffineTransform moved = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 1, 0);
    // The origin moves to x = 1 and is then doubled; scaling first would leave it at 1.
    EXPECT_DOUBLE_EQ(CGPointApplyAffineTransform({0, 0}, moved).x, 2);
    CGPoint r = CGPointApplyAffineTransform({1, 0}, CGAffineTransformMakeRotation(M_PI / 2));
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
    // A singular transform cannot be inverted and comes back unchanged.
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    // The corners land on x from -1 to 0 and y from 0 to 2, and the result is the box around them,
    // so width and height swap.
    CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 1), CGAffineTransformMakeRotation(M_PI / 2));
    EXPECT_NEAR(box.origin.x, -1, 1e-12);
    EXPECT_NEAR(box.size.width, 1, 1e-12);
    EXPECT_NEAR(box.size.height, 2, 1e-12);
}

TEST(Geometry, TextFormsRoundTripAndRejectGarbage) {
    EXPECT_EQ(NSStringFromCGPoint({0, 64}), "{0, 64}");
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, 0, 320, 44.5)), "{{0, 0}, {320, 44.5}}");
    EXPECT_EQ(NSStringFromUIEdgeInsets(UIEdgeInsetsMake(1, 2, 3, 4)), "{1, 2, 3, 4}");
    // Negative zero prints without its sign.
    EXPECT_EQ(NSStringFromCGSize({-0.0, 2}), "{0, 2}");
    // Parsing keeps a negative size as written and does not standardize it.
    EXPECT_EQ(CGRectFromString("{{1, 2}, {3.5, -4}}"), CGRectMake(1, 2, 3.5, -4));
    EXPECT_EQ(CGPointFromString(" {1,2} "), CGPointMake(1, 2));
    EXPECT_EQ(UIEdgeInsetsFromString("{1, 2, 3, 4}"), UIEdgeInsetsMake(1, 2, 3, 4));
    // Each string is malformed for both parsers. A failure yields the whole zero value, with no
    // numbers kept from the part that did parse.
    for (const char* bad : {"", "{1}", "{1, 2", "1, 2", "{a, b}", "{1, 2} x", "{{1, 2}, {3}}"}) {
        EXPECT_EQ(CGPointFromString(bad), CGPointZero) << bad;
        EXPECT_EQ(CGRectFromString(bad), CGRectZero) << bad;
    }
    EXPECT_EQ(UIEdgeInsetsFromString("{1, 2, 3}"), UIEdgeInsetsZero);
}

TEST(UIColorValues, NamedColoursHexAndAbsence) {
    EXPECT_EQ(UIColor::clearColor()->hexString(), "#00000000");
    // An opaque colour prints six digits, others add two for alpha. A half becomes 80, as 0.5 *
    // 255 = 127.5 rounds up to 128.
    EXPECT_EQ(UIColor::orangeColor()->hexString(), "#FF8000");
    EXPECT_EQ(UIColor::colorWithWhite(1, 0.5)->hexString(), "#FFFFFF80");
    EXPECT_EQ(UIColor::redColor()->colorWithAlphaComponent(0.25)->alpha, 0.25);
    // Two absent colours are the same, an absent and a present one differ, and present ones
    // compare by value.
    EXPECT_TRUE(sameColor(nullptr, nullptr));
    EXPECT_FALSE(sameColor(UIColor::blackColor(), nullptr));
    EXPECT_TRUE(sameColor(UIColor::colorWithRed(0, 0, 0), UIColor::blackColor()));
}
