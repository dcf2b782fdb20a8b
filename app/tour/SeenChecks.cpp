#include "app/tour/SeenChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "app/tour/TourChecks.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"

namespace yv::tour {
namespace {
// A row's text keeps this far from its box's edge, and this far from the next view beside it.
constexpr double kRowMargin = 8;
constexpr double kBesideMargin = 4;
// A frame pixel shows a glyph's ink when no channel differs from it by more than this (blending
// and rounding).
constexpr int kInkTolerance = 48;
// Pixels this close to a stroke (device pixels) and untouched by the glyphs are what the text is
// read against.
constexpr int kHalo = 2;
// The ink is read where the glyphs cover a pixel at least this much (percent of their most):
// nearly whole, so that the blend at a stroke's edge does not make dark ink read lighter.
constexpr int kCoreCover = 97;
// Read so, dark ink still reads a shade lighter than drawn (its pixels are rounded blends): ink
// drawn at 4.5:1 (#767676 on white) reads 4.48:1. A text fails under 4.5:1 less this.
constexpr double kMeasuringSlack = 0.05;
// A square needs this much ink and this much of what is behind it to be judged.
constexpr int kSquareInk = 4;
constexpr int kSquareBehind = 8;
// Under this a text does not show at all.
constexpr double kUnseen = 1.5;
// Insets of a row's ends that differ by more than this, and by more than this share of the
// larger one, set the row off centre.
constexpr double kOffCentre = 6;
constexpr double kOffCentreShare = 0.25;
constexpr double kSlotsAtAnEnd = 1.5;
const char* const kEllipsis = "\xE2\x80\xA6";

bool showsOnScreen(const UIView& v) { return !v.isHidden() && v.alpha() > 0.01; }
bool seen(const CGRect& r) { return r.size.width > 0 && r.size.height > 0; }

std::string describeRect(const CGRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", std::round(r.origin.x * 2) / 2, std::round(r.origin.y * 2) / 2,
                  std::round(r.size.width * 2) / 2, std::round(r.size.height * 2) / 2);
    return text;
}

std::string hex(double r, double g, double b) {
    char text[16];
    auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c(r), c(g), c(b));
    return text;
}

int channel(uint32_t p, int i) { return static_cast<int>((p >> (16 - 8 * i)) & 0xFF); }  // 0 red, 1 green, 2 blue
int alphaOf(uint32_t p) { return static_cast<int>(p >> 24); }

// The shown views of every window in the order the screen paints them.
struct Painted {
    UIView* view;
    UIWindow* window;
};
void paintOrder(UIView& view, UIWindow* window, std::vector<Painted>& out) {
    if (!showsOnScreen(view)) return;
    out.push_back({&view, window});
    for (auto& child : view.subviews()) paintOrder(*child, window, out);
}

// The words a view shows as text (a secure field's as bullets), and its font.
struct Words {
    std::string text;
    UIFontRef font;
};
Words wordsOf(UIView& v) {
    if (auto* label = dynamic_cast<UILabel*>(&v)) return {label->text(), label->font()};
    if (auto* field = dynamic_cast<UITextField*>(&v)) {
        if (field->text().empty()) return {field->placeholder(), field->font()};
        return {field->secureTextEntry ? std::string("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2") : field->text(),
                field->font()};
    }
    if (auto* text = dynamic_cast<UITextView*>(&v)) return {text->text(), text->font()};
    return {};
}
bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// Draws the view's text alone, as its drawing draws it (a label without its shadow, which lies
// behind the text).
void drawTextOf(UIView& v) {
    if (auto* label = dynamic_cast<UILabel*>(&v)) {
        auto shadow = label->shadowColor();
        label->setShadowColor(nullptr);
        label->drawRect(label->bounds());
        label->setShadowColor(shadow);
        return;
    }
    if (auto* field = dynamic_cast<UITextField*>(&v)) {
        const CGRect b = field->bounds();
        if (field->text().empty())
            field->drawPlaceholderInRect(field->placeholderRectForBounds(b));
        else
            field->drawTextInRect(field->isEditing() ? field->editingRectForBounds(b) : field->textRectForBounds(b));
        return;
    }
    if (auto* text = dynamic_cast<UITextView*>(&v)) {
        // Without the caret, which is no text.
        const bool editable = std::exchange(text->editable, false);
        text->drawRect(text->bounds());
        text->editable = editable;
        return;
    }
    v.drawRect(v.bounds());
}

// Screen points of a view's rectangle (its window placed on the screen).
CGRect onScreen(const UIView& v, const UIWindow& window, const CGRect& r) {
    const CGRect w = v.convertRectToView(r, nullptr);
    return CGRectOffset(w, window.frame().origin.x, window.frame().origin.y);
}

