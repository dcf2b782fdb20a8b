#pragma once
// imageBackgroundColor — the optional background colour of the photo browser's strip, asked of
// a data source that also derives from this interface (black otherwise).
#include "platform/graphics/UIColor.h"

class PHBPhotoBrowserBackgroundColor {
public:
    virtual ~PHBPhotoBrowserBackgroundColor() = default;
    virtual UIColorRef imageBackgroundColor() = 0;
};
