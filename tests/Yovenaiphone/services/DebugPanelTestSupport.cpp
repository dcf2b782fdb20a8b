/*
 * Drives the debug panel for its suites by a real tap on the manager's entry button, and searches
 * view trees by class name to reach what the panel shows.
 */
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"

#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"

namespace debugpanel {
std::shared_ptr<XLDebugContainerView> openPanel() {
    auto manager = XLDebugManager::shareManager();
    manager->install();
    // Without an entry button there is nothing to tap, so callers have to check for null.
    if (!manager->entryBtn) return nullptr;
    manager->unInstall();  // a panel left open would cover the button
    yv::UITouchSimulation::tapView(*manager->entryBtn);
    return manager->debugContainerView;
}

std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& className) {
    if (!root) return nullptr;
    // The root itself can be the match, and names are compared exactly, so a subclass with its own
    // name is not found.
    if (root->className() == className) return root;
    for (auto& v : root->subviews())
        if (auto found = findView(v, className)) return found;
    return nullptr;
}
}  // namespace debugpanel
