/*
 * Breaks attributed text into lines with Pango, places them in a rectangle around excluded areas,
 * and draws them run by run on a canvas. createFrame() goes paragraph by paragraph: a
 * ParagraphLayout wraps the text at a width, and makeLine() turns one of its lines into a CTLine
 * with runs and character edges. Measuring builds a frame too and reads the size off its lines.
 * Pango works in UTF-8 bytes while the ranges of lines and runs are in UTF-16 units, so positions
 * are converted on the way. The font lock is held through all the layout work.
 */
#include "platform/graphics/CTFramesetter.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSystem.h"

namespace {
// Stands for "no limit" on a side when measuring; draw() makes its rectangles larger still.
constexpr double kHuge = 1e7;
// From Pango's whole units to points: with PANGO_SCALE at 1024, 1536 becomes 1.5.
double units(int64_t v) { return static_cast<double>(v) / PANGO_SCALE; }

struct FontMetrics {
    double ascent = 0, descent = 0;
};

// Ascent and descent of a font as Pango lays a line of it out (so that a run drawn alone
// through the canvas sits on the same baseline). Call with the font lock held.
FontMetrics metricsOf(const UIFontRef& font) {
    // Made once and never freed, so it outlives whatever still draws while the process exits. The
    // map has no lock of its own, which is why the caller must hold the font lock.
    static auto* cache = new std::map<std::pair<double, bool>, FontMetrics>();
    // Size and boldness alone make the key; no font counts as 17 points, regular.
    std::pair<double, bool> key{font ? font->pointSize() : 17.0, font && font->isBold()};
    if (auto it = cache->find(key); it != cache->end()) return it->second;
    PangoLayout* layout = pango_layout_new(yv::FontSystem::context());
    PangoFontDescription* d = yv::FontSystem::describe(font.get());
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, "x", 1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    FontMetrics m;
    // The baseline is measured from the layout's top, so it is the ascent, and the rest of the
    // logical height is the descent. A height of 20 with the baseline at 15 gives 15 and 5.
    m.ascent = units(pango_layout_get_baseline(layout));
    m.descent = units(logical.height) - m.ascent;
    g_object_unref(layout);
    (*cache)[key] = m;
    return m;
}

// Free stretches of [0, width) in a band: the line's room minus the exclusions over it.
std::vector<std::pair<double, double>> freeStretches(double width, double top, double bottom,
                                                     const std::vector<CGRect>& exclusions) {
    // Starts as one stretch and is cut by each exclusion in turn, staying in order from left to
    // right. With a width of 300, an exclusion from 100 to 150 leaves [0, 100) and [150, 300); one
    // over the whole width leaves nothing.
    std::vector<std::pair<double, double>> free{{0, width}};
    for (const auto& r : exclusions) {
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        // An exclusion that just touches the band's top or bottom takes no room from it.
        if (CGRectGetMaxY(r) <= top || r.origin.y >= bottom) continue;
        std::vector<std::pair<double, double>> next;
        for (auto [a, b] : free) {
            double x0 = r.origin.x, x1 = CGRectGetMaxX(r);
            if (x1 <= a || x0 >= b) {
                next.emplace_back(a, b);
                continue;
            }
            // What sticks out on either side of the exclusion stays free: both parts, one or
            // neither.
            if (x0 > a) next.emplace_back(a, x0);
            if (x1 < b) next.emplace_back(x1, b);
        }
        free = std::move(next);
    }
    return free;
}

// Lays out one paragraph (bytes [from, to) of the text) at a width, and keeps its lines.
class ParagraphLayout {
public:
    struct LineRef {
        // Borrowed from the layout, so it is good only while its ParagraphLayout lives.
        PangoLayoutLine* line;
        double alignX;  // the alignment's offset of the line
        int ownX;       // the line's own left edge (Pango units)
        double width;   // its logical width
    };
    // Wraps the bytes at construction and records every resulting line. Pango is given a text that
    // begins at `from`, so its byte positions are relative to that and the other methods add
    // `from_` back. The caller holds the font lock.
    ParagraphLayout(const NSAttributedString& text, size_t from, size_t to, double width, const NSParagraphStyle& style)
        : from_(from) {
        layout_ = pango_layout_new(yv::FontSystem::context());
        const std::string& s = text.string();
        pango_layout_set_text(layout_, s.data() + from, static_cast<int>(to - from));
        PangoFontDescription* base = yv::FontSystem::describe(nullptr);
        pango_layout_set_font_description(layout_, base);
        pango_font_description_free(base);
        PangoAttrList* attrs = pango_attr_list_new();
        for (const auto& run : text.runs()) {
            // Runs cover the whole text, so each is cut to this paragraph's bytes; one that lies
            // outside ends up with a >= b.
            size_t a = std::max(from, text.byteOffset(run.range.location));
            size_t b = std::min(to, text.byteOffset(NSMaxRange(run.range)));
            if (a >= b) continue;
            // Shifts the range to the layout's own text and gives the attribute to the list, which
            // then owns it.
            auto insert = [&](PangoAttribute* attr, size_t s0, size_t s1) {
                attr->start_index = static_cast<guint>(s0 - from);
                attr->end_index = static_cast<guint>(s1 - from);
                pango_attr_list_insert(attrs, attr);
            };
            PangoFontDescription* d = yv::FontSystem::describe(run.attributes.font.get());
            insert(pango_attr_font_desc_new(d), a, b);
            pango_font_description_free(d);
            if (const auto& del = run.attributes.runDelegate) {
                // Each placeholder character takes the delegate's room.
                // Within what Pango can add up: a size read from outside text can be anything.
                PangoRectangle logical{0, yv::FontSystem::pangoUnits(-del->ascent()),
                                       yv::FontSystem::pangoUnits(del->width()),
                                       yv::FontSystem::pangoUnits(del->ascent() + del->descent())};
                // One shape for each character, since a shape set over several would not say how
                // they share the room. The rectangle starts above the baseline: an ascent of 12
                // and a descent of 4 give y = -12 and a height of 16.
                for (size_t c = a; c < b;) {
                    size_t next = static_cast<size_t>(g_utf8_next_char(s.data() + c) - s.data());
                    insert(pango_attr_shape_new(&logical, &logical), c, std::min(next, b));
                    c = next;
                }
            }
        }
        pango_layout_set_attributes(layout_, attrs);
        pango_attr_list_unref(attrs);
        // Pango's widths are int: a wider frame (an unlimited one is kHuge) wraps at this width.
        constexpr double kWidestLayout = 1e6;
        // Clamped before the conversion to int: 1e6 * 1024 is about 1.02e9 and fits in 32 bits,
        // while kHuge * 1024 would not. A negative width becomes 0, because Pango takes -1 as "do
        // not wrap".
        pango_layout_set_width(
            layout_, static_cast<int>(std::lround(std::min(std::max(0.0, width), kWidestLayout) * PANGO_SCALE)));
        // Breaks between words, and inside a word when it is too long for a line by itself.
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        switch (style.alignment) {
            case NSTextAlignment::Center:
                pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
                break;
            case NSTextAlignment::Right:
                pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
                break;
            case NSTextAlignment::Justified:
                pango_layout_set_justify(layout_, TRUE);
                break;
            default:
                break;
        }
        PangoLayoutIter* it = pango_layout_get_iter(layout_);
        // Pango gives even an empty text one line, so `lines_` always has an entry 0, which
        // createFrame() counts on.
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            PangoRectangle own;
            pango_layout_line_get_extents(line, nullptr, &own);
            // The iterator's extents are in the layout's space and the line's own are not, so
            // their difference is the shift that the alignment made.
            lines_.push_back({line, units(logical.x - own.x), own.x, units(own.width)});
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    }
    ~ParagraphLayout() { g_object_unref(layout_); }
    ParagraphLayout(const ParagraphLayout&) = delete;
    ParagraphLayout& operator=(const ParagraphLayout&) = delete;

