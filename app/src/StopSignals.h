#pragma once
// SIGINT and SIGTERM end a run of `yovena` cleanly instead of killing it: the headless run and the
// window stop their loops and return as after their time or a close, the tour stops after the
// stop it is at, writes what it has and removes its temporary sandbox.
//
// The two signals are blocked in every thread (set before any thread starts, which inherit the
// mask) and taken by one thread of their own (sigwait), which records the first and posts to the
// main run loop, waking whatever waits there (the headless loop, the window through its wake-up
// hook); no handler runs inside the signal. Later signals are taken and ignored. Programs the
// application starts (the browser opener) get the signals back unblocked.
namespace yv::app {

// Call first in main, on the main thread, before any other thread starts.
void takeStopSignals();
// The signal that asked the run to stop (SIGINT or SIGTERM), or 0. Any thread.
int stopSignal();

}  // namespace yv::app
