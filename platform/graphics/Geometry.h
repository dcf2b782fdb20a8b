#pragma once
// Points, sizes, rectangles, insets and affine transforms in points, with the helpers the
// application uses and the platform's text forms ("{x, y}", "{{x, y}, {w, h}}",
// "{top, left, bottom, right}").
#include <cmath>
#include <string>

struct CGPoint {
    double x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    double width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};
struct UIEdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};
// [a b 0; c d 0; tx ty 1], as on the platform: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
inline UIEdgeInsets UIEdgeInsetsMake(double t, double l, double b, double r) { return {t, l, b, r}; }

// A rectangle with its size made non-negative (the origin moves accordingly).
CGRect CGRectStandardize(const CGRect& r);
double CGRectGetMinX(const CGRect& r);
double CGRectGetMinY(const CGRect& r);
double CGRectGetMaxX(const CGRect& r);
double CGRectGetMaxY(const CGRect& r);
double CGRectGetMidX(const CGRect& r);
double CGRectGetMidY(const CGRect& r);
inline double CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline double CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }
bool CGRectIsEmpty(const CGRect& r);
bool CGRectIsNull(const CGRect& r);
// Half-open containment, as on the platform: the max edges are outside.
bool CGRectContainsPoint(const CGRect& r, CGPoint p);
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner);
bool CGRectIntersectsRect(const CGRect& a, const CGRect& b);
// The null rectangle (infinite origin) when they do not intersect.
CGRect CGRectIntersection(const CGRect& a, const CGRect& b);
CGRect CGRectUnion(const CGRect& a, const CGRect& b);
CGRect CGRectOffset(const CGRect& r, double dx, double dy);
CGRect CGRectInset(const CGRect& r, double dx, double dy);
CGRect CGRectIntegral(const CGRect& r);
extern const CGRect CGRectNull;
CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i);

CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty);
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy);
CGAffineTransform CGAffineTransformMakeRotation(double radians);
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double radians);
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t);
CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t);
// The bounding box of the transformed rectangle.
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t);

// The platform's text forms. Numbers print like "%g" ("{0, 64}", "{{0, 0}, {320, 44.5}}").
std::string NSStringFromCGPoint(CGPoint p);
std::string NSStringFromCGSize(CGSize s);
std::string NSStringFromCGRect(const CGRect& r);
std::string NSStringFromUIEdgeInsets(const UIEdgeInsets& i);
// Parsing the same forms; malformed text gives zero values.
CGPoint CGPointFromString(const std::string& s);
CGSize CGSizeFromString(const std::string& s);
CGRect CGRectFromString(const std::string& s);
UIEdgeInsets UIEdgeInsetsFromString(const std::string& s);
