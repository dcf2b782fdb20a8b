#pragma once
// What a web page paints, recorded once and drawn on a canvas as often as the view needs it: the
// page engine (in the page helper process, or in this one) records the whole page, the web view
// draws the part in sight every frame. Pictures are drawn by their address: the list holds no
// pixels, the drawer looks each picture up.
//
// A list crosses the process boundary as bytes (serialize/parse), read field by field within the
// caps of htmlwire::Caps: an item of an unknown kind, a count past its cap or past what the bytes
// hold, a string out of range, a coordinate or font size out of range (or not finite), saves open
// deeper than their cap refuse the whole list. Restores without their save are ignored when drawn.
//
// Drawing costs what is in sight, not what the list holds: the list is indexed by bands of rows
// (parse builds the index, on the thread that reads the list), so a frame visits only the items
// whose rows meet the clip, in the list's order. A frame's work has its own bounds whatever the
// list (DrawBudget): items visited (with the saves, translations and clips stepped through to reach
// them), the area painted and the bytes of text laid out; what lies past them is left out of that
// frame.
#include <cstdint>
#include <functional>
#include <memory>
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

    // What one draw may do at most: visits (items looked at, and steps through saves,
    // translations and clips) of kVisits and one for every kPointsPerVisit square points of the
    // clip; painting of kAreaTimesClip times the clip's area; kTextBytes of text laid out.
    struct DrawBudget {
        static constexpr uint64_t kVisits = 65536;
        static constexpr double kPointsPerVisit = 64;
        static constexpr double kAreaTimesClip = 32;
        static constexpr uint64_t kTextBytes = 256u << 10;
    };
    // What one draw did.
    struct DrawWork {
        uint64_t visited = 0;  // items looked at and state steps
        uint64_t drawn = 0;    // items painted
        uint64_t textBytes = 0;
        bool cut = false;  // a budget ran out: some of what meets the clip was left out
    };

    // Draws what meets `clip` (in the list's coordinates) at the canvas's origin; pictures come
    // from `pictureFor` (null: left out).
    using PictureLookup = std::function<const UIImage*(const std::string& url)>;
    DrawWork draw(Canvas& canvas, const CGRect& clip, const PictureLookup& pictureFor) const;

    const std::vector<Item>& items() const { return items_; }
    const std::vector<std::string>& strings() const { return strings_; }
    size_t byteSize() const;
    bool empty() const { return items_.empty(); }

    // Whether the list is within htmlwire::Caps (as parse would read it).
    bool withinCaps() const;
    void serialize(std::string& out) const;
    // Reads a list written by serialize from the front of `in` (advanced past it), its strings
    // taking at most `stringBytes` in all; nothing when the bytes are not one within the caps.
    static std::optional<HTMLDisplayList> parse(std::string_view& in, uint64_t stringBytes);

    struct Index;

private:
    void add(const Item& item) {
        items_.push_back(item);
        index_.reset();
    }
    uint32_t intern(std::string s);
    // The index of what draw needs; nothing when the saves or states nest past their caps.
    std::shared_ptr<const Index> buildIndex() const;
    std::vector<Item> items_;
    std::vector<std::string> strings_;
    // Built by parse, or by the first draw (a list recorded in this process).
    mutable std::shared_ptr<const Index> index_;
};

}  // namespace yv