// Whole device pixels, [x0, x1) × [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    static Box around(const CGRect& r, double scale) {
        return {static_cast<int>(std::floor(r.origin.x * scale + 1e-6)),
                static_cast<int>(std::floor(r.origin.y * scale + 1e-6)),
                static_cast<int>(std::ceil(CGRectGetMaxX(r) * scale - 1e-6)),
                static_cast<int>(std::ceil(CGRectGetMaxY(r) * scale - 1e-6))};
    }
    Box meet(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

bool inside(const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

// A text's glyphs drawn alone at the device pixels where the frame shows them.
struct Glyphs {
    Box box;  // where they were drawn, in the frame's pixels
    int stride = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y - box.y0) * stride + (x - box.x0)]; }
};

// The area around the text that its glyphs may reach, in the view's bounds coordinates.
CGRect textArea(UIView& v) {
    CGRect area = v.bounds();
    if (auto* label = dynamic_cast<UILabel*>(&v)) {
        // A label centres its lines vertically: taller than its bounds, they reach past them.
        const CGRect b = label->bounds();
        const CGRect used = label->textRectForBounds(b, label->numberOfLines());
        area = CGRectUnion(area, CGRectMake(b.origin.x, b.origin.y + (b.size.height - used.size.height) / 2,
                                            b.size.width, used.size.height));
    }
    return CGRectInset(area, -4, -4);
}

