/*
 * Turns the text files of a /proc tree into memory figures in bytes and a CPU load. readMemory
 * keeps no state: it combines two files and gives up if one figure is missing. cpuShare is a
 * sampler: each completed call stores the threads' CPU seconds and the uptime, and the next call
 * measures against them. The result therefore depends on when it was last called, and two users of
 * one object would shorten each other's interval.
 */
#include "Yovenaiphone/services/debug/ProcFigures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/foundation/Files.h"

namespace yv {
namespace {

// Read once and kept positive even if sysconf fails, since parseStat divides by it.
double clockTicksPerSecond() {
    static const double ticks = [] {
        long t = sysconf(_SC_CLK_TCK);
        return t > 0 ? static_cast<double>(t) : 100.0;
    }();
    return ticks;
}

uint64_t pageSize() {
    long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<uint64_t>(p) : 4096;
}

// The value in kB of a "Name:   123 kB" line of meminfo, in bytes.
std::optional<uint64_t> meminfoBytes(const std::string& text, const std::string& name) {
    // The leading newline and the colon pin the whole name, so "Active" matches neither
    // "Inactive:" nor "Active(anon):". The text gets a newline in front too, so that its first
    // line can match.
    const std::string key = "\n" + name + ":";
    size_t at = ("\n" + text).find(key);
    if (at == std::string::npos) return std::nullopt;
    // The added newline shifts positions by one, hence the -1. For "MemTotal: 16 kB" at the start,
    // at is 0 and the key has 10 characters, so p is text + 9, just past the colon.
    const char* p = text.c_str() + at + key.size() - 1;
    char* end = nullptr;
    unsigned long long kb = std::strtoull(p, &end, 10);
    if (end == p) return std::nullopt;
    return static_cast<uint64_t>(kb) * 1024;
}

struct ThreadTimes {
    double cpuSeconds = 0;    // user and system time
    double startSeconds = 0;  // since boot
};

// A thread's "stat" line: the fields after the command name (which may hold blanks and
// parentheses, so the last ')' ends it); utime, stime and starttime are the 14th, 15th and
// 22nd fields of the line.
std::optional<ThreadTimes> parseStat(const std::string& line) {
    size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream in(line.substr(close + 1));
    std::vector<std::string> fields;  // from the 3rd field of the line on
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 20) return std::nullopt;
    auto number = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
    ThreadTimes t;
    // fields[0] is the line's 3rd field, so the nth field has index n - 3: 14 and 15 become 11 and
    // 12, and 22 becomes 19, which is why 20 entries are required.
    t.cpuSeconds = (number(fields[11]) + number(fields[12])) / clockTicksPerSecond();
    t.startSeconds = number(fields[19]) / clockTicksPerSecond();
    return t;
}

}  // namespace

ProcFigures::ProcFigures(std::string procRoot) : root_(std::move(procRoot)) {}

std::optional<ProcFigures::Memory> ProcFigures::readMemory() const {
    auto statm = Files::read(root_ + "/self/statm");
    auto meminfo = Files::read(root_ + "/meminfo");
    if (!statm || !meminfo) return std::nullopt;
    std::istringstream in(*statm);
    unsigned long long sizePages = 0, residentPages = 0;
    // The total size is read only to get past it to the resident count; both are in pages.
    if (!(in >> sizePages >> residentPages)) return std::nullopt;
    Memory m;
    m.residentBytes = residentPages * pageSize();
    auto total = meminfoBytes(*meminfo, "MemTotal");
    auto free = meminfoBytes(*meminfo, "MemFree");
    auto active = meminfoBytes(*meminfo, "Active");
    auto inactive = meminfoBytes(*meminfo, "Inactive");
    auto unevictable = meminfoBytes(*meminfo, "Unevictable");
    if (!total || !free || !active || !inactive || !unevictable) return std::nullopt;
    m.totalBytes = *total;
    m.freeBytes = *free;
    m.activeBytes = *active;
    m.inactiveBytes = *inactive;
    m.wiredBytes = *unevictable;
    return m;
}

double ProcFigures::cpuShare() {
    auto uptimeText = Files::read(root_ + "/uptime");
    if (!uptimeText) return 0;
    char* end = nullptr;
    const double uptime = std::strtod(uptimeText->c_str(), &end);
    if (end == uptimeText->c_str()) return 0;

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator tasks(root_ + "/self/task", ec);
    // The early returns leave the previous sample in place, so the next successful call covers the
    // longer interval.
    if (ec) return 0;
    std::map<int, double> now;
    double sum = 0;
    for (const auto& entry : tasks) {
        const std::string name = entry.path().filename().string();
        const int id = std::atoi(name.c_str());
        if (id <= 0) continue;
        auto stat = Files::read(entry.path().string() + "/stat");
        // A thread that ended between the listing and the reading has no figures left.
        if (!stat) continue;
        auto times = parseStat(*stat);
        if (!times) continue;
        now[id] = times->cpuSeconds;
        double baseCPU = 0, baseTime = times->startSeconds;
        if (auto it = lastCPUSeconds_.find(id); it != lastCPUSeconds_.end()) {
            baseCPU = it->second;
            baseTime = lastUptime_;
        }
        // A known thread that went from 2.0 to 2.5 CPU seconds while the uptime went from 100 to
        // 101 adds 0.5. The test on passed also avoids a division by zero for a thread that
        // started at the very moment of the uptime reading.
        const double used = times->cpuSeconds - baseCPU;
        const double passed = uptime - baseTime;
        if (used > 0 && passed > 0) sum += used / passed;
    }
    // Replaced as a whole, so ended threads drop out of the map. It must change together with
    // lastUptime_, as the two form one sample.
    lastCPUSeconds_ = std::move(now);
    lastUptime_ = uptime;
    return sum;
}

}  // namespace yv
