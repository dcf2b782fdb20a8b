/*
 * Turns the program's arguments into a CommandLine and supplies the help text. Parsing goes once
 * from left to right and stops at the first mistake, which is reported in the result's error field
 * and not thrown or printed. The caller therefore has to look at help and error before using the
 * rest.
 */
#include "service/src/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace demo {

std::string usage() {
    return "usage: yv-demo-service --data DIR [--port N] [--host NAME] [--resources DIR] [--log FILE]\n"
           "                       [--offer-update]\n"
           "       yv-demo-service --help\n"
           "\n"
           "Runs the demo service until interrupted (SIGINT or SIGTERM), logging one line per request\n"
           "to the standard output, or to a file.\n"
           "\n"
           "  --data DIR        the folder the service keeps its data in (made when missing)\n"
           "  --port N          the port to listen on, 0 for a free one (default 18080)\n"
           "  --host NAME       the address to listen on; only names of loopback addresses\n"
           "                    (default 127.0.0.1)\n"
           "  --resources DIR   the demo's pictures (default: demo/ of the application's resources)\n"
           "  --log FILE        append the log to FILE instead; at 8 MiB it becomes FILE.1 (replacing\n"
           "                    the one before) and FILE begins anew\n"
           "  --offer-update    name a newer release than the application's, so it offers an update\n"
           "  --help, -h        print this and exit\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Searched for before any parsing, so help wins over mistakes elsewhere on the line, even when
    // the word stands where a value is expected.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
        std::find(arguments.begin(), arguments.end(), "-h") != arguments.end()) {
        line.help = true;
        return line;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // An option that reads arguments[++i] below must be listed here, because this check is
        // what keeps that read inside the vector.
        const bool takesValue =
            arg == "--port" || arg == "--data" || arg == "--resources" || arg == "--host" || arg == "--log";
        if (takesValue && i + 1 >= arguments.size()) {
            line.error = arg + " needs a value";
            return line;
        }
        if (arg == "--port") {
            const std::string& v = arguments[++i];
            char* end = nullptr;
            errno = 0;
            const long port = std::strtol(v.c_str(), &end, 10);
            // strtol takes an empty text as 0, stops quietly at the "x" of "80x" and reports
            // overflow only through errno, hence the separate tests. errno is cleared first
            // because strtol does not reset it.
            if (v.empty() || *end || errno || port < 0 || port > 65535) {
                line.error = "--port takes a number from 0 to 65535, not \"" + v + "\"";
                return line;
            }
            line.port = static_cast<int>(port);
        } else if (arg == "--data") {
            line.options.dataDir = arguments[++i];
        } else if (arg == "--resources") {
            line.options.resourcesDir = arguments[++i];
        } else if (arg == "--host") {
            line.host = arguments[++i];
        } else if (arg == "--log") {
            line.logFile = arguments[++i];
            if (line.logFile.empty()) {
                line.error = "--log needs a file";
                return line;
            }
        } else if (arg == "--offer-update") {
            line.options.offerUpdate = true;
        } else {
            line.error = "unknown option \"" + arg + "\"";
            return line;
        }
    }
    // Tested after the loop, so a mistake in a given option is named first. An empty --data value
    // is refused here as well.
    if (line.options.dataDir.empty()) line.error = "--data is missing: the folder the service keeps its data in";
    return line;
}

}  // namespace demo
