#pragma once
// Blur, saturation and tint of a picture (the image-effects helpers of the platform's samples),
// as the cover page blurs its snapshot under the recorder.
//
// applyBlurWithRadius draws, on a transparent canvas of the image's size and scale: the image,
// then over it the image blurred (a Gaussian of standard deviation ≈ radius / 2 points, made
// of three box blurs, edges extended) with its saturation multiplied by saturationDeltaFactor
// (1 = unchanged, 0 = grey, above 1 = more vivid), kept only where the mask is opaque when a
// mask is given (scaled to the image), and then the tint colour filled over everything.
// A radius of 0 skips the blur, a factor of 1 the saturation, a null tint the tint.
//
// `shownPixels`: the pixels the picture covers where it is shown (zero: as many as it has). A
// picture with more is first scaled down, keeping its proportions, to cover them, and the effect
// works at that size: the result keeps the picture's size in points, at a lower scale. The work
// takes about three times the result's pixels. Null for an empty picture, and when the memory
// for it cannot be had.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIImage;

std::shared_ptr<UIImage> applyBlurWithRadius(const UIImage& image, double blurRadius, const UIColorRef& tintColor,
                                             double saturationDeltaFactor, const UIImage* maskImage = nullptr,
                                             CGSize shownPixels = {});
// Radius 30, white at 0.3 opacity, saturation 1.8, no mask.
std::shared_ptr<UIImage> applyLightEffect(const UIImage& image, CGSize shownPixels = {});
