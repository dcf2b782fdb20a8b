#pragma once
// Drawing laid-out text with Cairo (internal to platform/graphics; the Cairo canvas uses it).
#include <cairo.h>

#include "platform/graphics/TextLayout.h"

namespace yv::TextDrawing {
// Lays the text out exactly as TextLayout::measure does with r.size as the constraint and
// draws it from the top-left corner of r.
void draw(cairo_t* cr, const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style);
// The same for a text laid out already (TextLayout::layOut within r.size, with `style`), drawn
// without looking it up again.
void draw(cairo_t* cr, const yv::LaidText& text, const CGRect& r, const yv::TextStyle& style);
// The box (user space) of the glyphs `draw` would paint, without antialiasing; CGRectNull when
// it paints nothing.
CGRect inkBounds(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style);
CGRect inkBounds(const yv::LaidText& text, const CGRect& r, const yv::TextStyle& style);
}  // namespace TextDrawing
