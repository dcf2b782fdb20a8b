// yv-draw-highlights-pictures [folder]: draws the pictures of the highlights hub and the answer
// tab's channel pages into the folder (resources/ of the source tree by default), at the device
// scale ("<name>@2x.png", "<name>@2x.jpg"): the two banners, the row icons, the "new" marks, the
// row arrow, the channel list's empty-state picture, its side shadow and the bar's box button.
// Each picture has the size its screen lays out. Run it again after changing a drawing; the
// pictures are committed.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace {
using yv::CairoCanvas;

UIColor rgb(int hex, double alpha = 1) {
    return UIColor(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}
const UIColor kBlue = rgb(0x0c82da);
const UIColor kRed = rgb(0xd9534f);
const UIColor kWhite = rgb(0xffffff);

std::string folder = YV_RESOURCES_DIR;
int failures = 0;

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
    const auto bytes = image ? image->jpegData(0.9) : std::vector<uint8_t>{};
    if (bytes.empty() || !yv::Files::writeAtomically(
                             path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ++failures;
    }
}

void text(CairoCanvas& c, const std::string& s, const CGRect& r, double size, const UIColor& color, bool bold = false) {
    yv::TextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    style.color = std::make_shared<UIColor>(color);
    style.alignment = NSTextAlignment::Center;
    c.drawText({{s, style.font, style.color}}, r, style);
}

// A banner: a coloured field with soft circles, a title and a line under it.
void banner(const std::string& name, int base, int accent, const std::string& title, const std::string& line) {
    CairoCanvas c(320, 240);
    c.fillRect(CGRectMake(0, 0, 320, 240), rgb(base));
    const double circles[][3] = {{40, 40, 70}, {280, 60, 50}, {250, 210, 80}, {70, 220, 40}};
    for (auto& k : circles) c.fillEllipse(CGRectMake(k[0] - k[2], k[1] - k[2], 2 * k[2], 2 * k[2]), rgb(accent, 0.35));
    text(c, title, CGRectMake(0, 80, 320, 44), 34, kWhite, true);
    text(c, line, CGRectMake(0, 132, 320, 24), 16, rgb(0xffffff, 0.9));
    saveJPEG(c, name);
}

// A round 28-point icon with one character.
void icon(const std::string& name, int colour, const std::string& glyph) {
    CairoCanvas c(28, 28);
    c.fillEllipse(CGRectMake(1, 1, 26, 26), rgb(colour));
    text(c, glyph, CGRectMake(0, 5, 28, 18), 14, kWhite, true);
    savePNG(c, name);
}

// A small red "NEW" label.
void newMark(const std::string& name, double w, double h) {
    CairoCanvas c(w, h);
    c.fillRect(CGRectMake(0, 0, w, h), kRed, h / 2);
    text(c, "NEW", CGRectMake(0, (h - 11) / 2 - 1, w, 12), 9, kWhite, true);
    savePNG(c, name);
}

void rowArrow() {
    CairoCanvas c(9, 14);
    c.drawLine(CGPointMake(1.5, 1.5), CGPointMake(7.5, 7), rgb(0xc0c4c9), 2);
    c.drawLine(CGPointMake(7.5, 7), CGPointMake(1.5, 12.5), rgb(0xc0c4c9), 2);
    savePNG(c, "cellRightArrow");
}

// The strip right of a list: a shadow fading to the right.
void sideShadow() {
    CairoCanvas c(5, 568);
    for (int i = 0; i < 5; ++i) c.fillRect(CGRectMake(i, 0, 1, 568), rgb(0x000000, 0.18 - 0.035 * i));
    savePNG(c, "contentSideShadow");
}

// The bar's box button: three stacked rows.
void boxButton() {
    CairoCanvas c(46, 30);
    for (int i = 0; i < 3; ++i) c.fillRect(CGRectMake(13, 8 + 6 * i, 20, 2.5), kBlue, 1.2);
    savePNG(c, "contentNaviRight");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) folder = argv[1];
    banner("riddle_remarkble_banner", 0xc0504d, 0xf2c14e, "灯谜会", "猜灯谜，赢积分，看看你能答对几道");
    banner("acrosticBanner", 0x3d7ab8, 0x9fd3f0, "舞文弄墨", "写一首藏头诗，送给最想感谢的人");
    icon("icon_yovenadaily", 0x0c82da, "刊");
    icon("topWorldIcon", 0xe0913a, "最");
    icon("icon_acrostic", 0x8a6fc2, "诗");
    icon("icon_idiom", 0x4aa36b, "成");
    icon("riddle_remarkble_icon", 0xd9534f, "谜");
    icon("icon_category_channel", 0x3ba7a0, "类");
    icon("icon_adept_channel", 0x2f6fb8, "擅");
    icon("icon_campaign", 0xe0533a, "红");
    icon("icon_festival", 0xc98a2e, "节");
    newMark("acrostic_remarkableNewIcon", 30, 14);
    newMark("moreViewNewSign", 34, 16);
    rowArrow();
    sideShadow();
    boxButton();
    return failures == 0 ? 0 : 1;
}
