#pragma once
// Views that the design loads from interface files are made in code here. A constructor taking
// yv::InterfaceFile stands for the decoding initializer: the view gets the frame the file
// would give and none of the work of its frame initializer. yv::loadFromInterfaceFile then
// runs awakeFromNib on the whole object, as loading a file did.
#include <memory>
#include <utility>

#include "platform/graphics/Geometry.h"

namespace yv {

struct InterfaceFile {
    CGRect frame;
};

template <class View, class... Args>
std::shared_ptr<View> loadFromInterfaceFile(const CGRect& frame, Args&&... args) {
    auto view = std::make_shared<View>(InterfaceFile{frame}, std::forward<Args>(args)...);
    view->awakeFromNib();
    return view;
}

}  // namespace yv