std::optional<Glyphs> drawGlyphs(UIView& v, const UIWindow& window, const Box& screen, double scale) {
    const CGRect area = textArea(v);
    const CGRect placed = onScreen(v, window, area);
    // Turned or scaled views are not measured.
    if (std::fabs(placed.size.width - area.size.width) > 0.01 ||
        std::fabs(placed.size.height - area.size.height) > 0.01)
        return std::nullopt;
    Glyphs g;
    g.box = Box::around(placed, scale).meet(screen);
    if (g.box.empty()) return std::nullopt;
    const int w = g.box.x1 - g.box.x0, h = g.box.y1 - g.box.y0;
    CairoCanvas canvas(w / scale, h / scale, scale);
    // The view's bounds origin lands at the same fraction of a pixel as in the frame.
    canvas.translate(placed.origin.x - g.box.x0 / scale - area.origin.x,
                     placed.origin.y - g.box.y0 / scale - area.origin.y);
    UIGraphicsPushContext(&canvas);
    drawTextOf(v);
    UIGraphicsPopContext();
    const int pw = std::min(w, canvas.pixelWidth()), ph = std::min(h, canvas.pixelHeight());
    g.box.x1 = g.box.x0 + pw;
    g.box.y1 = g.box.y0 + ph;
    g.stride = pw;
    g.px.resize(static_cast<size_t>(pw) * ph);
    const uint32_t* data = canvas.pixelData();
    const int rowPixels = canvas.pixelStride() / 4;
    for (int y = 0; y < ph; ++y) std::copy_n(data + static_cast<size_t>(y) * rowPixels, pw, g.px.begin() + y * pw);
    // A field being edited draws its caret (or selection) in its tint with its text: that ink is
    // no text. It is left out, kept apart from what lies behind the text (alpha 1, no glyph).
    if (auto* field = dynamic_cast<UITextField*>(&v); field && field->isEditing()) {
        const UIColor tint = field->tintColorValue();
        const auto byte = [](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
        const int t[3] = {byte(tint.red), byte(tint.green), byte(tint.blue)};
        const auto text = field->textColor();
        const bool textInTint = text && std::abs(byte(text->red) - t[0]) <= kInkTolerance &&
                                std::abs(byte(text->green) - t[1]) <= kInkTolerance &&
                                std::abs(byte(text->blue) - t[2]) <= kInkTolerance;
        if (!textInTint)
            for (uint32_t& p : g.px) {
                const int a = alphaOf(p);
                if (a < 128) continue;  // faint edges of any colour look alike
                bool tinted = true;     // premultiplied: the tint at this coverage
                for (int i = 0; i < 3 && tinted; ++i) tinted = std::abs(channel(p, i) - t[i] * a / 255) <= 8;
                if (tinted) p = 0x01000000u;
            }
    }
    return g;
}

// Sums of pixels: luminance and colour.
struct Tally {
    int count = 0;
    double luminance = 0, r = 0, g = 0, b = 0;
    void add(uint32_t p) {
        ++count;
        luminance += pixelLuminance(p);
        r += channel(p, 0);
        g += channel(p, 1);
        b += channel(p, 2);
    }
    double mean() const { return count ? luminance / count : 0; }
    std::string colour() const { return count ? hex(r / count, g / count, b / count) : "?"; }
};

struct Square {
    Tally ink, behind;
    int hidden = 0;
};

// What the frame shows of one text's glyphs.
struct Reading {
    int solid = 0, hidden = 0;  // opaque ink pixels, and those the frame does not show
    double hiddenX = 0, hiddenY = 0;
    Box hiddenBox;                // around the hidden ones
    int shownAmongHidden = 0;     // shown ones within that box
    Box glyphBox;                 // pixels the glyphs touch (a quarter covered or more)
    std::vector<Square> squares;  // row by row over the glyphs' box
};

Reading read(const Glyphs& g, const CairoCanvas& frame, const Box& seen, double em, const std::vector<Box>& passing) {
    Reading out;
    const Box within = g.box.meet(seen);
    if (within.empty()) return out;
    // Only what the glyphs touch and kHalo pixels around it is read (a label is often much wider
    // than its words).
    int maxAlpha = 0;
    Box touched{within.x1, within.y1, within.x0, within.y0};
    for (int y = within.y0; y < within.y1; ++y)
        for (int x = within.x0; x < within.x1; ++x)
            if (const int a = alphaOf(g.at(x, y)); a > 0) {
                maxAlpha = std::max(maxAlpha, a);
                touched = {std::min(touched.x0, x), std::min(touched.y0, y), std::max(touched.x1, x + 1),
                           std::max(touched.y1, y + 1)};
            }
    if (maxAlpha < 13) return out;
    const Box box = Box{touched.x0 - kHalo, touched.y0 - kHalo, touched.x1 + kHalo, touched.y1 + kHalo}.meet(within);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Strokes, and what lies within kHalo pixels of one (a square around each).
    std::vector<uint8_t> near(static_cast<size_t>(w) * h, 0), rows(static_cast<size_t>(w) * h, 0);
    Box glyphBox{box.x1, box.y1, box.x0, box.y0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaOf(g.at(box.x0 + x, box.y0 + y)) * 4 >= maxAlpha) {
                glyphBox = {std::min(glyphBox.x0, box.x0 + x), std::min(glyphBox.y0, box.y0 + y),
                            std::max(glyphBox.x1, box.x0 + x + 1), std::max(glyphBox.y1, box.y0 + y + 1)};
                for (int dx = std::max(0, x - kHalo); dx <= std::min(w - 1, x + kHalo); ++dx) rows[y * w + dx] = 1;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y * w + x])
                for (int dy = std::max(0, y - kHalo); dy <= std::min(h - 1, y + kHalo); ++dy) near[dy * w + x] = 1;
    out.glyphBox = glyphBox;
    if (glyphBox.empty()) return out;
    const uint32_t* f = frame.pixelData();
    const size_t frameRow = static_cast<size_t>(frame.pixelStride() / 4);
    const int side = std::max(8, static_cast<int>(std::lround(em)));
    const int columns = (glyphBox.x1 - glyphBox.x0 + side - 1) / side,
              rowsOfSquares = (glyphBox.y1 - glyphBox.y0 + side - 1) / side;
    out.squares.resize(static_cast<size_t>(columns) * rowsOfSquares);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const uint32_t m = g.at(x, y);
            const int a = alphaOf(m);
            const bool core = a * 100 >= maxAlpha * kCoreCover;
            const bool behind = a == 0 && near[(y - box.y0) * w + (x - box.x0)];
            if (!core && !behind) continue;
            // What lies over the text for a moment is not what the text is read on.
            if (std::any_of(passing.begin(), passing.end(), [&](const Box& b) { return inside(b, x, y); })) continue;
            const uint32_t p = f[static_cast<size_t>(y) * frameRow + x];
            const int column = std::clamp((x - glyphBox.x0) / side, 0, columns - 1),
                      row = std::clamp((y - glyphBox.y0) / side, 0, rowsOfSquares - 1);
            Square& sq = out.squares[static_cast<size_t>(row) * columns + column];
            if (behind) {
                sq.behind.add(p);
                continue;
            }
            if (a == 255) {
                ++out.solid;
                int diff = 0;
                for (int i = 0; i < 3; ++i) diff = std::max(diff, std::abs(channel(p, i) - channel(m, i)));
                if (diff > kInkTolerance) {
                    if (out.hidden == 0) out.hiddenBox = {x, y, x + 1, y + 1};
                    out.hiddenBox = {std::min(out.hiddenBox.x0, x), std::min(out.hiddenBox.y0, y),
                                     std::max(out.hiddenBox.x1, x + 1), std::max(out.hiddenBox.y1, y + 1)};
                    ++out.hidden;
                    ++sq.hidden;
                    out.hiddenX += x + 0.5;
                    out.hiddenY += y + 0.5;
                    continue;
                }
            }
            sq.ink.add(p);
        }
    if (out.hidden > 0)
        for (int y = out.hiddenBox.y0; y < out.hiddenBox.y1; ++y)
            for (int x = out.hiddenBox.x0; x < out.hiddenBox.x1; ++x) {
                const uint32_t m = g.at(x, y);
                if (alphaOf(m) != 255) continue;
                const uint32_t p = f[static_cast<size_t>(y) * frameRow + x];
                int diff = 0;
                for (int i = 0; i < 3; ++i) diff = std::max(diff, std::abs(channel(p, i) - channel(m, i)));
                out.shownAmongHidden += diff <= kInkTolerance;
            }
    return out;
}

