// The figures strip and its /proc readings: memory and CPU within sane bounds against /proc, the
// CPU share of two samples from a prepared tree, the strip's layout and refresh, a failed
// sample; and the view walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Yovenaiphone/services/debug/DumpTool.h"
#include "Yovenaiphone/services/debug/ProcFigures.h"
#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLDebugObject.h"
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {
uint64_t meminfoKB(const std::string& name) {
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1));
    return 0;
}

uint64_t vmRSSBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// A prepared /proc: "uptime" and one "stat" line per thread with the given user and system
// ticks and start tick (the clock's ticks per second).
class FakeProc {
public:
    fs::path root = fs::path(testenv::sandbox()) / "proc";
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    FakeProc() {
        fs::create_directories(root / "self" / "task");
        write("meminfo",
              "MemTotal:        4000000 kB\nMemFree:         1000000 kB\nActive:          1500000 kB\n"
              "Inactive:         800000 kB\nUnevictable:        2048 kB\n");
        write("self/statm", "5000 2560 300 10 0 400 0\n");
    }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    void uptime(double seconds) { write("uptime", std::to_string(seconds) + " 1000.00\n"); }
    // A thread (its command name holds blanks and parentheses, as names may).
    void thread(int id, double cpuSeconds, double startSeconds) {
        std::ostringstream line;
        const long ticks = std::lround(cpuSeconds * hz);
        line << id << " (yv (worker) 1) S 1 1 1 0 -1 4194560 100 0 0 0 " << ticks / 2 << " " << ticks - ticks / 2
             << " 0 0 20 0 3 0 " << std::lround(startSeconds * hz) << " 100000 500 18446744073709551615\n";
        write("self/task/" + std::to_string(id) + "/stat", line.str());
    }
    void threadEnded(int id) { fs::remove_all(root / "self" / "task" / std::to_string(id)); }
};

// The seven label texts of a strip, in subview order.
std::vector<std::string> labelTexts(const XLSystemInfoView& strip) {
    return {strip.cpuLabel->text(),        strip.usedSizeLabel->text(),     strip.freeeSizeLabel->text(),
            strip.activeSizeLabel->text(), strip.inActiveSizeLabel->text(), strip.wireddSizeLabel->text(),
            strip.totalSizeLabel->text()};
}
}  // namespace

TEST(ProcFigures, MemoryFiguresAgreeWithProc) {
    yv::ProcFigures figures;
    const uint64_t rssBefore = vmRSSBytes();
    auto m = figures.readMemory();
    const uint64_t rssAfter = vmRSSBytes();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->totalBytes, meminfoKB("MemTotal") * 1024);
    EXPECT_GT(m->residentBytes, 1u << 20);
    EXPECT_LT(m->residentBytes, m->totalBytes);
    // The process's resident set as /proc/self/status reports it, give or take what the
    // readings themselves allocated.
    EXPECT_GE(m->residentBytes + (4u << 20), std::min(rssBefore, rssAfter));
    EXPECT_LE(m->residentBytes, std::max(rssBefore, rssAfter) + (4u << 20));
    EXPECT_LE(m->freeBytes, m->totalBytes);
    EXPECT_LE(m->activeBytes + m->inactiveBytes, m->totalBytes);
    EXPECT_LE(m->wiredBytes, m->totalBytes);
}

TEST(ProcFigures, CPUShareOfABusyThreadIsWithinTheProcessorCount) {
    yv::ProcFigures figures;
    figures.cpuShare();
    // One thread busy until the kernel has counted a fifth of a second of its time.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        std::atomic<uint64_t> n{0};
        while (!stop.load(std::memory_order_relaxed)) n.fetch_add(1, std::memory_order_relaxed);
    });
    yv::ProcFigures probe;
    const auto start = std::chrono::steady_clock::now();
    const std::string statPath = "/proc/self/stat";
    auto processTicks = [&] {
        std::string stat = yv::Files::read(statPath).value_or("");
        std::istringstream in(stat.substr(stat.rfind(')') + 2));
        std::vector<std::string> f;
        for (std::string s; in >> s;) f.push_back(s);
        return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : 0L;
    };
    const long startTicks = processTicks();
    while (processTicks() - startTicks < sysconf(_SC_CLK_TCK) / 5 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    }
    const double share = figures.cpuShare();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    busy.join();
    // At least a fifth of a second of CPU over the wall time it took (long on a loaded machine).
    EXPECT_GT(share, 0.5 * 0.2 / std::max(wall, 0.2));
    EXPECT_LE(share, static_cast<double>(std::thread::hardware_concurrency()) + 0.5);
}

