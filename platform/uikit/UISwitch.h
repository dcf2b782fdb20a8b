#pragma once
// On/off switches: 51 × 31 points whatever frame they are given; a tap toggles the switch and
// sends UIControlEventValueChanged. The track shows onTintColor (green) when on, a white knob
// at the right or left.
#include "platform/uikit/UIControl.h"

class UISwitch : public UIControl {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    UISwitch();
    explicit UISwitch(const CGRect& frame);

    bool isOn() const { return on_; }
    // Sends no event.
    void setOn(bool on, bool animated = false);
    UIColorRef onTintColor;     // null: the platform's green
    UIColorRef thumbTintColor;  // null: white

    void setFrame(const CGRect& frame) override;
    CGSize sizeThatFits(CGSize size) override { return {kWidth, kHeight}; }
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    bool on_ = false;
};
