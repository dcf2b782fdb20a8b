#pragma once
// The threads the program starts. Each has a name (what top -H, ps -L and a debugger show; the
// system keeps 15 bytes of it) and an owner that joins it: a worker queue (WorkerQueue.h), a
// service object that joins it when it stops, or an exit handler for one that serves the whole
// process. A thread that cannot be joined says why where it starts.
#include <functional>
#include <thread>

namespace yv {

// Names the calling thread.
void nameThisThread(const char* name);

// A thread named `name` (a string that outlives the call: a literal) running `work`; the caller
// owns it (joins it).
std::thread startThread(const char* name, std::function<void()> work);

}  // namespace yv
