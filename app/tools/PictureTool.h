#pragma once
// What the picture tools share: colours from hex, writing a picture at the device scale into the
// output folder, and centred text. Each tool compiles this with its own YV_RESOURCES_DIR.
#include <string>

#include "platform/graphics/UIColor.h"

struct CGRect;
namespace yv {
class CairoCanvas;
}

namespace yv::picturetool {

UIColor rgb(int hex, double alpha = 1);

// Where pictures go ("<folder>/<name>@2x.png"); resources/ unless the command line names another.
extern std::string folder;
// Pictures that could not be written; a tool exits non-zero when there are any.
extern int failures;

void savePNG(const CairoCanvas& canvas, const std::string& name);
void saveJPEG(const CairoCanvas& canvas, const std::string& name);
void text(CairoCanvas& c, const std::string& s, const CGRect& r, double size, const UIColor& color, bool bold = false);

}  // namespace yv::picturetool
