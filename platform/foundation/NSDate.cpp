#include "platform/foundation/NSDate.h"

#include "platform/foundation/RunLoop.h"

NSDate NSDateFromSeconds(double s) {
    using namespace std::chrono;
    return NSDate(duration_cast<system_clock::duration>(duration<double>(s)));
}

double NSDateSeconds(NSDate d) {
    using namespace std::chrono;
    return duration<double>(d.time_since_epoch()).count();
}

NSDate NSDateNow() { return NSDateFromSeconds(yv::RunLoop::main().now()); }
