#pragma once
// Labels: plain or attributed text (runs of font and colour) in one font and colour, aligned,
// broken into at most numberOfLines lines (0 = any) with the line break mode, centred
// vertically in the bounds, optionally with a shadow. Sizes come from the text measurer.
// Labels take no touches by default.
#include <memory>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIView.h"

class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(const CGRect& frame);

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& text);
    // Runs with a null font or colour use the label's.
    const yv::AttributedText& attributedText() const { return attributed_; }
    virtual void setAttributedText(const yv::AttributedText& text);
    // Attributed text whose one paragraph style covers the whole text: the runs and the style's
    // line spacing (extra points between lines). Plain text and the plain attributed setter
    // have no spacing.
    void setAttributedText(const yv::AttributedText& text, double paragraphLineSpacing);
    double paragraphLineSpacing() const { return lineSpacing_; }
    UIFontRef font() const { return font_; }
    void setFont(UIFontRef font);  // null: the system font of 17
    UIColorRef textColor() const { return textColor_; }
    void setTextColor(UIColorRef color);  // null: black
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) {
        alignment_ = a;
        forgetLayout();
    }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode m) {
        lineBreakMode_ = m;
        forgetLayout();
    }
    int64_t numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int64_t n) {
        numberOfLines_ = n;
        forgetLayout();
    }
    UIColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColorRef c) { shadowColor_ = std::move(c); }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize s) { shadowOffset_ = s; }
    UIColorRef highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(UIColorRef c) {
        highlightedTextColor_ = std::move(c);
        forgetLayout();
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) {
        highlighted_ = h;
        forgetLayout();
    }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSize_ = a; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double f) { minimumScaleFactor_ = f; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }

    // One line: the natural width; more lines: wrapped within size.width (when not 0).
    CGSize sizeThatFits(CGSize size) override;
    CGSize intrinsicContentSize() override;
    virtual CGRect textRectForBounds(const CGRect& bounds, int64_t numberOfLines);
    virtual void drawTextInRect(const CGRect& rect);
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

    // The measuring style of this label (font, colour, alignment, breaking, line limit).
    yv::TextStyle textStyle() const;
    // The text as runs (plain text is one run).
    const yv::AttributedText& runs() const;

private:
    // The text as drawTextInRect last laid it out, with the size, font and colour it was laid out
    // for: drawn frame after frame without being looked up, until the text, its attributes or the
    // label's style change or it is drawn at another size.
    struct KeptLayout {
        std::shared_ptr<const yv::LaidText> laid;
        CGSize size;
        UIFontRef font;
        UIColorRef color;
    };
    void forgetLayout() { kept_ = {}; }

    KeptLayout kept_;
    std::string text_;
    yv::AttributedText attributed_;
    yv::AttributedText plainRuns_;  // plain text as its one run, kept with it (measured and drawn every frame)
    double lineSpacing_ = 0;
    UIFontRef font_;
    UIColorRef textColor_;
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
    int64_t numberOfLines_ = 1;
    UIColorRef shadowColor_;
    CGSize shadowOffset_{0, -1};
    UIColorRef highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double minimumFontSize_ = 0;
    double preferredMaxLayoutWidth_ = 0;
};

// Quotes a text for dumps: in double quotes, with newlines and quotes escaped.
std::string UIDumpQuote(const std::string& text);
