/*
 * Overwrites all seven figures with −1, a value no real reading takes.
 */
#include "Yovenaiphone/services/debug/XLDebugObject.h"

void XLDebugObject::markFailed() {
    cpuPercent = usedSize = freeSize = activeSize = inActiveSize = wiredSize = totalSize = -1;
}