// Whether a view draws something of its own where it lies (not a bare container).
bool paints(UIView& v) {
    auto background = v.backgroundColor();
    if (background && background->alpha > 0.05) return true;
    if (auto* image = dynamic_cast<UIImageView*>(&v)) return image->image() != nullptr;
    if (auto* button = dynamic_cast<UIButton*>(&v))
        return button->currentImage() != nullptr || button->currentBackgroundImage() != nullptr;
    if (!blank(wordsOf(v).text)) return true;
    const std::string name = v.className();
    return name != "UIView" && !dynamic_cast<UIScrollView*>(&v);
}

// The view of the application's own that holds the text (a card, a cell, a bar): the nearest
// ancestor whose class is not one of the platform's; the loading cover's words are its manager's.
std::string ownerOf(const UIView& text) {
    const UIView* cover = YVLoadingCoverManager::defaultManager()->loadingView.get();
    for (const UIView* v = text.superviewPointer(); v; v = v->superviewPointer()) {
        if (v == cover) return "YVLoadingCoverManager";
        const std::string name = v->className();
        if (!name.starts_with("UI")) return name;
    }
    return {};
}

std::string quotedView(UIView& v, const UIWindow& window) {
    return v.className() + " at " + describeRect(onScreen(v, window, v.bounds()));
}

// What covers the text's hidden glyphs (their middle), or nothing when it does not count.
// A view laid later that draws something of its own (not another text) lies over the middle of
// the glyphs.
bool paintedOverMiddle(const std::vector<Painted>& order, size_t textAt, const Box& glyphs, double scale) {
    const CGPoint middle{(glyphs.x0 + glyphs.x1) / 2.0 / scale, (glyphs.y0 + glyphs.y1) / 2.0 / scale};
    for (size_t i = textAt + 1; i < order.size(); ++i) {
        UIView& v = *order[i].view;
        if (v.isDescendantOfView(order[textAt].view) || !paints(v)) continue;
        auto background = v.backgroundColor();
        if (!blank(wordsOf(v).text) && !(background && background->alpha >= 0.5)) continue;
        const CGRect r = seenRect(v);
        if (CGRectContainsPoint(CGRectOffset(r, order[i].window->frame().origin.x, order[i].window->frame().origin.y),
                                middle))
            return true;
    }
    return false;
}

// Opaque ink pixels of the glyphs within `area` that the frame shows.
int shownWithin(const Glyphs& g, const CairoCanvas& frame, const Box& area) {
    const Box box = g.box.meet(area);
    const uint32_t* f = frame.pixelData();
    const size_t frameRow = static_cast<size_t>(frame.pixelStride() / 4);
    int shown = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const uint32_t m = g.at(x, y);
            if (alphaOf(m) != 255) continue;
            const uint32_t p = f[static_cast<size_t>(y) * frameRow + x];
            int diff = 0;
            for (int i = 0; i < 3; ++i) diff = std::max(diff, std::abs(channel(p, i) - channel(m, i)));
            shown += diff <= kInkTolerance;
        }
    return shown;
}

