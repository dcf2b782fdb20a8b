#pragma once
// The hidden developer panel of the running process.
//
// The answer robot installs it when it is asked the access code (isDebugAccessCode: exactly
// the configuration's `debugAccessCode`): a 40 × 40 button showing "icon80x80.png" at the right
// edge of the key window, centred vertically. Dragging moves the button with the finger and
// keeps it whole on the screen (below the status bar before system version 7.0); a tap without
// a drag opens the panel (XLDebugContainerView) over the whole screen, above the button, and the
// panel's close button removes it again. Nothing is stored: a new process shows no button until
// the code is given again. Installing changes nothing else.
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

class UIButton;
class UIEvent;
class XLDebugContainerView;

class XLDebugManager : public NSObject {
public:
    static constexpr double kButtonSize = 40;
    static constexpr const char* kButtonImageName = "icon80x80.png";

    // The process-wide manager, made on first use.
    static std::shared_ptr<XLDebugManager> shareManager();
    // True when `question` is exactly the configured access code (never for an empty one).
    static bool isDebugAccessCode(const std::string& question);
    // The manager, its button and its panel forgotten (tests).
    static void resetForTesting();
    // The moved flag: set by every drag step of the button, cleared at every touch down on it.
    static bool moved();

    // Unset until install (and while there is no key window to put it on).
    std::shared_ptr<UIButton> entryBtn;
    // The open panel; unset while it is closed.
    std::shared_ptr<XLDebugContainerView> debugContainerView;

    // Puts the entry button on the key window; does nothing when it exists.
    void install();
    // Closes the open panel; the button stays. A panel that is in no superview stays referenced.
    void unInstall();
    // The button's touch-up-inside action: opens a new panel unless the touch was a drag.
    void debugInfoShow();
    // Touch down: clears the moved flag.
    void buttonDown();
    // Drag inside: moves the button's centre by the touch's movement within it.
    void wasDraggedWithEvent(UIButton* button, UIEvent* event);
};
