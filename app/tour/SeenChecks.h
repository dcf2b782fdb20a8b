#pragma once
// What a person sees wrong with a stop's texts and rows, judged on the picture the stop drew: text
// cut off, text that does not stand out from what lies behind it, text partly covered by what is
// drawn over it, and rows of like items set off centre in their box. Each finding names the
// element (what an explanation in TourExplanations.h names) and the figures measured.
#include <string>
#include <vector>

namespace yv {
class CairoCanvas;
}

namespace yv::tour {

enum class Fault { CutText, FaintText, CoveredText, OffCentreRow };
// "cut text", "faint text", "covered text", "row off centre".
const char* faultName(Fault fault);

struct Finding {
    Fault fault = Fault::CutText;
    // The text's words as they would read whole, or the row's box and items ("UIView row of 4 UIButton").
    std::string element;
    // What was measured, with the view and where it is on screen.
    std::string figures;
    // The view of the application's own that holds a text (its nearest ancestor whose class is
    // not the platform's: a card, a cell, a bar), empty when none does.
    std::string owner;
    // Faint text: the ink and what is behind it where it reads worst ("#0C82DA", "#FFFFFF").
    std::string ink, behind;
    // "<fault name>: \"<element>\" <figures>".
    std::string line() const;
};

// Texts are labels (a button's title included), text fields (their text, or their placeholder)
// and text views that are shown and seen in part at least. Finds, on the screen as `frame`
// shows it (yv::UIRender::renderScreen at the device scale, of the windows as they are now):
// - CutText: a label that loses words without an ellipsis (its line limit or its height drops
//   them, or its one line runs past its width in clipping mode); a one-line label shortened with
//   an ellipsis while its row has room for the whole text (nothing laid beside it up to the
//   whole width's end, kept 8 points from its box's edge); a text that clips to its bounds with
//   glyphs past them by more than a pixel.
// - FaintText: a text whose ink stands off what is behind it by under yv::kReadableContrast
//   (4.5:1) in a square of the text (as wide and high as its font's size): the ink is read
//   from the frame where the text's glyphs, drawn alone, cover pixels (nearly) whole, what is
//   behind from the pixels around the strokes (within 2 pixels) that the glyphs do not touch.
//   Each square is judged alone, so a picture behind part of a text counts where it lies. Not
//   judged: texts whose middle lies under a dimming veil, an alert, a sheet or a toast laid over
//   them (one over part of a text leaves those pixels out; a field's caret is left out too),
//   disabled controls' texts and labels, texts in motion (they or a view around them animating), and ink under
//   1.5:1 with a view laid over its middle (hidden, not faint).
// - CoveredText: a text with opaque ink whose glyphs the frame shows in part and hides in part
//   (3 % of their solid pixels or more, and at least 10 % shown), named by what is drawn over
//   them: a view or window laid later, or the status bar. Hidden pixels here and there among
//   shown ones (specks passing over it) do not count, nor what lies over a screen for a moment
//   (a toast, the loading cover, an alert, an action sheet), a view outside a scroll view around
//   the text that can bring the text out (text scrolled under a bar), another text
//   (overlappingTexts finds those), or a cover under which most of what seems shown lies too
//   (ink of the cover's colour: the text is under it whole).
// - OffCentreRow: three or more like views (one class and size, not turned or scaled) side by
//   side at one height, evenly spaced, in a box that shows them all and holds nothing else in
//   the larger of the gaps at their ends, whose insets from the box's edges differ by more than
//   6 points and by more than a quarter of the larger one (flush against one edge with a gap at
//   the other), the larger being at most one and a half slots (more is a group set at one end
//   of a bar on purpose).
std::vector<Finding> findFaults(const yv::CairoCanvas& frame);

}  // namespace yv::tour
