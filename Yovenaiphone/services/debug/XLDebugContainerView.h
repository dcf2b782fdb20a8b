#pragma once
// The open debug panel: over the whole frame (x X, width W, height H) a black view holding the
// figures strip (X, 0, W, H/5), the segmented control of the pages (0, strip bottom + 4, W, 40;
// one segment per page class, titled by it; brown) and the page of the selected segment
// (X, control bottom + 4, W, 4H/5 − 48), so the four fill the height exactly. It opens on the
// first page ("Log"). Choosing another segment builds that page anew; choosing the segment shown
// keeps the page.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/services/debug/DebugPageClass.h"
#include "platform/uikit/UIView.h"

class XLSystemInfoView;
class XLDebugBaseView;
class UISegmentedControl;

class XLDebugContainerView : public UIView {
    struct Token {
        explicit Token() = default;
    };

public:
    // initWithFrame:
    static std::shared_ptr<XLDebugContainerView> create(const CGRect& frame);
    XLDebugContainerView(Token, const CGRect& frame);

    std::shared_ptr<XLSystemInfoView> systemInfoView;
    std::shared_ptr<UISegmentedControl> segmentedControl;
    std::vector<yv::DebugPageClass> debugViewClasses;
    std::shared_ptr<XLDebugBaseView> currentView;

    // Shows the page of that index (an index out of range does nothing).
    void switchTo(int64_t index);
    // The control's value-changed action.
    void changeCategory(UISegmentedControl* sender);

private:
    void build();
};
