// Draws the pictures of the login screens into a folder (resources/ of the tree when run as
//   cmake --build build --target make_login_pictures && build/tests/login/make_login_pictures resources
// ). Every picture is our own drawing, at scale 2 ("@2x" files).
#include <cstdio>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace {
using yv::CairoCanvas;

// Components run from 0 to 1, so a byte is divided by 255: 0x82 is 130, and 130 / 255 gives 0.51.
const UIColor kBlue(0.047, 0.51, 0.855);    // #0c82da, the application's blue
const UIColor kGreen(0.27, 0.73, 0.27);     // WeChat buttons
const UIColor kGrey(0.78, 0.78, 0.78);      // disabled
const UIColor kDarkGrey(0.55, 0.58, 0.62);  // icons
const UIColor kWhite(1, 1, 1);

bool draw(const std::string& folder, const std::string& name, double w, double h,
          const std::function<void(CairoCanvas&)>& paint) {
    CairoCanvas canvas(w, h, 2);
    paint(canvas);
    const std::string path = folder + "/" + name + "@2x.png";
    if (!canvas.writePNG(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// The rectangle places the line and the text is centred in it. Font and colour are set on the
// style and repeated on the single run, so both have to change together.
void text(CairoCanvas& c, const std::string& s, const CGRect& r, double size, const UIColor& color, bool bold = true) {
    yv::TextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    style.color = std::make_shared<UIColor>(color);
    style.alignment = NSTextAlignment::Center;
    c.drawText({{s, style.font, style.color}}, r, style);
}

// A picture at scale 1 under its exact file name (read as a file, not looked up by name).
bool drawPlain(const std::string& folder, const std::string& file, double w, double h,
               const std::function<void(CairoCanvas&)>& paint) {
    // Scale 1 makes sizes equal to pixels, so a 120 by 120 picture is exactly that large, and no
    // @2x suffix is added to the name.
    CairoCanvas canvas(w, h, 1);
    paint(canvas);
    const std::string path = folder + "/" + file;
    if (!canvas.writePNG(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// The Y of the logo: three strokes meeting in the middle of a circle.
void logoMark(CairoCanvas& c, double cx, double cy, double radius) {
    // The disc goes down first, because the white strokes have to lie on top of it.
    c.fillEllipse(CGRectMake(cx - radius, cy - radius, 2 * radius, 2 * radius), kBlue);
    // Everything follows from the radius, so the mark keeps its shape at each size. For radius 21
    // the arms reach 9.45 sideways and up, the stem runs 11.34 down, and the strokes are 4.62
    // wide, which stays well inside the disc.
    const double s = radius * 0.45, width = radius * 0.22;
    c.drawLine(CGPointMake(cx - s, cy - s), CGPointMake(cx, cy), kWhite, width);
    c.drawLine(CGPointMake(cx + s, cy - s), CGPointMake(cx, cy), kWhite, width);
    c.drawLine(CGPointMake(cx, cy), CGPointMake(cx, cy + s * 1.2), kWhite, width);
}

void button(CairoCanvas& c, double w, double h, const UIColor& fill) { c.fillRect(CGRectMake(0, 0, w, h), fill, 4); }

// A right-pointing chevron.
void chevron(CairoCanvas& c, double w, double h, const UIColor& color, double width) {
    // The end points are inset by the stroke width so that the line is not cut at the picture's
    // edge. For 7 by 12 with width 1.5 the path runs (1.5, 1.5), (5.5, 6), (1.5, 10.5).
    c.drawLine(CGPointMake(width, width), CGPointMake(w - width, h / 2), color, width);
    c.drawLine(CGPointMake(w - width, h / 2), CGPointMake(width, h - width), color, width);
}

// A head and shoulders.
void person(CairoCanvas& c, double w, double h, const UIColor& color) {
    // The head is sized from the shorter side, which keeps it round in wide pictures. For 68 by 55
    // it is 23.1 across and starts at 4.4. The shoulders start at about 28.66, leaving a small
    // gap, and their height is whatever remains down to the bottom edge.
    const double head = std::min(w, h) * 0.42;
    c.fillEllipse(CGRectMake((w - head) / 2, h * 0.08, head, head), color);
    c.fillRect(CGRectMake(w * 0.18, h * 0.08 + head * 1.05, w * 0.64, h - h * 0.08 - head * 1.05), color, head * 0.45);
}
}  // namespace

int main(int argc, char** argv) {
    // Without an argument the pictures go into the current directory.
    const std::string folder = argc > 1 ? argv[1] : ".";
    // Results are gathered with &=, which does not short-circuit: after a failed write the
    // remaining pictures are still drawn, and the failure shows in the exit code at the end.
    // Writing ok = ok && draw(...) would skip them.
    bool ok = true;
    ok &= draw(folder, "LoginLogo", 79, 65, [](CairoCanvas& c) {
        // The disc spans y from 1 to 43, which leaves the text its own strip from 45 down.
        logoMark(c, 39.5, 22, 21);
        text(c, "悠维", CGRectMake(0, 45, 79, 20), 15, kBlue);
    });
    ok &= draw(folder, "qqLoginBtnBg", 280, 43, [](CairoCanvas& c) { button(c, 280, 43, kBlue); });
    ok &= draw(folder, "wxLoginBtnBg", 280, 43, [](CairoCanvas& c) { button(c, 280, 43, kGreen); });
    ok &= draw(folder, "wxLoginBtnBgDisabled", 280, 43, [](CairoCanvas& c) { button(c, 280, 43, kGrey); });
    ok &= draw(folder, "jumpLoginBtnBG", 277, 43, [](CairoCanvas& c) { button(c, 277, 43, kGreen); });
    ok &= draw(folder, "login_right_arrow", 7, 12,
               [](CairoCanvas& c) { chevron(c, 7, 12, UIColor(0.70, 0.70, 0.70), 1.5); });
    ok &= draw(folder, "jumpNotchangeArrow", 6, 10,
               [](CairoCanvas& c) { chevron(c, 6, 10, UIColor(0.70, 0.70, 0.70), 1.2); });
    ok &= draw(folder, "jumpLoginIcon", 68, 55, [](CairoCanvas& c) {
        c.fillRect(CGRectMake(0, 0, 68, 55), UIColor(0.86, 0.88, 0.90), 6);
        person(c, 68, 55, kWhite);
    });
    ok &= draw(folder, "weixinWhiteCirclenew", 90, 101, [](CairoCanvas& c) {
        // A white ring around the 89-point head image, a WeChat badge at its lower right.
        c.strokeRect(CGRectMake(2, 2, 85, 85), kWhite, 4, 42.5);
        // The badge is built from the bottom up. The white disc is 26 across and the green one 20,
        // offset by 3, so a 3-point white rim separates the badge from the head image. The two
        // small ellipses come last, on the green.
        c.fillEllipse(CGRectMake(62, 66, 26, 26), kWhite);
        c.fillEllipse(CGRectMake(65, 69, 20, 20), kGreen);
        c.fillEllipse(CGRectMake(69, 75, 7, 6), kWhite);
        c.fillEllipse(CGRectMake(74, 78, 7, 6), kWhite);
    });
    ok &= draw(folder, "iconAccount", 18, 20, [](CairoCanvas& c) { person(c, 18, 20, kDarkGrey); });
    ok &= draw(folder, "iconPwd", 16, 20, [](CairoCanvas& c) {
        // The shackle is a full rounded outline reaching down to about 12.5. The body drawn next
        // starts at 8 and hides its lower part, so the two calls cannot be swapped.
        c.strokeRect(CGRectMake(3.5, 1.5, 9, 11), kDarkGrey, 2, 4.5);
        c.fillRect(CGRectMake(0, 8, 16, 12), kDarkGrey, 2);
        c.fillEllipse(CGRectMake(6.5, 12, 3, 3), kWhite);
    });
    // The common library's QQ login form.
    auto frame = [](double h) {
        // The height is captured by value because the returned painter runs after frame() has
        // returned; a reference to the parameter would dangle.
        return [h](CairoCanvas& c) {
            c.fillRect(CGRectMake(0, 0, 275, h), UIColor(0.96, 0.97, 0.98), 6);
            // A stroke straddles its path, so the half-point inset keeps the 1-point outline
            // inside the picture: centred on 0.5 and 274.5, it covers 0 to 275.
            c.strokeRect(CGRectMake(0.5, 0.5, 274, h - 1), UIColor(0.78, 0.80, 0.83), 1, 6);
            // Both separators are measured from the top, so they sit at the same place in the 165
            // and the 215 high form; the extra 50 points appear below them.
            c.drawLine(CGPointMake(16, 58), CGPointMake(259, 58), UIColor(0.85, 0.86, 0.88), 1);
            c.drawLine(CGPointMake(16, 98), CGPointMake(259, 98), UIColor(0.85, 0.86, 0.88), 1);
        };
    };
    ok &= draw(folder, "login_input_bg_small", 275, 165, frame(165));
    ok &= draw(folder, "login_input_bg", 275, 215, frame(215));
    ok &= draw(folder, "button_login_up", 242, 42, [](CairoCanvas& c) {
        button(c, 242, 42, kBlue);
        text(c, "登录", CGRectMake(0, 10, 242, 22), 17, kWhite);
    });
    ok &= draw(folder, "button_login_down", 242, 42, [](CairoCanvas& c) {
        // Size and label position match the other state, so swapping the two pictures changes the
        // shade and moves nothing.
        button(c, 242, 42, UIColor(0.03, 0.40, 0.70));
        text(c, "登录", CGRectMake(0, 10, 242, 22), 17, kWhite);
    });
    // The WeChat public account's introduction and confirmation.
    auto phone = [](bool followed) {
        // The flag is copied into the painter for the same lifetime reason as the form's height.
        // It affects just the button's colour and label, so the two pictures line up otherwise.
        return [followed](CairoCanvas& c) {
            c.fillRect(CGRectMake(82, 6, 100, 190), UIColor(0.20, 0.22, 0.25), 12);
            c.fillRect(CGRectMake(88, 22, 88, 156), kWhite, 2);
            // The header band covers the top 22 points of the white screen, so it has to be drawn
            // after it.
            c.fillRect(CGRectMake(88, 22, 88, 22), kGreen);
            logoMark(c, 132, 80, 20);
            text(c, "悠维公众号", CGRectMake(88, 106, 88, 16), 10, UIColor(0.3, 0.3, 0.3));
            c.fillRect(CGRectMake(100, 136, 64, 22), followed ? kGreen : kBlue, 4);
            text(c, followed ? "已关注" : "关注", CGRectMake(100, 139, 64, 16), 10, kWhite);
        };
    };
    ok &= draw(folder, "publicInfo1", 264, 202, phone(false));
    ok &= draw(folder, "publicInfo2", 264, 202, phone(true));
    ok &= draw(folder, "publicSign", 247, 56, [](CairoCanvas& c) {
        text(c, "关注悠维公众号", CGRectMake(0, 4, 247, 24), 18, UIColor(0.25, 0.25, 0.25));
        text(c, "第一时间收到回答提醒", CGRectMake(0, 32, 247, 20), 13, UIColor(0.55, 0.55, 0.55), false);
    });
    ok &= draw(folder, "publicSign1", 247, 56, [](CairoCanvas& c) {
        text(c, "去微信关注我们", CGRectMake(0, 4, 247, 24), 18, UIColor(0.25, 0.25, 0.25));
        text(c, "关注后回到悠维即可完成", CGRectMake(0, 32, 247, 20), 13, UIColor(0.55, 0.55, 0.55), false);
    });
    ok &= draw(folder, "publicArrow", 5, 9, [](CairoCanvas& c) { chevron(c, 5, 9, kBlue, 1.2); });
    ok &= draw(folder, "publicPage1", 22, 1, [](CairoCanvas& c) { c.fillRect(CGRectMake(0, 0, 22, 1), kBlue); });
    ok &= draw(folder, "publicPage2", 22, 1, [](CairoCanvas& c) { c.fillRect(CGRectMake(0, 0, 22, 1), kGrey); });
    ok &= draw(folder, "publicSigned", 98, 98, [](CairoCanvas& c) {
        c.fillEllipse(CGRectMake(0, 0, 98, 98), kGreen);
        // The two strokes share the point (43, 67), which makes them read as one tick.
        c.drawLine(CGPointMake(26, 50), CGPointMake(43, 67), kWhite, 8);
        c.drawLine(CGPointMake(43, 67), CGPointMake(74, 34), kWhite, 8);
    });
    // The preview picture of shared links.
    ok &= drawPlain(folder, "icon120x120.png", 120, 120, [](CairoCanvas& c) {
        c.fillRect(CGRectMake(0, 0, 120, 120), kWhite, 24);
        // A radius of 44 around the centre of a 120 square leaves 16 points of white on each side.
        logoMark(c, 60, 60, 44);
    });
    // A non-zero exit tells the calling build or script that at least one picture was not written.
    return ok ? 0 : 1;
}
