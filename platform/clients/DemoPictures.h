#pragma once
// Pictures drawn by code for the stand-ins: the demo photos of the photo albums and what the
// camera "sees". The same seed always gives the same picture.
#include <memory>
#include <string>

class UIImage;

namespace yv::DemoPictures {

// An opaque landscape (sky, sun or moon, hills, a lake, a caption centred along the bottom of the
// square in its middle) of the given pixel size, at scale 1; the seed picks the time of day, the
// colours and the shapes.
std::shared_ptr<UIImage> landscape(int pixelWidth, int pixelHeight, unsigned seed, const std::string& caption);

}  // namespace yv::DemoPictures
