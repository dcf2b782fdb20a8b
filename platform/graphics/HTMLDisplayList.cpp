/*
 * Records painting steps as a flat list of fixed-size items, with texts and picture addresses in a
 * string table beside them, and replays the part of the list that meets a clip. Replay goes
 * through an index of canvas states and row bands, built on first need and cached in index_. A
 * draw visits candidates in list order, moves the canvas to each item's state and stops or skips
 * when its work budget is spent. The list can also be written to bytes and read back, where the
 * counts, kinds, numbers, string references and nesting are checked before a list is returned.
 */
#include "platform/graphics/HTMLDisplayList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLWire.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace yv {
namespace {
using htmlwire::Caps;
// The same bound limits recorded numbers here and the numbers parse() asks for.
constexpr double kListHuge = Caps::kCoordinate;

// Red is the top byte and alpha the lowest: opaque red is 0xff0000ff. Components are clamped and
// rounded to 1/255 steps, so 0.5 becomes 128 and unpacks as about 0.502.
uint32_t packed(const UIColor& c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

UIColor unpacked(uint32_t c) {
    return UIColor((c >> 24 & 255) / 255.0, (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
}

// NaN and infinities become 0 and large values are clamped, so recorded items hold finite numbers.
// The band arithmetic in buildIndex() converts to integers and depends on that.
float single(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -kListHuge, kListHuge)) : 0.0f; }

// The size keeps its sign; a line uses this to store its direction.
HTMLDisplayList::Item boxItem(HTMLDisplayList::Op op, const CGRect& r) {
    HTMLDisplayList::Item item;
    item.op = op;
    item.x = single(r.origin.x);
    item.y = single(r.origin.y);
    item.w = single(r.size.width);
    item.h = single(r.size.height);
    return item;
}

CGRect boxOf(const HTMLDisplayList::Item& item) { return CGRectMake(item.x, item.y, item.w, item.h); }

}  // namespace

// Equal strings are not shared: each call appends an entry, and the item keeps its position in the
// table.
uint32_t HTMLDisplayList::intern(std::string s) {
    strings_.push_back(std::move(s));
    return static_cast<uint32_t>(strings_.size() - 1);
}

void HTMLDisplayList::save() { add(Item{Op::Save}); }
void HTMLDisplayList::restore() { add(Item{Op::Restore}); }

void HTMLDisplayList::translate(double dx, double dy) {
    Item item{Op::Translate};
    item.x = single(dx);
    item.y = single(dy);
    add(item);
}

void HTMLDisplayList::clip(const CGRect& r, double cornerRadius) {
    Item item = boxItem(Op::Clip, r);
    item.a = single(cornerRadius);
    add(item);
}

void HTMLDisplayList::fillRect(const CGRect& r, const UIColor& c, double cornerRadius) {
    Item item = boxItem(Op::FillRect, r);
    item.color = packed(c);
    item.a = single(cornerRadius);
    add(item);
}

void HTMLDisplayList::strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius) {
    Item item = boxItem(Op::StrokeRect, r);
    item.color = packed(c);
    item.a = single(cornerRadius);
    item.b = single(lineWidth);
    add(item);
}

void HTMLDisplayList::fillEllipse(const CGRect& r, const UIColor& c) {
    Item item = boxItem(Op::FillEllipse, r);
    item.color = packed(c);
    add(item);
}

// The end point is stored as a signed extent: from x 10 to x 4 gives x 10 and w -6, and draw()
// adds them up again.
void HTMLDisplayList::line(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) {
    Item item = boxItem(Op::Line, CGRectMake(from.x, from.y, to.x - from.x, to.y - from.y));
    item.color = packed(c);
    item.b = single(lineWidth);
    add(item);
}

void HTMLDisplayList::text(std::string text, const CGRect& box, double fontSize, bool bold, const UIColor& c) {
    Item item = boxItem(Op::Text, box);
    item.color = packed(c);
    // Kept within the range parse() accepts. A size that is not finite becomes 0, which draw()
    // paints as nothing.
    item.a = std::isfinite(fontSize) ? static_cast<float>(std::clamp(fontSize, 0.0, Caps::kFontSize)) : 0.0f;
    item.bold = bold;
    item.string = intern(std::move(text));
    add(item);
}

