/*
 * Keeps UTF-8 text together with runs of attributes whose ranges count UTF-16 units. The runs stay
 * in order, cover the text without gaps, and equal neighbours are joined by normalise after an
 * edit. Attribute changes go through editRange; text changes, replacement included, are built from
 * appends. A separate index from units to bytes is made at the first lookup and dropped when text
 * is appended.
 */
#include "platform/graphics/NSAttributedString.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "platform/foundation/Text.h"

std::shared_ptr<CTRunDelegate> CTRunDelegate::create(Metric ascent, Metric descent, Metric width) {
    auto d = std::make_shared<CTRunDelegate>();
    d->ascent_ = std::move(ascent);
    d->descent_ = std::move(descent);
    d->width_ = std::move(width);
    return d;
}

std::shared_ptr<CTRunDelegate> CTRunDelegate::withSize(double ascent, double descent, double width) {
    // The numbers are captured by value, so the delegate does not depend on the caller's
    // variables.
    return create([ascent] { return ascent; }, [descent] { return descent; }, [width] { return width; });
}

// A field left unset in the other set never clears one here; setAttributes is the way to remove
// attributes.
void NSTextAttributes::merge(const NSTextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.strokeColor) strokeColor = o.strokeColor;
    if (o.strokeWidth) strokeWidth = o.strokeWidth;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.runDelegate) runDelegate = o.runDelegate;
    if (o.link) link = o.link;
}

bool NSTextAttributes::operator==(const NSTextAttributes& o) const {
    // Separate font objects of equal value count as the same, which lets normalise join their
    // runs.
    auto sameFont = [](const UIFontRef& a, const UIFontRef& b) { return a == b || (a && b && *a == *b); };
    return sameFont(font, o.font) && sameColor(foregroundColor, o.foregroundColor) &&
           sameColor(strokeColor, o.strokeColor) && strokeWidth == o.strokeWidth &&
           paragraphStyle == o.paragraphStyle && runDelegate == o.runDelegate && link == o.link;
}

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes) : text_(std::move(text)) {
    // A malformed sequence becomes the U+FFFD it counts as: the text stays well-formed, so that
    // texts joined count as the sum of their parts (a cut character and a stray continuation
    // byte would otherwise join into one).
    if (!yv::Text::isValidUTF8(text_)) text_ = yv::Text::fromUTF16(yv::Text::toUTF16(text_));
    length_ = yv::Text::utf16Length(text_);
    // Empty text gets no run, so no run is ever of length 0 here.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

// An index at or past the end lies in no run and gives empty attributes with the range {index, 0}.
NSTextAttributes NSAttributedString::attributesAtIndex(uint64_t index, NSRange* effectiveRange) const {
    for (const auto& r : runs_)
        if (NSLocationInRange(index, r.range)) {
            if (effectiveRange) *effectiveRange = r.range;
            return r.attributes;
        }
    if (effectiveRange) *effectiveRange = {index, 0};
    return {};
}

NSAttributedString NSAttributedString::attributedSubstringFromRange(NSRange range) const {
    uint64_t start = std::min(range.location, length_);
    // The length is cut down before the addition, so a huge one cannot wrap: in a text of 10,
    // location 4 with the largest length gives min(10, 4 + 10) = 10.
    uint64_t end = std::min(length_, start + std::min(range.length, length_));
    NSAttributedString out;
    out.text_ = yv::Text::utf16Substring(text_, start, end - start);
    out.length_ = end - start;
    for (const auto& r : runs_) {
        // The part of each run inside the range, moved to start at 0: runs {0, 5} and {5, 5} cut
        // by {3, 4} give {0, 2} and {2, 2}.
        uint64_t a = std::max(start, r.range.location), b = std::min(end, NSMaxRange(r.range));
        if (a < b) out.runs_.push_back({{a - start, b - a}, r.attributes});
    }
    return out;
}

// Comparing run by run works because equal neighbours are joined; otherwise the same text split
// differently would count as unequal.
bool NSAttributedString::operator==(const NSAttributedString& o) const {
    if (text_ != o.text_ || runs_.size() != o.runs_.size()) return false;
    for (size_t i = 0; i < runs_.size(); ++i)
        if (!(runs_[i].range == o.runs_[i].range && runs_[i].attributes == o.runs_[i].attributes)) return false;
    return true;
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
    byteAt_.clear();
    // The added runs are shifted by the old length, so this must come before the length grows.
    for (const auto& r : other.runs_) runs_.push_back({{r.range.location + length_, r.range.length}, r.attributes});
    text_ += other.text_;
    length_ += other.length_;
    normalise();
}

void NSAttributedString::appendString(const std::string& text, const NSTextAttributes& attributes) {
    appendAttributedString(NSAttributedString(text, attributes));
}

// Splits the runs at the range's edges and lets `edit` change the runs inside it.
template <class F>
void NSAttributedString::editRange(NSRange range, F edit) {
    uint64_t start = std::min(range.location, length_);
    uint64_t end = std::min(length_, start + std::min(range.length, length_));
    if (start >= end) return;
    std::vector<Run> out;
    for (const auto& r : runs_) {
        uint64_t a = r.range.location, b = NSMaxRange(r.range);
        // Cuts a run into before, inside and after, of which only the middle is edited. Run 0..10
        // with range 3..5 gives 0, 3, 5, 10; a run 0..3 with range 5..8 gives 0, 3, 3, 3, so its
        // middle is empty and it stays whole.
        uint64_t cuts[] = {a, std::clamp(start, a, b), std::clamp(end, a, b), b};
        for (int k = 0; k < 3; ++k) {
            if (cuts[k] >= cuts[k + 1]) continue;
            Run piece{{cuts[k], cuts[k + 1] - cuts[k]}, r.attributes};
            if (k == 1) edit(piece.attributes);
            out.push_back(std::move(piece));
        }
    }
    runs_ = std::move(out);
    // An edit can make neighbours equal, so they are joined again. The text is unchanged, so the
    // byte index stays valid.
    normalise();
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    editRange(range, [&](NSTextAttributes& a) { a.merge(attributes); });
}

void NSAttributedString::setAttributes(const NSTextAttributes& attributes, NSRange range) {
    editRange(range, [&](NSTextAttributes& a) { a = attributes; });
}

// The result is put together aside from copies of the parts before and after the range, and only
// then takes this string's place. An empty range inserts and an empty text deletes. Inserting at
// the end takes the last character's attributes.
void NSAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
    uint64_t start = std::min(range.location, length_);
    uint64_t end = std::min(length_, start + std::min(range.length, length_));
    NSAttributedString head = attributedSubstringFromRange({0, start});
    NSAttributedString tail = attributedSubstringFromRange({end, length_ - end});
    // The new text takes the attributes of the first character it replaces (or the one before).
    NSTextAttributes attrs = attributesAtIndex(start < length_ ? start : (start > 0 ? start - 1 : 0));
    head.appendString(text, attrs);
    head.appendAttributedString(tail);
    *this = std::move(head);
}

