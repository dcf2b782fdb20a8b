#include "platform/graphics/TextLayout.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "platform/foundation/Text.h"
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

std::atomic<uint64_t> layoutsMade{0};

// Call with FontSystem::lock() held. The caller owns the result.
PangoLayout* makeLayout(const std::vector<Span>& spans, const UIFontRef& baseFont, const Params& p) {
    ++layoutsMade;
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
    // The glyphs' ink, from the line's origin (drawX, baseline), in points.
    double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    std::string text;  // as shown, "…" included
};

// A laid-out text: its lines and size. Holds a reference to each Pango layout it points into.
// Made, used and destroyed with FontSystem::lock() held.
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

double fromPangoUnits(int v) { return v / double(PANGO_SCALE); }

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
        PangoRectangle logical, own, ink;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        pango_layout_line_get_extents(line, &ink, &own);
        Line l;
        l.owner = layout;
        l.line = line;
        l.drawX = fromPangoUnits(logical.x - own.x);
        l.top = fromPangoUnits(logical.y);
        l.baseline = fromPangoUnits(pango_layout_iter_get_baseline(it));
        l.width = fromPangoUnits(logical.width);
        l.height = fromPangoUnits(logical.height);
        l.inkX = fromPangoUnits(ink.x);
        l.inkY = fromPangoUnits(ink.y);
        l.inkWidth = fromPangoUnits(ink.width);
        l.inkHeight = fromPangoUnits(ink.height);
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
                l.width = std::max(0.0, fromPangoUnits(x - own.x));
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

Params paramsFor(const yv::TextStyle& style, CGSize constraint) {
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
    return p;
}

// ---- The layout cache ----------------------------------------------------------------------
// Views draw the same texts frame after frame, and a label measures its text before drawing it
// (and its superview may measure it again): each of those used to lay the text out with Pango
// anew. A text is now laid out once per width and kept, with the lines it shows under each
// line limit, until it has not been used for a while (the least recently used text goes first
// once the cache holds too many texts or too much text: Pango's layouts take memory in
// proportion to their text, and a text view edited letter by letter makes a new one each time). Everything a layout
// depends on is in its key, so a change of text, font, colour, width or option finds (or makes) another entry: nothing
// needs invalidating.

struct FontKey {
    std::string name;
    double size = 0;
    bool bold = false;
    bool operator==(const FontKey&) const = default;
};
struct RunKey {
    std::string text;
    FontKey font;
    double rgba[4] = {0, 0, 0, 0};
    bool operator==(const RunKey& o) const {
        return text == o.text && font == o.font && std::equal(rgba, rgba + 4, o.rgba);
    }
};
// Everything the full layout (before a line limit) depends on.
struct LayoutKey {
    std::vector<RunKey> runs;
    FontKey baseFont;
    double width = -1, spacing = 0;
    int wrap = 0, alignment = 0, lineBreakMode = 0;
    bool justify = false;
    bool operator==(const LayoutKey&) const = default;
};

FontKey fontKey(const UIFontRef& f) { return {f->fontName(), f->pointSize(), f->isBold()}; }

// A lookup compares the stored keys with the caller's own runs and style through a probe:
// finding a text that is laid out already (every frame, for every label) copies none of its
// strings and allocates nothing. The probe hashes and compares exactly as the key it stands for.
struct LayoutProbe {
    const yv::AttributedText& runs;
    const UIFont& baseFont;
    UIColor baseColor;
    const Params& params;
    int lineBreakMode = 0;
};

size_t mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }
size_t hashOf(double d) { return std::hash<double>{}(d); }
size_t fontHash(const std::string& name, double size, bool bold) {
    return mix(mix(std::hash<std::string>{}(name), hashOf(size)), bold);
}
size_t hashOf(const FontKey& f) { return fontHash(f.name, f.size, f.bold); }
size_t hashOf(const UIFont& f) { return fontHash(f.fontName(), f.pointSize(), f.isBold()); }
bool sameFont(const FontKey& k, const UIFont& f) {
    return k.size == f.pointSize() && k.bold == f.isBold() && k.name == f.fontName();
}

