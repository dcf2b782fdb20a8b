/*
 * Converts between colours and packed hexadecimal numbers. Texts are first turned into a 32-bit
 * number by scanHexInt, whose bytes are then split into red, green, blue and alpha and divided by
 * 255. The way back scales each component in component and packs the four in hexRGBA, on which the
 * RGB form and both text forms rest.
 */
#include "TMCommon/TMUtility/UIColorHexPresentation.h"

#include <cstdio>

#include "platform/foundation/Text.h"

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

UIColorRef makeColor(double r, double g, double b, double a) { return std::make_shared<UIColor>(r, g, b, a); }

uint32_t component(double c) {
    double x = c * 255.0;
    // The negated test also catches NaN, which compares false with everything, along with zero and
    // negative values.
    if (!(x > 0)) return 0;
    // Converting a double beyond the target's range is undefined in C++, so large values are
    // capped before the cast.
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(x);
}
}  // namespace

uint32_t scanHexInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    // The prefix is skipped only when a hex digit follows it. In a bare "0x" the scan reads the 0
    // and stops at the x, giving 0.
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
        hexDigit(s[i + 2]) >= 0)
        i += 2;
    uint64_t v = 0;
    for (; i < s.size() && hexDigit(s[i]) >= 0; ++i) {
        v = (v << 4) | static_cast<uint64_t>(hexDigit(s[i]));
        // The marker is above 32 bits and is set again after each further digit, so a long text
        // can neither overflow 64 bits nor drop back into range.
        if (v > 0xFFFFFFFFull) v = 0x1FFFFFFFFull;  // stays too large
    }
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

UIColorRef colorWithRGBHex(uint32_t hex) {
    return makeColor(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0);
}

UIColorRef colorWithRGBAHex(uint32_t hex) {
    return makeColor(((hex >> 24) & 0xFF) / 255.0, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                     (hex & 0xFF) / 255.0);
}

UIColorRef colorWithRGBAHexString(std::string_view text) { return colorWithRGBAHex(scanHexInt(text)); }

UIColorRef colorWithRGBHexString(std::string_view text) {
    std::string s(text);
    s += "FF";
    return colorWithRGBAHexString(s);
}

UIColorRef colorFromHexString(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '#') s.push_back(c);
    // The length decides the form: "#f0a" becomes "f0a", then "ff00aa", and the next step adds
    // "ff" for alpha. Texts of other lengths go to the scanner unchanged.
    if (yv::Text::utf16Length(s) == 3) {
        std::u16string u = yv::Text::toUTF16(s), doubled;
        for (char16_t c : u) doubled += {c, c};
        s = yv::Text::fromUTF16(doubled);
    }
    if (yv::Text::utf16Length(s) == 6) s += "ff";
    uint32_t v = scanHexInt(s);
    // The division is done in float and then widened, so components can differ slightly from those
    // of colorWithRGBAHex for the same number.
    auto part = [](uint32_t byte) { return static_cast<double>(static_cast<float>(byte) / 255.0f); };
    return makeColor(part((v >> 24) & 0xFF), part((v >> 16) & 0xFF), part((v >> 8) & 0xFF), part(v & 0xFF));
}

uint32_t hexRGBA(const UIColorRef& color) {
    if (!color) return 0;
    return component(color->red) * 16777216u + component(color->green) * 65536u + component(color->blue) * 256u +
           component(color->alpha);
}

// The shift drops the alpha byte: 0x0C82DAFF becomes 0x0C82DA.
uint32_t hexRGB(const UIColorRef& color) { return hexRGBA(color) >> 8; }

std::string hexDescreptionRGB(const UIColorRef& color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", hexRGB(color));
    return buf;
}

std::string hexDescreptionRGBA(const UIColorRef& color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", hexRGBA(color));
    return buf;
}
