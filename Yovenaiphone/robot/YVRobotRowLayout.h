#pragma once
// The layout steps the answer robot's expandable rows (poems, idioms) share: their labels and
// detail button, the fitted tag-and-value lines, the arrow's turn and the row's height.
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIButton;
class UILabel;
class UIView;
class UIImageView;

namespace yv::robotrow {

inline constexpr double kValueX = 63;
inline constexpr double kLineSpacing = 5;

// A tag label: (3, y, 60, 15), system font 14, #c5995a, with the text.
std::shared_ptr<UILabel> makeTagLabel(double y, const char* text);
// A value label beside a tag at y: (63, y − 3, W − 83, 35), system font 14, "#666666", any
// number of lines.
std::shared_ptr<UILabel> makeValueLabel(double W, double y);
// "了解详情": system font 14, title colour "#0c82da", at the frame.
std::shared_ptr<UIButton> makeDetailButton(const CGRect& frame);
// The text with a line spacing of 5 (an empty text shows nothing).
void setSpacedText(UILabel& label, const std::string& text);
// Shows or hides a tag and its value. Shown: the tag's top moves to y, the value (keeping its
// width) takes its fitted height with its top `valueDy` from the tag's; answers y + that height
// + gap. Hidden: answers y.
double placeLine(UILabel& tag, UILabel& value, bool shown, double y, double gap, double valueDy = 0);
void moveTop(UIView& view, double y);
// The arrow turns to half a turn (open) or back (closed) over 0.4 s, easing out.
void turnArrow(UIImageView& arrow, bool open);
// The row keeps its origin and width and takes the height.
void setRowHeight(UIView& row, double height);

}  // namespace yv::robotrow
