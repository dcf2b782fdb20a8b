#pragma once
// The game screens' pictures, which are resources of the application bundle.
#include <memory>
#include <string>

#include "platform/uikit/UIImageView.h"

class YVGamePicture {
public:
    YVGamePicture() = delete;
    // An image view of the named picture at its own size, at the origin. A picture the bundle
    // lacks lays out at the size the screen was drawn for, so the layout stays usable.
    static std::shared_ptr<UIImageView> viewNamed(const std::string& name, CGSize drawnFor);
    // The named picture's own size, or `drawnFor` when the bundle lacks it.
    static CGSize sizeNamed(const std::string& name, CGSize drawnFor);
};