void HTMLDisplayList::picture(std::string url, const CGRect& dest) {
    Item item = boxItem(Op::Picture, dest);
    item.string = intern(std::move(url));
    add(item);
}

// Counts items at their size in memory, padding included, so this is not the length serialize()
// writes.
size_t HTMLDisplayList::byteSize() const {
    size_t n = items_.size() * sizeof(Item);
    for (const auto& s : strings_) n += s.size() + sizeof(uint32_t);
    return n;
}

// ---- the index ----

// The saves, translations and clips of the list as a tree of states: a translation or a clip is a
// state entered from the one in force (on the canvas: a save, then the step), a save marks the
// state a restore goes back to. Each item to paint has its state and its box in the list's
// coordinates (its translations added), and lies in the bands of rows its box meets (an item over
// more than kBandsPerItem bands lies in the tall ones instead, looked at by every draw).
struct HTMLDisplayList::Index {
    // State 0 is the root, with nothing entered. Walking parent links from any state ends there.
    struct State {
        uint32_t parent = 0;
        uint32_t depth = 0;
        uint32_t item = 0;  // the translation or clip
    };
    // The box is in list coordinates and already widened by the slack buildIndex() adds, so it can
    // be held against the clip directly.
    struct Paint {
        uint32_t item = 0;
        uint32_t state = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static constexpr uint32_t kBandsPerItem = 4;
    // Bounds the memory for bands: a very tall list gets higher bands, not more of them.
    static constexpr uint32_t kMostBands = 1u << 17;
    std::vector<State> states{State{}};
    std::vector<Paint> paints;
    double top = 0, bandHeight = 1024;
    std::vector<std::vector<uint32_t>> bands;  // indexes into paints, in the list's order
    std::vector<uint32_t> tall;
};

// Plays the list once without a canvas, tracking the state and the sum of translations in force.
// Returns null when saves or states nest past their caps. Saves still open at the end need no
// closing, since draw() makes its own saves from the state tree.
std::shared_ptr<const HTMLDisplayList::Index> HTMLDisplayList::buildIndex() const {
    auto index = std::make_shared<Index>();
    // The states saves go back to, and the offset of each state.
    std::vector<uint32_t> saved;
    std::vector<CGPoint> offsets{{0, 0}};
    uint32_t state = 0;
    double top = INFINITY, bottom = -INFINITY;
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        switch (item.op) {
            case Op::Save:
                if (saved.size() >= Caps::kSaveDepth) return nullptr;
                saved.push_back(state);
                continue;
            case Op::Restore:
                // A restore without a save is ignored, so it cannot undo anything the caller had
                // set on the canvas.
                if (saved.empty()) continue;
                state = saved.back();
                saved.pop_back();
                continue;
            case Op::Translate:
            case Op::Clip: {
                // A reference into the vector that grows two lines below; the depth is read before
                // the push and must not be read after it.
                const auto& parent = index->states[state];
                if (parent.depth >= Caps::kStateDepth) return nullptr;
                index->states.push_back({state, parent.depth + 1, i});
                // One offset is pushed for each state, so both vectors share their numbering. A
                // clip repeats its parent's offset.
                CGPoint offset = offsets[state];
                if (item.op == Op::Translate) offset = {offset.x + item.x, offset.y + item.y};
                offsets.push_back(offset);
                state = static_cast<uint32_t>(index->states.size() - 1);
                continue;
            }
            default:
                break;
        }
        // The extents may be negative, so both ends are compared on each axis.
        double x0 = std::min<double>(item.x, item.x + item.w), x1 = std::max<double>(item.x, item.x + item.w);
        double y0 = std::min<double>(item.y, item.y + item.h), y1 = std::max<double>(item.y, item.y + item.h);
        // Strokes reach outside their geometry. A level line at y 50 of width 3 gets a slack of 4
        // and the rows 46..54, so a clip touching only its edge still finds it.
        const double slack = item.op == Op::Line || item.op == Op::StrokeRect ? std::abs(item.b) + 1 : 1;
        const CGPoint o = offsets[state];
        Index::Paint paint{i,
                           state,
                           float(x0 - slack + o.x),
                           float(y0 - slack + o.y),
                           float(x1 + slack + o.x),
                           float(y1 + slack + o.y)};
        // Taken from the stored floats and not from the doubles above, so that paint.y0 - top
        // cannot come out negative when it is turned into a band number.
        top = std::min<double>(top, paint.y0);
        bottom = std::max<double>(bottom, paint.y1);
        index->paints.push_back(paint);
    }
    if (index->paints.empty()) return index;
    index->top = top;
    // Bands are 1024 high until the list is taller than 131071 * 1024 points. A list 5000 high
    // gets 5 bands.
    index->bandHeight = std::max(1024.0, (bottom - top) / (Index::kMostBands - 1));
    index->bands.resize(static_cast<size_t>((bottom - top) / index->bandHeight) + 1);
    for (uint32_t p = 0; p < index->paints.size(); ++p) {
        const auto& paint = index->paints[p];
        const size_t first = static_cast<size_t>((paint.y0 - top) / index->bandHeight);
        const size_t last =
            std::min(index->bands.size() - 1, static_cast<size_t>((paint.y1 - top) / index->bandHeight));
        // With bands of 1024, an item from 1000 to 2100 below the top meets bands 0 to 2 and is
        // entered three times. One meeting five or more goes to the tall list once, which limits
        // the index to four entries an item.
        if (last - first + 1 > Index::kBandsPerItem) {
            index->tall.push_back(p);
            continue;
        }
        for (size_t b = first; b <= last; ++b) index->bands[b].push_back(p);
    }
    return index;
}

