/*
 * Paints a landscape from back to front, so later shapes hide parts of earlier ones: sky, sun,
 * clouds, far hills, water, near hills, and last the caption if there is one. The seed picks a
 * palette and starts the number generator that places and sizes the shapes. Positions are
 * fractions of the width and height, so the same recipe serves different pixel sizes. The shapes
 * share one generator: adding or removing a draw changes those painted after it.
 */
#include "platform/clients/DemoPictures.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"

namespace yv::DemoPictures {

namespace {
// A small deterministic generator (the picture must not change between runs).
struct Random {
    unsigned state;
    // The state wraps as unsigned arithmetic does. The lowest eight bits are dropped because they
    // repeat soonest in such a generator; the next 24, divided by 2^24, give a number from 0 up to
    // but not including 1.
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>((state >> 8) & 0xFFFFFF) / 16777216.0;
    }
};

struct Palette {
    UIColor skyTop, skyBottom, sun, farHill, nearHill, water;
};

const Palette kPalettes[] = {
    {{0.33, 0.62, 0.92},
     {0.78, 0.90, 0.98},
     {1.00, 0.93, 0.55},
     {0.42, 0.62, 0.48},
     {0.22, 0.45, 0.28},
     {0.30, 0.55, 0.78}},  // day
    {{0.95, 0.55, 0.35},
     {0.99, 0.85, 0.55},
     {1.00, 0.98, 0.80},
     {0.55, 0.38, 0.42},
     {0.32, 0.22, 0.30},
     {0.80, 0.52, 0.45}},  // dusk
    {{0.08, 0.10, 0.25},
     {0.25, 0.28, 0.50},
     {0.95, 0.95, 0.85},
     {0.15, 0.20, 0.30},
     {0.07, 0.10, 0.16},
     {0.12, 0.18, 0.35}},  // night
    {{0.55, 0.75, 0.85},
     {0.92, 0.95, 0.96},
     {1.00, 1.00, 0.95},
     {0.70, 0.76, 0.80},
     {0.45, 0.52, 0.58},
     {0.60, 0.72, 0.80}},  // winter
};

// t = 0 gives a and t = 1 gives b; the result is opaque whatever the alpha of the two.
UIColor mix(const UIColor& a, const UIColor& b, double t) {
    return UIColor(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t, 1);
}

void hill(CairoCanvas& canvas, double w, double h, double baseY, double amplitude, double phase, double wavelength,
          const UIColor& color) {
    // Drawn as thin columns: the canvas has rectangles, not paths.
    const double step = std::max(2.0, w / 200);
    for (double x = 0; x < w; x += step) {
        // The first wave lifts the ridge by 0.2 to 1.0 of the amplitude, the second shifts it by
        // up to 0.25 either way, so top stays between baseY - 1.25 * amplitude and baseY + 0.05 *
        // amplitude.
        const double top = baseY - amplitude * (0.6 + 0.4 * std::sin(x / wavelength + phase)) -
                           amplitude * 0.25 * std::sin(x / (wavelength * 0.37) + phase * 2);
        // Half a pixel wider than the step, so neighbouring columns overlap without a seam. The
        // column runs to the picture's bottom; what is painted later covers its foot.
        canvas.fillRect(CGRectMake(x, top, step + 0.5, h - top), color);
    }
}
}  // namespace

