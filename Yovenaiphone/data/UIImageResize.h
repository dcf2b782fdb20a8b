#pragma once
// Image resizing: the two operations of the resize kit that the application builds on
// (cropping and redrawing at a new size) and the two it adds (stretchable caps given on four
// sides, and proportional scaling into a fixed canvas). Free functions taking the image first;
// an absent image gives an absent result.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIImage.h"

enum class CGInterpolationQuality { Default = 0, None, Low, Medium, High };

// croppedImage: the part of the image (as shown) inside `pixelRect`, widened to whole pixels and
// limited to the image; same scale, upright. Nothing when nothing of the image is inside.
std::shared_ptr<UIImage> croppedImage(const std::shared_ptr<UIImage>& image, const CGRect& pixelRect);

// resizedImage:interpolationQuality: the image as shown redrawn at `newSize` pixels (fractions
// rounded up), scale 1, upright. None draws the nearest pixel; the other qualities filter
// smoothly. Nothing for an empty size.
std::shared_ptr<UIImage> resizedImageInterpolationQuality(const std::shared_ptr<UIImage>& image, CGSize newSize,
                                                          CGInterpolationQuality quality);

// stretchableImageTopcap:leftcap:bottomcap:rightcap: (caps in points). Where the system offers
// cap insets (version 5.0 on) the image resizable with insets top, left, bottom, right; on older
// systems the stretchable image with left cap = the larger of left and right and top cap = the
// larger of top and bottom, each truncated to an integer.
std::shared_ptr<UIImage> stretchableImageTopcapLeftcapBottomcapRightcap(const std::shared_ptr<UIImage>& image,
                                                                        double top, double left, double bottom,
                                                                        double right);

// imageByScalingProportionallyToSize: the image scaled by the smaller of W/w and H/h (the height
// factor when they are equal) and centred along the other side, on a transparent canvas of
// exactly W × H pixels (scale 1). An image already of the target size is drawn as it is.
std::shared_ptr<UIImage> imageByScalingProportionallyToSize(const std::shared_ptr<UIImage>& image, CGSize target);

// Where imageByScalingProportionallyToSize draws an image of `size` inside `target`.
CGRect proportionalScalingRect(CGSize size, CGSize target);
