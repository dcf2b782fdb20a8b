#pragma once
// The base of every page of the debug panel. A page fills the area under the panel's segmented
// control and is built anew each time its segment is chosen.
//
// The page list (allDebugViews) is made once per process: "XLLogView", "XLFileView" and
// "XLServerRouterView", looked up by name in the class registry, then every further registered
// class whose direct superclass is XLDebugBaseView, in the registry's order. So a further direct
// subclass registered before the panel first opens becomes a further segment after "Server".
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/services/debug/DebugPageClass.h"
#include "platform/uikit/UIView.h"

class XLDebugBaseView : public UIView {
public:
    static constexpr const char* kClassName = "XLDebugBaseView";

    // initWithFrame: — the base initialiser, then initialize().
    explicit XLDebugBaseView(const CGRect& frame);
    // Black background, alpha 1.
    void initialize();

    static std::string title() { return {}; }

    // The page classes in segment order; the same list on every call.
    static const std::vector<yv::DebugPageClass>& allDebugViews();

    // The class registry the list is made from: the panel's own pages, then those registered
    // here, in registration order. Main thread only.
    static void registerClass(const yv::DebugPageClass& pageClass);
    static std::vector<yv::DebugPageClass> registeredClasses();
    // Back to the panel's own pages, and the list made anew on its next use (tests).
    static void resetForTesting();
};
