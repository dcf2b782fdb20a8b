#pragma once
// The toast on screen, as a user reads it.
#include <string>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"

namespace testenv {
// The text of the toast (or loading toast) on screen: "" when none shows.
inline std::string toast() {
    auto center = TMMessageCenter::defaultCenter();
    auto view = center->msgView();
    return center->isShowing() && view && view->superview() && !view->isHidden() ? view->msgText() : "";
}
}  // namespace testenv
