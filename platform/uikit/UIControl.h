/*
 * Base class for views that report touches and value changes as masks of control events. The touch
 * overrides update the inside, tracking and highlight flags and then call the private send, which
 * hands the targets_ table to the shared target-action helper. addTarget and removeTarget edit
 * that table. The enabled, selected and highlighted setters all lead to stateDidChange when a
 * value really changes, and its default asks for a new layout.
 */
#pragma once
// Controls: enabled / selected / highlighted state, touch tracking and target-action by
// control events. Targets are held weakly; each action runs with its target held.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UITargetAction.h"
#include "platform/uikit/UIView.h"

using UIControlEvents = uint64_t;
// Each event is one bit, so a registration or a send can carry several at once; a second tap's
// touch down is sent as 1 | 2 = 3.
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1 << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1 << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1 << 19;
// Covers bits 0 to 11, so ValueChanged at bit 12 stays outside it.
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFF;
// Covers bits 16 to 19, the four editing events above.
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = uint32_t;
// Normal is the absence of the other flags, so it can't be tested with a bitwise and; compare with
// 0 instead.
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

enum class UIControlContentHorizontalAlignment { Center = 0, Left, Right, Fill };
enum class UIControlContentVerticalAlignment { Center = 0, Top, Bottom, Fill };

class UIControl : public UIView {
public:
    UIControl() : UIControl(CGRectZero) {}
    explicit UIControl(const CGRect& frame) : UIView(frame) {}

    bool isEnabled() const { return enabled_; }
    // An override should call this version, which keeps the flag, ends highlight and tracking on
    // disabling, and calls stateDidChange.
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Built from the three flags at each call, so there is no stored copy to keep in step.
    UIControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
        hAlign_ = a;
        // Alignment is not part of the control state, so this asks for layout directly and
        // stateDidChange does not run.
        setNeedsLayout();
    }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
        vAlign_ = a;
        setNeedsLayout();
    }

    // addTarget:action:forControlEvents:
    template <class T, class A>
    void addTarget(const std::shared_ptr<T>& target, A action, UIControlEvents events) {
        // A null target adds nothing.
        if (!target) return;
        auto key = uikit_detail::memberKey(action);
        for (auto& t : targets_)
            if (t.sameAction(target.get(), key)) {
                // The same target and action keep a single entry whose mask grows: adding 1 << 0
                // and later 1 << 6 leaves one entry with 0x41.
                t.events |= events;
                return;
            }
        auto ta = uikit_detail::makeTargetAction(target, action);
        ta.events = events;
        targets_.push_back(std::move(ta));
    }
    template <class T, class A>
    void removeTarget(const std::shared_ptr<T>& target, A action, UIControlEvents events) {
        auto key = uikit_detail::memberKey(action);
        for (auto& t : targets_)
            if (t.sameAction(target.get(), key)) t.events &= ~events;
        // An entry goes only when no event is left: taking 1 << 6 from 0x41 leaves 0x01 and the
        // entry stays, and taking 1 << 0 as well removes it.
        std::erase_if(targets_, [](const UITargetAction& t) { return t.events == 0; });
    }
    // Every action of the target (null: of every target) for the events.
    void removeTarget(const void* target, UIControlEvents events);
    std::vector<std::shared_ptr<void>> allTargets() const;
    UIControlEvents allControlEvents() const;
    // Lets code fire events without a touch; the actions' event is then null. The enabled flag is
    // not checked here.
    void sendActionsForControlEvents(UIControlEvents events);

    // Tracking hooks (the platform's); the defaults keep tracking while the touch lasts.
    virtual bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) { return true; }
    // Called on each move while tracking; returning false stops tracking until a new touch begins.
    virtual bool continueTrackingWithTouch(UITouch* touch, UIEvent* event) { return true; }
    // Called only if tracking lasted until the touch ended, after the highlight is off and before
    // the touch-up event is sent.
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event) {}
    // Takes the place of endTrackingWithTouch when the touch is cancelled.
    virtual void cancelTrackingWithEvent(UIEvent* event) {}

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // Whether a single-tap recogniser of an enclosing view yields to this control's taps.
    virtual bool preventsParentSingleTapRecognizers() const { return true; }

protected:
    // The look depends on the state: subclasses refresh here.
    virtual void stateDidChange() { setNeedsLayout(); }

private:
    void send(UIControlEvents events, UIEvent* event);
    // One entry for each pair of target and action, with the mask of events it answers to.
    std::vector<UITargetAction> targets_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    // tracking_ follows the hooks' answers, while touchInside_ follows the touch's position, so a
    // touch can be inside without being tracked.
    bool tracking_ = false, touchInside_ = false;
    UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignment::Center;
};
