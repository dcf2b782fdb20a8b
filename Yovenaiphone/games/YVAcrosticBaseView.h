#pragma once
// The common base of the acrostic-poem boards: the content area the boards fill, the
// create-poem button at the bottom that shakes at creation and every 3 seconds, and the empty
// actions and animation hooks each board overrides. The shake timer stops when the board leaves
// its window (so also on removal from its superview); startTimer restarts it and never leaves
// two timers running. Build with make() (or a subclass's own maker that calls build()).
// Main thread only.
#include <memory>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIView.h"

class YVAcrosticBaseView : public UIView {
public:
    static constexpr double kShakeInterval = 3.0;
    static constexpr const char* kShakeKey = "shakeAnimation";

    // initWithFrame:
    static std::shared_ptr<YVAcrosticBaseView> make(const CGRect& frame);
    explicit YVAcrosticBaseView(const CGRect& frame);
    ~YVAcrosticBaseView() override;

    std::shared_ptr<UIView> bgView;
    std::shared_ptr<UIButton> createPoemBtn;
    std::shared_ptr<NSTimer> timer;

    // The content area's size: 320 by 390 on a 640 by 1136 pixel screen, else 320 by 320.
    static CGSize contentAreaSize();

    void startTimer();
    void writeButtonDoShakeAnimation();
    virtual void createPoemBtnClicked() {}
    virtual void flipButtonClicked() {}
    virtual void startAppearAnimationWithDuration(double duration, double delay) {}
    virtual void startDisappearAnimationWithDuration(double duration, double delay) {}
    void stopTimer();

    void willMoveToWindow(UIWindow* newWindow) override;

protected:
    // Builds the area and the button, shakes once and starts the timer; subclasses call it
    // first from their makers.
    void build();
};
