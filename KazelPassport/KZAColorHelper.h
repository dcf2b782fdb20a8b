#pragma once
// Colours of the account library's screens.
#include <memory>
#include <string>

class UIColor;

class KZAColorHelper {
public:
    // "#RRGGBB", "0xRRGGBB" or "RRGGBB" (blanks around and any case allowed) as an opaque
    // colour; nothing for any other length.
    static std::shared_ptr<UIColor> colorWithHexString(const std::string& text);
    static std::shared_ptr<UIColor> backgroudColor();  // "#F2F2F2"
    static std::shared_ptr<UIColor> textColor();       // "3E3E3E"
    static std::shared_ptr<UIColor> lightTextColor();  // "7E7E7E"
    static std::shared_ptr<UIColor> redColor();        // "D11301"
};
