#pragma once
// The debug panel's figures of the running process and of the system, read from Linux's /proc
// (the phone asked its kernel for the same figures; docs/ARCHITECTURE.md tells how each maps).
//
// Every reading opens the files anew. The root folder is "/proc" unless a test gives a tree of
// its own with the same files ("self/statm", "self/task/<id>/stat", "meminfo", "uptime").
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace yv {

class ProcFigures {
public:
    struct Memory {
        uint64_t residentBytes = 0;  // this process's resident set ("self/statm")
        uint64_t freeBytes = 0;      // "MemFree" of "meminfo"
        uint64_t activeBytes = 0;    // "Active"
        uint64_t inactiveBytes = 0;  // "Inactive"
        uint64_t wiredBytes = 0;     // "Unevictable": the nearest Linux has to memory never paged out
        uint64_t totalBytes = 0;     // "MemTotal": the physical memory
    };

    explicit ProcFigures(std::string procRoot = "/proc");

    // Nothing when a file cannot be read or lacks a figure.
    std::optional<Memory> readMemory() const;

    // The CPU load of the process's threads since the previous call, 1.0 for one core fully
    // busy (so above 1 with several busy cores): for each thread, the processor time it used
    // since the previous sample (since it started, for a thread the previous sample did not
    // see) over the time passed ("uptime"), summed. A thread that used no time adds nothing; a
    // thread that ended while it was read is left out. 0 when the thread list or the uptime
    // cannot be read.
    double cpuShare();

private:
    std::string root_;
    std::map<int, double> lastCPUSeconds_;  // by thread id, at lastUptime_
    double lastUptime_ = 0;
};

}  // namespace yv
