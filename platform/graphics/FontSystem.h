#pragma once
// The private font setup shared by measuring and drawing (internal to platform/graphics).
// One fontconfig configuration that knows only the bundled font file and a fallback file (for
// what the bundled font cannot draw), one Pango font map over it and one Pango context with the
// fixed rendering options. Pango objects are not thread-safe, so every use holds
// FontSystem::lock().
#include <pango/pangocairo.h>

#include <mutex>
#include <string>

class UIFont;

namespace yv::FontSystem {
// The bundled font file (WenQuanYi Micro Hei from Debian's fonts-wqy-microhei).
const std::string& fontFile();
// The font that draws the characters the bundled one has no outline for, or does not have
// (DejaVu Sans from Debian's fonts-dejavu-core). Every family asked for maps to the bundled
// font; this one is only ever a fallback.
inline constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The family every font name maps to.
const char* bundledFamily();
// The fonts.conf text of the private configuration, as generated at start.
const std::string& configText();

std::recursive_mutex& lock();
// The shared context (identity matrix, grey antialiasing, no hinting, unrounded positions,
// language zh-cn). Call with lock() held.
PangoContext* context();
// Makes the font map (Pango then sets fontconfig up on a thread of its own) and builds the
// private configuration on a thread, for the first context() to take over (TextLayout.h).
void prepareInBackground();
// A new description for the font (absolute size in pixels = points). Free with
// pango_font_description_free. A null font gives the system font of 17; a size beyond
// kLargestPoints is laid out at kLargestPoints.
PangoFontDescription* describe(const UIFont* font);

// Pango measures in integer units (1/1024 point) and adds them up in int: larger lengths (a
// picture's room, a font size read from outside text) are laid out at this many points.
constexpr double kLargestPoints = 10000;
// Points in Pango units, within ±kLargestPoints (NaN: 0).
int pangoUnits(double points);
}  // namespace yv::FontSystem
