#pragma once
// Small layout steps that the question detail views share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIFont.h"

class UIButton;
class UIView;

namespace yv {

// The width of the text on one line in the font (the platform's sizeWithFont:).
double oneLineTextWidth(const std::string& text, const UIFontRef& font);

// Gives the view a new shape-layer mask: its bounds with the given corners (UIRectCorner bits)
// rounded by `radius` (0: a plain rectangle).
void maskCorners(UIView& view, uint32_t corners, double radius);

// The first `units` UTF-16 units of the text followed by `tail` when the text is longer than
// `limit` units, else the text; the cut never splits a surrogate pair (it backs off by one
// unit instead).
std::string cutText(const std::string& text, size_t limit, size_t units, const std::string& tail);

// An answer counter as a button title: "" for "0" or a missing counter, else the text.
std::string counterTitle(const std::optional<std::string>& value);

// Moves the view to `y`, keeping its x and size.
void moveViewToY(UIView& view, double y);

// A custom button of an answer's action bar, added to `bar` at (x, 0, width, 36): the image
// (none for ""), the title in system font 12 and the counters' colour 0x81c0e7.
std::shared_ptr<UIButton> addAnswerBarButton(UIView& bar, double x, double width, const char* image,
                                             const std::string& title = "");

// Marks the vote already given on a pair of vote buttons (the caller closes them): the given one
// shows, while closed, its strong picture ("answerAgreeGiven.png", "answerDisagreeGiven.png") and
// its title in "#0c82da", the other its usual faint look. With no vote given neither is marked.
void showVoteGiven(UIButton& agree, UIButton& disagree, bool agreed, bool disagreed);

}  // namespace yv
