#pragma once
// The title card at the top of the answer page: the question in a white, rounded box. A tap on
// it tells the delegate titleClick.
//
// The design loads it from a layout file; loadFromNib() builds the same view, 310 × 44.
#include <memory>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UIView.h"

class UILabel;

class YVQATitleView : public UIView {
public:
    explicit YVQATitleView(const CGRect& frame);
    // The layout file's first object: a title card of the file's size (310 × 44).
    static std::shared_ptr<YVQATitleView> loadFromNib();

    std::shared_ptr<UILabel> titleLabel;
    std::weak_ptr<YVQACardDelegate> delegate;

    void updateWithTitle(const std::string& title);

private:
    void tapped();
};