    // The line starting at byte `pos` of the text, or -1.
    int lineAt(size_t pos) const {
        // Finds a line in a layout made earlier for the same width. -1 is the usual answer once
        // text was set at another width in between, as the breaks then fall elsewhere.
        for (size_t i = 0; i < lines_.size(); ++i)
            if (from_ + static_cast<size_t>(lines_[i].line->start_index) == pos) return static_cast<int>(i);
        return -1;
    }
    const std::vector<LineRef>& lines() const { return lines_; }
    size_t from() const { return from_; }
    // Where line i's successor starts (the paragraph's end after the last line).
    size_t nextStart(size_t i, size_t paragraphEnd) const {
        return i + 1 < lines_.size() ? from_ + static_cast<size_t>(lines_[i + 1].line->start_index) : paragraphEnd;
    }
    // Where each character of line i starts (its byte in the text, its distance from the line's
    // start), in the order of the text; one pass over the line's glyphs.
    std::vector<std::pair<size_t, double>> characterEdges(size_t i) const {
        std::vector<std::pair<size_t, double>> out;
        const char* text = pango_layout_get_text(layout_);
        int64_t x = 0;  // the sum of a long line's widths may not fit an int
        std::vector<int> widths;
        // Runs come in the order they are seen, which differs from the text's order where
        // directions mix; hence the sort at the end, which makeLine()'s binary search needs.
        for (GSList* r = lines_[i].line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            widths.assign(static_cast<size_t>(std::max(0, run->item->num_chars)), 0);
            pango_glyph_item_get_logical_widths(run, text, widths.data());
            const char* p = text + run->item->offset;
            for (int w : widths) {
                out.emplace_back(from_ + static_cast<size_t>(p - text), units(x));
                x += w;
                p = g_utf8_next_char(p);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    double widthOf(size_t i) const { return lines_[i].width; }

private:
    PangoLayout* layout_ = nullptr;
    size_t from_;
    std::vector<LineRef> lines_;
};

// Builds the line that holds bytes [start, end) of the text, from line i of a paragraph layout.
CTLine makeLine(const NSAttributedString& text, const ParagraphLayout& pl, size_t i, size_t start, size_t end,
                size_t lineEnd) {
    CTLine::Data d;
    uint64_t u0 = text.utf16Index(start), u1 = text.utf16Index(end);
    d.range = {u0, u1 - u0};
    const double align = pl.lines()[i].alignX;
    d.width = pl.widthOf(i);
    const auto edges = pl.characterEdges(i);
    // The distance of the edge before a byte (the line's end at or after its last character).
    auto xAt = [&](size_t byte) {
        if (byte >= lineEnd) return d.width + align;
        // The very low second value sorts before any real distance, so the search stops at the
        // edge of this byte itself, or at the next one when the byte has none.
        auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(byte, -1e300));
        return (it == edges.end() ? d.width : it->second) + align;
    };
    for (const auto& run : text.runs()) {
        uint64_t a = std::max(u0, run.range.location), b = std::min(u1, NSMaxRange(run.range));
        if (a >= b) continue;
        // A run that is just the line feed starts and ends at `lineEnd`, so it gets no width but
        // still counts for the line's height.
        double x0 = xAt(text.byteOffset(a)), x1 = xAt(std::min(text.byteOffset(b), lineEnd));
        double ascent, descent;
        if (run.attributes.runDelegate) {
            ascent = run.attributes.runDelegate->ascent();
            descent = run.attributes.runDelegate->descent();
        } else {
            FontMetrics m = metricsOf(run.attributes.font);
            ascent = m.ascent;
            descent = m.descent;
        }
        d.ascent = std::max(d.ascent, ascent);
        d.descent = std::max(d.descent, descent);
        d.runs.emplace_back(NSRange{a, b - a}, run.attributes, x0, std::max(0.0, x1 - x0), ascent, descent);
    }
    if (d.runs.empty()) {  // an empty line takes the height of the font at its place
        // At the end of the text there is no character to ask, so the one before it is used: in a
        // text of length 5, index 5 looks at 4.
        FontMetrics m = metricsOf(text.attributesAtIndex(u0 > 0 && u0 >= text.length() ? u0 - 1 : u0).font);
        d.ascent = m.ascent;
        d.descent = m.descent;
    }
    for (const auto& [byte, x] : edges)
        if (byte >= start && byte < end) d.edges.emplace_back(text.utf16Index(byte), x + align);
    // A closing edge at the line's end, so that a position after the last character can be found
    // too.
    d.edges.emplace_back(u1, xAt(end));
    return CTLine(std::move(d));
}
}  // namespace

double CTRun::typographicBounds(double* ascent, double* descent, double* leading) const {
    if (ascent) *ascent = ascent_;
    if (descent) *descent = descent_;
    if (leading) *leading = 0;
    return width_;
}

double CTLine::typographicBounds(double* ascent, double* descent, double* leading) const {
    if (ascent) *ascent = ascent_;
    if (descent) *descent = descent_;
    if (leading) *leading = 0;
    return width_;
}

// Relies on the edges being in ascending order and takes the first at or after `index`. For "ab"
// and a line feed the edges are at 0, 1 and 3, so index 2 gets the line's end; an index past them
// all gets the last.
double CTLine::offsetForStringIndex(uint64_t index) const {
    for (const auto& [i, x] : edges_)
        if (i >= index) return x;
    return edges_.empty() ? 0 : edges_.back().second;
}

uint64_t CTLine::stringIndexForPosition(double x) const {
    uint64_t best = range_.location;
    double distance = INFINITY;
    // The nearest edge wins and a tie keeps the earlier one: with edges at 0, 10 and 20, an x of
    // 14 or 15 picks the one at 10.
    for (const auto& [i, ex] : edges_)
        if (std::fabs(ex - x) < distance) {
            distance = std::fabs(ex - x);
            best = i;
        }
    return best;
}

NSRange CTFrame::visibleStringRange() const {
    if (lines_.empty()) return {range_.location, 0};
    // Lines are stored in the order of the text, so the last one ends where the frame ran out of
    // room or of text.
    uint64_t end = NSMaxRange(lines_.back().stringRange());
    return {range_.location, end - range_.location};
}

std::shared_ptr<CTFramesetter> CTFramesetter::createWithAttributedString(const NSAttributedString& text) {
    return std::make_shared<CTFramesetter>(text);
}

std::shared_ptr<CTFrame> CTFramesetter::createFrame(NSRange range, const CGRect& path,
                                                    const std::vector<CGRect>& exclusions) const {
    // A length of 0 means up to the end of the text; a location past the end leaves nothing.
    if (range.length == 0) range = {range.location, text_.length() - std::min(range.location, text_.length())};
    const uint64_t u0 = std::min(range.location, text_.length());
    const uint64_t u1 = std::min(text_.length(), u0 + range.length);
    const size_t start = text_.byteOffset(u0), end = text_.byteOffset(u1);
    const CGRect box = CGRectStandardize(path);
    const double width = box.size.width, height = box.size.height;

    // Exclusions in the rectangle's own space, y down from its top.
    std::vector<CGRect> holes;
    for (const auto& e : exclusions) {
        CGRect r = CGRectStandardize(e);
        // Turns y over: in a box 100 high at the origin, an exclusion at y = 70 and 20 high has
        // its top 10 below the box's top.
        holes.push_back({{r.origin.x - box.origin.x, CGRectGetMaxY(box) - CGRectGetMaxY(r)}, r.size});
    }

    std::vector<CTLine> lines;
    std::vector<CGPoint> origins;
    // Declared before the layouts below, so they are released while the lock is still held.
    std::lock_guard lk(yv::FontSystem::lock());
    const std::string& s = text_.string();
    double y = 0;  // top of the next line, down from the rectangle's top
    bool full = start >= end;
    for (size_t paraStart = start; !full;) {
        size_t nl = s.find('\n', paraStart);
        const size_t paraEnd = nl == std::string::npos || nl >= end ? end : nl;
        const bool hasLineFeed = paraEnd < end;
        const size_t next = hasLineFeed ? paraEnd + 1 : end;
        // The paragraph's first character decides the style for all of it.
        const NSParagraphStyle style =
            text_.attributesAtIndex(text_.utf16Index(paraStart)).paragraphStyle.value_or(NSParagraphStyle{});

        // One layout serves the lines of a paragraph while their width stays the same.
        std::unique_ptr<ParagraphLayout> cached;
        double cachedWidth = -1;
        auto lineFor = [&](size_t pos, double w) -> std::pair<const ParagraphLayout*, size_t> {
            if (cached && cachedWidth == w)
                if (int i = cached->lineAt(pos); i >= 0) return {cached.get(), static_cast<size_t>(i)};
            cached = std::make_unique<ParagraphLayout>(text_, pos, paraEnd, w, style);
            cachedWidth = w;
            return {cached.get(), 0};
        };

        size_t pos = paraStart;
        bool emitted = false;  // an empty paragraph still gets its (empty) line
        while (pos < paraEnd || !emitted) {
            // The band's height: that of the next line laid out across the whole width.
            auto [probeLayout, probeIndex] = lineFor(pos, width);
            size_t probeEnd = probeLayout->nextStart(probeIndex, paraEnd);
            // The paragraph's last line also takes its line feed, so that the ranges of the lines
            // follow one another without gaps.
            auto rangeEndOf = [&](size_t lineEnd) { return lineEnd >= paraEnd ? next : lineEnd; };
            CTLine probe = makeLine(text_, *probeLayout, probeIndex, pos, rangeEndOf(probeEnd), paraEnd);
            double pa = 0, pd = 0;
            probe.typographicBounds(&pa, &pd, nullptr);
            const double band = pa + pd;
            // The small allowance keeps rounding from turning away a line that fits exactly.
            // `full` ends the outer loop as well.
            if (y + band > height + 1e-6) {
                full = true;
                break;
            }
            double bandAscent = 0, bandDescent = 0;
            std::vector<std::pair<CTLine, double>> placed;  // each line and its x
            // The text runs on through the stretches of one band from left to right, each line
            // starting where the one before it ended.
            for (auto [a, b] : freeStretches(width, y, y + band, holes)) {
                const double w = b - a;
                std::optional<CTLine> line;
                size_t lineEnd;
                // Nothing is cut away, so the line laid out for the band's height serves as it is.
                if (a == 0 && w == width) {
                    line = probe;
                    lineEnd = probeEnd;
                } else {
                    auto [pl, i] = lineFor(pos, w);
                    lineEnd = pl->nextStart(i, paraEnd);
                    // Even breaking inside words, Pango puts at least one character on a line,
                    // which can then be wider than the stretch. An empty line passes, as it needs
                    // no width.
                    if (lineEnd > pos && pl->widthOf(i) > w + 0.5) continue;  // too narrow for a character
                    line = makeLine(text_, *pl, i, pos, rangeEndOf(lineEnd), paraEnd);
                }
                double la = 0, ld = 0;
                line->typographicBounds(&la, &ld, nullptr);
                bandAscent = std::max(bandAscent, la);
                bandDescent = std::max(bandDescent, ld);
                placed.emplace_back(std::move(*line), a);
                pos = lineEnd;
                emitted = true;
                if (pos >= paraEnd) break;
            }
            if (placed.empty()) {  // no room beside the exclusions here: try lower down
                // At least 1, so that the search moves on even when the band has no height; it
                // ends at free room or at the bottom.
                y += std::max(1.0, band);
                continue;
            }
            // The lines really set can differ in height from the probe, so the fit is tested
            // again. All lines of the band are given up together, and `pos` no longer matters
            // because the frame ends here.
            if (y + bandAscent + bandDescent > height + 1e-6) {
                full = true;
                break;
            }
            for (auto& [line, x] : placed) {
                // Origins are baselines measured up from the rectangle's bottom, and lines side by
                // side share one. With a height of 100, y = 0 and an ascent of 12, that is 88.
                origins.push_back({x, height - (y + bandAscent)});
                lines.push_back(std::move(line));
            }
            y += bandAscent + bandDescent + style.lineSpacing;
        }
        y += style.paragraphSpacing;
        // A line feed that ends the range does not open another empty line after it.
        if (!hasLineFeed || next >= end) break;
        paraStart = next;
    }
    return std::make_shared<CTFrame>(text_, NSRange{u0, u1 - u0}, box, std::move(lines), std::move(origins));
}

CGSize CTFramesetter::suggestFrameSizeWithConstraints(NSRange range, CGSize constraints, NSRange* fitRange) const {
    // A side that is zero, negative or at least kHuge counts as unlimited.
    double w = constraints.width > 0 && constraints.width < kHuge ? constraints.width : kHuge;
    double h = constraints.height > 0 && constraints.height < kHuge ? constraints.height : kHuge;
    auto frame = createFrame(range, CGRectMake(0, 0, w, h));
    if (fitRange) *fitRange = frame->visibleStringRange();
    if (frame->lines().empty()) return {0, 0};
    double width = 0;
    // The lines' own widths count, without the shift of their alignment, which in an unlimited
    // width would be enormous.
    for (const auto& l : frame->lines()) width = std::max(width, l.typographicBounds(nullptr, nullptr, nullptr));
    double descent = 0;
    frame->lines().back().typographicBounds(nullptr, &descent, nullptr);
    // The height runs from the top to the last line's descent. Two lines of ascent 12 and descent
    // 4, spaced by 2, put the last baseline 30 down, so the height is 34.
    return {width, h - frame->lineOrigins().back().y + descent};
}

void CTFrame::draw(yv::Canvas& canvas, double flipHeight) const {
    const std::string& s = text_.string();
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The canvas has y going down, so the position is taken from `flipHeight`: 100 with a
        // baseline 88 up gives 12.
        const double baseline = flipHeight - (path_.origin.y + origins_[i].y);
        const double x0 = path_.origin.x + origins_[i].x;
        for (const auto& run : lines_[i].glyphRuns()) {
            const auto& a = run.attributes();
            // A placeholder is left as a gap in the line; nothing is drawn for it here.
            if (a.runDelegate) continue;
            size_t b0 = text_.byteOffset(run.stringRange().location);
            size_t b1 = text_.byteOffset(NSMaxRange(run.stringRange()));
            std::string piece = s.substr(b0, b1 - b0);
            while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.pop_back();
            if (piece.empty()) continue;
            UIFontRef font = a.font ? a.font : UIFont::systemFontOfSize(17);
            double ascent = 0;
            run.typographicBounds(&ascent, nullptr, nullptr);
            // The top is set one ascent above the baseline, the same ascent metricsOf() measured,
            // and the room is so large that the piece is neither wrapped nor cut.
            CGRect r{{x0 + run.offsetInLine(), baseline - ascent}, {kHuge * 10, kHuge * 10}};
            yv::TextStyle style;
            style.font = font;
            style.numberOfLines = 1;
            UIColorRef fill = a.foregroundColor ? a.foregroundColor : UIColor::blackColor();
            double stroke = a.strokeWidth.value_or(0);
            if (stroke != 0) {
                // The outline as a rim: the run drawn in the stroke colour around its place.
                UIColorRef rimColor = a.strokeColor ? a.strokeColor : fill;
                // The stroke width is a percentage of the font size: 3 at 20 points moves the
                // copies by 0.6.
                double rim = std::fabs(stroke) / 100 * font->pointSize();
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (dx == 0 && dy == 0) continue;
                        canvas.drawText({yv::TextRun{piece, font, rimColor}}, CGRectOffset(r, dx * rim, dy * rim),
                                        style);
                    }
                // A positive width leaves out the fill, while a negative one goes on to draw it
                // over the rim.
                if (stroke > 0) continue;
            }
            canvas.drawText({yv::TextRun{piece, font, fill}}, r, style);
        }
    }
}