// The clip is in the list's coordinates and selects what to paint; it is not set on the canvas
// here. Saves and restores are balanced on return, also when the work was cut short.
HTMLDisplayList::DrawWork HTMLDisplayList::draw(Canvas& canvas, const CGRect& clip,
                                                const PictureLookup& pictureFor) const {
    DrawWork work;
    if (!index_) index_ = buildIndex();
    // Saves nested past their cap: not a list this draws (parse refuses one).
    if (!index_ || index_->paints.empty() || CGRectIsEmpty(clip)) return work;
    const Index& index = *index_;
    const double clipArea = clip.size.width * clip.size.height;
    const uint64_t visits = DrawBudget::kVisits + static_cast<uint64_t>(clipArea / DrawBudget::kPointsPerVisit);
    // The total area that may be painted, as a multiple of the clip's own, which bounds how often
    // the same points are painted over.
    double area = DrawBudget::kAreaTimesClip * clipArea;

    // The lists to look at: the bands the clip meets and the tall items, merged in the list's order.
    struct Cursor {
        const std::vector<uint32_t>* list;
        size_t at;
    };
    std::vector<Cursor> cursors;
    if (!index.tall.empty()) cursors.push_back({&index.tall, 0});
    const double from = (clip.origin.y - index.top) / index.bandHeight,
                 to = (CGRectGetMaxY(clip) - index.top) / index.bandHeight;
    // A clip wholly above or below the bands adds none of them. The check also keeps a negative
    // number from being converted to an unsigned index.
    if (to >= 0 && from < double(index.bands.size())) {
        const size_t first = static_cast<size_t>(std::max(0.0, from));
        const size_t last = std::min(index.bands.size() - 1, static_cast<size_t>(to));
        for (size_t b = first; b <= last; ++b)
            if (!index.bands[b].empty()) cursors.push_back({&index.bands[b], 0});
    }
    // Reversed on purpose: the standard heap keeps the largest in front, so this brings the
    // smallest paint number there. Each list is ascending, so the merge yields the recorded order,
    // on which overlapping items depend.
    auto later = [](const Cursor& a, const Cursor& b) { return (*a.list)[a.at] > (*b.list)[b.at]; };
    std::make_heap(cursors.begin(), cursors.end(), later);

    // The states entered on the canvas, outermost first.
    std::vector<uint32_t> entered;
    std::vector<uint32_t> path;
    // Fonts are made once a draw for each size and weight.
    std::map<std::pair<float, bool>, UIFontRef> fonts;
    // Copies of an item from neighbouring bands leave the heap one after the other, so remembering
    // the last number is enough to drop them. It is signed and wider so that -1 matches no item.
    int64_t last = -1;
    while (!cursors.empty()) {
        std::pop_heap(cursors.begin(), cursors.end(), later);
        Cursor& c = cursors.back();
        const uint32_t p = (*c.list)[c.at];
        // The cursor moves on before any of the skips below, so the heap is in order whichever way
        // the loop continues. After pop_back() c is gone, but p was copied.
        if (++c.at == c.list->size()) {
            cursors.pop_back();
        } else {
            std::push_heap(cursors.begin(), cursors.end(), later);
        }
        if (int64_t(p) == last) continue;  // in two bands
        last = p;
        // Running out of visits ends the draw, while an item over the area or text budget is only
        // passed over and a later, smaller one may still fit.
        if (++work.visited > visits) {
            work.cut = true;
            break;
        }
        const Index::Paint& paint = index.paints[p];
        // Bands narrow by rows alone and the tall list not at all, so the exact box decides here.
        if (paint.x1 < clip.origin.x || paint.y1 < clip.origin.y || paint.x0 > CGRectGetMaxX(clip) ||
            paint.y0 > CGRectGetMaxY(clip))
            continue;
        const Item& item = items_[paint.item];
        // The area of the box inside the clip. Clips recorded in the list are not taken off, so
        // this can be more than what is really painted.
        const double painted =
            std::max(0.0, std::min<double>(paint.x1, CGRectGetMaxX(clip)) - std::max<double>(paint.x0, clip.origin.x)) *
            std::max(0.0, std::min<double>(paint.y1, CGRectGetMaxY(clip)) - std::max<double>(paint.y0, clip.origin.y));
        const size_t textBytes = item.op == Op::Text ? strings_[item.string].size() : 0;
        if (painted > area || work.textBytes + textBytes > DrawBudget::kTextBytes) {
            work.cut = true;
            continue;
        }
        // Into the item's state: out of the states it is not in, into the ones it is.
        path.clear();
        for (uint32_t s = paint.state; s != 0; s = index.states[s].parent) path.push_back(s);
        std::reverse(path.begin(), path.end());
        // Only the differing tail is changed. With {1, 2, 5} entered and the path {1, 2, 7},
        // common is 2: one restore leaves 5, and one save with its step enters 7.
        size_t common = 0;
        while (common < entered.size() && common < path.size() && entered[common] == path[common]) ++common;
        // Canvas state changes count as visits too, so a list that keeps switching between deep
        // states uses up its budget. The example above costs 2.
        work.visited += (entered.size() - common) + (path.size() - common);
        for (; entered.size() > common; entered.pop_back()) canvas.restore();
        for (size_t k = common; k < path.size(); ++k) {
            const Item& step = items_[index.states[path[k]].item];
            // One save for each state, so that a single restore leaves it.
            canvas.save();
            if (step.op == Op::Translate) {
                canvas.translate(step.x, step.y);
            } else {
                canvas.clipToRect(boxOf(step), step.a);
            }
            entered.push_back(path[k]);
        }
        area -= painted;
        work.textBytes += textBytes;
        ++work.drawn;
        // Coordinates are used as recorded: the translations are on the canvas by now.
        switch (item.op) {
            case Op::FillRect:
                canvas.fillRect(boxOf(item), unpacked(item.color), item.a);
                break;
            case Op::StrokeRect:
                canvas.strokeRect(boxOf(item), unpacked(item.color), item.b, item.a);
                break;
            case Op::FillEllipse:
                canvas.fillEllipse(boxOf(item), unpacked(item.color));
                break;
            case Op::Line:
                canvas.drawLine({item.x, item.y}, {item.x + item.w, item.y + item.h}, unpacked(item.color), item.b);
                break;
            case Op::Text: {
                if (item.a <= 0) break;
                UIFontRef& font = fonts[{item.a, item.bold}];
                if (!font) font = item.bold ? UIFont::boldSystemFontOfSize(item.a) : UIFont::systemFontOfSize(item.a);
                TextStyle style;
                style.font = font;
                style.numberOfLines = 1;
                // A single line in a very large rectangle: the recorded width and height do not
                // limit the layout, they only serve the index and the budget.
                canvas.drawText({TextRun{strings_[item.string], font, std::make_shared<UIColor>(unpacked(item.color))}},
                                CGRectMake(item.x, item.y, kListHuge, kListHuge), style);
                break;
            }
            case Op::Picture:
                // Without a lookup, or when it gives null, nothing is painted, yet the item has
                // been counted as drawn.
                if (pictureFor)
                    if (const UIImage* image = pictureFor(strings_[item.string])) canvas.drawImage(*image, boxOf(item));
                break;
            default:
                break;
        }
    }
    for (; !entered.empty(); entered.pop_back()) canvas.restore();
    return work;
}

