#include "platform/graphics/TextLayout.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/FontSystem.h"
#include "platform/graphics/TextDrawing.h"

namespace {
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …
constexpr double kUnlimited = 1e7;

// A run with its font and colour resolved against the style.
struct Span {
    std::string text;
    UIFontRef font;
    UIColor color;
};

bool limited(double v) { return std::isfinite(v) && v > 0 && v < kUnlimited; }

std::string validUTF8(const std::string& s) {
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

std::vector<Span> resolve(const yv::AttributedText& runs, const yv::TextStyle& style) {
    UIFontRef baseFont = style.font ? style.font : UIFont::systemFontOfSize(17);
    UIColor baseColor = style.color ? *style.color : UIColor(0, 0, 0, 1);
    std::vector<Span> spans;
    for (const auto& r : runs) {
        if (r.text.empty()) continue;
        spans.push_back({validUTF8(r.text), r.font ? r.font : baseFont, r.color ? *r.color : baseColor});
    }
    return spans;
}

std::string joined(const std::vector<Span>& spans) {
    std::string s;
    for (const auto& sp : spans) s += sp.text;
    return s;
}

// The spans covering bytes [from, to) of the joined text.
std::vector<Span> slice(const std::vector<Span>& spans, size_t from, size_t to) {
    std::vector<Span> out;
    size_t pos = 0;
    for (const auto& sp : spans) {
        size_t a = std::max(from, pos), b = std::min(to, pos + sp.text.size());
        if (a < b) out.push_back({sp.text.substr(a - pos, b - a), sp.font, sp.color});
        pos += sp.text.size();
    }
    return out;
}

struct Params {
    double width = -1;  // points; negative = unlimited
    PangoWrapMode wrap = PANGO_WRAP_WORD_CHAR;
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    bool justify = false;
    double spacing = 0;
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
};

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// Call with FontSystem::lock() held. The caller owns the result.
PangoLayout* makeLayout(const std::vector<Span>& spans, const UIFontRef& baseFont, const Params& p) {
    PangoLayout* layout = pango_layout_new(yv::FontSystem::context());
    std::string text = joined(spans);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    PangoFontDescription* base = yv::FontSystem::describe(baseFont.get());
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    guint pos = 0;
    for (const auto& sp : spans) {
        guint end = pos + static_cast<guint>(sp.text.size());
        PangoFontDescription* d = yv::FontSystem::describe(sp.font.get());
        PangoAttribute* a = pango_attr_font_desc_new(d);
        pango_font_description_free(d);
        a->start_index = pos;
        a->end_index = end;
        pango_attr_list_insert(attrs, a);
        a = pango_attr_foreground_new(channel(sp.color.red), channel(sp.color.green), channel(sp.color.blue));
        a->start_index = pos;
        a->end_index = end;
        pango_attr_list_insert(attrs, a);
        a = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(sp.color.alpha)));
        a->start_index = pos;
        a->end_index = end;
        pango_attr_list_insert(attrs, a);
        pos = end;
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    if (p.width >= 0) pango_layout_set_width(layout, static_cast<int>(std::lround(p.width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, p.wrap);
    pango_layout_set_alignment(layout, p.alignment);
    pango_layout_set_justify(layout, p.justify);
    pango_layout_set_spacing(layout, static_cast<int>(std::lround(p.spacing * PANGO_SCALE)));
    if (p.ellipsize != PANGO_ELLIPSIZE_NONE && p.width >= 0) pango_layout_set_ellipsize(layout, p.ellipsize);
    return layout;
}

struct Line {
    PangoLayout* owner = nullptr;
    PangoLayoutLine* line = nullptr;
    double drawX = 0;  // where the line's origin goes, from the text's left edge
    double top = 0;    // top of the line's logical box
    double baseline = 0;
    double width = 0;  // logical width
    double height = 0;
    std::string text;  // as shown, "…" included
};

// A laid-out text: its lines and size. Holds the Pango objects it points into.
struct Laid {
    std::vector<PangoLayout*> layouts;
    std::vector<Line> lines;
    double width = 0, height = 0;

    Laid() = default;
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    ~Laid() {
        for (auto* l : layouts) g_object_unref(l);
    }
};

double units(int v) { return v / double(PANGO_SCALE); }

// The text a line shows: its characters, with Pango's ellipsis run as "…".
std::string shownText(PangoLayout* layout, PangoLayoutLine* line) {
    const char* text = pango_layout_get_text(layout);
    std::string out;
    bool anyRun = false;
    for (GSList* r = line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        anyRun = true;
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
            out += kEllipsis;
        else
            out.append(text + run->item->offset, static_cast<size_t>(run->item->length));
    }
    if (!anyRun) out.assign(text + line->start_index, static_cast<size_t>(line->length));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<Line> linesOf(PangoLayout* layout) {
    std::vector<Line> out;
    const char* text = pango_layout_get_text(layout);
    const int textLength = static_cast<int>(std::strlen(text));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical, own;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        pango_layout_line_get_extents(line, nullptr, &own);
        Line l;
        l.owner = layout;
        l.line = line;
        l.drawX = units(logical.x - own.x);
        l.top = units(logical.y);
        l.baseline = units(pango_layout_iter_get_baseline(it));
        l.width = units(logical.width);
        l.height = units(logical.height);
        l.text = shownText(layout, line);
        // A line that wraps does not count the blanks it ends with, as the platform measured.
        int end = line->start_index + line->length;
        bool wraps = end < textLength && text[end] != '\n' && text[end] != '\r' && !pango_layout_is_ellipsized(layout);
        if (wraps) {
            int blank = end;
            while (blank > line->start_index && isBlank(text[blank - 1])) --blank;
            if (blank < end) {
                int x = 0;
                pango_layout_line_index_to_x(line, blank, FALSE, &x);
                l.width = std::max(0.0, units(x - own.x));
                while (!l.text.empty() && isBlank(l.text.back())) l.text.pop_back();
            }
        }
        out.push_back(std::move(l));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

// The single line that replaces line `k` when text is left over. Call with the lock held.
Line lastLine(Laid& laid, const std::vector<Span>& spans, const UIFontRef& baseFont, Params p, size_t start,
              NSLineBreakMode mode) {
    std::string text = joined(spans);
    size_t paraEnd = text.find_first_of("\r\n", start);
    if (paraEnd == std::string::npos) paraEnd = text.size();
    p.wrap = PANGO_WRAP_WORD_CHAR;
    PangoLayout* layout = nullptr;
    switch (mode) {
        case NSLineBreakMode::ByClipping: {
            Params one = p;
            one.width = -1;
            layout = makeLayout(slice(spans, start, paraEnd), baseFont, one);
            break;
        }
        case NSLineBreakMode::ByTruncatingHead:
        case NSLineBreakMode::ByTruncatingMiddle: {
            auto rest = slice(spans, start, text.size());
            for (auto& sp : rest)
                std::replace_if(
                    sp.text.begin(), sp.text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            p.ellipsize = mode == NSLineBreakMode::ByTruncatingHead ? PANGO_ELLIPSIZE_START : PANGO_ELLIPSIZE_MIDDLE;
            layout = makeLayout(rest, baseFont, p);
            break;
        }
        default: {  // tail
            auto para = slice(spans, start, paraEnd);
            p.ellipsize = PANGO_ELLIPSIZE_END;
            layout = makeLayout(para, baseFont, p);
            if (!pango_layout_is_ellipsized(layout)) {
                // The paragraph fits but more text follows: say so.
                g_object_unref(layout);
                if (para.empty()) para.push_back({"", baseFont, spans.empty() ? UIColor() : spans.back().color});
                para.back().text += kEllipsis;
                layout = makeLayout(para, baseFont, p);
            }
            break;
        }
    }
    laid.layouts.push_back(layout);
    Line l = linesOf(layout).front();
    if (mode == NSLineBreakMode::ByClipping && p.width >= 0) l.width = std::min(l.width, p.width);
    return l;
}

// Call with FontSystem::lock() held.
void layOut(Laid& laid, const yv::AttributedText& runs, const yv::TextStyle& style, CGSize constraint) {
    auto spans = resolve(runs, style);
    if (spans.empty()) return;
    UIFontRef baseFont = style.font ? style.font : UIFont::systemFontOfSize(17);

    Params p;
    p.width = limited(constraint.width) ? constraint.width : -1;
    p.wrap = style.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
    switch (style.alignment) {
        case NSTextAlignment::Center:
            p.alignment = PANGO_ALIGN_CENTER;
            break;
        case NSTextAlignment::Right:
            p.alignment = PANGO_ALIGN_RIGHT;
            break;
        case NSTextAlignment::Justified:
            p.justify = true;
            break;
        default:
            break;
    }
    p.spacing = std::max(0.0, style.lineSpacing);

    PangoLayout* full = makeLayout(spans, baseFont, p);
    laid.layouts.push_back(full);
    auto all = linesOf(full);

    size_t keep = all.size();
    if (style.numberOfLines > 0) keep = std::min(keep, static_cast<size_t>(style.numberOfLines));
    if (limited(constraint.height)) {
        size_t fit = 0;
        while (fit < all.size() && all[fit].top + all[fit].height <= constraint.height + 0.01) ++fit;
        keep = std::min(keep, std::max<size_t>(fit, 1));
    }

    if (keep < all.size()) {
        auto mode = style.lineBreakMode;
        if (mode != NSLineBreakMode::ByWordWrapping && mode != NSLineBreakMode::ByCharWrapping) {
            Line& k = all[keep - 1];
            Line replaced = lastLine(laid, spans, baseFont, p, static_cast<size_t>(k.line->start_index), mode);
            replaced.baseline = k.top + (replaced.baseline - replaced.top);
            replaced.top = k.top;
            k = std::move(replaced);
        }
        all.resize(keep);
    }

    for (const auto& l : all) {
        laid.width = std::max(laid.width, l.width);
        laid.height = std::max(laid.height, l.top + l.height);
    }
    laid.lines = std::move(all);
}

yv::AttributedText plain(const std::string& text) { return {yv::TextRun{text, nullptr, nullptr}}; }

CGSize roundedUp(CGSize s) { return {std::ceil(s.width - 1e-6), std::ceil(s.height - 1e-6)}; }
}  // namespace

namespace yv::TextLayout {
CGSize boundingSize(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint) {
    std::lock_guard lk(yv::FontSystem::lock());
    Laid laid;
    layOut(laid, text, style, constraint);
    return {laid.width, laid.height};
}

CGSize boundingSize(const std::string& text, const yv::TextStyle& style, CGSize constraint) {
    return boundingSize(plain(text), style, constraint);
}

CGSize measure(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint) {
    return roundedUp(boundingSize(text, style, constraint));
}

CGSize measure(const std::string& text, const yv::TextStyle& style, CGSize constraint) {
    return roundedUp(boundingSize(plain(text), style, constraint));
}

std::vector<std::string> lines(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint) {
    std::lock_guard lk(yv::FontSystem::lock());
    Laid laid;
    layOut(laid, text, style, constraint);
    std::vector<std::string> out;
    for (const auto& l : laid.lines) out.push_back(l.text);
    return out;
}

std::vector<std::string> lines(const std::string& text, const yv::TextStyle& style, double width) {
    return lines(plain(text), style, CGSize{width, 0});
}

std::string fontFile() { return yv::FontSystem::fontFile(); }
std::string fontConfiguration() { return yv::FontSystem::configText(); }
}  // namespace yv::TextLayout

namespace yv::TextDrawing {
void draw(cairo_t* cr, const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    if (!cr) return;
    std::lock_guard lk(yv::FontSystem::lock());
    Laid laid;
    layOut(laid, text, style, r.size);
    if (laid.lines.empty()) return;
    cairo_save(cr);
    if (style.lineBreakMode == NSLineBreakMode::ByClipping && limited(r.size.width)) {
        cairo_rectangle(cr, r.origin.x, r.origin.y - 1e4, r.size.width, 2e4);
        cairo_clip(cr);
    }
    for (const auto& l : laid.lines) {
        cairo_move_to(cr, r.origin.x + l.drawX, r.origin.y + l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
    }
    cairo_restore(cr);
}
}  // namespace yv::TextDrawing
