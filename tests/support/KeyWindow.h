#pragma once
// The one key window helper of the view suites: a visible key window of the screen's size
// (320 × 568), with a tag and a background colour when given (none by default).
#include <cstdint>
#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIWindow.h"

namespace testenv {
inline std::shared_ptr<UIWindow> keyWindow(int64_t tag = 0, UIColorRef background = nullptr) {
    auto w = std::make_shared<UIWindow>();
    if (tag != 0) w->setTag(tag);
    if (background) w->setBackgroundColor(std::move(background));
    w->makeKeyAndVisible();
    return w;
}
}  // namespace testenv