// The cheap counts come first and nesting last, since checking it means building the index. A
// successful build is kept for draw(), and an index already there answers for the nesting.
bool HTMLDisplayList::withinCaps() const {
    if (items_.size() > Caps::kItems || strings_.size() > Caps::kListStrings) return false;
    uint64_t bytes = 0;
    for (const auto& s : strings_) {
        if (s.size() > Caps::kStringBytes) return false;
        bytes += s.size();
    }
    if (bytes > Caps::kStringBytesInAll) return false;
    return index_ ? true : (index_ = buildIndex()) != nullptr;
}

// Written field by field, which leaves out the padding of Item. The order of fields, and items
// before strings, must match parse().
void HTMLDisplayList::serialize(std::string& out) const {
    htmlwire::Writer w(out);
    w.put<uint32_t>(static_cast<uint32_t>(items_.size()));
    for (const Item& item : items_) {
        w.put<uint8_t>(static_cast<uint8_t>(item.op));
        w.putFlag(item.bold);
        w.put<uint32_t>(item.color);
        w.put<uint32_t>(item.string);
        for (float v : {item.x, item.y, item.w, item.h, item.a, item.b}) w.put<float>(v);
    }
    w.put<uint32_t>(static_cast<uint32_t>(strings_.size()));
    for (const auto& s : strings_) w.putString(s);
}