size_t headHash(size_t baseFont, double width, double spacing, int wrap, int alignment, int lineBreakMode,
                bool justify) {
    size_t h = mix(mix(baseFont, hashOf(width)), hashOf(spacing));
    return mix(
        mix(mix(mix(h, static_cast<size_t>(wrap)), static_cast<size_t>(alignment)), static_cast<size_t>(lineBreakMode)),
        justify);
}
size_t withRun(size_t h, const std::string& text, size_t font, const double (&rgba)[4]) {
    h = mix(mix(h, std::hash<std::string>{}(text)), font);
    for (double c : rgba) h = mix(h, hashOf(c));
    return h;
}

// The colour a run of the probe is drawn in, as its key stores it.
void rgbaOf(const yv::TextRun& r, const UIColor& baseColor, double (&out)[4]) {
    const UIColor& c = r.color ? *r.color : baseColor;
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
    out[3] = c.alpha;
}

struct LayoutKeyHash {
    using is_transparent = void;
    size_t operator()(const LayoutKey& k) const {
        size_t h = headHash(hashOf(k.baseFont), k.width, k.spacing, k.wrap, k.alignment, k.lineBreakMode, k.justify);
        for (const auto& r : k.runs) h = withRun(h, r.text, hashOf(r.font), r.rgba);
        return h;
    }
    size_t operator()(const LayoutProbe& q) const {
        const Params& p = q.params;
        size_t h = headHash(hashOf(q.baseFont), p.width, p.spacing, p.wrap, p.alignment, q.lineBreakMode, p.justify);
        for (const auto& r : q.runs) {
            if (r.text.empty()) continue;
            double rgba[4];
            rgbaOf(r, q.baseColor, rgba);
            h = withRun(h, r.text, hashOf(r.font ? *r.font : q.baseFont), rgba);
        }
        return h;
    }
};

struct LayoutKeyEqual {
    using is_transparent = void;
    bool operator()(const LayoutKey& a, const LayoutKey& b) const { return a == b; }
    bool operator()(const LayoutProbe& q, const LayoutKey& k) const { return (*this)(k, q); }
    bool operator()(const LayoutKey& k, const LayoutProbe& q) const {
        const Params& p = q.params;
        if (k.width != p.width || k.spacing != p.spacing || k.wrap != p.wrap || k.alignment != p.alignment ||
            k.lineBreakMode != q.lineBreakMode || k.justify != p.justify || !sameFont(k.baseFont, q.baseFont))
            return false;
        size_t i = 0;
        for (const auto& r : q.runs) {
            if (r.text.empty()) continue;
            if (i == k.runs.size()) return false;
            const RunKey& rk = k.runs[i++];
            double rgba[4];
            rgbaOf(r, q.baseColor, rgba);
            if (!std::equal(rgba, rgba + 4, rk.rgba) || rk.text != r.text ||
                !sameFont(rk.font, r.font ? *r.font : q.baseFont))
                return false;
        }
        return i == k.runs.size();
    }
};

LayoutKey keyFor(const yv::AttributedText& runs, const yv::TextStyle& style, const UIFontRef& baseFont,
                 const Params& p) {
    const UIColor baseColor = style.color ? *style.color : UIColor(0, 0, 0, 1);
    LayoutKey k;
    for (const auto& r : runs) {
        if (r.text.empty()) continue;
        const UIColor c = r.color ? *r.color : baseColor;
        k.runs.push_back({r.text, fontKey(r.font ? r.font : baseFont), {c.red, c.green, c.blue, c.alpha}});
    }
    k.baseFont = fontKey(baseFont);
    k.width = p.width;
    k.spacing = p.spacing;
    k.wrap = p.wrap;
    k.alignment = p.alignment;
    k.lineBreakMode = static_cast<int>(style.lineBreakMode);
    k.justify = p.justify;
    return k;
}

// A text laid out at a width without a line limit, and what it shows under each limit.
struct Full {
    std::vector<Span> spans;
    UIFontRef baseFont;
    Params params;
    std::shared_ptr<Laid> all;                           // every line
    std::map<size_t, std::shared_ptr<const Laid>> kept;  // by the number of lines shown
};

class LayoutCache {
public:
    static constexpr size_t kCapacity = 512;           // texts; a screen shows far fewer
    static constexpr size_t kTextBudget = 512 * 1024;  // bytes of text