std::optional<std::string> coverOf(const std::vector<Painted>& order, size_t textAt, const Reading& r,
                                   const Glyphs& glyphs, const CairoCanvas& frame, const Box& seenBox) {
    const double scale = frame.scale();
    const CGPoint middle{r.hiddenX / r.hidden / scale, r.hiddenY / r.hidden / scale};
    UIView& text = *order[textAt].view;
    const double textMiddle = (r.glyphBox.y0 + r.glyphBox.y1) / 2.0 / scale;
    const bool coverAbove = middle.y < textMiddle;
    const UIScrollView* scroll = nullptr;
    for (UIView* v = text.superviewPointer(); v && !scroll; v = v->superviewPointer())
        if (auto* s = dynamic_cast<UIScrollView*>(v); s && s->scrollEnabled) scroll = s;
    for (size_t i = order.size(); i-- > textAt + 1;) {
        UIView& v = *order[i].view;
        if (v.isDescendantOfView(&text) || !paints(v)) continue;
        const CGRect seen = seenRect(v);
        if (!CGRectContainsPoint(
                CGRectOffset(seen, order[i].window->frame().origin.x, order[i].window->frame().origin.y), middle))
            continue;
        if (insideMessageOrSheet(v)) return std::nullopt;
        // Another text hides only where its glyphs lie (overlappingTexts reports texts over each
        // other): what hides this one is under it.
        auto background = v.backgroundColor();
        if (!blank(wordsOf(v).text) && !(background && background->alpha >= 0.5)) continue;
        if ((!scroll || !v.isDescendantOfView(scroll)) && canScrollOut(text, coverAbove)) return std::nullopt;
        // Ink that matches the cover's own colour seems shown under it: where most of what seems
        // shown lies under the cover too, the whole text is under it.
        const CGRect under = CGRectOffset(seen, order[i].window->frame().origin.x, order[i].window->frame().origin.y);
        if (shownWithin(glyphs, frame, Box::around(under, scale).meet(seenBox)) * 4 >= r.solid - r.hidden)
            return std::nullopt;
        return quotedView(v, *order[i].window);
    }
    if (StatusBar::isShown() && middle.y < StatusBar::kHeight) {
        if (canScrollOut(text, true)) return std::nullopt;
        return std::string("the status bar");
    }
    if (canScrollOut(text, coverAbove)) return std::nullopt;
    return std::string("something drawn over it");
}

// A text of a control that cannot be used now (a disabled button's title, a disabled label): it
// is shown faint on purpose, and need not read as text does.
bool inactive(const UIView& text) {
    if (auto* label = dynamic_cast<const UILabel*>(&text); label && !label->isEnabled()) return true;
    for (const UIView* v = &text; v; v = v->superviewPointer())
        if (auto* control = dynamic_cast<const UIControl*>(v); control && !control->isEnabled()) return true;
    return false;
}

bool moving(const UIView& text) {
    const double now = RunLoop::main().now();
    for (const UIView* v = &text; v; v = v->superviewPointer())
        if (v->layer()->isAnimatingAt(now)) return true;
    return false;
}

// A dark veil laid over a screen behind a panel (a share panel's dimming): translucent black or
// nearly.
bool dims(const UIView& v) {
    auto background = v.backgroundColor();
    if (!background) return false;
    const double opacity = background->alpha * v.alpha();
    return opacity >= 0.1 && opacity < 0.9 && relativeLuminance(*background) < 0.05;
}

// What lies over a screen for a moment (an alert, its dimming, an action sheet, a toast) or dims
// it behind a panel, in paint order, as device pixels.
struct PassingCover {
    size_t at;
    UIView* view;
    Box box;
};
std::vector<PassingCover> passingCovers(const std::vector<Painted>& order, double scale, const Box& screen) {
    std::vector<PassingCover> covers;
    for (size_t i = 0; i < order.size(); ++i) {
        UIView& v = *order[i].view;
        if (!insideMessageOrSheet(v) && !dims(v)) continue;
        const CGRect r = seenRect(v);
        if (!seen(r)) continue;
        const Box box =
            Box::around(CGRectOffset(r, order[i].window->frame().origin.x, order[i].window->frame().origin.y), scale)
                .meet(screen);
        if (!box.empty()) covers.push_back({i, &v, box});
    }
    // A toast fading in or out is transparent as laid out and shown by its animation: it lies
    // over everything.
    const double now = RunLoop::main().now();
    std::function<void(UIView&, const UIWindow&)> fading = [&](UIView& v, const UIWindow& window) {
        if (v.isHidden()) return;
        const bool transparent = v.alpha() <= 0.01;
        if (transparent && !v.layer()->isAnimatingAt(now)) return;
        if (transparent && (insideMessageOrSheet(v) || dims(v))) {
            const Box box = Box::around(CGRectOffset(v.convertRectToView(v.bounds(), nullptr), window.frame().origin.x,
                                                     window.frame().origin.y),
                                        scale)
                                .meet(screen);
            if (!box.empty()) covers.push_back({order.size(), &v, box});
            return;
        }
        for (auto& child : v.subviews()) fading(*child, window);
    };
    for (auto& window : UIApplication::sharedApplication()->windows()) fading(*window, *window);
    return covers;
}

// Those laid after the text (and not part of it).
std::vector<Box> passingOver(const std::vector<PassingCover>& covers, const std::vector<Painted>& order,
                             size_t textAt) {
    std::vector<Box> over;
    for (const PassingCover& c : covers)
        if (c.at > textAt && !c.view->isDescendantOfView(order[textAt].view)) over.push_back(c.box);
    return over;
}

std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", share * 100);
    return text;
}