std::optional<HTMLDisplayList> HTMLDisplayList::parse(std::string_view& in, uint64_t stringBytes) {
    htmlwire::Reader r(in);
    r.setStringBudget(stringBytes);
    HTMLDisplayList list;
    // An item's bytes: its kind, boldness, colour, string and six numbers.
    constexpr size_t kItemBytes = 1 + 1 + 4 + 4 + 6 * 4;
    // An item takes 34 bytes, so 1000 items need 34000 bytes to have arrived. This keeps a false
    // count from reserving memory.
    const uint32_t items = r.getCount(Caps::kItems, kItemBytes);
    if (!r.ok()) return std::nullopt;
    // Checked against its cap and the bytes that arrived: what they hold is made.
    list.items_.reserve(items);
    const auto huge = static_cast<float>(Caps::kCoordinate);
    for (uint32_t i = 0; i < items && r.ok(); ++i) {
        Item item;
        const uint8_t op = r.get<uint8_t>();
        // Picture is taken as the highest kind. A kind added after it would be refused until this
        // bound changes.
        if (op > static_cast<uint8_t>(Op::Picture)) r.fail();
        item.op = static_cast<Op>(op);
        item.bold = r.getFlag();
        item.color = r.get<uint32_t>();
        item.string = r.get<uint32_t>();
        for (float* v : {&item.x, &item.y, &item.w, &item.h, &item.a, &item.b}) *v = r.getSingle(-huge, huge);
        // Written as a negation so that NaN fails as well.
        if (item.op == Op::Text && !(item.a >= 0 && item.a <= Caps::kFontSize)) r.fail();
        if (item.op != Op::Text && item.op != Op::Picture && item.string != 0) r.fail();
        list.items_.push_back(item);
    }
    const uint32_t strings = r.getCount(Caps::kListStrings, sizeof(uint32_t));
    if (!r.ok()) return std::nullopt;
    list.strings_.reserve(strings);
    for (uint32_t i = 0; i < strings && r.ok(); ++i) list.strings_.push_back(r.getString());
    if (!r.ok()) return std::nullopt;
    // The strings follow the items in the bytes, so references can be checked only now. draw()
    // indexes strings_ without a check and relies on this.
    for (const Item& item : list.items_)
        if ((item.op == Op::Text || item.op == Op::Picture) && item.string >= list.strings_.size()) return std::nullopt;
    // Building the index is also the check on nesting, and the first draw finds it ready.
    if (!(list.index_ = list.buildIndex())) return std::nullopt;
    return list;
}

}  // namespace yv
