#include "tests/Yovenaiphone/shell/DebugPanelTestSupport.h"

#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/shell/debug/XLDebugBaseView.h"
#include "Yovenaiphone/shell/debug/XLDebugManager.h"
#include "Yovenaiphone/shell/debug/XLLogView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/TestEnvironment.h"

namespace {
const bool debugPanelResets = [] {
    testenv::addPerTestReset([] {
        XLDebugManager::resetForTesting();
        XLLogView::resetForTesting();
        XLDebugBaseView::resetForTesting();
        UIApplication::resetForTesting();
        YVServerURL::resetToProduction();
    });
    return true;
}();
}  // namespace

namespace debugpanel {
std::shared_ptr<XLDebugContainerView> openPanel() {
    auto manager = XLDebugManager::shareManager();
    manager->install();
    if (!manager->entryBtn) return nullptr;
    manager->unInstall();  // a panel left open would cover the button
    yv::UITouchSimulation::tapView(*manager->entryBtn);
    return manager->debugContainerView;
}

std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& className) {
    if (!root) return nullptr;
    if (root->className() == className) return root;
    for (auto& v : root->subviews())
        if (auto found = findView(v, className)) return found;
    return nullptr;
}
}  // namespace debugpanel