// The label's style as drawing uses it (a font made smaller to fit, when it may be).
TextStyle drawnStyle(UILabel& label) {
    TextStyle style = label.textStyle();
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1 && style.font) {
        const CGSize natural = TextLayout::measure(label.runs(), style, CGSize{0, 0});
        const double width = label.bounds().size.width;
        if (natural.width > width && natural.width > 0) {
            const double least = label.minimumScaleFactor() > 0 ? style.font->pointSize() * label.minimumScaleFactor()
                                                                : label.minimumFontSize();
            const double size = std::max(least, style.font->pointSize() * width / natural.width);
            style.font = style.font->fontWithSize(std::floor(size * 2) / 2);
        }
    }
    return style;
}

std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
}

size_t ellipses(const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find(kEllipsis); at != std::string::npos; at = s.find(kEllipsis, at + 1)) ++n;
    return n;
}

// The width a view beside a text takes in its row: a label its words' (its box may be wider
// than they are), anything else its frame.
double usedWidth(UIView& v, const CGRect& frame) {
    auto* label = dynamic_cast<UILabel*>(&v);
    if (!label || label->numberOfLines() != 1 || label->text().empty()) return frame.size.width;
    return std::min(frame.size.width, TextLayout::measure(label->runs(), label->textStyle(), CGSize{0, 0}).width);
}

// Room in a one-line label's row for `width` points of its text: its row (its superview as seen,
// less kRowMargin at each end) holds the whole text and what lies beside it on that side, each
// as wide as its words, kBesideMargin apart (a neighbour whose box is wider than its words could
// move).
bool rowHasRoom(UILabel& label, double width) {
    UIView* row = label.superviewPointer();
    if (!row) return false;
    const CGRect own = label.convertRectToView(label.bounds(), nullptr);
    const CGRect box = seenRect(*row);
    if (!seen(box)) return false;
    double before = 0, after = 0;  // used beside it, on the left and on the right
    for (auto& s : row->subviews()) {
        if (s.get() == &label || !showsOnScreen(*s)) continue;
        const CGRect r = s->convertRectToView(s->bounds(), nullptr);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        if (std::min(CGRectGetMaxY(r), CGRectGetMaxY(own)) - std::max(r.origin.y, own.origin.y) <= 1) continue;
        if (r.origin.x >= CGRectGetMaxX(own) - 1) after += usedWidth(*s, r) + kBesideMargin;
        if (CGRectGetMaxX(r) <= own.origin.x + 1) before += usedWidth(*s, r) + kBesideMargin;
    }
    const double left = box.origin.x + kRowMargin, right = CGRectGetMaxX(box) - kRowMargin;
    switch (label.textAlignment()) {
        case NSTextAlignment::Right:
            return CGRectGetMaxX(own) - width - before >= left;
        case NSTextAlignment::Center:
            return width + before + after <= right - left;
        default:
            return own.origin.x + width + after <= right;
    }
}

std::string points(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(v * 2) / 2);
    return text;
}

// A label that loses words: without an ellipsis, or with one while its row has room.
std::optional<std::string> lostWords(UILabel& label) {
    const TextStyle style = drawnStyle(label);
    const CGSize size = label.bounds().size;
    if (size.width <= 0) return std::nullopt;
    const auto lines = TextLayout::lines(label.runs(), style, size);
    std::string shown;
    for (auto& line : lines) shown += line;
    const std::string whole = label.text();
    const std::string where = " in a " + points(size.width) + "×" + points(size.height) + " " + label.className();
    // Shortened with an ellipsis: one more than the text has, or the text's own (a text cut
    // before it came, whose end was shortened further).
    const bool differs = squeezed(shown) != squeezed(whole);
    if (ellipses(shown) > ellipses(whole) || (differs && ellipses(shown) > 0)) {
        if (lines.size() != 1) return std::nullopt;
        const double natural = TextLayout::measure(label.runs(), style, CGSize{0, 0}).width;
        if (!rowHasRoom(label, natural)) return std::nullopt;
        return "shows \"" + shown + "\"" + where + " though its row has room for its " + points(natural) + " points";
    }
    if (differs) return "shows \"" + shown + "\" without an ellipsis" + where;
    if (style.lineBreakMode == NSLineBreakMode::ByClipping && lines.size() == 1) {
        const double natural = TextLayout::measure(label.runs(), style, CGSize{0, 0}).width;
        if (natural > size.width + 1)
            return "runs " + points(natural - size.width) + " points past its " + points(size.width) +
                   "-point width, cut without an ellipsis";
    }
    return std::nullopt;
}

