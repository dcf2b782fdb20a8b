#include "platform/graphics/TextLayout.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/foundation/Text.h"
#include "platform/graphics/FontSystem.h"
#include "platform/graphics/TextDrawing.h"

namespace {
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …
constexpr double kUnlimited = 1e7;

// A list that holds its first element without allocating: most texts are one run shown on one
// line, and a text laid out anew (a row scrolling in) should cost few allocations.
template <class T>
class FirstInline {
public:
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T& operator[](size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
    const T& operator[](size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
    T& front() { return first_; }
    const T& front() const { return first_; }
    T& back() { return (*this)[n_ - 1]; }
    const T& back() const { return (*this)[n_ - 1]; }
    void push_back(T v) {
        if (n_ == 0)
            first_ = std::move(v);
        else
            rest_.push_back(std::move(v));
        ++n_;
    }
    // Keeps the first `n` elements (n no more than the size).
    void shrinkTo(size_t n) {
        if (n >= n_) return;
        rest_.resize(n > 0 ? n - 1 : 0);
        if (n == 0) first_ = T{};
        n_ = n;
    }

    template <class List, class Item>
    class Iter {
    public:
        Iter(List* list, size_t i) : list_(list), i_(i) {}
        Item& operator*() const { return (*list_)[i_]; }
        Item* operator->() const { return &(*list_)[i_]; }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iter& o) const { return i_ == o.i_; }

    private:
        List* list_;
        size_t i_;
    };
    Iter<FirstInline, T> begin() { return {this, 0}; }
    Iter<FirstInline, T> end() { return {this, n_}; }
    Iter<const FirstInline, const T> begin() const { return {this, 0}; }
    Iter<const FirstInline, const T> end() const { return {this, n_}; }

private:
    T first_{};
    std::vector<T> rest_;
    size_t n_ = 0;
};

// A run with its font and colour resolved against the style.
struct Span {
    std::string text;
    UIFontRef font;
    UIColor color;
};
using Spans = FirstInline<Span>;

bool limited(double v) { return std::isfinite(v) && v > 0 && v < kUnlimited; }

bool isValidUTF8(const std::string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

std::string validUTF8(const std::string& s) {
    if (isValidUTF8(s)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

// The runs that show something, with their fonts and colours resolved against the style and
// their texts as given.
Spans resolve(const yv::AttributedText& runs, const yv::TextStyle& style) {
    UIFontRef baseFont = style.font ? style.font : UIFont::systemFontOfSize(17);
    UIColor baseColor = style.color ? *style.color : UIColor(0, 0, 0, 1);
    Spans spans;
    for (const auto& r : runs) {
        if (r.text.empty()) continue;
        spans.push_back({r.text, r.font ? r.font : baseFont, r.color ? *r.color : baseColor});
    }
    return spans;
}

// The spans with malformed UTF-8 replaced (as Pango is given them), or none when every text is
// well formed: then the spans themselves are what is laid out.
std::vector<Span> repaired(const Spans& spans) {
    std::vector<Span> out;
    bool any = false;
    for (const auto& sp : spans) any = any || !isValidUTF8(sp.text);
    if (!any) return out;
    for (const auto& sp : spans) out.push_back({validUTF8(sp.text), sp.font, sp.color});
    return out;
}

template <class List>
std::string joined(const List& spans) {
    std::string s;
    for (const auto& sp : spans) s += sp.text;
    return s;
}

// The spans covering bytes [from, to) of the joined text.
template <class List>
std::vector<Span> slice(const List& spans, size_t from, size_t to) {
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
template <class List>
PangoLayout* makeLayout(const List& spans, const UIFontRef& baseFont, const Params& p) {
    ++layoutsMade;
    PangoLayout* layout = pango_layout_new(yv::FontSystem::context());
    if (spans.size() == 1) {
        const std::string& text = spans.front().text;  // Pango copies it: no joined copy for one run
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    } else {
        std::string text = joined(spans);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    }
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
    // The line wraps after blanks, which its text (textOf) leaves out.
    bool endsInWrappedBlanks = false;
};
using Lines = FirstInline<Line>;

// A laid-out text: its lines and size. Holds a reference to each Pango layout it points into,
// given up with FontSystem::lock() held. Made and read with the lock held; whoever keeps one may
// drop it on any thread.
struct Laid final : yv::LaidText {
    FirstInline<PangoLayout*> layouts;
    Lines lines;
    double width = 0, height = 0;

    Laid() = default;
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    ~Laid() {
        if (layouts.empty()) return;
        std::lock_guard lk(yv::FontSystem::lock());
        for (auto* l : layouts) g_object_unref(l);
    }
};

const Laid& laidOf(const yv::LaidText& text) { return static_cast<const Laid&>(text); }

double fromPangoUnits(int v) { return v / double(PANGO_SCALE); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text a line shows: its characters, with Pango's ellipsis run as "…", without the line
// feed that ends it or the blanks it wraps after.
std::string textOf(const Line& l) {
    const char* text = pango_layout_get_text(l.owner);
    std::string out;
    bool anyRun = false;
    for (GSList* r = l.line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        anyRun = true;
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
            out += kEllipsis;
        else
            out.append(text + run->item->offset, static_cast<size_t>(run->item->length));
    }
    if (!anyRun) out.assign(text + l.line->start_index, static_cast<size_t>(l.line->length));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (l.endsInWrappedBlanks)
        while (!out.empty() && isBlank(out.back())) out.pop_back();
    return out;
}

Lines linesOf(PangoLayout* layout) {
    Lines out;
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
                l.endsInWrappedBlanks = true;
            }
        }
        out.push_back(std::move(l));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

// Pango shortens a line with "…" when the text it leaves out begins with a narrow character, but
// with "..." when it begins with a wide one (it asks for the CJK ellipsis, which the bundled font
// lacks, and falls back to three full stops): one list showed both. The line Pango shortened is
// laid out again as the text it kept with one "…" where it cut, a character shorter where the
// "…" needs more room than the "..." did. Null when the line is not shortened (or cannot be
// laid out so on one line). Call with the lock held; the caller owns the result.
template <class List>
PangoLayout* withUniformEllipsis(PangoLayout* shortened, const List& spans, const UIFontRef& baseFont, Params p) {
    if (!pango_layout_is_ellipsized(shortened)) return nullptr;
    PangoLayoutLine* line = pango_layout_get_line_readonly(shortened, 0);
    if (!line) return nullptr;
    const std::string text = joined(spans);
    size_t before = 0, after = text.size();
    bool ellipsis = false, anyAfter = false;
    for (GSList* r = line->runs; r; r = r->next) {
        const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
        if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
            ellipsis = true;
        } else if (!ellipsis) {
            before = std::max(before, static_cast<size_t>(item->offset + item->length));
        } else {
            after = anyAfter ? std::min(after, static_cast<size_t>(item->offset)) : static_cast<size_t>(item->offset);
            anyAfter = true;
        }
    }
    if (!ellipsis || before > after || after > text.size()) return nullptr;
    // The "…" takes the font and colour of the first character left out.
    const auto at = slice(spans, before, std::min(text.size(), before + 1));
    const Span& style = !at.empty() ? at.front() : spans.back();
    p.ellipsize = PANGO_ELLIPSIZE_NONE;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<Span> kept = slice(spans, 0, before);
        kept.push_back({kEllipsis, style.font, style.color});
        for (auto& sp : slice(spans, after, text.size())) kept.push_back(std::move(sp));
        PangoLayout* layout = makeLayout(kept, baseFont, p);
        if (pango_layout_get_line_count(layout) == 1) return layout;
        g_object_unref(layout);
        // A character less: the last one kept before the cut, else the first one after it.
        if (before > 0)
            before = static_cast<size_t>(g_utf8_find_prev_char(text.c_str(), text.c_str() + before) - text.c_str());
        else if (after < text.size())
            after = static_cast<size_t>(g_utf8_find_next_char(text.c_str() + after, nullptr) - text.c_str());
        else
            break;
    }
    return nullptr;
}

// The single line that replaces line `k` when text is left over. Call with the lock held.
template <class List>
Line lastLine(Laid& laid, const List& spans, const UIFontRef& baseFont, Params p, size_t start, NSLineBreakMode mode) {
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
            if (PangoLayout* uniform = withUniformEllipsis(layout, rest, baseFont, p)) {
                g_object_unref(layout);
                layout = uniform;
            }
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
            } else if (PangoLayout* uniform = withUniformEllipsis(layout, para, baseFont, p)) {
                g_object_unref(layout);
                layout = uniform;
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
// proportion to their text, and a text view edited letter by letter makes a new one each time).
// Everything a layout depends on is in its key, so a change of text, font, colour, width or
// option finds (or makes) another entry: nothing needs invalidating. A laid-out text handed out
// stays valid for whoever keeps it (a label keeps its own) after its entry leaves the cache.
//
// A text laid out anew (a row scrolling in) costs its entry, the entry's place in the index and
// a copy of its text; a text of one run shown on one line, no more.

// A text laid out at a width without a line limit, what it shows under each limit, and the key
// it is found by: the spans (texts as given, fonts and colours resolved), the base font, the
// layout's parameters and the line break mode.
struct LayoutEntry {
    Spans spans;
    std::vector<Span> repairedSpans;  // the spans as Pango has them, when some text was malformed
    UIFontRef baseFont;
    Params params;
    int lineBreakMode = 0;
    size_t hash = 0;
    size_t textBytes = 0;
    Laid all;                                            // every line
    std::map<size_t, std::shared_ptr<const Laid>> kept;  // fewer lines, by how many are shown
    // Least recently used order: the newest entry first.
    LayoutEntry* newer = nullptr;
    LayoutEntry* older = nullptr;

    template <class Fn>
    decltype(auto) withLaidOutSpans(Fn&& fn) const {
        return repairedSpans.empty() ? fn(spans) : fn(repairedSpans);
    }
};

// A lookup compares the stored entries with the caller's own runs and style through a probe:
// finding a text that is laid out already copies none of its strings and allocates nothing. The
// probe hashes and compares exactly as the entry it stands for.
struct LayoutProbe {
    const yv::AttributedText& runs;
    const UIFont& baseFont;
    UIColor baseColor;
    const Params& params;
    int lineBreakMode = 0;
};

size_t mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }
size_t hashOf(double d) { return std::hash<double>{}(d); }
size_t hashOf(const UIFont& f) {
    return mix(mix(std::hash<std::string>{}(f.fontName()), hashOf(f.pointSize())), f.isBold());
}
size_t headHash(const UIFont& baseFont, const Params& p, int lineBreakMode) {
    size_t h = mix(mix(hashOf(baseFont), hashOf(p.width)), hashOf(p.spacing));
    return mix(mix(mix(mix(h, static_cast<size_t>(p.wrap)), static_cast<size_t>(p.alignment)),
                   static_cast<size_t>(lineBreakMode)),
               p.justify);
}
size_t withRun(size_t h, const std::string& text, const UIFont& font, const UIColor& c) {
    h = mix(mix(h, std::hash<std::string>{}(text)), hashOf(font));
    for (double v : {c.red, c.green, c.blue, c.alpha}) h = mix(h, hashOf(v));
    return h;
}
bool sameColor(const UIColor& a, const UIColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
bool sameParams(const Params& a, const Params& b) {
    return a.width == b.width && a.spacing == b.spacing && a.wrap == b.wrap && a.alignment == b.alignment &&
           a.justify == b.justify;
}

size_t hashOf(const LayoutProbe& q) {
    size_t h = headHash(q.baseFont, q.params, q.lineBreakMode);
    for (const auto& r : q.runs) {
        if (r.text.empty()) continue;
        h = withRun(h, r.text, r.font ? *r.font : q.baseFont, r.color ? *r.color : q.baseColor);
    }
    return h;
}

size_t hashOf(const LayoutEntry& e) {
    size_t h = headHash(*e.baseFont, e.params, e.lineBreakMode);
    for (const auto& sp : e.spans) h = withRun(h, sp.text, *sp.font, sp.color);
    return h;
}

bool matches(const LayoutEntry& e, const LayoutProbe& q) {
    if (!sameParams(e.params, q.params) || e.lineBreakMode != q.lineBreakMode || !(*e.baseFont == q.baseFont))
        return false;
    size_t i = 0;
    for (const auto& r : q.runs) {
        if (r.text.empty()) continue;
        if (i == e.spans.size()) return false;
        const Span& sp = e.spans[i++];
        if (!sameColor(sp.color, r.color ? *r.color : q.baseColor) || sp.text != r.text ||
            !(*sp.font == (r.font ? *r.font : q.baseFont)))
            return false;
    }
    return i == e.spans.size();
}

// The index holds each entry once: entries, distinct by construction, compare by identity.
struct LayoutEntryHash {
    using is_transparent = void;
    size_t operator()(const std::shared_ptr<LayoutEntry>& e) const { return e->hash; }
    size_t operator()(const LayoutProbe& q) const { return hashOf(q); }
};
struct LayoutEntryEqual {
    using is_transparent = void;
    bool operator()(const std::shared_ptr<LayoutEntry>& a, const std::shared_ptr<LayoutEntry>& b) const {
        return a == b;
    }
    bool operator()(const LayoutProbe& q, const std::shared_ptr<LayoutEntry>& e) const { return matches(*e, q); }
    bool operator()(const std::shared_ptr<LayoutEntry>& e, const LayoutProbe& q) const { return matches(*e, q); }
};

class LayoutCache {
public:
    static constexpr size_t kCapacity = 512;           // texts; a screen shows far fewer
    static constexpr size_t kTextBudget = 512 * 1024;  // bytes of text

    // The entry for the text, made when there is none (unless `make` is false: then null).
    // Call with FontSystem::lock() held.
    std::shared_ptr<LayoutEntry> find(const yv::AttributedText& runs, const yv::TextStyle& style,
                                      const UIFontRef& baseFont, const Params& p, bool make = true) {
        const LayoutProbe probe{runs, *baseFont, style.color ? *style.color : UIColor(0, 0, 0, 1), p,
                                static_cast<int>(style.lineBreakMode)};
        if (auto it = index_.find(probe); it != index_.end()) {
            touch(it->get());
            return *it;
        }
        if (!make) return nullptr;
        auto entry = std::make_shared<LayoutEntry>();
        entry->spans = resolve(runs, style);
        entry->repairedSpans = repaired(entry->spans);
        entry->baseFont = baseFont;
        entry->params = p;
        entry->lineBreakMode = probe.lineBreakMode;
        entry->hash = hashOf(*entry);
        for (const auto& sp : entry->spans) entry->textBytes += sp.text.size();
        while (newest_ && (index_.size() >= kCapacity || textBytes_ + entry->textBytes > kTextBudget)) forget(oldest_);
        Laid& all = entry->all;
        if (!entry->spans.empty()) {
            PangoLayout* layout =
                entry->withLaidOutSpans([&](const auto& spans) { return makeLayout(spans, baseFont, p); });
            all.layouts.push_back(layout);
            all.lines = linesOf(layout);
        }
        for (const auto& l : all.lines) {
            all.width = std::max(all.width, l.width);
            all.height = std::max(all.height, l.top + l.height);
        }
        index_.insert(entry);
        textBytes_ += entry->textBytes;
        link(entry.get());
        return entry;
    }

    void clear() {
        index_.clear();
        newest_ = oldest_ = nullptr;
        textBytes_ = 0;
    }

private:
    void link(LayoutEntry* e) {
        e->older = newest_;
        e->newer = nullptr;
        if (newest_) newest_->newer = e;
        newest_ = e;
        if (!oldest_) oldest_ = e;
    }
    void unlink(LayoutEntry* e) {
        (e->newer ? e->newer->older : newest_) = e->older;
        (e->older ? e->older->newer : oldest_) = e->newer;
        e->newer = e->older = nullptr;
    }
    // Now the most recently used.
    void touch(LayoutEntry* e) {
        if (e == newest_) return;
        unlink(e);
        link(e);
    }
    // Out of the cache; the entry goes with it unless a laid-out text of it is still kept.
    void forget(LayoutEntry* e) {
        unlink(e);
        textBytes_ -= e->textBytes;
        index_.erase(std::shared_ptr<LayoutEntry>(std::shared_ptr<LayoutEntry>(), e));  // found by identity
    }

    size_t textBytes_ = 0;
    LayoutEntry* newest_ = nullptr;
    LayoutEntry* oldest_ = nullptr;
    std::unordered_set<std::shared_ptr<LayoutEntry>, LayoutEntryHash, LayoutEntryEqual> index_;
};

LayoutCache& cache() {
    static auto* c = new LayoutCache();  // never destroyed: Pango objects must not outlive the font system
    return *c;
}

// The lines of `full` shown under a limit of `keep` lines, the last one cut as the mode says.
std::shared_ptr<const Laid> limitedTo(const LayoutEntry& full, size_t keep, NSLineBreakMode mode) {
    auto laid = std::make_shared<Laid>();
    Lines all = full.all.lines;
    for (auto* l : full.all.layouts) laid->layouts.push_back(static_cast<PangoLayout*>(g_object_ref(l)));
    if (keep < all.size()) {
        if (mode != NSLineBreakMode::ByWordWrapping && mode != NSLineBreakMode::ByCharWrapping) {
            Line& k = all[keep - 1];
            Line replaced = full.withLaidOutSpans([&](const auto& spans) {
                return lastLine(*laid, spans, full.baseFont, full.params, static_cast<size_t>(k.line->start_index),
                                mode);
            });
            replaced.baseline = k.top + (replaced.baseline - replaced.top);
            replaced.top = k.top;
            k = std::move(replaced);
        }
        all.shrinkTo(keep);
    }
    for (const auto& l : all) {
        laid->width = std::max(laid->width, l.width);
        laid->height = std::max(laid->height, l.top + l.height);
    }
    laid->lines = std::move(all);
    return laid;
}

// How many lines of `all` the style's line limit and the constraint's height let show.
size_t linesShown(const Lines& all, const yv::TextStyle& style, CGSize constraint) {
    size_t keep = all.size();
    if (style.numberOfLines > 0) keep = std::min(keep, static_cast<size_t>(style.numberOfLines));
    if (limited(constraint.height)) {
        size_t fit = 0;
        while (fit < all.size() && all[fit].top + all[fit].height <= constraint.height + 0.01) ++fit;
        keep = std::min(keep, std::max<size_t>(fit, 1));
    }
    return keep;
}

// The entry's text under a limit of `keep` lines: all of it (held through the entry, nothing
// made) or the kept shorter form.
std::shared_ptr<const Laid> shown(const std::shared_ptr<LayoutEntry>& full, size_t keep, NSLineBreakMode mode) {
    if (keep >= full->all.lines.size()) return std::shared_ptr<const Laid>(full, &full->all);
    auto& slot = full->kept[keep];
    if (!slot) slot = limitedTo(*full, keep, mode);
    return slot;
}

// The text laid out within the constraint. Call with FontSystem::lock() held.
std::shared_ptr<const Laid> laidOut(const yv::AttributedText& runs, const yv::TextStyle& style, CGSize constraint) {
    UIFontRef baseFont = style.font ? style.font : UIFont::systemFontOfSize(17);
    const Params p = paramsFor(style, constraint);
    // A left-aligned text measured without a width (a one-line label's size) and then drawn at a
    // width it fits in entirely lays out the same: nothing wraps or is cut, and left alignment
    // places the lines alike. Reuse that layout rather than making a second one.
    if (p.width >= 0 && p.alignment == PANGO_ALIGN_LEFT && !p.justify) {
        Params natural = p;
        natural.width = -1;
        if (auto n = cache().find(runs, style, baseFont, natural, false)) {
            const auto& all = n->all.lines;
            if (all.empty()) return shown(n, 0, style.lineBreakMode);
            size_t keep = linesShown(all, style, constraint);
            if (keep == all.size() && std::lround(n->all.width * PANGO_SCALE) <= std::lround(p.width * PANGO_SCALE))
                return shown(n, keep, style.lineBreakMode);
        }
    }
    auto full = cache().find(runs, style, baseFont, p);
    const auto& all = full->all.lines;
    if (all.empty()) return shown(full, 0, style.lineBreakMode);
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
size_t lineOfByte(const Lines& lines, int b) {
    size_t pick = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].line->start_index <= b) pick = i;
    return pick;
}

// Where an empty text's caret goes: a line of one blank, its start moved by the alignment.
CGRect emptyCaret(const yv::TextStyle& style, CGSize constraint) {
    auto laid = laidOut(plain(" "), editingStyle(style), {0, 0});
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
std::shared_ptr<const yv::LaidText> layOut(const yv::AttributedText& text, const yv::TextStyle& style,
                                           CGSize constraint) {
    std::lock_guard lk(yv::FontSystem::lock());
    return laidOut(text, style, constraint);
}

CGSize boundingSize(const yv::LaidText& text) { return {laidOf(text).width, laidOf(text).height}; }

CGSize measure(const yv::LaidText& text) { return roundedUp(boundingSize(text)); }

CGSize boundingSize(const yv::AttributedText& text, const yv::TextStyle& style, CGSize constraint) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = laidOut(text, style, constraint);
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
    auto laid = laidOut(text, style, constraint);
    std::vector<std::string> out;
    for (const auto& l : laid->lines) out.push_back(textOf(l));
    return out;
}

std::vector<std::string> lines(const std::string& text, const yv::TextStyle& style, double width) {
    return lines(plain(text), style, CGSize{width, 0});
}

CGRect caretRect(const std::string& text, const yv::TextStyle& style, CGSize constraint, uint64_t index) {
    std::lock_guard lk(yv::FontSystem::lock());
    auto laid = laidOut(plain(text), editingStyle(style), {constraint.width, 0});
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
    auto laid = laidOut(plain(text), editingStyle(style), {constraint.width, 0});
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
    auto laid = laidOut(plain(text), editingStyle(style), {constraint.width, 0});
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

namespace {
void drawLaid(cairo_t* cr, const Laid& laid, const CGRect& r, const yv::TextStyle& style) {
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

CGRect inkBoundsOf(const Laid& laid, const CGRect& r, const yv::TextStyle& style) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const auto& l : laid.lines) {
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
}  // namespace

namespace yv::TextDrawing {
void draw(cairo_t* cr, const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    if (!cr) return;
    std::lock_guard lk(yv::FontSystem::lock());
    drawLaid(cr, *laidOut(text, style, r.size), r, style);
}

void draw(cairo_t* cr, const yv::LaidText& text, const CGRect& r, const yv::TextStyle& style) {
    if (!cr) return;
    std::lock_guard lk(yv::FontSystem::lock());
    drawLaid(cr, laidOf(text), r, style);
}

CGRect inkBounds(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) {
    std::lock_guard lk(yv::FontSystem::lock());
    return inkBoundsOf(*laidOut(text, style, r.size), r, style);
}

CGRect inkBounds(const yv::LaidText& text, const CGRect& r, const yv::TextStyle& style) {
    return inkBoundsOf(laidOf(text), r, style);
}
}  // namespace yv::TextDrawing
