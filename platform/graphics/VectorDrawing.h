#pragma once
// Pictures drawn from SVG documents (platform/foundation/VectorPictures.h): a resource
// "<name>.svg" is a picture like "<name>@2x.png" was, whose pixels are the drawing at the device
// scale, and which a canvas draws by rendering the document at the pixels it covers
// (Canvas.cpp), so it stays sharp at every zoom of the window.
#include <memory>
#include <string>

class UIImage;

namespace yv {

struct VectorDrawing {
    std::string document;          // the SVG text
    double width = 0, height = 0;  // its declared size, in points
    std::string path;              // where it was read from (messages)
};

// The picture drawn by the SVG file at `path`, with its pixels at `scale` (the file the build
// rendered when there is one for that scale, else rendered now); null when the file cannot be
// read, declares no size or cannot be rendered.
std::shared_ptr<UIImage> vectorImageWithContentsOfFile(const std::string& path, double scale = 2);

}  // namespace yv
