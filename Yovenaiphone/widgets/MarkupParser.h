#pragma once
// Turns text with a small tag markup into attributed text for rich-text layout, collecting a
// record for every picture.
//
//   <font face="Helvetica" size="20" color="ff0000" strokeColor="red">  the style of all later
//       text: font face and size, colour as hexadecimal (word characters only, so a leading "#"
//       makes it ignored), outline colour by the platform's colour name ("red" is redColor; a
//       name it does not know keeps the colour), with width −3 (outline and fill), or "none" for
//       no outline (width 0, the colour kept)
//   <img src="name.png" width="40" height="30">  one space that reserves width × height (ascent
//       height, descent 0) through a run delegate; its record holds the size, the file name and
//       the space's index in the text
//
// The markup is cut into runs of text each ending in a tag ("<", one or more characters other
// than ">", ">") or at the end. A "<" opens a tag that runs to the next ">" (or to the end): the
// text in between is not shown, and a font or img tag inside it counts for nothing. Any other tag
// (closing tags included) is dropped without effect. Attribute names are matched as written
// (case matters) and, within one tag, each match applies, the later winning.
//
// The style and the records outlive a call: a second text starts with the style the first left
// and adds to the same records. Defaults: "Arial" 16, black, outline white of width 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIColor.h"

namespace yv {

// One picture of a parsed text (the design's dictionary of "width", "height", "fileName" and
// "location").
struct MarkupImage {
    int64_t width = 0;   // points
    int64_t height = 0;  // points
    std::string fileName;
    int64_t location = 0;  // UTF-16 index of the space that reserves the picture
    bool operator==(const MarkupImage&) const = default;
};

}  // namespace yv

class MarkupParser : public NSObject {
public:
    MarkupParser();

    std::string font = "Arial";
    double size = 16;
    UIColorRef color;
    UIColorRef strokeColor;
    // Per cent of the font size; 0 no outline, negative outline and fill.
    float strokeWidth = 0;
    // Every call's records, in order; never emptied.
    std::vector<yv::MarkupImage> images;

    NSAttributedString attrStringFromMarkup(const std::string& markup);

private:
    NSTextAttributes currentStyle() const;
    void applyFontTag(const std::string& tag);
    void appendPicture(const std::string& tag, NSAttributedString& result);
};
