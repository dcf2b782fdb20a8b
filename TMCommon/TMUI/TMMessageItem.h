#pragma once
// One queued toast: its text, an optional picture above the text, and its duration value.
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/UIImage.h"

class TMMessageItem : public NSObject {
public:
    std::string message;
    std::shared_ptr<UIImage> msgImage;
    double msgTime = 0;  // seconds
};
