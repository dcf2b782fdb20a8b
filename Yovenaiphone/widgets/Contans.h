#pragma once
// Answers about the running system version, for screens that lay themselves out by it.
// Holds nothing: every instance answers the same.
#include "platform/foundation/NSObject.h"

class Contans : public NSObject {
public:
    // True when the device's system version, read as a single-precision number the way the
    // platform's floatValue reads it ("8.1.2" reads as 8.1), is strictly greater than `version`.
    bool isSystemVersionAbove(float version) const;
    // 64 when the system version is above 7.0, else 44: a system of exactly 7.0 gets 44.
    double navigationBarHeight() const;
};
