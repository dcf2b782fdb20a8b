#pragma once
// The application executable's modes: the SDL2 window, headless, and the tour (see
// YovenaOptions.h). Each sets up the process (YVSetupApplication), launches the application with
// its delegate and the command line's launch options, and runs the main run loop its way.
#include <chrono>

#include "app/src/YovenaOptions.h"

namespace yv::app {

// Returns the process's exit code. `started` is when the process entry began (for the time to
// the first frame).
int run(const Options& options, int argc, char** argv, std::chrono::steady_clock::time_point started);

// When the tour's run on its own demo service starts its manual clock: the latest 09:41 of the
// device's time zone not after `now` (seconds since 1970), so the status bar in its pictures shows
// the same times in every run of a day.
double tourStartTime(double now);

}  // namespace yv::app
