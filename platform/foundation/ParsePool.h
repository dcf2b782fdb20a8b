#pragma once
// The parse pool of the process: a yv::WorkerQueue ("yv-parse") for short work off the main
// thread: reading answers into models, decoding pictures, writing cache entries. Tasks run
// oldest first, several at once; a result goes back with RunLoop::main().post. Its contract is
// the queue's (WorkerQueue.h): tasks must be short and must not wait for one another or for the
// main thread. Work that blocks for long (a device, a network wait) takes a thread of its own
// (yv::runInBackground).
#include "platform/foundation/WorkerQueue.h"

namespace yv {

class ParsePool {
public:
    // The pool: one thread per core beyond the main thread, two to four of them, started as
    // tasks come. It lives for the whole process (tasks may still be posted while static objects
    // are destroyed: once it has stopped they are dropped) and stops in an exit handler, which
    // waits for the tasks running and starts no other.
    static WorkerQueue& shared();
};

}  // namespace yv