    // The entry for the text, made when there is none (unless `make` is false: then null).
    // Call with FontSystem::lock() held.
    Full* find(const yv::AttributedText& runs, const yv::TextStyle& style, const UIFontRef& baseFont, const Params& p,
               bool make = true) {
        const LayoutProbe probe{runs, *baseFont, style.color ? *style.color : UIColor(0, 0, 0, 1), p,
                                static_cast<int>(style.lineBreakMode)};
        if (auto it = index_.find(probe); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);  // now the most recently used
            return &it->second->second;
        }
        if (!make) return nullptr;
        LayoutKey key = keyFor(runs, style, baseFont, p);
        size_t bytes = textBytes(key);
        while (!order_.empty() && (index_.size() >= kCapacity || textBytes_ + bytes > kTextBudget)) {
            textBytes_ -= textBytes(order_.back().first);
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        textBytes_ += bytes;
        order_.emplace_front(key, Full{});
        index_.emplace(std::move(key), order_.begin());
        Full& full = order_.front().second;
        full.spans = resolve(runs, style);
        full.baseFont = baseFont;
        full.params = p;
        full.all = std::make_shared<Laid>();
        if (!full.spans.empty()) {
            PangoLayout* layout = makeLayout(full.spans, baseFont, p);
            full.all->layouts.push_back(layout);
            full.all->lines = linesOf(layout);
        }
        for (const auto& l : full.all->lines) {
            full.all->width = std::max(full.all->width, l.width);
            full.all->height = std::max(full.all->height, l.top + l.height);
        }
        return &full;
    }

    void clear() {
        index_.clear();
        order_.clear();
        textBytes_ = 0;
    }

private:
    static size_t textBytes(const LayoutKey& k) {
        size_t n = 0;
        for (const auto& r : k.runs) n += r.text.size();
        return n;
    }
    size_t textBytes_ = 0;
    using Entry = std::pair<LayoutKey, Full>;
    std::list<Entry> order_;
    std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash, LayoutKeyEqual> index_;
};

LayoutCache& cache() {
    static auto* c = new LayoutCache();  // never destroyed: Pango objects must not outlive the font system
    return *c;
}

// The lines of `full` shown under a limit of `keep` lines, the last one cut as the mode says.
std::shared_ptr<Laid> limitedTo(Full& full, size_t keep, NSLineBreakMode mode) {
    auto laid = std::make_shared<Laid>();
    auto all = full.all->lines;
    for (auto* l : full.all->layouts) laid->layouts.push_back(static_cast<PangoLayout*>(g_object_ref(l)));
    if (keep < all.size()) {
        if (mode != NSLineBreakMode::ByWordWrapping && mode != NSLineBreakMode::ByCharWrapping) {
            Line& k = all[keep - 1];
            Line replaced =
                lastLine(*laid, full.spans, full.baseFont, full.params, static_cast<size_t>(k.line->start_index), mode);
            replaced.baseline = k.top + (replaced.baseline - replaced.top);
            replaced.top = k.top;
            k = std::move(replaced);
        }
        all.resize(keep);
    }
    for (const auto& l : all) {
        laid->width = std::max(laid->width, l.width);
        laid->height = std::max(laid->height, l.top + l.height);
    }
    laid->lines = std::move(all);
    return laid;
}

// How many lines of `all` the style's line limit and the constraint's height let show.
size_t linesShown(const std::vector<Line>& all, const yv::TextStyle& style, CGSize constraint) {
    size_t keep = all.size();
    if (style.numberOfLines > 0) keep = std::min(keep, static_cast<size_t>(style.numberOfLines));
    if (limited(constraint.height)) {
        size_t fit = 0;
        while (fit < all.size() && all[fit].top + all[fit].height <= constraint.height + 0.01) ++fit;
        keep = std::min(keep, std::max<size_t>(fit, 1));
    }
    return keep;
}

std::shared_ptr<const Laid> shown(Full& full, size_t keep, NSLineBreakMode mode) {
    auto& slot = full.kept[keep];
    if (!slot) slot = limitedTo(full, keep, mode);
    return slot;
}

