/*
 * Shows a row of commands in one small window beside a target rectangle and runs the one that is
 * tapped. showMenu measures the items, places the window and its arrow and makes it visible; the
 * window then draws itself and tracks the touch, and on release hides the menu before running the
 * action. The window, the weakly held owner and the visible flag live in one MenuState shared by
 * the controller's methods. Hiding keeps the window and its items for reuse, so queries have to
 * look at the flag and not just at the window.
 */
#include "platform/uikit/UIMenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
constexpr double kMenuHeight = 36;  // the bar
constexpr double kArrowHeight = 8;  // the arrow beyond it
constexpr double kArrowHalfWidth = 8;
constexpr double kItemPadding = 12;  // each side of a title
constexpr double kScreenMargin = 4;  // the menu stays this far inside the screen
constexpr double kTopReserved = 20;  // the status bar
constexpr double kFontSize = 14;

// Used both to measure the titles in showMenu and to draw them, so the item widths fit what is
// painted.
yv::TextStyle menuTextStyle() {
    yv::TextStyle s;
    s.font = UIFont::systemFontOfSize(kFontSize);
    s.color = UIColor::whiteColor();
    s.alignment = NSTextAlignment::Center;
    s.numberOfLines = 1;
    return s;
}
}  // namespace

// The menu's window: the bar, its items and the arrow, drawn in the window's own coordinates.
class UIMenuWindow : public UIWindow {
public:
    // Clear and not opaque, because the bar's rounded corners and the strip beside the arrow must
    // let the content below show through.
    UIMenuWindow() : UIWindow(CGRectZero) {
        setWindowLevel(UIWindowLevelStatusBar + 600);
        setBackgroundColor(UIColor::clearColor());
        setOpaque(false);
    }

    struct Item {
        UIMenuItem item;
        CGRect frame;  // in the window
    };
    std::vector<Item> items;
    double arrowX = 0;     // in the window
    bool arrowUp = false;  // the menu is below its target
    // Index into items of the one under the finger, or -1 for none.
    int pressed = -1;

    // The window is 44 points high either way: with the arrow up the bar covers 8 to 44, otherwise
    // 0 to 36.
    CGRect barRect() const { return {{0, arrowUp ? kArrowHeight : 0}, {bounds().size.width, kMenuHeight}}; }

    // The arrow's strip belongs to no item, so a touch there gives -1.
    int itemAt(CGPoint p) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (CGRectContainsPoint(items[i].frame, p)) return static_cast<int>(i);
        return -1;
    }

    void drawRect(const CGRect&) override {
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        const UIColor bar(0.1, 0.1, 0.1, 0.92), press(0.35, 0.35, 0.35, 0.95), line(1, 1, 1, 0.25);
        const CGRect b = barRect();
        ctx->fillRect(b, bar, 6);
        // The tip touches the window's edge nearest the target: y 0 with the arrow up, 44 with it
        // down. The base lies on the bar's edge, at 8 or 36.
        const double tipY = arrowUp ? 0 : kMenuHeight + kArrowHeight;
        const double baseY = arrowUp ? kArrowHeight : kMenuHeight;
        ctx->fillPolygon({{arrowX - kArrowHalfWidth, baseY}, {arrowX + kArrowHalfWidth, baseY}, {arrowX, tipY}}, bar);
        const yv::TextStyle s = menuTextStyle();
        const double lineH = std::ceil(s.font->lineHeight());
        for (size_t i = 0; i < items.size(); ++i) {
            const CGRect f = items[i].frame;
            if (static_cast<int>(i) == pressed) {
                ctx->save();
                ctx->clipToRect(f);
                // Fills the whole rounded bar clipped to the item, so that a pressed first or last
                // item keeps the bar's rounded corners.
                ctx->fillRect(b, press, 6);
                ctx->restore();
            }
            if (i > 0) ctx->fillRect({{f.origin.x, f.origin.y}, {0.5, f.size.height}}, line);
            ctx->drawText({yv::TextRun{items[i].item.title, nullptr, nullptr}},
                          {{f.origin.x, f.origin.y + (f.size.height - lineH) / 2}, {f.size.width, lineH}}, s);
        }
    }

    void touchesBegan(const UITouchSet& touches, UIEvent*) override {
        if (touches.empty()) return;
        pressed = itemAt(touches.front()->locationInView(this));
        setNeedsDisplay();
    }
    // Sliding onto another item moves the highlight, and sliding off the items clears it; redraws
    // happen only when the item changes.
    void touchesMoved(const UITouchSet& touches, UIEvent*) override {
        if (touches.empty()) return;
        const int now = itemAt(touches.front()->locationInView(this));
        if (now != pressed) {
            pressed = now;
            setNeedsDisplay();
        }
    }
    void touchesEnded(const UITouchSet& touches, UIEvent*) override {
        const int hit = touches.empty() ? -1 : itemAt(touches.front()->locationInView(this));
        pressed = -1;
        if (hit < 0) return;
        // The action is copied and the window kept alive because hiding, or the action itself, may
        // replace the items or drop the window. Hiding comes first so that an action which shows a
        // new menu does not have it hidden again.
        auto action = items[static_cast<size_t>(hit)].item.action;
        auto keep = self<UIMenuWindow>();
        UIMenuController::sharedMenuController().hideMenu();
        if (action) action();
    }
    void touchesCancelled(const UITouchSet&, UIEvent*) override {
        pressed = -1;
        setNeedsDisplay();
    }
};

