#pragma once
// A button that widens to its title: title width + 20, with the background picture stretched
// between caps of 0.4 × its width on the left and the right.
#include <memory>
#include <string>

#include "platform/uikit/UIButton.h"

class YVTextFlexibleButton : public UIButton {
public:
    using UIButton::UIButton;

    void setTitleAndImage(const std::string& title, const std::shared_ptr<UIImage>& image);
};
