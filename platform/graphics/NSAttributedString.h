#pragma once
// Attributed text for rich-text layout (CTFramesetter.h): UTF-8 text with runs of attributes
// over ranges counted in UTF-16 units, as the platform counted them. Text that is not
// well-formed UTF-8 is kept with each malformed sequence replaced by U+FFFD. A value type; the mutable
// operations of the platform's mutable kind are members (NSMutableAttributedString is the same
// class).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSRange.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

struct NSParagraphStyle {
    double lineSpacing = 0;       // extra points between the lines of a paragraph
    double paragraphSpacing = 0;  // extra points after a paragraph
    NSTextAlignment alignment = NSTextAlignment::Natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
    bool operator==(const NSParagraphStyle&) const = default;
};

// The size of a placeholder character that reserves room for a picture: its width, and how far
// it reaches above (ascent) and below (descent) the baseline. The callbacks are asked when the
// text is laid out; whatever they capture lives as long as the delegate (the run's attributes).
class CTRunDelegate {
public:
    using Metric = std::function<double()>;
    static std::shared_ptr<CTRunDelegate> create(Metric ascent, Metric descent, Metric width);
    // Fixed values.
    static std::shared_ptr<CTRunDelegate> withSize(double ascent, double descent, double width);

    double ascent() const { return ascent_ ? ascent_() : 0; }
    double descent() const { return descent_ ? descent_() : 0; }
    double width() const { return width_ ? width_() : 0; }

private:
    Metric ascent_, descent_, width_;
};

// The attributes of a run. An absent value (null, empty) falls back to the default: the system
// font of 17, black, no outline, no paragraph style.
struct NSTextAttributes {
    UIFontRef font;
    UIColorRef foregroundColor;
    // Outline: colour (absent = the foreground colour) and width in per cent of the font size;
    // 0 draws no outline, a positive width only the outline, a negative one outline and fill.
    UIColorRef strokeColor;
    std::optional<double> strokeWidth;
    std::optional<NSParagraphStyle> paragraphStyle;
    std::shared_ptr<CTRunDelegate> runDelegate;
    std::optional<std::string> link;

    // The values set in `other` replace these.
    void merge(const NSTextAttributes& other);
    bool operator==(const NSTextAttributes& o) const;
};

class NSAttributedString {
public:
    struct Run {
        NSRange range;
        NSTextAttributes attributes;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // In UTF-16 units.
    uint64_t length() const { return length_; }
    // Runs covering the whole text in order, neighbours with equal attributes joined.
    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at a character and, in `effectiveRange`, the run they hold over. An index
    // past the end gives the defaults.
    NSTextAttributes attributesAtIndex(uint64_t index, NSRange* effectiveRange = nullptr) const;
    NSAttributedString attributedSubstringFromRange(NSRange range) const;
    bool operator==(const NSAttributedString& o) const;

    // Mutation (ranges are clamped to the text).
    void appendAttributedString(const NSAttributedString& other);
    void appendString(const std::string& text, const NSTextAttributes& attributes = {});
    void addAttributes(const NSTextAttributes& attributes, NSRange range);
    void setAttributes(const NSTextAttributes& attributes, NSRange range);
    void replaceCharactersInRange(NSRange range, const std::string& text);

    // The byte offset in string() of a UTF-16 index (clamped) and the reverse, as the text
    // helpers (yv::Text) count them. Answered from a table made at the first call, so a value
    // is not for concurrent use from several threads.
    size_t byteOffset(uint64_t utf16Index) const;
    uint64_t utf16Index(size_t byteOffset) const;

private:
    void normalise();
    template <class F>
    void editRange(NSRange range, F edit);
    void buildIndex() const;

    std::string text_;
    uint64_t length_ = 0;
    std::vector<Run> runs_;
    mutable std::vector<size_t> byteAt_;  // byte offset of each UTF-16 index, and of the end
};
using NSMutableAttributedString = NSAttributedString;
