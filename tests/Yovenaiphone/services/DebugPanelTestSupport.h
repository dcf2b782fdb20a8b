#pragma once
// Helpers of the debug panel's suites (their key windows are white:
// testenv::keyWindow(0, UIColor::whiteColor())). The panel's process-wide state (manager, log,
// page list, server base) is reset before every test by the application's resets
// (tests/support/application/ApplicationResets.cpp), with the application and its outside clients.
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

class XLDebugContainerView;

namespace debugpanel {
// Installs the entry button (closing an open panel) and taps it: the open panel.
std::shared_ptr<XLDebugContainerView> openPanel();
// The first view of a class in a tree, depth first.
std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& className);
}  // namespace debugpanel
