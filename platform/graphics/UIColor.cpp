/*
 * Makes colours, finds them by method name, compares them and writes them as hex text. The named
 * colours go through colorWithWhite or colorWithRed, so each call returns a new object, and
 * changing one leaves the others alone. Channels are stored just as given; hexString alone brings
 * them into 0 to 1, and does so without altering the colour.
 */
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::shared_ptr<UIColor> UIColor::colorWithRed(double r, double g, double b, double a) {
    return std::make_shared<UIColor>(r, g, b, a);
}
std::shared_ptr<UIColor> UIColor::colorWithWhite(double white, double a) {
    return std::make_shared<UIColor>(white, white, white, a);
}
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite(0); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite(1); }
std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3.0); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3.0); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5); }
std::shared_ptr<UIColor> UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2); }

std::shared_ptr<UIColor> UIColor::namedColor(const std::string& methodName) {
    struct Named {
        const char* name;
        std::shared_ptr<UIColor> (*make)();
    };
    // The table holds function pointers, so a colour is made only once its name matches. A new
    // named colour needs a row here too, or namedColor returns null for it.
    static constexpr Named kNamed[] = {
        {"blackColor", blackColor},   {"darkGrayColor", darkGrayColor}, {"lightGrayColor", lightGrayColor},
        {"whiteColor", whiteColor},   {"grayColor", grayColor},         {"redColor", redColor},
        {"greenColor", greenColor},   {"blueColor", blueColor},         {"cyanColor", cyanColor},
        {"yellowColor", yellowColor}, {"magentaColor", magentaColor},   {"orangeColor", orangeColor},
        {"purpleColor", purpleColor}, {"brownColor", brownColor},       {"clearColor", clearColor},
    };
    for (const auto& n : kNamed)
        if (methodName == n.name) return n.make();
    return nullptr;
}

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double a) const {
    return std::make_shared<UIColor>(red, green, blue, a);
}

// Exact comparison of doubles: a grey of 0.3333 differs from darkGrayColor's 1.0 / 3.0, though
// both print as "#555555".
bool UIColor::operator==(const UIColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
}

std::string UIColor::hexString() const {
    // Clamping first keeps each channel within two hex digits. Rounding is to the nearest, so
    // orangeColor's green of 0.5 gives 127.5, then 128, and the text is "#FF8000".
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    // The rounded byte decides, not alpha itself: 0.999 gives 254.745, which rounds to 255, so the
    // short form is used.
    if (byte(alpha) == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return buf;
}

bool sameColor(const UIColorRef& a, const UIColorRef& b) {
    // Past this line both pointers are set, so they can be dereferenced; with just one null the
    // colours differ.
    if (!a || !b) return !a && !b;
    return *a == *b;
}
