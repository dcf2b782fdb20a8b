// yv-draw-shell-pictures [folder]: draws the root screen's pictures into the folder (resources/
// of the source tree by default), at the device scale (files "<name>@2x.png"):
//   newTabBar<i>.png, newTabBar<i>H.png   the four tab pictures, 80 × 50 points, normal and selected
//   iconRedPoint.png                     the red point, 10 × 10
//   hintImage.png                        the new-message badge's background, 100 × 30
//   Default-568h.png, Default.png         the launch picture, 320 × 568 and 320 × 480
// Run it again after changing a drawing; the pictures are committed.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace {
using yv::CairoCanvas;

const UIColor kBlue = UIColor(0x0C / 255.0, 0x82 / 255.0, 0xDA / 255.0, 1);
const UIColor kGrey = UIColor(0x99 / 255.0, 0x99 / 255.0, 0x99 / 255.0, 1);
// The person icon also paints with this colour to hide part of its outline, so the bar behind the
// icons and that patch have to stay the same.
const UIColor kBar = UIColor(0.98, 0.98, 0.98, 1);
const UIColor kHairline = UIColor(0.8, 0.8, 0.8, 1);
// Indexed by tab number, like the cases in icon(); another tab needs a title here, a case there
// and a higher loop bound in main.
const char* const kTitles[] = {"悠维", "答答", "精彩", "我的"};

std::string folder = YV_RESOURCES_DIR;
// Save failures are only counted, so one bad picture does not stop the rest; main turns the count
// into the exit status.
int failures = 0;

