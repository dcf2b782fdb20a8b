#pragma once
// The command line of the demo service's executable `yv-demo-service` (service/main/main.cpp):
//
//   yv-demo-service --data DIR [--port N] [--host NAME] [--resources DIR] [--log FILE] [--offer-update]
//   yv-demo-service --help
//
// Every option is checked before the service starts: an unknown option, an option without its
// value, a port that is not a number from 0 to 65535 and a missing --data are refused with a line
// that names the option and says why.
#include <string>
#include <vector>

#include "service/src/DemoService.h"

namespace demo {

struct CommandLine {
    DemoServiceOptions options;
    int port = 18080;
    std::string host = "127.0.0.1";
    std::string logFile;  // empty: the log goes to the standard output
    bool help = false;    // --help or -h: print usage() and end well, whatever else is given
    std::string error;    // empty when the line was good
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);  // without the program's name
std::string usage();

}  // namespace demo
