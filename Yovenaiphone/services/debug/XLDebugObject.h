#pragma once
// One sample of the debug panel's figures. Memory figures in MiB (bytes / 1024 / 1024), the
// CPU load in per cent of one core (above 100 with several busy cores). A failed sample holds
// −1 in every field.
#include "platform/foundation/NSObject.h"

class XLDebugObject : public NSObject {
public:
    float cpuPercent = 0;
    float usedSize = 0;      // resident memory of the process
    float freeSize = 0;      // free memory of the system
    float activeSize = 0;    // active memory of the system
    float inActiveSize = 0;  // inactive memory of the system
    float wiredSize = 0;     // memory of the system that is never paged out
    float totalSize = 0;     // physical memory

    // Every field −1.
    void markFailed();
};
