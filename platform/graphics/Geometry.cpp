/*
 * Rectangle, inset and affine transform arithmetic, and the conversion of these values to and from
 * their brace text forms. Nearly every rectangle helper first deals with the null rectangle and
 * then works on a standardized copy, so callers may pass negative sizes. Transforms are values:
 * the translate, scale and rotate helpers build an elementary matrix and hand it to the
 * concatenation, which holds the one multiplication rule. Text is printed number by number, and
 * read back by a small parser whose failure flag is looked at once, at the end.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

// The zero size matters less than the origin: a rectangle counts as null as soon as either origin
// coordinate is infinite, of either sign.
const CGRect CGRectNull{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};

// Moves the origin to the smaller edge and flips the sign of the size: {{10, 0}, {-4, 5}} becomes
// {{6, 0}, {4, 5}}. Null comes back untouched.
CGRect CGRectStandardize(const CGRect& r) {
    if (CGRectIsNull(r)) return r;
    CGRect s = r;
    if (s.size.width < 0) {
        s.origin.x += s.size.width;
        s.size.width = -s.size.width;
    }
    if (s.size.height < 0) {
        s.origin.y += s.size.height;
        s.size.height = -s.size.height;
    }
    return s;
}

double CGRectGetMinX(const CGRect& r) { return CGRectStandardize(r).origin.x; }
double CGRectGetMinY(const CGRect& r) { return CGRectStandardize(r).origin.y; }
double CGRectGetMaxX(const CGRect& r) {
    CGRect s = CGRectStandardize(r);
    return s.origin.x + s.size.width;
}
double CGRectGetMaxY(const CGRect& r) {
    CGRect s = CGRectStandardize(r);
    return s.origin.y + s.size.height;
}
double CGRectGetMidX(const CGRect& r) {
    CGRect s = CGRectStandardize(r);
    return s.origin.x + s.size.width / 2;
}
double CGRectGetMidY(const CGRect& r) {
    CGRect s = CGRectStandardize(r);
    return s.origin.y + s.size.height / 2;
}

bool CGRectIsNull(const CGRect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }
// Only a size of exactly 0 is empty. A negative width still spans an area once standardized, so it
// does not count as empty.
bool CGRectIsEmpty(const CGRect& r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    CGRect s = CGRectStandardize(r);
    return p.x >= s.origin.x && p.x < s.origin.x + s.size.width && p.y >= s.origin.y &&
           p.y < s.origin.y + s.size.height;
}

// Edges are closed here, unlike for a point: a rectangle contains itself, and an inner one may
// share any edge with the outer.
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    CGRect o = CGRectStandardize(outer), i = CGRectStandardize(inner);
    return i.origin.x >= o.origin.x && i.origin.y >= o.origin.y &&
           i.origin.x + i.size.width <= o.origin.x + o.size.width &&
           i.origin.y + i.size.height <= o.origin.y + o.size.height;
}

// Takes the larger of the min edges and the smaller of the max edges on each axis; a max below its
// min means there is a gap.
CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    CGRect s = CGRectStandardize(a), t = CGRectStandardize(b);
    double x1 = std::max(s.origin.x, t.origin.x), y1 = std::max(s.origin.y, t.origin.y);
    double x2 = std::min(s.origin.x + s.size.width, t.origin.x + t.size.width);
    double y2 = std::min(s.origin.y + s.size.height, t.origin.y + t.size.height);
    if (x2 < x1 || y2 < y1) return CGRectNull;
    // Rectangles that only touch along an edge do not intersect.
    if ((x2 == x1 && s.size.width > 0 && t.size.width > 0) || (y2 == y1 && s.size.height > 0 && t.size.height > 0))
        return CGRectNull;
    // A rectangle of zero width or height gets here even on the other's edge: width 0 at x = 10
    // against 0..10 gives a result of width 0 that is not null, so the two count as intersecting.
    return CGRect{{x1, y1}, {x2 - x1, y2 - y1}};
}

bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsNull(CGRectIntersection(a, b)); }

// Only null is neutral. An empty rectangle still stretches the union to its origin: {{0, 0}, {0,
// 0}} with {{10, 10}, {5, 5}} gives {{0, 0}, {15, 15}}.
CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    CGRect s = CGRectStandardize(a), t = CGRectStandardize(b);
    double x1 = std::min(s.origin.x, t.origin.x), y1 = std::min(s.origin.y, t.origin.y);
    double x2 = std::max(s.origin.x + s.size.width, t.origin.x + t.size.width);
    double y2 = std::max(s.origin.y + s.size.height, t.origin.y + t.size.height);
    return CGRect{{x1, y1}, {x2 - x1, y2 - y1}};
}

CGRect CGRectOffset(const CGRect& r, double dx, double dy) {
    if (CGRectIsNull(r)) return r;
    CGRect s = CGRectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

// Takes dx off both sides, so the width loses twice that; negative values grow the rectangle.
CGRect CGRectInset(const CGRect& r, double dx, double dy) {
    if (CGRectIsNull(r)) return r;
    CGRect s = CGRectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // Insetting {{0, 0}, {10, 10}} by 5 leaves a zero size at {5, 5}, which is kept; by 6 the
    // width would be -2, and the result is null.
    if (s.size.width < 0 || s.size.height < 0) return CGRectNull;
    return s;
}

// Rounds the edges and not the size: x 0.5 with width 1 covers 0.5..1.5 and becomes 0..2. Rounding
// the width by itself would leave it 1 and lose part of the area.
CGRect CGRectIntegral(const CGRect& r) {
    if (CGRectIsNull(r)) return r;
    CGRect s = CGRectStandardize(r);
    double x1 = std::floor(s.origin.x), y1 = std::floor(s.origin.y);
    double x2 = std::ceil(s.origin.x + s.size.width), y2 = std::ceil(s.origin.y + s.size.height);
    return CGRect{{x1, y1}, {x2 - x1, y2 - y1}};
}

// Works on the size as given, without standardizing or clamping. Insets wider than the rectangle
// leave a negative size: width 10 with left 8 and right 8 gives x 8 and width -6.
CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    CGRect s = r;
    s.origin.x += i.left;
    s.origin.y += i.top;
    s.size.width -= i.left + i.right;
    s.size.height -= i.top + i.bottom;
    return s;
}

CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
// A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to about (0,
// 1), which looks clockwise where y points down.
CGAffineTransform CGAffineTransformMakeRotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// The translation of t1 passes through the linear part of t2 before that of t2 is added. Moving by
// 10 and then scaling by 2 gives tx 20; the other order gives 10.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The new step goes in front of t, so it is measured in the coordinates t maps from: with a scale
// of 2 in t, a translation by 10 moves the result by 20. Scaling and rotating follow the same
// order.
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double radians) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(radians), t);
}

// The inverse linear part is also applied to the negated translation. For x' = 2x + 10 (and y' =
// 2y) det is 4, a becomes 0.5 and tx becomes -20 / 4 = -5.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    if (det == 0) return t;  // not invertible: the platform hands the transform back unchanged
    CGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = (t.c * t.ty - t.d * t.tx) / det;
    r.ty = (t.b * t.tx - t.a * t.ty) / det;
    return r;
}

// Exact comparison with no tolerance: a full turn by 2 pi leaves a tiny sine and is not the
// identity.
bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }

CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size is a difference of two points, so tx and ty play no part. A flip or rotation can make the
// result negative.
CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
    if (CGRectIsNull(r)) return r;
    CGRect s = CGRectStandardize(r);
    // All four corners are needed, since under rotation or shear any of them can be the extreme
    // one. A quarter turn of a 100 by 50 rectangle gives a box of about 50 by 100.
    CGPoint corners[4] = {s.origin,
                          {s.origin.x + s.size.width, s.origin.y},
                          {s.origin.x, s.origin.y + s.size.height},
                          {s.origin.x + s.size.width, s.origin.y + s.size.height}};
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (auto& c : corners) {
        CGPoint p = CGPointApplyAffineTransform(c, t);
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    return CGRect{{x1, y1}, {x2 - x1, y2 - y1}};
}

namespace {
// Keeps six significant digits, so text does not carry every value exactly: 1234567 prints as
// 1.23457e+06.
std::string num(double v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A tiny parser for the brace forms: "{a, b}" and "{{a, b}, {c, d}}".
struct Parser {
    // Only a reference: the text must outlive the parser.
    const std::string& s;
    size_t i = 0;
    // Once false it stays false, and expect() and number() consume nothing but blanks from then
    // on. This lets pair() and quad() run straight through without a check after each step.
    bool ok = true;
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    void expect(char c) {
        ws();
        if (ok && i < s.size() && s[i] == c)
            ++i;
        else
            ok = false;
    }
    double number() {
        ws();
        if (!ok || i >= s.size()) {
            ok = false;
            return 0;
        }
        const char* begin = s.c_str() + i;
        char* end = nullptr;
        // The text of c_str() ends in a null character, so strtod stops there at the latest. No
        // progress means no number was found.
        double v = std::strtod(begin, &end);
        if (end == begin) {
            ok = false;
            return 0;
        }
        i += static_cast<size_t>(end - begin);
        return v;
    }
    void pair(double& a, double& b) {
        expect('{');
        a = number();
        expect(',');
        b = number();
        expect('}');
    }
    void quad(double& a, double& b, double& c, double& d) {
        expect('{');
        a = number();
        expect(',');
        b = number();
        expect(',');
        c = number();
        expect(',');
        d = number();
        expect('}');
    }
    // Text left over after the closing brace fails the whole parse, as in "{1, 2}x"; trailing
    // blanks do not.
    bool done() {
        ws();
        return ok && i == s.size();
    }
};
}  // namespace

std::string NSStringFromCGPoint(CGPoint p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string NSStringFromCGSize(CGSize s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string NSStringFromCGRect(const CGRect& r) {
    return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}";
}
std::string NSStringFromUIEdgeInsets(const UIEdgeInsets& i) {
    return "{" + num(i.top) + ", " + num(i.left) + ", " + num(i.bottom) + ", " + num(i.right) + "}";
}

// Values read before a failure are dropped: "{1, 2" fills r with 1 and 2, but the missing brace
// makes the result zero. The other readers below do the same.
CGPoint CGPointFromString(const std::string& s) {
    Parser p{s};
    CGPoint r;
    p.pair(r.x, r.y);
    return p.done() ? r : CGPointZero;
}

CGSize CGSizeFromString(const std::string& s) {
    Parser p{s};
    CGSize r;
    p.pair(r.width, r.height);
    return p.done() ? r : CGSizeZero;
}

CGRect CGRectFromString(const std::string& s) {
    Parser p{s};
    CGRect r;
    p.expect('{');
    p.pair(r.origin.x, r.origin.y);
    p.expect(',');
    p.pair(r.size.width, r.size.height);
    p.expect('}');
    return p.done() ? r : CGRectZero;
}

UIEdgeInsets UIEdgeInsetsFromString(const std::string& s) {
    Parser p{s};
    UIEdgeInsets r;
    p.quad(r.top, r.left, r.bottom, r.right);
    return p.done() ? r : UIEdgeInsetsZero;
}
