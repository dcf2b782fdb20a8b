/*
 * Keeps the debug page classes and the ordered list made from them. The registry starts with three
 * built-in pages and grows through registerClass; the first allDebugViews call builds the list and
 * later calls return that same one. A class therefore has to be registered before that first call
 * to be listed, unless resetForTesting clears the list, which also drops added classes.
 */
#include "Yovenaiphone/shell/debug/XLDebugBaseView.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Yovenaiphone/shell/debug/XLFileView.h"
#include "Yovenaiphone/shell/debug/XLLogView.h"
#include "Yovenaiphone/shell/debug/XLServerRouterView.h"

namespace {
std::vector<XLDebugPageClass> ownPages() {
    return {
        XLDebugPageClass::of<XLLogView>("XLLogView", XLDebugBaseView::kClassName),
        XLDebugPageClass::of<XLFileView>("XLFileView", XLDebugBaseView::kClassName),
        XLDebugPageClass::of<XLServerRouterView>("XLServerRouterView", XLDebugBaseView::kClassName),
    };
}

std::vector<XLDebugPageClass>& registry() {
    // Made on first use, so a registerClass call from another file's static initialiser finds it
    // ready.
    static std::vector<XLDebugPageClass> classes = ownPages();
    return classes;
}

std::optional<std::vector<XLDebugPageClass>>& pageList() {
    static std::optional<std::vector<XLDebugPageClass>> list;
    return list;
}

bool named(const XLDebugPageClass& c, const char* name) { return std::strcmp(c.name, name) == 0; }
}  // namespace

XLDebugBaseView::XLDebugBaseView(const CGRect& frame) : UIView(frame) { initialize(); }

void XLDebugBaseView::initialize() {
    setBackgroundColor(UIColor::blackColor());
    setAlpha(1.0);
}

const std::vector<XLDebugPageClass>& XLDebugBaseView::allDebugViews() {
    auto& list = pageList();
    if (list) return *list;
    std::vector<XLDebugPageClass> pages;
    auto contains = [&](const XLDebugPageClass& c) {
        // Pages are the same when their names match, so of two classes registered under one name
        // the first is listed.
        return std::any_of(pages.begin(), pages.end(), [&](const auto& p) { return named(p, c.name); });
    };
    for (const char* name : {"XLLogView", "XLFileView", "XLServerRouterView"}) {
        // A name the registry does not hold is left out rather than listed empty.
        auto it = std::find_if(registry().begin(), registry().end(), [&](const auto& c) { return named(c, name); });
        if (it != registry().end() && !contains(*it)) pages.push_back(*it);
    }
    // Only classes naming this view as their direct superclass are added, in order of
    // registration.
    for (const auto& c : registry())
        if (std::strcmp(c.superclassName, kClassName) == 0 && !contains(c)) pages.push_back(c);
    list = std::move(pages);
    return *list;
}

void XLDebugBaseView::registerClass(const XLDebugPageClass& pageClass) { registry().push_back(pageClass); }

std::vector<XLDebugPageClass> XLDebugBaseView::registeredClasses() { return registry(); }

void XLDebugBaseView::resetForTesting() {
    registry() = ownPages();
    // Destroys the cached vector, so references obtained from allDebugViews must not be used after
    // this.
    pageList().reset();
}