namespace {
struct MenuState {
    std::shared_ptr<UIMenuWindow> window;
    // Weak, so an open menu does not keep the object it was shown for alive.
    std::weak_ptr<NSObject> owner;
    bool visible = false;
};
MenuState& menuState() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto* s = new MenuState();
    return *s;
}
}  // namespace

UIMenuController& UIMenuController::sharedMenuController() {
    static auto* menu = new UIMenuController();
    return *menu;
}

void UIMenuController::showMenu(std::vector<UIMenuItem> items, const CGRect& target,
                                const std::shared_ptr<NSObject>& owner) {
    if (items.empty()) {
        hideMenu();
        return;
    }
    auto& st = menuState();
    if (!st.window) st.window = std::make_shared<UIMenuWindow>();
    auto& w = *st.window;
    const yv::TextStyle s = menuTextStyle();
    w.items.clear();
    double width = 0;
    for (auto& item : items) {
        // Measured before the item is moved from below. A title 28 points wide gives an item of
        // 52, with 12 of padding on each side.
        const double itemWidth = std::ceil(yv::TextLayout::measure(item.title, s, {0, 0}).width) + 2 * kItemPadding;
        w.items.push_back({std::move(item), {{width, 0}, {itemWidth, kMenuHeight}}});
        width += itemWidth;
    }
    const CGRect screen = UIScreen::mainScreen()->bounds();
    width = std::min(width, screen.size.width - 2 * kScreenMargin);
    const double centre = CGRectGetMidX(target);
    // Centred on the target but kept inside the margins: on a screen 320 wide, a menu of 120 for a
    // target centred at 30 would start at -30 and is moved to 4.
    const double x = std::clamp(centre - width / 2, kScreenMargin, screen.size.width - kScreenMargin - width);
    // The menu goes above when its top stays at 20 or lower on the screen: a target starting at 64
    // leaves exactly 20, while one starting at 60 leaves 16 and sends the menu below.
    const double height = kMenuHeight + kArrowHeight;
    // Above the target when there is room under the status bar, else below it.
    w.arrowUp = CGRectGetMinY(target) - height < kTopReserved;
    // Below a target that reaches far down, the window is pulled up to end at the screen's bottom
    // edge and then overlaps the target.
    const double y =
        w.arrowUp ? std::min(CGRectGetMaxY(target), screen.size.height - height) : CGRectGetMinY(target) - height;
    w.setFrame({{x, y}, {width, height}});
    // The items were laid out at y 0; only now is it known whether the arrow's strip lies above
    // the bar.
    for (auto& item : w.items) item.frame.origin.y = w.barRect().origin.y;
    // The arrow follows the target's centre even when the menu was shifted, but its base stays 6
    // points, the corner radius, from either end. With the menu moved to 4 for a centre at 30, the
    // arrow is at 26.
    w.arrowX = std::clamp(centre - x, kArrowHalfWidth + 6, width - kArrowHalfWidth - 6);
    w.pressed = -1;
    w.setNeedsDisplay();
    w.setHidden(false);
    st.owner = owner;
    st.visible = true;
}

void UIMenuController::hideMenu() {
    auto& st = menuState();
    st.visible = false;
    st.owner.reset();
    if (st.window) st.window->setHidden(true);
}

bool UIMenuController::isMenuVisible() const { return menuState().visible; }

// Also null when the owner has been destroyed while the menu is still showing.
std::shared_ptr<NSObject> UIMenuController::owner() const {
    return menuState().visible ? menuState().owner.lock() : nullptr;
}

std::vector<std::string> UIMenuController::itemTitles() const {
    std::vector<std::string> out;
    auto& st = menuState();
    if (!st.visible || !st.window) return out;
    for (auto& i : st.window->items) out.push_back(i.item.title);
    return out;
}

// Item frames are relative to the window, so its origin is added to get screen points. With equal
// titles the first one is found.
CGRect UIMenuController::frameOfItem(const std::string& title) const {
    auto& st = menuState();
    if (!st.visible || !st.window) return CGRectZero;
    for (auto& i : st.window->items)
        if (i.item.title == title)
            return CGRectOffset(i.frame, st.window->frame().origin.x, st.window->frame().origin.y);
    return CGRectZero;
}

// Null until a menu has first been shown; afterwards the same window is returned even while
// hidden, until a reset.
std::shared_ptr<UIWindow> UIMenuController::window() const { return menuState().window; }

// Tests the whole window, the arrow's strip included, so a touch beside the arrow leaves the menu
// open.
void UIMenuController::touchWillBegin(CGPoint p) {
    auto& st = menuState();
    if (st.visible && st.window && !CGRectContainsPoint(st.window->frame(), p)) hideMenu();
}

void UIMenuController::resetForTesting() {
    auto& st = menuState();
    // Hidden before it is let go, since someone else may still hold the window.
    if (st.window) st.window->setHidden(true);
    st = MenuState();
}
