#pragma once
// The encyclopedia card's paragraph blocks: n tappable labels side by side across the view
// with 1-point gaps (each (W − (n − 1)) / n wide), each a paragraph title cut to 5 characters
// in "#0c82da", with a separator picture in each gap. A tap on block i tells the delegate
// contentLabelClick(i).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIGestureRecognizer;

class YVQABaikeContentViewDelegate {
public:
    virtual ~YVQABaikeContentViewDelegate() = default;
    virtual void contentLabelClick(int64_t index) {}
};

class YVQABaikeContentView : public UIView {
public:
    static constexpr int64_t kTitleLength = 5;

    using UIView::UIView;

    std::weak_ptr<YVQABaikeContentViewDelegate> delegate;

    // Nothing for an empty list.
    void fillContentWithTextArray(const std::vector<std::string>& texts);
    void labelClick(UIGestureRecognizer* recognizer);
    // Removes every block.
    void resetSubView();
};