void save(const CairoCanvas& canvas, const std::string& name) {
    const std::string path = folder + "/" + name + "@2x.png";
    if (!canvas.writePNG(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ++failures;
    }
}

void text(CairoCanvas& canvas, const std::string& s, const CGRect& r, double size, const UIColor& color, bool bold) {
    yv::TextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    style.color = std::make_shared<UIColor>(color);
    style.alignment = NSTextAlignment::Center;
    canvas.drawText({{s, style.font, style.color}}, r, style);
}

// The fixed width of 1.6 matches the stroked rectangles in icon(), so mixed outlines look even.
void line(CairoCanvas& c, double x1, double y1, double x2, double y2, const UIColor& color) {
    c.drawLine(CGPointMake(x1, y1), CGPointMake(x2, y2), color, 1.6);
}

// The icons sit in a 24-point square centred at (40, 17).
void icon(CairoCanvas& c, int index, const UIColor& color) {
    const double cx = 40, cy = 17;
    switch (index) {
        case 0:  // a house: the cover page
            // The two roof slopes meet at (40, 6). The walls below span y 14 to 27, and the door
            // ends at 27 too, flush with their bottom edge.
            line(c, cx - 11, cy - 1, cx, cy - 11, color);
            line(c, cx, cy - 11, cx + 11, cy - 1, color);
            c.strokeRect(CGRectMake(cx - 7.5, cy - 3, 15, 13), color, 1.6);
            c.fillRect(CGRectMake(cx - 2.5, cy + 3, 5, 7), color);
            break;
        case 1:  // a speech bubble with a question mark: asking and answering
            c.strokeRect(CGRectMake(cx - 11, cy - 10, 22, 16), color, 1.6, 5);
            // Both ends of the tail lie on the bubble's bottom edge, y = 23, and its tip is at
            // (32, 28).
            line(c, cx - 5, cy + 6, cx - 8, cy + 11, color);
            line(c, cx - 8, cy + 11, cx + 1, cy + 6, color);
            text(c, "?", CGRectMake(cx - 11, cy - 11, 22, 17), 14, color, true);
            break;
        case 2: {  // a star: the highlights
            CGPoint p[5];
            for (int i = 0; i < 5; ++i) {
                // Starts at -90 degrees, which is straight up because y grows downwards, and steps
                // by 72. The centre is one point low since a star reaches less far below it than
                // above: the points run from y 6.5 to about 27.3.
                const double a = -M_PI / 2 + i * 2 * M_PI / 5;
                p[i] = CGPointMake(cx + 11.5 * std::cos(a), cy + 1 + 11.5 * std::sin(a));
            }
            // Joining each point to the next but one (0-2, 1-3, 2-4, 3-0, 4-1) gives the crossing
            // star; joining neighbours would give a pentagon.
            for (int i = 0; i < 5; ++i) c.drawLine(p[i], p[(i + 2) % 5], color, 1.6);
            break;
        }
        default:  // a person: the user centre
            c.strokeRect(CGRectMake(cx - 5, cy - 11, 10, 10), color, 1.6, 5);
            c.strokeRect(CGRectMake(cx - 10, cy + 1, 20, 18), color, 1.6, 8);
            // Covers the shoulders' outline from y = 28 down, leaving it open at the bottom, so it
            // has to follow that stroke.
            c.fillRect(CGRectMake(cx - 12, cy + 11, 24, 10), kBar);
            break;
    }
}

// The index must be 0 to 3: icon() takes other values as its default case, but kTitles has no such
// entry.
void tabPicture(int index, bool selected) {
    CairoCanvas c(80, 50, 2);
    c.fillRect(CGRectMake(0, 0, 80, 50), kBar);
    c.fillRect(CGRectMake(0, 0, 80, 0.5), kHairline);
    const UIColor& color = selected ? kBlue : kGrey;
    icon(c, index, color);
    // Drawn after the icon because the person's patch reaches y = 38, into this title's box, and
    // would paint over the words.
    text(c, kTitles[index], CGRectMake(0, 32, 80, 14), 10, color, false);
    save(c, "newTabBar" + std::to_string(index) + (selected ? "H" : ""));
}

void redPoint() {
    CairoCanvas c(10, 10, 2);
    c.fillEllipse(CGRectMake(0, 0, 10, 10), UIColor(1, 1, 1, 1));
    // Inset by one point, so a white ring of that width stays around the red.
    c.fillEllipse(CGRectMake(1, 1, 8, 8), UIColor(0xE8 / 255.0, 0x3A / 255.0, 0x2F / 255.0, 1));
    save(c, "iconRedPoint");
}

void hint() {
    CairoCanvas c(100, 30, 2);
    // A radius of half the height makes both ends semicircles.
    c.fillRect(CGRectMake(0, 0, 100, 30), UIColor(0, 0, 0, 0.6), 15);
    save(c, "hintImage");
}

void launchPicture(double height, const std::string& name) {
    CairoCanvas c(320, height, 2);
    c.fillRect(CGRectMake(0, 0, 320, height), UIColor(1, 1, 1, 1));
    // The emblem and words hang from this height, so both launch sizes share one layout: 215.84
    // for 568 and 182.4 for 480, where the last line ends at 310.4, above the strip starting at
    // 440.
    const double cy = height * 0.38;
    c.fillEllipse(CGRectMake(110, cy - 50, 100, 100), kBlue);
    text(c, "悠", CGRectMake(110, cy - 30, 100, 60), 48, UIColor(1, 1, 1, 1), true);
    text(c, "悠维", CGRectMake(0, cy + 66, 320, 36), 28, UIColor(0x22 / 255.0, 0x22 / 255.0, 0x22 / 255.0, 1), true);
    text(c, "有问题，问大家", CGRectMake(0, cy + 106, 320, 22), 15, kGrey, false);
    c.fillRect(CGRectMake(0, height - 40, 320, 40), UIColor(0.97, 0.97, 0.97, 1));
    text(c, "Yovena", CGRectMake(0, height - 30, 320, 20), 12, kGrey, false);
    save(c, name);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) folder = argv[1];
    for (int i = 0; i < 4; ++i) {
        tabPicture(i, false);
        tabPicture(i, true);
    }
    redPoint();
    hint();
    launchPicture(568, "Default-568h");
    launchPicture(480, "Default");
    return failures == 0 ? 0 : 1;
}