// The text laid out within the constraint. Call with FontSystem::lock() held, and drop the
// result before releasing it.
std::shared_ptr<const Laid> layOut(const yv::AttributedText& runs, const yv::TextStyle& style, CGSize constraint) {
    UIFontRef baseFont = style.font ? style.font : UIFont::systemFontOfSize(17);
    const Params p = paramsFor(style, constraint);
    // A left-aligned text measured without a width (a one-line label's size) and then drawn at a
    // width it fits in entirely lays out the same: nothing wraps or is cut, and left alignment
    // places the lines alike. Reuse that layout rather than making a second one.
    if (p.width >= 0 && p.alignment == PANGO_ALIGN_LEFT && !p.justify) {
        Params natural = p;
        natural.width = -1;
        if (Full* n = cache().find(runs, style, baseFont, natural, false)) {
            const auto& all = n->all->lines;
            if (all.empty()) return n->all;
            size_t keep = linesShown(all, style, constraint);
            if (keep == all.size() && std::lround(n->all->width * PANGO_SCALE) <= std::lround(p.width * PANGO_SCALE))
                return shown(*n, keep, style.lineBreakMode);
        }
    }
    Full& full = *cache().find(runs, style, baseFont, p);
    const auto& all = full.all->lines;
    if (all.empty()) return full.all;
    return shown(full, linesShown(all, style, constraint), style.lineBreakMode);
}

yv::AttributedText plain(const std::string& text) { return {yv::TextRun{text, nullptr, nullptr}}; }

CGSize roundedUp(CGSize s) { return {std::ceil(s.width - 1e-6), std::ceil(s.height - 1e-6)}; }

// Editing lays a text out with every line shown: the width of the constraint, no height.
yv::TextStyle editingStyle(const yv::TextStyle& style) {
    yv::TextStyle s = style;
    s.numberOfLines = 0;
    return s;
}

// The line a caret at byte `b` sits on: the last that starts at or before it, so that the end
// of a wrapped line is the start of the next one.
size_t lineOfByte(const std::vector<Line>& lines, int b) {
    size_t pick = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].line->start_index <= b) pick = i;
    return pick;
}

// Where an empty text's caret goes: a line of one blank, its start moved by the alignment.
CGRect emptyCaret(const yv::TextStyle& style, CGSize constraint) {
    auto laid = layOut(plain(" "), editingStyle(style), {0, 0});
    const double height = laid->lines.empty() ? 0 : laid->lines.front().height;
    double x = 0;
    if (limited(constraint.width)) {
        if (style.alignment == NSTextAlignment::Center) x = constraint.width / 2;
        if (style.alignment == NSTextAlignment::Right) x = constraint.width;
    }
    return {{x, 0}, {0, height}};
}
}  // namespace

namespace yv::TextLayout {
CGSize boundingSize(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(text, style, constraint);
    return {laid->width, laid->height};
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
    auto laid = layOut(text, style, constraint);
    std::vector<std::string> out;
    for (const auto& l : laid->lines) out.push_back(l.text);
    return out;
}

std::vector<std::string> lines(const std::string& text, const yv::TextStyle& style, double width) {
    return lines(plain(text), style, CGSize{width, 0});
}

CGRect caretRect(const std::string& text, const yv::TextStyle& style, CGSize constraint, uint64_t index) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(plain(text), editingStyle(style), {constraint.width, 0});
    if (laid->lines.empty()) return emptyCaret(style, constraint);
    const Line& first = laid->lines.front();
    const char* shown = pango_layout_get_text(first.owner);
    const int b = static_cast<int>(yv::Text::utf16IndexToByteOffset(shown, static_cast<size_t>(index)));
    const Line& l = laid->lines[lineOfByte(laid->lines, b)];
    int x = 0;
    pango_layout_line_index_to_x(l.line, std::min(b, l.line->start_index + l.line->length), FALSE, &x);
    return {{l.drawX + fromPangoUnits(x), l.top}, {0, l.height}};
}

