#pragma once
// The edit menu: the dark bar of commands ("选择", "全选", "剪切", "拷贝", "粘贴") the text inputs
// show over the text on a long press or a right click. One menu at a time, in a window of its own
// above the keyboard (below alerts), pointing with a small arrow at the target: above it, or
// below it when there is no room above. A tap on an item hides the menu and runs the item; a
// touch that begins anywhere else, Escape, and any change to the text or selection it was shown
// for hide it (the text inputs see to that). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIWindow;
class NSObject;

struct UIMenuItem {
    std::string title;
    std::function<void()> action;
};

class UIMenuController {
public:
    static UIMenuController& sharedMenuController();

    // Shows `items` (none: hides the menu) pointing at `targetRect` (screen points), for `owner`
    // (held weakly: the one whose changes hide it).
    void showMenu(std::vector<UIMenuItem> items, const CGRect& targetRect, const std::shared_ptr<NSObject>& owner);
    void hideMenu();
    bool isMenuVisible() const;
    // The object the menu was shown for while it is visible (null otherwise).
    std::shared_ptr<NSObject> owner() const;
    std::vector<std::string> itemTitles() const;
    // Where an item is on screen (points), for a tap; empty when no such item is shown.
    CGRect frameOfItem(const std::string& title) const;
    std::shared_ptr<UIWindow> window() const;

    // A touch begins at `screenPoint`: one outside the menu hides it.
    void touchWillBegin(CGPoint screenPoint);
    void resetForTesting();

private:
    UIMenuController() = default;
};
