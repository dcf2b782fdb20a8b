#pragma once
// Measuring additions to fonts: the room a text needs when wrapped at a fixed width. Only the
// width limits the text (the height is unbounded); sizes are the bounding rectangle's own,
// fractional and not rounded up.
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"

// sizeOfString:constrainedToWidth: — the text drawn in the receiving font.
CGSize sizeOfString(const UIFont& font, const std::string& text, double width);
// sizeOfStringwithAttribute:constrainedToWidth:withAttribute: — the text drawn with the
// caller's attributes (font, colour, paragraph settings such as line spacing), passed through
// unchanged; the receiving font plays no part.
CGSize sizeOfStringwithAttribute(const UIFont& font, const std::string& text, double width,
                                 const yv::TextStyle& attributes);
