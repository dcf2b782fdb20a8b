/*
 * Gives the drawing tools centred text and the saving of finished canvases as @2x pictures. A tool
 * sets the shared folder before its first save if it wants another one, and reads the shared
 * failure count at the end, since a failed save is reported on stderr and the run goes on.
 */
#include "app/tools/PictureTool.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace yv::picturetool {

std::string folder = YV_RESOURCES_DIR;
int failures = 0;

// Splits 0xRRGGBB into bytes scaled to 0–1: 0x0b6cb8 gives 11, 108 and 184 over 255. Bits above
// the lowest 24 are ignored.
UIColor rgb(int hex, double alpha) {
    return UIColor(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

void savePNG(const CairoCanvas& canvas, const std::string& name) {
    const std::string path = folder + "/" + name + "@2x.png";
    if (!canvas.writePNG(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ++failures;
    }
}

void saveJPEG(const CairoCanvas& canvas, const std::string& name) {
    const std::string path = folder + "/" + name + "@2x.jpg";
    auto image = canvas.snapshot();
    // A null snapshot becomes an empty buffer, so it shares the failure branch below with a failed
    // encoding or write.
    const auto bytes = image ? image->jpegData(0.9) : std::vector<uint8_t>{};
    if (bytes.empty() || !yv::Files::writeAtomically(
                             path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ++failures;
    }
}

void text(CairoCanvas& c, const std::string& s, const CGRect& r, double size, const UIColor& color, bool bold) {
    yv::TextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    style.color = std::make_shared<UIColor>(color);
    style.alignment = NSTextAlignment::Center;
    c.drawText({{s, style.font, style.color}}, r, style);
}

}  // namespace yv::picturetool
