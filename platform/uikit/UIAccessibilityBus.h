#pragma once
// The view tree (UIAccessibility.h) on the desktop's accessibility bus (AT-SPI 2 over D-Bus)
// while the window runs, so that a screen reader reads and works the screens.
//
// - Spoken to with GDBus (GIO, which the platform links already): no other library is loaded.
//   A thread of the bridge's own connects (the session bus's org.a11y.Bus tells the
//   accessibility bus's address), embeds the application in the registry's desktop and receives
//   the calls; each call is answered on the main thread, posted to the main run loop (which
//   wakes the window), so the view tree is read only there. Without a session bus, without the
//   accessibility bus, or with NO_AT_BRIDGE=1, the bridge stays silent and the window runs as
//   without it.
// - Objects: the application (/org/a11y/atspi/accessible/root: Accessible, Application), the
//   window's frame (.../window: Accessible, Component) and one object per element, numbered as
//   first asked for (Accessible, Component; Action for what can be pressed, an alert or a dialog;
//   Text for texts, EditableText for editable ones). An element whose view went is defunct.
// - Actions: "press" (a tap on its middle), an alert's or dialog's "close" (Escape's back,
//   yv::WindowInput::goBack); a text entry's GrabFocus begins editing it.
// - Events, once a client has asked something and then after each pass of the window's loop
//   (afterPass): the focus (the first responder) moving, the frame's children changing (a screen
//   pushed or popped, an alert or dialog shown: its showing state too), the focused input's text
//   and caret, its name, and the announcements posted (yv::accessibility::announce).
// Main thread only (besides the bridge's own thread).
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace yv {

class AccessibilityBus {
public:
    // Where the screen is on the desktop: the window's top left in desktop pixels, and the screen's
    // place in the window (its top left in window pixels and pixels a point).
    struct Placement {
        double windowX = 0, windowY = 0;
        double screenX = 0, screenY = 0;
        double pixelsPerPoint = 1;
    };
    // Starts the bridge's thread (nothing when NO_AT_BRIDGE=1); `title` names the application and
    // its window, `placement` is asked on the main thread when an extent is.
    static std::unique_ptr<AccessibilityBus> start(std::string title, std::function<Placement()> placement);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // After a pass of the window's loop: tells the bus what changed.
    void afterPass();

    struct State;

private:
    AccessibilityBus() = default;
    std::shared_ptr<State> state_;
};

}  // namespace yv
