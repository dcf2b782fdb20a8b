/*
 * Keeps the registry of debug page classes and derives from it the ordered list the panel shows.
 * The registry starts with the three built-in pages and grows through registerClass; allDebugViews
 * turns it into a list on first use and then returns that same list. A class registered after that
 * first use shows up in registeredClasses but not in the list until resetForTesting clears it.
 */
#include "Yovenaiphone/services/debug/XLDebugBaseView.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Yovenaiphone/services/debug/XLFileView.h"
#include "Yovenaiphone/services/debug/XLLogView.h"
#include "Yovenaiphone/services/debug/XLServerRouterView.h"

namespace {
std::vector<yv::DebugPageClass> ownPages() {
    return {
        yv::DebugPageClass::of<XLLogView>("XLLogView", XLDebugBaseView::kClassName),
        yv::DebugPageClass::of<XLFileView>("XLFileView", XLDebugBaseView::kClassName),
        yv::DebugPageClass::of<XLServerRouterView>("XLServerRouterView", XLDebugBaseView::kClassName),
    };
}

std::vector<yv::DebugPageClass>& registry() {
    static std::vector<yv::DebugPageClass> classes = ownPages();
    return classes;
}

std::optional<std::vector<yv::DebugPageClass>>& pageList() {
    static std::optional<std::vector<yv::DebugPageClass>> list;
    return list;
}

bool named(const yv::DebugPageClass& c, const char* name) { return std::strcmp(c.name, name) == 0; }
}  // namespace

XLDebugBaseView::XLDebugBaseView(const CGRect& frame) : UIView(frame) { initialize(); }

void XLDebugBaseView::initialize() {
    setBackgroundColor(UIColor::blackColor());
    setAlpha(1.0);
}

const std::vector<yv::DebugPageClass>& XLDebugBaseView::allDebugViews() {
    auto& list = pageList();
    if (list) return *list;
    std::vector<yv::DebugPageClass> pages;
    auto contains = [&](const yv::DebugPageClass& c) {
        // Classes are the same when their names are equal, so of two entries with one name the
        // earlier is listed.
        return std::any_of(pages.begin(), pages.end(), [&](const auto& p) { return named(p, c.name); });
    };
    for (const char* name : {"XLLogView", "XLFileView", "XLServerRouterView"}) {
        // A name the registry does not hold is left out rather than listed empty.
        auto it = std::find_if(registry().begin(), registry().end(), [&](const auto& c) { return named(c, name); });
        if (it != registry().end() && !contains(*it)) pages.push_back(*it);
    }
    // The comparison is with the direct superclass name, so a registered class that names
    // "XLLogView" as its superclass gets no segment.
    for (const auto& c : registry())
        if (std::strcmp(c.superclassName, kClassName) == 0 && !contains(c)) pages.push_back(c);
    list = std::move(pages);
    return *list;
}

void XLDebugBaseView::registerClass(const yv::DebugPageClass& pageClass) { registry().push_back(pageClass); }

std::vector<yv::DebugPageClass> XLDebugBaseView::registeredClasses() { return registry(); }

void XLDebugBaseView::resetForTesting() {
    // Both are reset, since a list already made would go on showing the removed classes.
    // References returned by allDebugViews end here.
    registry() = ownPages();
    pageList().reset();
}
