/*
 * Configures the label, then measures the text at the given width with a copy of its text style
 * and writes the result into the frame. The copy is taken after the font and wrapping are set.
 */
#include "Yovenaiphone/shell/YVAutoResizeLabel.h"

#include "platform/graphics/TextLayout.h"

void YVAutoResizeLabel::initDataWithFixedWidthAndContentWithFont(double width, const std::string& text,
                                                                 UIFontRef font) {
    setFont(font);
    setNumberOfLines(0);
    setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    setBackgroundColor(UIColor::clearColor());
    setText(text);
    yv::TextStyle style = textStyle();
    style.numberOfLines = 0;
    style.lineSpacing = kLineSpacing;
    const CGSize size = yv::TextLayout::measure(text, style, CGSizeMake(width, 0));
    CGRect f = frame();
    f.size = size;
    setFrame(f);
}