TEST(ProcFigures, CPUShareSumsTheThreadsBetweenTwoSamples) {
    struct Case {
        const char* name;
        double expected;
    };
    FakeProc proc;
    yv::ProcFigures figures(proc.root.string());
    // First sample at uptime 100: thread 11 started at 90 and used 5 s, thread 12 started at 99
    // and used nothing, thread 13 started at 96 and used 4 s (two cores' worth each second).
    proc.uptime(100);
    proc.thread(11, 5, 90);
    proc.thread(12, 0, 99);
    proc.thread(13, 4, 96);
    EXPECT_NEAR(figures.cpuShare(), 5.0 / 10 + 4.0 / 4, 0.02);

    // Two seconds later: 11 and 13 kept one core busy each, 12 stayed idle.
    proc.uptime(102);
    proc.thread(11, 7, 90);
    proc.thread(13, 6, 96);
    EXPECT_NEAR(figures.cpuShare(), 2.0, 0.02);

    // A second later: 13 ended, 14 started at 102.5 and used half a second, 11 used half.
    proc.uptime(103);
    proc.threadEnded(13);
    proc.thread(11, 7.5, 90);
    proc.thread(14, 0.5, 102.5);
    EXPECT_NEAR(figures.cpuShare(), 0.5 + 1.0, 0.02);

    // Without a thread list or an uptime the share is 0.
    fs::remove(proc.root / "uptime");
    EXPECT_EQ(figures.cpuShare(), 0);
    yv::ProcFigures nowhere((proc.root / "missing").string());
    EXPECT_EQ(nowhere.cpuShare(), 0);
}

TEST(SystemFigures, TheStripShowsFiguresAtOnceAndEverySecond) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = debugpanel::openPanel();
    ASSERT_TRUE(panel);
    auto strip = panel->systemInfoView;
    const auto texts = labelTexts(*strip);
    EXPECT_TRUE(texts[0].starts_with("CPU:") && texts[0].ends_with("%") && texts[0] != "CPU:0%") << texts[0];
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_TRUE(texts[i].ends_with("MB")) << texts[i];
    // Total memory against /proc, in MiB with one decimal.
    char total[64];
    std::snprintf(total, sizeof total, "totalSize:%.1fMB", static_cast<float>(meminfoKB("MemTotal") / 1024.0));
    EXPECT_EQ(texts[6], total);
    EXPECT_GT(strip->debugInfo->usedSize, 1);
    EXPECT_LT(strip->debugInfo->usedSize, strip->debugInfo->totalSize);
    EXPECT_GE(strip->debugInfo->cpuPercent, 0);

    // The next sample a second later, from a prepared tree.
    FakeProc proc;
    proc.uptime(50);
    proc.thread(7, 10, 40);
    strip->setProcFigures(yv::ProcFigures(proc.root.string()));
    testenv::settle(1);
    EXPECT_EQ(labelTexts(*strip),
              (std::vector<std::string>{"CPU:100.00%", "usedSize:10.0MB", "freeSize:976.6MB", "activeSize:1464.8MB",
                                        "inActiveSize:781.2MB", "wiredSize:2.0MB", "totalSize:3906.2MB"}));
    // A sample whose memory cannot be read marks every figure −1 and keeps the labels.
    fs::remove(proc.root / "meminfo");
    testenv::settle(1);
    EXPECT_EQ(strip->debugInfo->cpuPercent, -1);
    EXPECT_EQ(strip->debugInfo->totalSize, -1);
    EXPECT_EQ(strip->debugInfo->usedSize, -1);
    EXPECT_EQ(labelTexts(*strip)[6], "totalSize:3906.2MB");
    EXPECT_EQ(labelTexts(*strip)[0], "CPU:100.00%");
    // One timer per strip, stopped when the strip goes.
    auto timer = strip->timer;
    strip->initData();
    EXPECT_EQ(strip->timer, timer);
    panel.reset();
    XLDebugManager::resetForTesting();
    strip.reset();
    EXPECT_FALSE(timer->isValid());
}

