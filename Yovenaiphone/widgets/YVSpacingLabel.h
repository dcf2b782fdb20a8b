#pragma once
// A label whose text has extra space between its lines (4 points unless given). An empty or
// missing text leaves the label as it was.
#include <optional>
#include <string>

#include "platform/uikit/UILabel.h"

class YVSpacingLabel : public UILabel {
public:
    static constexpr double kDefaultSpacing = 4;

    using UILabel::UILabel;

    void setText(const std::string& text) override;
    void setTextWithSpaceHeight(const std::optional<std::string>& text, double spacing);
};