// Rows of like views set off centre in their box.
void findRows(UIView& box, std::vector<Finding>& out) {
    if (!showsOnScreen(box)) return;
    for (auto& child : box.subviews()) findRows(*child, out);
    const auto& subviews = box.subviews();
    if (subviews.size() < 3) return;
    if (auto* scroll = dynamic_cast<UIScrollView*>(&box);
        scroll && scroll->contentSize().width > box.bounds().size.width + 1)
        return;
    // The box must show all of its width.
    const CGRect whole = box.convertRectToView(box.bounds(), nullptr);
    if (seenRect(box).size.width < whole.size.width - 1) return;
    std::map<std::tuple<std::string, long, long, long>, std::vector<UIView*>> rows;
    for (auto& s : subviews) {
        if (!showsOnScreen(*s) || !CGAffineTransformIsIdentity(s->transform())) continue;
        const CGRect f = s->frame();
        if (f.size.width < 4 || f.size.height < 4) continue;
        rows[{s->className(), std::lround(f.size.width), std::lround(f.size.height), std::lround(f.origin.y)}]
            .push_back(s.get());
    }
    const CGRect b = box.bounds();
    for (auto& [key, items] : rows) {
        if (items.size() < 3) continue;
        std::sort(items.begin(), items.end(),
                  [](UIView* a, UIView* c) { return a->frame().origin.x < c->frame().origin.x; });
        double least = 1e9, most = -1e9;
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            const double gap = items[i + 1]->frame().origin.x - CGRectGetMaxX(items[i]->frame());
            least = std::min(least, gap);
            most = std::max(most, gap);
        }
        if (least < -0.5 || most - least > 2) continue;
        const double start = items.front()->frame().origin.x - b.origin.x;
        const double end = CGRectGetMaxX(b) - CGRectGetMaxX(items.back()->frame());
        if (start < -0.5 || end < -0.5) continue;
        const double difference = std::fabs(start - end);
        if (difference <= kOffCentre || difference <= kOffCentreShare * std::max(start, end)) continue;
        // A row meant to fill its box leaves at most about one slot empty at an end; more is a
        // group of items set at one end of a bar on purpose (actions at its right end).
        const double pitch = items[1]->frame().origin.x - items[0]->frame().origin.x;
        if (std::max(start, end) > kSlotsAtAnEnd * pitch) continue;
        // Something else laid in the larger gap fills it (a button at the row's end).
        const CGRect first = items.front()->frame();
        const CGRect row = CGRectMake(first.origin.x, first.origin.y,
                                      CGRectGetMaxX(items.back()->frame()) - first.origin.x, first.size.height);
        const CGRect gap = end > start ? CGRectMake(CGRectGetMaxX(row), row.origin.y, end, row.size.height)
                                       : CGRectMake(b.origin.x, row.origin.y, start, row.size.height);
        const bool filled = std::any_of(subviews.begin(), subviews.end(), [&, &items = items](auto& s) {
            if (!showsOnScreen(*s) || std::find(items.begin(), items.end(), s.get()) != items.end()) return false;
            const CGRect f = s->frame();
            if (CGRectContainsRect(CGRectInset(f, -0.5, -0.5), row)) return false;  // a background behind the row
            const CGRect both = CGRectIntersection(f, gap);
            return both.size.width > 2 && both.size.height > 2;
        });
        if (filled) continue;
        const std::string item = std::get<0>(key);
        out.push_back({Fault::OffCentreRow, box.className() + " row of " + std::to_string(items.size()) + " " + item,
                       "starts " + points(start) + " points from its box's left edge and ends " + points(end) +
                           " points from its right (" + box.className() + " at " + describeRect(whole) + ")"});
    }
}

}  // namespace

const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::CutText:
            return "cut text";
        case Fault::FaintText:
            return "faint text";
        case Fault::CoveredText:
            return "covered text";
        case Fault::OffCentreRow:
            break;
    }
    return "row off centre";
}

std::string Finding::line() const {
    std::string words;
    for (char c : element) words += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
    return std::string(faultName(fault)) + ": \"" + words + "\" " + figures;
}

