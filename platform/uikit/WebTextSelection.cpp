/*
 * Joins a page's drawn text into one string and answers hit tests, carets and selection boxes on
 * it. The constructor replays the list's offsets, gathers a run from each usable text item, groups
 * the runs into lines and orders them, then joins their texts while recording where each run
 * starts. The queries only read those runs: they pick one, measure inside it with TextLayout as if
 * it stood at the origin, and shift the result by its box. They rely on the runs staying in
 * ascending order of start.
 */
#include "platform/uikit/WebTextSelection.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"

namespace yv {

namespace {
// The style the display list draws an item of this size and weight with, on one line.
TextStyle styleFor(double fontSize, bool bold) {
    TextStyle style;
    style.font = bold ? UIFont::boldSystemFontOfSize(fontSize) : UIFont::systemFontOfSize(fontSize);
    style.numberOfLines = 1;
    return style;
}

bool endsBlank(const std::string& s) { return !s.empty() && (s.back() == ' ' || s.back() == '\t'); }
bool startsBlank(const std::string& s) { return !s.empty() && (s.front() == ' ' || s.front() == '\t'); }
}  // namespace

WebPageText::WebPageText(const HTMLDisplayList& list) {
    const auto& strings = list.strings();
    // Translations hold until the restore of the save before them, as drawing has them.
    std::vector<CGPoint> saved;
    CGPoint offset{0, 0};
    for (const auto& item : list.items()) {
        switch (item.op) {
            case HTMLDisplayList::Op::Save:
                saved.push_back(offset);
                break;
            case HTMLDisplayList::Op::Restore:
                // A Restore without a matching Save leaves the offset as it is.
                if (!saved.empty()) {
                    offset = saved.back();
                    saved.pop_back();
                }
                break;
            case HTMLDisplayList::Op::Translate:
                offset = {offset.x + item.x, offset.y + item.y};
                break;
            case HTMLDisplayList::Op::Text:
                // Items without a font size, with an index past the string table or with empty
                // text make no run, so a run's length is never 0.
                if (item.a > 0 && item.string < strings.size() && !strings[item.string].empty())
                    runs_.push_back({strings[item.string],
                                     CGRectMake(item.x + offset.x, item.y + offset.y, item.w, std::max(item.h, 1.0f)),
                                     item.a, item.bold});
                break;
            default:
                break;
        }
    }
    // Reading order: rows from the top; a run whose middle lies within a line's height is on it.
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const Run& a, const Run& b) { return a.box.origin.y < b.box.origin.y; });
    double top = 0, bottom = 0;
    size_t line = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        Run& r = runs_[i];
        const double middle = CGRectGetMidY(r.box);
        // With a line spanning y 10 to 30, a run whose middle is 23 joins it, while one whose
        // middle is 36 opens the next line.
        if (i == 0 || middle < top || middle > bottom) {
            if (i > 0) ++line;
            top = r.box.origin.y;
            bottom = CGRectGetMaxY(r.box);
        } else {
            bottom = std::max(bottom, CGRectGetMaxY(r.box));
        }
        r.line = line;
    }
    // Within a line the first sort left runs by height, so they are put in order from the left
    // here. This must come before the starts below are assigned.
    std::stable_sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        return a.line != b.line ? a.line < b.line : a.box.origin.x < b.box.origin.x;
    });
    for (size_t i = 0; i < runs_.size(); ++i) {
        Run& r = runs_[i];
        if (i > 0) {
            const Run& before = runs_[i - 1];
            // A run ending at x 50 and one starting at 52 get a space between them, unless either
            // text already has a blank there; a gap of 1 point or less joins them directly.
            if (before.line != r.line)
                text_ += '\n';
            else if (r.box.origin.x - CGRectGetMaxX(before.box) > 1 && !endsBlank(before.text) && !startsBlank(r.text))
                text_ += ' ';
        }
        // Taken after the separator is added, so the separator belongs to no run.
        r.start = Text::utf16Length(text_);
        r.length = Text::utf16Length(r.text);
        text_ += r.text;
    }
}

