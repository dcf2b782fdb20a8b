#pragma once
// A label that takes the height its text needs at a fixed width: any number of lines, 3 points
// between lines, a clear background. The least form of the text widgets the login screens use.
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

class YVAutoResizeLabel : public UILabel {
public:
    using UILabel::UILabel;
    static constexpr double kLineSpacing = 3;

    // initDataWithFixedWidth:andContent:withFont: — sets the text and the font, and resizes the
    // label to the size that fits the text at that width, keeping its origin.
    void initDataWithFixedWidthAndContentWithFont(double width, const std::string& text, UIFontRef font);
};