std::vector<Finding> findFaults(const CairoCanvas& frame) {
    std::vector<Finding> found;
    const double scale = frame.scale();
    const Box screen{0, 0, frame.pixelWidth(), frame.pixelHeight()};
    std::vector<Painted> order;
    for (auto& window : UIApplication::sharedApplication()->windows()) paintOrder(*window, window.get(), order);
    const std::vector<PassingCover> passing = passingCovers(order, scale, screen);
    for (size_t i = 0; i < order.size(); ++i) {
        UIView& v = *order[i].view;
        const UIWindow& window = *order[i].window;
        const Words words = wordsOf(v);
        if (blank(words.text) || !words.font) continue;
        const CGRect seenPoints = seenRect(v);
        if (!seen(seenPoints)) continue;
        const Box seenBox =
            Box::around(CGRectOffset(seenPoints, window.frame().origin.x, window.frame().origin.y), scale).meet(screen);
        const std::string owner = ownerOf(v);
        const std::string where = " (" + quotedView(v, window) + (owner.empty() ? "" : " in " + owner) + ")";
        auto* label = dynamic_cast<UILabel*>(&v);
        // (Words of a label under a screen laid over it are not read.)
        if (label && !hiddenFromUser(v))
            if (auto lost = lostWords(*label)) found.push_back({Fault::CutText, words.text, *lost + where, owner});
        // Text under what lies over the screen for a moment (an alert, a sheet, a toast) or under a
        // dimming veil behind a panel is not read.
        const std::vector<Box> over = insideMessageOrSheet(v) ? std::vector<Box>{} : passingOver(passing, order, i);
        const int middleX = (seenBox.x0 + seenBox.x1) / 2, middleY = (seenBox.y0 + seenBox.y1) / 2;
        if (std::any_of(over.begin(), over.end(), [&](const Box& b) { return inside(b, middleX, middleY); })) continue;
        // A text in motion (it or a view around it animating) is drawn where its animation has it,
        // not where its glyphs drawn alone would lie.
        if (moving(v)) continue;
        const auto glyphs = drawGlyphs(v, window, screen, scale);
        if (!glyphs) continue;
        const Reading r = read(*glyphs, frame, seenBox, words.font->pointSize() * scale, over);
        if (r.glyphBox.empty()) continue;
        if (v.clipsToBounds()) {
            // Read over the whole drawing, not only what the clip lets through.
            const Reading whole = read(*glyphs, frame, screen, words.font->pointSize() * scale, {});
            const Box own = Box::around(onScreen(v, window, v.bounds()), scale);
            const int past = std::max({own.x0 - whole.glyphBox.x0, own.y0 - whole.glyphBox.y0,
                                       whole.glyphBox.x1 - own.x1, whole.glyphBox.y1 - own.y1});
            if (past > 1)
                found.push_back(
                    {Fault::CutText, words.text,
                     "has glyphs " + std::to_string(past) + " pixels past its own bounds, which clip them" + where,
                     owner});
        }
        // Hidden nearly whole under a view laid over it (judged by its middle where its ink is not
        // opaque, which the frame cannot tell from what it covers).
        if (r.solid > 0 ? (r.solid - r.hidden) * 10 < r.solid
                        : hiddenFromUser(v) || paintedOverMiddle(order, i, r.glyphBox, scale))
            continue;
        // A cover hides a part of the text whole; pixels hidden here and there among shown ones
        // are a text drawn moved or scaled for a moment (a tile that pops), or specks passing
        // over it (falling snow).
        if (r.hidden > 0 && r.hidden * 100 >= r.solid * 3 && r.hidden >= 6 && r.shownAmongHidden * 4 < r.hidden)
            if (auto cover = coverOf(order, i, r, *glyphs, frame, seenBox))
                found.push_back(
                    {Fault::CoveredText, words.text,
                     "has " + percent(double(r.hidden) / r.solid) + " of its ink hidden under " + *cover + where,
                     owner});
        // The square that reads worst, and how many read under 4.5:1.
        double worst = 1e9;
        const Square* worstSquare = nullptr;
        int judged = 0, faint = 0;
        for (const Square& sq : r.squares) {
            if (sq.hidden > 0 || sq.ink.count < kSquareInk || sq.behind.count < kSquareBehind) continue;
            const double ratio = contrastRatio(sq.ink.mean(), sq.behind.mean());
            ++judged;
            faint += ratio < kReadableContrast - kMeasuringSlack;
            if (ratio < worst) {
                worst = ratio;
                worstSquare = &sq;
            }
        }
        // Ink as light as what lies around it may be a text under a view of its colour laid over it.
        if (worst < kUnseen && paintedOverMiddle(order, i, r.glyphBox, scale)) continue;
        if (worstSquare && worst < kReadableContrast - kMeasuringSlack && !inactive(v)) {
            char figures[160];
            std::snprintf(figures, sizeof figures,
                          "reads %.1f:1 (%s on %s) where it reads worst, under %.1f:1 in %d of %d squares", worst,
                          worstSquare->ink.colour().c_str(), worstSquare->behind.colour().c_str(), kReadableContrast,
                          faint, judged);
            found.push_back({Fault::FaintText, words.text, figures + where, owner, worstSquare->ink.colour(),
                             worstSquare->behind.colour()});
        }
    }
    for (auto& window : UIApplication::sharedApplication()->windows()) findRows(*window, found);
    return found;
}

}  // namespace yv::tour
