#pragma once
// The top strip of the debug panel: the process's CPU load and six memory figures, sampled
// once a second from the moment the strip is made (the first sample at once), and the panel's
// close button.
//
// Layout for a strip of width w and height h, with top = 25 and bar = 20 from system version
// 7.0 on (top = 8, bar = 0 before): the close button at (6, top, w/3 − 12, (h − bar − 16)/2 − 5)
// above the CPU label at (6, top + (h − bar − 16)/2, w/3 − 12, (h − bar − 16)/2); the memory
// labels in two columns of width cw = (2w/3 − 9)/2 at x = w/3 and w/3 + cw + 3, in three rows of
// height rh = (h − bar − 32)/3 at y = top, top + rh + 8 and top + 2rh + 16.
//
// Labels read "CPU:0%" and "<figure>:0Mb" until the first sample, then "CPU:%.2f%%" and
// "<figure>:%.1fMB". A sample whose memory figures cannot be read marks debugInfo failed (−1
// everywhere) and leaves the labels as they were.
#include <memory>

#include "Yovenaiphone/services/debug/ProcFigures.h"
#include "platform/uikit/UIView.h"

class UILabel;
class UIButton;
class NSTimer;
class XLDebugObject;

class XLSystemInfoView : public UIView {
    struct Token {
        explicit Token() = default;
    };

public:
    // initWithFrame: — builds the strip and starts the figures (initData).
    static std::shared_ptr<XLSystemInfoView> create(const CGRect& frame);
    XLSystemInfoView(Token, const CGRect& frame);
    ~XLSystemInfoView() override;

    std::shared_ptr<UILabel> cpuLabel;
    std::shared_ptr<UILabel> usedSizeLabel;
    std::shared_ptr<UILabel> freeeSizeLabel;
    std::shared_ptr<UILabel> activeSizeLabel;
    std::shared_ptr<UILabel> inActiveSizeLabel;
    std::shared_ptr<UILabel> wireddSizeLabel;
    std::shared_ptr<UILabel> totalSizeLabel;
    std::shared_ptr<UIButton> closeButton;
    // The latest sample; one object reused for every sample.
    std::shared_ptr<XLDebugObject> debugInfo;
    // The one-second refresh; stopped when the strip goes away.
    std::shared_ptr<NSTimer> timer;

    // Starts the repeating refresh and fires it once at once, unless it runs already.
    void initData();
    // One sample, shown.
    void onTimer(NSTimer& timer);
    // The process's CPU load since the previous sample, 1.0 for one busy core.
    float cpu_usage();
    void updateContent(const XLDebugObject& info);
    // The close button's action: closes the panel (XLDebugManager unInstall).
    void removeDebuger();

    // Where the figures come from (tests give a tree of their own).
    void setProcFigures(yv::ProcFigures figures) { figures_ = std::move(figures); }

private:
    void build();
    yv::ProcFigures figures_;
};
