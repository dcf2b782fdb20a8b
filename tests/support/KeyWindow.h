#pragma once
// The one key window helper of the view suites: a visible key window of the screen's size
// (320 × 568), with a tag and a background colour when given (none by default), or with a root
// controller that is in place before the window shows (so it appears with it).
#include <cstdint>
#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace testenv {
inline std::shared_ptr<UIWindow> keyWindow(int64_t tag = 0, UIColorRef background = nullptr) {
    auto w = std::make_shared<UIWindow>();
    if (tag != 0) w->setTag(tag);
    if (background) w->setBackgroundColor(std::move(background));
    w->makeKeyAndVisible();
    return w;
}
inline std::shared_ptr<UIWindow> keyWindow(std::shared_ptr<UIViewController> root, UIColorRef background = nullptr) {
    auto w = std::make_shared<UIWindow>();
    if (background) w->setBackgroundColor(std::move(background));
    w->setRootViewController(std::move(root));
    w->makeKeyAndVisible();
    return w;
}
}  // namespace testenv
