#pragma once
// A colour: red, green, blue and alpha from 0 to 1. A null std::shared_ptr<UIColor> stands for
// "no colour" (nil) wherever the platform accepted one.
#include <memory>
#include <string>

class UIColor {
public:
    double red = 0, green = 0, blue = 0, alpha = 1;

    UIColor() = default;
    UIColor(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}

    static std::shared_ptr<UIColor> colorWithRed(double r, double g, double b, double a = 1);
    static std::shared_ptr<UIColor> colorWithWhite(double white, double a = 1);
    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> clearColor();
    static std::shared_ptr<UIColor> grayColor();
    static std::shared_ptr<UIColor> lightGrayColor();
    static std::shared_ptr<UIColor> darkGrayColor();
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> greenColor();
    static std::shared_ptr<UIColor> blueColor();
    static std::shared_ptr<UIColor> yellowColor();
    static std::shared_ptr<UIColor> orangeColor();
    static std::shared_ptr<UIColor> cyanColor();
    static std::shared_ptr<UIColor> magentaColor();
    static std::shared_ptr<UIColor> purpleColor();
    static std::shared_ptr<UIColor> brownColor();
    // The named colour whose class method has this name ("redColor", "clearColor", ...), as
    // the platform found one by its selector; null for any other name.
    static std::shared_ptr<UIColor> namedColor(const std::string& methodName);

    std::shared_ptr<UIColor> colorWithAlphaComponent(double a) const;
    bool operator==(const UIColor& o) const;
    // "#RRGGBB" or "#RRGGBBAA" when alpha is not 1 (for dumps and tests).
    std::string hexString() const;
};

using UIColorRef = std::shared_ptr<UIColor>;
// Equal colours, or both absent.
bool sameColor(const UIColorRef& a, const UIColorRef& b);