bool WebPageText::textAt(CGPoint point) const {
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return CGRectContainsPoint(r.box, point); });
}

uint64_t WebPageText::indexAtPoint(CGPoint point) const {
    // The search below needs at least one run, since its result is dereferenced.
    if (runs_.empty()) return 0;
    // The nearest run: on the nearest line first, then the nearest across.
    auto distance = [](double from, double lo, double hi) {
        return from < lo ? lo - from : from > hi ? from - hi : 0.0;
    };
    const Run* best = nullptr;
    double bestDown = INFINITY, bestAcross = INFINITY;
    for (const Run& r : runs_) {
        const double down = distance(point.y, r.box.origin.y, CGRectGetMaxY(r.box));
        const double across = distance(point.x, r.box.origin.x, CGRectGetMaxX(r.box));
        // On a full tie the earlier run in reading order stays.
        if (down < bestDown || (down == bestDown && across < bestAcross)) {
            best = &r;
            bestDown = down;
            bestAcross = across;
        }
    }
    // A point above or below the run is pulled into its height, so only its x decides the
    // character. Boxes are at least 1 high, which keeps the clamp's upper bound above its lower
    // one.
    const CGPoint local{point.x - best->box.origin.x,
                        std::clamp(point.y - best->box.origin.y, 0.0, best->box.size.height - 0.5)};
    const uint64_t within = TextLayout::indexAtPoint(best->text, styleFor(best->fontSize, best->bold), {0, 0}, local);
    return best->start + std::min(within, best->length);
}

const WebPageText::Run* WebPageText::runFor(uint64_t index) const {
    // For "ab" at 0 and "cd" at 3 after a separator, index 2 gives the first run and 3 the second.
    // Without a separator, the shared index goes to the earlier run's end.
    for (const Run& r : runs_)
        if (index <= r.start + r.length) return &r;
    return runs_.empty() ? nullptr : &runs_.back();
}

CGRect WebPageText::caretRect(uint64_t index) const {
    const Run* r = runFor(index);
    if (!r) return CGRectZero;
    // An index past the end of the text becomes the end of the last run.
    const uint64_t within = std::clamp(index, r->start, r->start + r->length) - r->start;
    CGRect c = TextLayout::caretRect(r->text, styleFor(r->fontSize, r->bold), {0, 0}, within);
    c.origin.x += r->box.origin.x;
    c.origin.y += r->box.origin.y;
    return c;
}

std::vector<CGRect> WebPageText::rangeRects(NSRange range, const CGRect* clip) const {
    std::vector<CGRect> out;
    const uint64_t end = NSMaxRange(range);
    for (size_t i = 0; i < runs_.size(); ++i) {
        const Run& r = runs_[i];
        // The part of the range inside this run: range {1, 4} over "ab" at 0 and "cd" at 3 gives
        // local ranges {1, 1} and {0, 2}.
        const uint64_t from = std::max<uint64_t>(range.location, r.start), to = std::min(end, r.start + r.length);
        if (from >= to || (clip && !CGRectIntersectsRect(r.box, *clip))) continue;
        for (CGRect box :
             TextLayout::rangeRects(r.text, styleFor(r.fontSize, r.bold), {0, 0}, {from - r.start, to - from})) {
            box.origin.x += r.box.origin.x;
            box.origin.y += r.box.origin.y;
            out.push_back(box);
        }
        // The gap to the next item of the row is selected with it when the range goes on there.
        const Run* next = i + 1 < runs_.size() ? &runs_[i + 1] : nullptr;
        // A box at x 10, 40 wide, grows to 46 when the next run starts at 56. The maximum keeps it
        // from shrinking when the two runs overlap.
        if (next && next->line == r.line && end > next->start && !out.empty())
            out.back().size.width = std::max(out.back().size.width, next->box.origin.x - out.back().origin.x);
    }
    return out;
}

}  // namespace yv
