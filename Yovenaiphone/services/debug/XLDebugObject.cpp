#include "Yovenaiphone/shell/debug/XLDebugObject.h"

void XLDebugObject::markFailed() {
    cpuPercent = usedSize = freeSize = activeSize = inActiveSize = wiredSize = totalSize = -1;
}