// One pass that compares each run with the last one kept, so the runs must already be in order.
void NSAttributedString::normalise() {
    std::vector<Run> out;
    for (auto& r : runs_) {
        if (r.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == r.attributes && NSMaxRange(out.back().range) == r.range.location)
            out.back().range.length += r.range.length;
        else
            out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

// One entry per UTF-16 unit: the byte where it starts (both units of a pair give the start of
// their character), then the text's size. Characters are decoded as the text helpers decode them.
void NSAttributedString::buildIndex() const {
    // Characters of one, two and four bytes in a row give 0, 1, 3, 3, 7. The closing size is there
    // even for empty text, so an empty index can only mean one not built yet.
    byteAt_.clear();
    byteAt_.reserve(length_ + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
    const auto size = static_cast<int32_t>(text_.size());
    for (int32_t i = 0; i < size;) {
        const auto start = static_cast<size_t>(i);
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        byteAt_.push_back(start);
        if (c > 0xFFFF) byteAt_.push_back(start);
    }
    byteAt_.push_back(text_.size());
}

size_t NSAttributedString::byteOffset(uint64_t utf16Index) const {
    if (byteAt_.empty()) buildIndex();
    // An index inside a surrogate pair gives the pair's start, as the text helpers do.
    return utf16Index + 1 >= byteAt_.size() ? text_.size() : byteAt_[utf16Index];
}

// The closing size is left out of the search. With 0, 1, 3, 3, 7, offset 3 gives 2, the first unit
// of the pair; offset 2, inside a character, gives the next one, also 2; offset 7 gives 4, the
// length.
uint64_t NSAttributedString::utf16Index(size_t byteOffset) const {
    if (byteAt_.empty()) buildIndex();
    // The units of the characters that start before the offset.
    return static_cast<uint64_t>(std::lower_bound(byteAt_.begin(), byteAt_.end() - 1, byteOffset) - byteAt_.begin());
}
