#include "platform/graphics/UIImageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/graphics/BoxBlur.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"

namespace {
constexpr double kEpsilon = 1e-5;

// Three box blurs per direction approximating a Gaussian, on each channel of premultiplied
// ARGB32 pixels in turn (a box mean of samples within [0, 255] stays there, so a channel fits
// a byte): for a box size d, three of d when d is odd; when it is even, one of d shifted left,
// one of d shifted right and one of d + 1. Works with one byte plane beside the pixels.
void gaussianApproximation(std::vector<uint32_t>& px, int w, int h, double sigmaPixels) {
    int d = static_cast<int>(std::floor(sigmaPixels * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    if (d < 1) return;
    std::vector<yv::BoxBlur::Box> boxes;
    if (d % 2 == 1)
        boxes = {{d / 2, d / 2}, {d / 2, d / 2}, {d / 2, d / 2}};
    else
        boxes = {{d / 2, d / 2 - 1}, {d / 2 - 1, d / 2}, {d / 2, d / 2}};
    using namespace yv::BoxBlur;
    std::vector<uint8_t> plane(px.size());
    std::vector<uint32_t> scratch;
    for (int shift : {24, 16, 8, 0}) {
        for (size_t i = 0; i < px.size(); ++i) plane[i] = static_cast<uint8_t>(px[i] >> shift);
        // Beyond the picture's edges its edge samples repeat; each mean is rounded to the nearest.
        for (const auto& b : boxes) rows(plane.data(), w, h, w, b, Edge::Repeat, Rounding::Nearest, scratch);
        for (const auto& b : boxes) columns(plane.data(), w, h, w, b, Edge::Repeat, Rounding::Nearest, scratch);
        const uint32_t keep = ~(uint32_t{0xFF} << shift);
        for (size_t i = 0; i < px.size(); ++i) px[i] = (px[i] & keep) | uint32_t{plane[i]} << shift;
    }
}

// The saturation matrix on premultiplied colour (it has no offsets, so premultiplication
// commutes with it); results stay within [0, alpha].
void saturate(std::vector<uint32_t>& px, double s) {
    const double m[3][3] = {{0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s},
                            {0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s},
                            {0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s}};
    for (uint32_t& p : px) {
        const long a = static_cast<long>(p >> 24);
        const double in[3] = {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
        uint32_t out = static_cast<uint32_t>(a) << 24;
        for (int k = 0; k < 3; ++k) {
            const double v = m[k][0] * in[0] + m[k][1] * in[1] + m[k][2] * in[2];
            out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, a)) << (16 - 8 * k);
        }
        p = out;
    }
}

// Keeps the pixels where the mask (stretched over the image) is opaque.
void applyMask(std::vector<uint32_t>& px, int w, int h, const UIImage& mask) {
    int mw = 0, mh = 0;
    auto mp = mask.orientedPixels(&mw, &mh);
    if (mw <= 0 || mh <= 0) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int mx = std::min(mw - 1, x * mw / w), my = std::min(mh - 1, y * mh / h);
            uint32_t ma = mp[static_cast<size_t>(my) * mw + mx] >> 24;
            uint32_t& p = px[static_cast<size_t>(y) * w + x];
            uint32_t out = 0;
            for (int shift : {24, 16, 8, 0}) out |= (((p >> shift) & 0xFF) * ma + 127) / 255 << shift;
            p = out;
        }
}

std::shared_ptr<UIImage> effectOnPicture(const UIImage& image, double blurRadius, const UIColorRef& tintColor,
                                         double saturationDeltaFactor, const UIImage* maskImage, CGSize shownPixels) {
    const CGSize points = image.size();
    const double scale = image.scale() > 0 ? image.scale() : 1;
    const double pixelW = std::round(points.width * scale), pixelH = std::round(points.height * scale);
    if (pixelW < 1 || pixelH < 1) return nullptr;
    // The pixels the picture covers where it is shown, at its proportions; never more than it has.
    double factor = 1;
    if (shownPixels.width > 0 && shownPixels.height > 0)
        factor = std::min(1.0, std::max(shownPixels.width / pixelW, shownPixels.height / pixelH));
    const int w = std::max(1, static_cast<int>(std::lround(pixelW * factor)));
    const int h = std::max(1, static_cast<int>(std::lround(pixelH * factor)));
    const bool scaled = w != static_cast<int>(pixelW) || h != static_cast<int>(pixelH);
    const double workScale = scaled ? scale * w / pixelW : scale;
    const bool blur = blurRadius > kEpsilon;
    const bool saturation = std::fabs(saturationDeltaFactor - 1) > kEpsilon;

    // The result's pixels, painted in place: the picture, the effect over it, the tint.
    std::vector<uint32_t> result(static_cast<size_t>(w) * h);
    {
        yv::CairoCanvas canvas(result.data(), w, h, w * 4, workScale);
        const CGRect all{{0, 0}, points};
        canvas.drawImage(image, all);
        if (blur || saturation) {
            // At the picture's own size, its own pixels (not the ones painted from them).
            std::vector<uint32_t> work;
            if (!scaled) {
                int ow = 0, oh = 0;
                work = image.orientedPixels(&ow, &oh);
                if (ow != w || oh != h) work.clear();
            }
            if (work.empty()) work = result;
            // The radius is the Gaussian's standard deviation in points, as the platform's helper took it.
            if (blur) gaussianApproximation(work, w, h, blurRadius * workScale);
            if (saturation) saturate(work, saturationDeltaFactor);
            if (maskImage) applyMask(work, w, h, *maskImage);
            canvas.drawImage(*UIImage::imageWithPixels(w, h, std::move(work), workScale), all);
        }
        if (tintColor) canvas.fillRect(all, *tintColor);
    }
    return UIImage::imageWithPixels(w, h, std::move(result), workScale);
}
}  // namespace

std::shared_ptr<UIImage> applyBlurWithRadius(const UIImage& image, double blurRadius, const UIColorRef& tintColor,
                                             double saturationDeltaFactor, const UIImage* maskImage,
                                             CGSize shownPixels) {
    // Pictures come from outside: one too large for the memory left fails alone.
    try {
        return effectOnPicture(image, blurRadius, tintColor, saturationDeltaFactor, maskImage, shownPixels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<UIImage> applyLightEffect(const UIImage& image, CGSize shownPixels) {
    return applyBlurWithRadius(image, 30, UIColor::colorWithWhite(1.0, 0.3), 1.8, nullptr, shownPixels);
}