TEST(SystemFigures, StripLayoutFollowsTheSystemVersion) {
    struct Case {
        const char* version;
        const char* dump;
    } cases[] = {
        {"8.1",
         "XLSystemInfoView frame={{0, 0}, {320, 120}}\n"
         "  UILabel frame={{6, 67}, {94.6667, 42}}\n"
         "  UILabel frame={{106.667, 25}, {102.167, 22.6667}}\n"
         "  UILabel frame={{211.833, 25}, {102.167, 22.6667}}\n"
         "  UILabel frame={{106.667, 55.6667}, {102.167, 22.6667}}\n"
         "  UILabel frame={{211.833, 55.6667}, {102.167, 22.6667}}\n"
         "  UILabel frame={{106.667, 86.3333}, {102.167, 22.6667}}\n"
         "  UILabel frame={{211.833, 86.3333}, {102.167, 22.6667}}\n"
         "  UIButton frame={{6, 25}, {94.6667, 37}} title=\"close\"\n"},
        {"6.1",
         "XLSystemInfoView frame={{0, 0}, {320, 120}}\n"
         "  UILabel frame={{6, 60}, {94.6667, 52}}\n"
         "  UILabel frame={{106.667, 8}, {102.167, 29.3333}}\n"
         "  UILabel frame={{211.833, 8}, {102.167, 29.3333}}\n"
         "  UILabel frame={{106.667, 45.3333}, {102.167, 29.3333}}\n"
         "  UILabel frame={{211.833, 45.3333}, {102.167, 29.3333}}\n"
         "  UILabel frame={{106.667, 82.6667}, {102.167, 29.3333}}\n"
         "  UILabel frame={{211.833, 82.6667}, {102.167, 29.3333}}\n"
         "  UIButton frame={{6, 8}, {94.6667, 47}} title=\"close\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        yv::DeviceProfile::current().systemVersion = c.version;
        auto strip = XLSystemInfoView::create(CGRectMake(0, 0, 320, 120));
        // The frames (the texts are the first sample's).
        std::string outline;
        std::istringstream lines(strip->recursiveDescription());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("    ")) continue;
            if (line.starts_with("  UILabel")) line = line.substr(0, line.find(" text="));
            outline += line + "\n";
        }
        EXPECT_EQ(outline, c.dump);
    }
}

TEST(DumpTool, PadsAndWalksWithoutChangingAnything) {
    struct Case {
        int64_t depth;
        const char* pad;
    } cases[] = {{-1, ""}, {0, ""}, {1, "  "}, {3, "      "}};
    for (const auto& c : cases) EXPECT_EQ(DumpTool::stringPad(c.depth), c.pad);

    EXPECT_EQ(DumpTool::kindOfView(UIImageView()), DumpTool::Kind::ImageView);
    EXPECT_EQ(DumpTool::kindOfView(UILabel()), DumpTool::Kind::Label);
    EXPECT_EQ(DumpTool::kindOfView(*UIButton::buttonWithType(UIButtonType::Custom)), DumpTool::Kind::Button);
    EXPECT_EQ(DumpTool::kindOfView(UIView()), DumpTool::Kind::View);

    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto panel = debugpanel::openPanel();
    ASSERT_TRUE(panel);
    const std::string before = window->recursiveDescription();
    DumpTool::inspectView(window.get(), 0, "");
    DumpTool::inspectView(nullptr, 0, "");
    EXPECT_EQ(window->recursiveDescription(), before);
}
