/*
 * Turns six-digit hex text into opaque colours and defines the fixed colours through that same
 * parser.
 */
#include "KazelPassport/KZAColorHelper.h"

#include <cstdlib>

#include "platform/foundation/Text.h"
#include "platform/graphics/UIColor.h"

std::shared_ptr<UIColor> KZAColorHelper::colorWithHexString(const std::string& text) {
    std::string s = yv::Text::toUpper(yv::Text::trim(text));
    // Upper-casing first lets "0x" match as well; at most one prefix is dropped, before the length
    // is checked.
    if (s.rfind("0X", 0) == 0)
        s = s.substr(2);
    else if (s.rfind("#", 0) == 0)
        s = s.substr(1);
    if (s.size() != 6) return nullptr;
    auto component = [&s](size_t at) {
        // Two digits make one channel: "F2" is 242, and 242 / 255 is about 0.949. A pair that is
        // not hex, such as "GG", reads as 0 instead of failing.
        return static_cast<double>(std::strtoul(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0;
    };
    return UIColor::colorWithRed(component(0), component(2), component(4), 1);
}

std::shared_ptr<UIColor> KZAColorHelper::backgroudColor() { return colorWithHexString("#F2F2F2"); }
std::shared_ptr<UIColor> KZAColorHelper::textColor() { return colorWithHexString("3E3E3E"); }
std::shared_ptr<UIColor> KZAColorHelper::lightTextColor() { return colorWithHexString("7E7E7E"); }
std::shared_ptr<UIColor> KZAColorHelper::redColor() { return colorWithHexString("D11301"); }
