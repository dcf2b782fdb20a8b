#pragma once
// A button showing one line of text across its bounds: black, system font 14, on a clear
// background. No screen of the idiom chain makes one yet. Main thread only.
#include <memory>
#include <string>

#include "platform/uikit/UIButton.h"

class YVIdiomResultListCell : public UIButton {
public:
    // initWithFrame:WithText:
    static std::shared_ptr<YVIdiomResultListCell> make(const CGRect& frame, const std::string& text);
    explicit YVIdiomResultListCell(const CGRect& frame);

    std::shared_ptr<UILabel> textLabel() const { return label_; }

private:
    std::shared_ptr<UILabel> label_;
};
