#pragma once
// A label that sizes its frame to its text, one operation per sizing rule. Every operation
// sets a clear background; all but initDataWithNormalLabelWithContentWidth allow any number of
// lines with word wrapping. "Fit within w × h" is the label's sizeThatFits with that size; the
// result becomes the frame's size and the origin stays. MAX is the largest float.
#include <cstdint>
#include <string>

#include "platform/uikit/UILabel.h"

class YVAutoResizeLabel : public UILabel {
public:
    static constexpr double kMax = 3.4028234663852886e38;
    static constexpr double kMaxFixedHeightWidth = 170;
    static constexpr double kContentLineSpacing = 3;

    using UILabel::UILabel;

    // The text width on one line that initDataWithNormalLabelWithContentWidth stored.
    int32_t contentWidth = 0;

    // System font 12, fit within 250 × MAX.
    void initDataWithFixedWidth(const std::string& text);
    // System font 15; the frame stays; contentWidth = the width of the fit within MAX × 20,
    // truncated.
    void initDataWithNormalLabelWithContentWidth(const std::string& text);
    // System font 15, fit within MAX × 20, at most 170 wide.
    void initDataWithFixedHeight(const std::string& text);
    // System font 12, fit within width × MAX.
    void initDataWithFixedWidthAndContent(double width, const std::string& text);
    // System font 12, fit within MAX × height.
    void initDataWithFixedHeightAndContent(double height, const std::string& text);
    // The text in the font with 3 points between lines (the label takes the font); fit within
    // width × MAX.
    void initDataWithFixedWidthAndContentWithFont(double width, const std::string& text, UIFontRef font);
    // The text in the font; fit within MAX × height.
    void initDataWithFixedHeightAndContentWithFont(double height, const std::string& text, UIFontRef font);
    // The text in the label's own font; the size is the text's bounding size in `font` within
    // width × height (from system version 7.0 on, the unrounded bounding rectangle; before, the
    // rounded-up size with word wrapping).
    void initDataWithFixedHeightAndFixedWidthAndContentWithFont(double height, double width, const std::string& text,
                                                                UIFontRef font);
    // As the previous one, but the text is attributed as in initDataWithFixedWidthAndContentWithFont
    // (the font, 3 points between lines); the size is still measured in the font alone.
    void initGDataWithFixedHeightAndFixedWidthAndContentWithFont(double height, double width, const std::string& text,
                                                                 UIFontRef font);

private:
    void prepare(bool multiline);
    void fitWithin(CGSize size);
    void setSpacedText(const std::string& text, const UIFontRef& font);
    void setMeasuredSize(double height, double width, const std::string& text, const UIFontRef& font);
};
