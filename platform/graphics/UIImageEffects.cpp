#include "platform/graphics/UIImageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"

namespace {
constexpr double kEpsilon = 1e-5;

// Premultiplied ARGB32 pixels split into four channels of integers for the running sums.
struct Planes {
    int width = 0, height = 0;
    std::vector<int32_t> c[4];  // a, r, g, b
};

Planes split(const std::vector<uint32_t>& px, int w, int h) {
    Planes p;
    p.width = w;
    p.height = h;
    for (auto& ch : p.c) ch.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        p.c[0][i] = static_cast<int32_t>(px[i] >> 24);
        p.c[1][i] = static_cast<int32_t>((px[i] >> 16) & 0xFF);
        p.c[2][i] = static_cast<int32_t>((px[i] >> 8) & 0xFF);
        p.c[3][i] = static_cast<int32_t>(px[i] & 0xFF);
    }
    return p;
}

// One box blur along a line of `n` samples `stride` apart: dst[x] = mean of src[x - left ..
// x + right], with the samples beyond the ends repeating the end sample.
void boxLine(const int32_t* src, int32_t* dst, int n, int stride, int left, int right) {
    const int size = left + right + 1;
    auto at = [&](int i) { return src[static_cast<ptrdiff_t>(std::clamp(i, 0, n - 1)) * stride]; };
    int64_t sum = 0;
    for (int i = -left; i <= right; ++i) sum += at(i);
    for (int x = 0; x < n; ++x) {
        dst[static_cast<ptrdiff_t>(x) * stride] = static_cast<int32_t>((sum + size / 2) / size);
        sum += at(x + right + 1) - at(x - left);
    }
}

// Three box blurs per direction approximating a Gaussian: for a box size d, three of d when d
// is odd; when it is even, one of d shifted left, one of d shifted right and one of d + 1.
void gaussianApproximation(Planes& p, double sigmaPixels) {
    int d = static_cast<int>(std::floor(sigmaPixels * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    if (d < 1) return;
    struct Box {
        int left, right;
    };
    std::vector<Box> boxes;
    if (d % 2 == 1)
        boxes = {{d / 2, d / 2}, {d / 2, d / 2}, {d / 2, d / 2}};
    else
        boxes = {{d / 2, d / 2 - 1}, {d / 2 - 1, d / 2}, {d / 2, d / 2}};
    const int w = p.width, h = p.height;
    std::vector<int32_t> tmp(static_cast<size_t>(w) * h);
    for (auto& ch : p.c) {
        for (const auto& b : boxes) {
            for (int y = 0; y < h; ++y)
                boxLine(ch.data() + static_cast<size_t>(y) * w, tmp.data() + static_cast<size_t>(y) * w, w, 1, b.left,
                        b.right);
            ch.swap(tmp);
        }
        for (const auto& b : boxes) {
            for (int x = 0; x < w; ++x) boxLine(ch.data() + x, tmp.data() + x, h, w, b.left, b.right);
            ch.swap(tmp);
        }
    }
}

// The saturation matrix on premultiplied colour (it has no offsets, so premultiplication
// commutes with it); results stay within [0, alpha].
void saturate(Planes& p, double s) {
    const double m[3][3] = {{0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s},
                            {0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s},
                            {0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s}};
    for (size_t i = 0; i < p.c[0].size(); ++i) {
        const double in[3] = {double(p.c[1][i]), double(p.c[2][i]), double(p.c[3][i])};
        for (int k = 0; k < 3; ++k) {
            double v = m[k][0] * in[0] + m[k][1] * in[1] + m[k][2] * in[2];
            p.c[k + 1][i] = static_cast<int32_t>(std::clamp(std::lround(v), 0L, static_cast<long>(p.c[0][i])));
        }
    }
}

std::vector<uint32_t> join(const Planes& p) {
    std::vector<uint32_t> px(p.c[0].size());
    for (size_t i = 0; i < px.size(); ++i) {
        auto a = static_cast<uint32_t>(std::clamp(p.c[0][i], 0, 255));
        auto ch = [&](int k) { return static_cast<uint32_t>(std::clamp(p.c[k][i], 0, static_cast<int32_t>(a))); };
        px[i] = (a << 24) | (ch(1) << 16) | (ch(2) << 8) | ch(3);
    }
    return px;
}

// Keeps the pixels where the mask (stretched over the image) is opaque.
void applyMask(Planes& p, const UIImage& mask) {
    int mw = 0, mh = 0;
    auto mp = mask.orientedPixels(&mw, &mh);
    if (mw <= 0 || mh <= 0) return;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int mx = std::min(mw - 1, x * mw / p.width), my = std::min(mh - 1, y * mh / p.height);
            int32_t ma = static_cast<int32_t>(mp[static_cast<size_t>(my) * mw + mx] >> 24);
            size_t i = static_cast<size_t>(y) * p.width + x;
            for (auto& ch : p.c) ch[i] = (ch[i] * ma + 127) / 255;
        }
}
}  // namespace

std::shared_ptr<UIImage> applyBlurWithRadius(const UIImage& image, double blurRadius, const UIColorRef& tintColor,
                                             double saturationDeltaFactor, const UIImage* maskImage) {
    int w = 0, h = 0;
    auto pixels = image.orientedPixels(&w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    const double scale = image.scale() > 0 ? image.scale() : 1;
    const bool blur = blurRadius > kEpsilon;
    const bool saturation = std::fabs(saturationDeltaFactor - 1) > kEpsilon;

    yv::CairoCanvas canvas(w / scale, h / scale, scale);
    const CGRect all{{0, 0}, {w / scale, h / scale}};
    auto original = UIImage::imageWithPixels(w, h, pixels, scale);
    canvas.drawImage(*original, all);
    if (blur || saturation) {
        Planes p = split(pixels, w, h);
        // The radius is the Gaussian's standard deviation in points, as the platform's helper took it.
        if (blur) gaussianApproximation(p, blurRadius * scale);
        if (saturation) saturate(p, saturationDeltaFactor);
        if (maskImage) applyMask(p, *maskImage);
        canvas.drawImage(*UIImage::imageWithPixels(w, h, join(p), scale), all);
    }
    if (tintColor) canvas.fillRect(all, *tintColor);
    return canvas.snapshot();
}

std::shared_ptr<UIImage> applyLightEffect(const UIImage& image) {
    return applyBlurWithRadius(image, 30, UIColor::colorWithWhite(1.0, 0.3), 1.8, nullptr);
}
