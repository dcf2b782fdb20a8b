/*
 * Keeps one shared manager in a static slot; resetting puts a fresh one there, with index 0, while
 * pointers taken earlier still refer to the old object.
 */
#include "Yovenaiphone/services/YVQANavigationManager.h"

namespace {
std::shared_ptr<YVQANavigationManager>& instance() {
    static auto manager = std::make_shared<YVQANavigationManager>();
    return manager;
}
}  // namespace

std::shared_ptr<YVQANavigationManager> YVQANavigationManager::shareManager() { return instance(); }

void YVQANavigationManager::resetForTesting() { instance() = std::make_shared<YVQANavigationManager>(); }
