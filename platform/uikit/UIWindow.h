#pragma once
// Windows: the roots of view trees on the screen. A window starts hidden; makeKeyAndVisible
// shows it and makes it the application's key window. The root view controller's view fills
// the window once the window is visible.
#include <memory>

#include "platform/uikit/UIView.h"

class UIViewController;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

inline const std::string UIWindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline const std::string UIWindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level) { windowLevel_ = level; }
    void setHidden(bool hidden) override;

    // Delivers the event's touches of this window: gesture recognisers, then views.
    virtual void sendEvent(UIEvent* event);
    UIResponder* nextResponder() const override;

private:
    void installRootView();
    std::shared_ptr<UIViewController> rootViewController_;
    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
};
