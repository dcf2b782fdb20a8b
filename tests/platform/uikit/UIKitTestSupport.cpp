#include "tests/platform/uikit/UIKitTestSupport.h"

#include "platform/uikit/UIApplication.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Every test starts with a fresh application object, appearance proxies and touch state.
const bool registered = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();
}  // namespace

namespace uitest {
std::shared_ptr<UIView> view(const CGRect& frame, int64_t tag) {
    auto v = std::make_shared<UIView>(frame);
    v->setTag(tag);
    return v;
}

int64_t hitTag(UIWindow& window, CGPoint p) {
    auto hit = window.hitTest(p, nullptr);
    return hit ? hit->tag() : -1;
}
}  // namespace uitest
