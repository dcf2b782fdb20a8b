#pragma once
// Programs a test starts in processes of their own and watches from outside: the application's
// executables, scripts, helpers that end with their process. Its standard output comes through a
// pipe, read as the test waits for it (never by sleeping); its standard error goes to a file.
// Waits are bounded on the wall clock (a child that hangs fails the test instead of the run).
#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

class ChildProcess {
public:
    // Starts argv[0] (a path) with the test's environment plus `environment` ("NAME=value", each
    // replacing the test's own variable of that name; "NAME=" alone removes it), in `folder` when
    // given. Its standard error goes to `errorFile` (a file of the test's sandbox when empty), or
    // with `errorsToOutput` into the pipe with its standard output (read and waited for as one).
    explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment = {},
                          std::string folder = {}, std::string errorFile = {}, bool errorsToOutput = false);
    // Kills a child still running (SIGKILL, its process group too when it leads one) and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads standard output until a line containing `text` has come (true), or the output ends
    // or `seconds` pass (false).
    bool waitForLine(const std::string& text, double seconds = 60);
    void signal(int sig) const;
    // To its whole process group (it leads one), as a terminal's Ctrl-C reaches a command.
    void signalGroup(int sig) const;

    struct Exit {
        bool ended = false;  // false: still running after the wait (then killed)
        bool signalled = false;
        int code = -1;   // the exit code when it exited
        int signal = 0;  // the signal that ended it
    };
    // Reads the rest of standard output and waits for the end (killing it after `seconds`).
    Exit wait(double seconds = 120);
    // Standard output read so far, and standard error.
    const std::string& output() const { return output_; }
    std::string errorOutput() const;

private:
    bool readSome(double seconds);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string errorFile_;
    std::string output_;
    bool reaped_ = false;
    Exit exit_;
};

// An X server of the test's own (Xvfb, on a display number it picks itself), for the few tests of
// the window that need one; stopped when the object goes. Fails the test (and display() is
// empty) when Xvfb is missing: scripts/setup installs it.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":<n>", or empty when it could not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// True when a process whose command line holds `text` runs (from /proc).
bool processRunsWith(const std::string& text);

}  // namespace testenv
