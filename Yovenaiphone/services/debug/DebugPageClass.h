#pragma once
// A class of debug page, as plain data: the stand-in for the class objects the panel lists and
// makes pages of (see XLDebugBaseView::allDebugViews).
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class XLDebugBaseView;

namespace yv {

struct DebugPageClass {
    const char* name = "";
    // The name of the class's direct superclass.
    const char* superclassName = "";
    // The class method `title`: the text of the page's segment.
    std::string (*title)() = nullptr;
    // A new page of the class with the frame (initWithFrame:).
    std::shared_ptr<XLDebugBaseView> (*create)(const CGRect& frame) = nullptr;
    // The page is an instance of the class or of a subclass of it.
    bool (*isKindOfClass)(const XLDebugBaseView& page) = nullptr;

    // The entry of page class T (which has static `title()` and `create(frame)`).
    template <class T>
    static DebugPageClass of(const char* name, const char* superclassName) {
        DebugPageClass c;
        c.name = name;
        c.superclassName = superclassName;
        c.title = [] { return T::title(); };
        c.create = [](const CGRect& frame) -> std::shared_ptr<XLDebugBaseView> { return T::create(frame); };
        c.isKindOfClass = [](const XLDebugBaseView& page) { return dynamic_cast<const T*>(&page) != nullptr; };
        return c;
    }
};

}  // namespace yv
