/*
 * Gives a label its text and font, measures the text and writes the resulting size into the frame.
 * Most operations run prepare, set the content and then call fitWithin, which asks the label
 * itself; the two taking both a height and a width measure through the text layout functions
 * instead. Content must be set before fitWithin, because the label measures what it holds at that
 * moment.
 */
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"

#include <cmath>

#include "Yovenaiphone/widgets/YVNavigationBar.h"

void YVAutoResizeLabel::prepare(bool multiline) {
    setBackgroundColor(UIColor::clearColor());
    // A single-line label keeps the line count and break mode it already has. Below, zero lines
    // means no limit.
    if (!multiline) return;
    setNumberOfLines(0);
    setLineBreakMode(NSLineBreakMode::ByWordWrapping);
}

void YVAutoResizeLabel::fitWithin(CGSize size) {
    CGRect f = frame();
    f.size = sizeThatFits(size);
    setFrame(f);
}

// The spacing lives in the attributed text, so a later setText would replace the spaced text with
// a plain one.
void YVAutoResizeLabel::setSpacedText(const std::string& text, const UIFontRef& font) {
    setAttributedText(yv::AttributedText{yv::TextRun{text, font, nullptr}}, kContentLineSpacing);
}

void YVAutoResizeLabel::initDataWithFixedWidth(const std::string& text) {
    prepare(true);
    setText(text);
    setFont(UIFont::systemFontOfSize(12));
    fitWithin(CGSizeMake(250, kMax));
}

void YVAutoResizeLabel::initDataWithNormalLabelWithContentWidth(const std::string& text) {
    prepare(false);
    setText(text);
    setFont(UIFont::systemFontOfSize(15));
    // Truncation drops the fraction: a fitted width of 87.6 is stored as 87.
    contentWidth = static_cast<int32_t>(std::trunc(sizeThatFits(CGSizeMake(kMax, 20)).width));
}

void YVAutoResizeLabel::initDataWithFixedHeight(const std::string& text) {
    prepare(true);
    setText(text);
    setFont(UIFont::systemFontOfSize(15));
    fitWithin(CGSizeMake(kMax, 20));
    CGRect f = frame();
    // The cap comes after the fit and changes the width alone: text fitted at 240 wide becomes 170
    // wide with the height and origin it had.
    if (f.size.width >= kMaxFixedHeightWidth) {
        f.size.width = kMaxFixedHeightWidth;
        setFrame(f);
    }
}

void YVAutoResizeLabel::initDataWithFixedWidthAndContent(double width, const std::string& text) {
    prepare(true);
    setText(text);
    setFont(UIFont::systemFontOfSize(12));
    fitWithin(CGSizeMake(width, kMax));
}

void YVAutoResizeLabel::initDataWithFixedHeightAndContent(double height, const std::string& text) {
    prepare(true);
    setText(text);
    setFont(UIFont::systemFontOfSize(12));
    fitWithin(CGSizeMake(kMax, height));
}

void YVAutoResizeLabel::initDataWithFixedWidthAndContentWithFont(double width, const std::string& text,
                                                                 UIFontRef font) {
    prepare(true);
    setSpacedText(text, font);
    setFont(font);
    fitWithin(CGSizeMake(width, kMax));
}

void YVAutoResizeLabel::initDataWithFixedHeightAndContentWithFont(double height, const std::string& text,
                                                                  UIFontRef font) {
    prepare(true);
    setText(text);
    setFont(font);
    fitWithin(CGSizeMake(kMax, height));
}

// Measures the string passed in, not the label's content, so neither the label's own font nor its
// line spacing affects the size. Height comes before width in the parameters, and swapping them
// would still compile.
void YVAutoResizeLabel::setMeasuredSize(double height, double width, const std::string& text, const UIFontRef& font) {
    yv::TextStyle style;
    style.font = font;
    style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    const CGSize within = CGSizeMake(width, height);
    CGRect f = frame();
    f.size = YVSystemVersionAtLeast7() ? yv::TextLayout::boundingSize(text, style, within)
                                       : yv::TextLayout::measure(text, style, within);
    setFrame(f);
}

void YVAutoResizeLabel::initDataWithFixedHeightAndFixedWidthAndContentWithFont(double height, double width,
                                                                               const std::string& text,
                                                                               UIFontRef font) {
    prepare(true);
    setText(text);
    setMeasuredSize(height, width, text, font);
}

void YVAutoResizeLabel::initGDataWithFixedHeightAndFixedWidthAndContentWithFont(double height, double width,
                                                                                const std::string& text,
                                                                                UIFontRef font) {
    prepare(true);
    // The 3-point spacing goes into what the label shows; the measuring call on the next line gets
    // the plain string and the font.
    setSpacedText(text, font);
    setMeasuredSize(height, width, text, font);
}
