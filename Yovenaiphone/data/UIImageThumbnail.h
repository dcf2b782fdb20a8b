#pragma once
// Thumbnails within a maximum size.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIImage.h"

// thumbnailWithMaxSize:andMinSize: — the image itself when it already fits `maxSize`. Otherwise
// it is redrawn (high quality) with the factor max(min(MW/w, MH/h), min(1, max(mw/w, mh/h))) —
// the largest factor that fits, unless reaching the minimum needs more, but never more than 1 —
// and then the middle MH rows are kept when it is too high, else the middle MW columns when it
// is too wide. Sizes are the image's points; the result is upright at scale 1.
std::shared_ptr<UIImage> thumbnailWithMaxSizeAndMinSize(const std::shared_ptr<UIImage>& image, CGSize maxSize,
                                                        CGSize minSize);

// The factor the thumbnail is drawn with (for an image that does not fit).
double thumbnailScaleFactor(CGSize size, CGSize maxSize, CGSize minSize);