uint64_t indexAtPoint(const std::string& text, const yv::TextStyle& style, CGSize constraint, CGPoint point) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(plain(text), editingStyle(style), {constraint.width, 0});
    if (laid->lines.empty()) return 0;
    size_t i = 0;
    while (i + 1 < laid->lines.size() && point.y >= laid->lines[i].top + laid->lines[i].height) ++i;
    const Line& l = laid->lines[i];
    const char* shown = pango_layout_get_text(l.owner);
    int index = 0, trailing = 0;
    const int x = static_cast<int>(std::lround((point.x - l.drawX) * PANGO_SCALE));
    pango_layout_line_x_to_index(l.line, x, &index, &trailing);
    const char* at = g_utf8_offset_to_pointer(shown + index, trailing);
    int b = static_cast<int>(at - shown);
    // Past the end of a wrapped line the caret stays on it, before the blank it wrapped at when
    // there is one (the next line starts where this one ends).
    const int end = l.line->start_index + l.line->length;
    if (b > end) b = end;
    return yv::Text::byteOffsetToUTF16Index(shown, static_cast<size_t>(b));
}

std::vector<CGRect> rangeRects(const std::string& text, const yv::TextStyle& style, CGSize constraint, NSRange range) {
    std::vector<CGRect> out;
    if (range.length == 0) return out;
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(plain(text), editingStyle(style), {constraint.width, 0});
    if (laid->lines.empty()) return out;
    const char* shown = pango_layout_get_text(laid->lines.front().owner);
    const int from = static_cast<int>(yv::Text::utf16IndexToByteOffset(shown, static_cast<size_t>(range.location)));
    const int to = static_cast<int>(yv::Text::utf16IndexToByteOffset(shown, static_cast<size_t>(NSMaxRange(range))));
    for (const Line& l : laid->lines) {
        const int start = std::max(from, l.line->start_index), end = std::min(to, l.line->start_index + l.line->length);
        if (start >= end) continue;
        int* ranges = nullptr;
        int n = 0;
        pango_layout_line_get_x_ranges(l.line, start, end, &ranges, &n);
        // The ranges are from the layout's left edge, where the text's rectangle starts.
        for (int k = 0; k < n; ++k) {
            const double x0 = fromPangoUnits(ranges[2 * k]), x1 = fromPangoUnits(ranges[2 * k + 1]);
            if (x1 > x0) out.push_back({{x0, l.top}, {x1 - x0, l.height}});
        }
        g_free(ranges);
    }
    return out;
}

uint64_t layoutsMade() { return ::layoutsMade.load(); }

void clearCache() {
    std::lock_guard lk(yv::FontSystem::lock());
    cache().clear();
}

std::string fontFile() { return yv::FontSystem::fontFile(); }
std::string fontConfiguration() { return yv::FontSystem::configText(); }

void prepareInBackground() { yv::FontSystem::prepareInBackground(); }
}  // namespace yv::TextLayout

namespace yv::TextDrawing {
void draw(cairo_t* cr, const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    if (!cr) return;
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(text, style, r.size);
    if (laid->lines.empty()) return;
    cairo_save(cr);
    if (style.lineBreakMode == NSLineBreakMode::ByClipping && limited(r.size.width)) {
        cairo_rectangle(cr, r.origin.x, r.origin.y - 1e4, r.size.width, 2e4);
        cairo_clip(cr);
    }
    for (const auto& l : laid->lines) {
        cairo_move_to(cr, r.origin.x + l.drawX, r.origin.y + l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
    }
    cairo_restore(cr);
}

CGRect inkBounds(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = layOut(text, style, r.size);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const auto& l : laid->lines) {
        if (l.inkWidth <= 0 || l.inkHeight <= 0) continue;
        const double ox = r.origin.x + l.drawX + l.inkX, oy = r.origin.y + l.baseline + l.inkY;
        if (!any) {
            x0 = ox, y0 = oy, x1 = ox + l.inkWidth, y1 = oy + l.inkHeight;
            any = true;
        } else {
            x0 = std::min(x0, ox), y0 = std::min(y0, oy);
            x1 = std::max(x1, ox + l.inkWidth), y1 = std::max(y1, oy + l.inkHeight);
        }
    }
    if (!any) return CGRectNull;
    if (style.lineBreakMode == NSLineBreakMode::ByClipping && limited(r.size.width)) {
        x0 = std::max(x0, r.origin.x);
        x1 = std::min(x1, r.origin.x + r.size.width);
        if (x1 <= x0) return CGRectNull;
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
}  // namespace yv::TextDrawing
