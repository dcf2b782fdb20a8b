#pragma once
// A text and whether it was shortened: the result of clipping a text to a length.
#include <string>

#include "platform/foundation/NSObject.h"

class YVStringObject : public NSObject {
public:
    std::string string;
    bool bClip = false;
};