std::shared_ptr<UIImage> landscape(int pixelWidth, int pixelHeight, unsigned seed, const std::string& caption) {
    const double w = pixelWidth, h = pixelHeight;
    CairoCanvas canvas(w, h, 1);
    Random random{seed * 2654435761u + 17u};
    // The remainder picks the palette: with four of them, seed 6 gives index 2, night.
    const Palette& p = kPalettes[seed % (sizeof kPalettes / sizeof kPalettes[0])];

    // A photo is opaque: the shapes' anti-aliased edges meet over a ground of the sky's colour,
    // never over nothing.
    canvas.fillRect(CGRectMake(0, 0, w, h), p.skyBottom);
    const int bands = 48;
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 makes the last band 47 / 47 = 1, exactly skyBottom, so the sky
        // runs into the ground colour below without an edge. The extra pixel of height closes gaps
        // between bands.
        const double t = static_cast<double>(i) / (bands - 1);
        canvas.fillRect(CGRectMake(0, h * 0.7 * i / bands, w, h * 0.7 / bands + 1), mix(p.skyTop, p.skyBottom, t));
    }
    // 6 to 11 percent of the shorter side: about 58 to 106 pixels in a 960 × 1280 picture.
    const double sunRadius = std::min(w, h) * (0.06 + 0.05 * random.next());
    const double sunX = w * (0.15 + 0.7 * random.next()), sunY = h * (0.12 + 0.25 * random.next());
    canvas.fillEllipse(CGRectMake(sunX - sunRadius * 1.6, sunY - sunRadius * 1.6, sunRadius * 3.2, sunRadius * 3.2),
                       UIColor(p.sun.red, p.sun.green, p.sun.blue, 0.25));
    canvas.fillEllipse(CGRectMake(sunX - sunRadius, sunY - sunRadius, sunRadius * 2, sunRadius * 2), p.sun);
    for (int i = 0; i < 4; ++i) {
        // cx is the cloud's left edge, so a cloud may run off the picture on the right.
        const double cx = w * random.next(), cy = h * (0.08 + 0.3 * random.next()),
                     cw = w * (0.12 + 0.1 * random.next());
        canvas.fillEllipse(CGRectMake(cx, cy, cw, cw * 0.3), UIColor(1, 1, 1, 0.55));
        canvas.fillEllipse(CGRectMake(cx + cw * 0.25, cy - cw * 0.1, cw * 0.5, cw * 0.3), UIColor(1, 1, 1, 0.55));
    }
    // This ridge stays between 0.42 and 0.628 of the height: the hills cover the sky's end at 0.7,
    // and the water from 0.72 down covers their feet.
    hill(canvas, w, h, h * 0.62, h * 0.16, random.next() * 6, w / (4 + 3 * random.next()), p.farHill);
    canvas.fillRect(CGRectMake(0, h * 0.72, w, h * 0.28), p.water);
    for (int i = 0; i < 10; ++i) {
        const double y = h * (0.74 + 0.24 * random.next()), x = w * random.next();
        canvas.fillRect(CGRectMake(x, y, w * (0.05 + 0.1 * random.next()), std::max(1.0, h * 0.004)),
                        UIColor(1, 1, 1, 0.35));
    }
    // Painted after the water, with a ridge between 0.77 and 0.926 of the height, so it hides the
    // glints that fall behind it.
    hill(canvas, w, h, h * 0.92, h * 0.12, random.next() * 6, w / (2 + 2 * random.next()), p.nearHill);

    if (!caption.empty()) {
        TextStyle style;
        const double size = std::max(12.0, std::min(w, h) / 18);
        style.font = UIFont::boldSystemFontOfSize(size);
        style.color = UIColor::whiteColor();
        // Centred, along the bottom of the square in the picture's middle: a thumbnail or a crop
        // cut from the middle keeps it whole.
        const double textWidth = TextLayout::measure(caption, style, CGSizeMake(w - size * 2, 0)).width;
        // For 960 × 1280, bottom is (1280 + 960) / 2 = 1120. The dark box ends 0.6 * size above
        // that, and the text's rectangle lies inside the box from top to bottom.
        const double left = (w - textWidth) / 2, bottom = (h + std::min(w, h)) / 2;
        canvas.fillRect(CGRectMake(left - size * 0.5, bottom - size * 2.2, textWidth + size, size * 1.6),
                        UIColor(0, 0, 0, 0.35), size * 0.3);
        canvas.drawText({{caption, style.font, style.color}},
                        CGRectMake(left, bottom - size * 2.05, textWidth + 1, size * 1.4), style);
    }
    return canvas.snapshot();
}

}  // namespace yv::DemoPictures
