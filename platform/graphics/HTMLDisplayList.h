#pragma once
// What a web page paints, recorded once and drawn on a canvas as often as the view needs it: the
// page engine (in the page helper process, or in this one) records the whole page, the web view
// draws the part in sight every frame. Pictures are drawn by their address: the list holds no
// pixels, the drawer looks each picture up.
//
// A list crosses the process boundary as bytes (serialize/parse). parse reads any bytes within
// its budget: an item of an unknown kind, a string out of range or a count past what the bytes
// hold refuses the whole list; numbers that are not finite become 0, and unbalanced saves and
// restores are ignored when drawn.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIColor;
class UIImage;

namespace yv {

class Canvas;

class HTMLDisplayList {
public:
    enum class Op : uint8_t { Save, Restore, Translate, Clip, FillRect, StrokeRect, FillEllipse, Line, Text, Picture };
    struct Item {
        Op op = Op::Save;
        bool bold = false;
        uint16_t reserved = 0;
        uint32_t color = 0;   // RGBA, 8 bits each, red highest
        uint32_t string = 0;  // text or picture address (index into strings)
        // The item's box (a line: from x, y to x + w, y + h; a translation: x, y).
        float x = 0, y = 0, w = 0, h = 0;
        // Corner radius (rectangles, clips), line width (strokes, lines), font size (text).
        float a = 0, b = 0;
    };

    void save();
    void restore();
    void translate(double dx, double dy);
    void clip(const CGRect& r, double cornerRadius = 0);
    void fillRect(const CGRect& r, const UIColor& c, double cornerRadius = 0);
    void strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius = 0);
    void fillEllipse(const CGRect& r, const UIColor& c);
    void line(CGPoint from, CGPoint to, const UIColor& c, double lineWidth);
    // One line of text in the bundled font, its top-left corner at box's origin; box's size is
    // what it takes (for culling).
    void text(std::string text, const CGRect& box, double fontSize, bool bold, const UIColor& c);
    void picture(std::string url, const CGRect& dest);

    // Draws what meets `clip` (in the list's coordinates) at the canvas's origin; pictures come
    // from `pictureFor` (null: left out).
    using PictureLookup = std::function<const UIImage*(const std::string& url)>;
    void draw(Canvas& canvas, const CGRect& clip, const PictureLookup& pictureFor) const;

    const std::vector<Item>& items() const { return items_; }
    const std::vector<std::string>& strings() const { return strings_; }
    size_t byteSize() const;
    bool empty() const { return items_.empty(); }

    void serialize(std::string& out) const;
    // Reads a list written by serialize from the front of `in` (advanced past it); nothing when
    // the bytes are not one.
    static std::optional<HTMLDisplayList> parse(std::string_view& in);

private:
    void add(const Item& item) { items_.push_back(item); }
    uint32_t intern(std::string s);
    std::vector<Item> items_;
    std::vector<std::string> strings_;
};

}  // namespace yv
