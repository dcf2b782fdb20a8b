// A write reported done has reached the disk: the file, and then the folder that names it, so a
// power cut cannot bring the old file back. The executable is linked with --wrap=fsync, so every
// fsync it makes is seen here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "tests/support/TestEnvironment.h"

namespace {
std::mutex& filesSyncedMutex() {
    static std::mutex m;
    return m;
}
// The paths synced since the last clear, in order.
std::vector<std::string>& filesSynced() {
    static std::vector<std::string> paths;
    return paths;
}
}  // namespace

extern "C" int __real_fsync(int fd);   // NOLINT: the linker's name
extern "C" int __wrap_fsync(int fd) {  // NOLINT: the linker's name
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    {
        std::lock_guard lock(filesSyncedMutex());
        filesSynced().emplace_back(n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string());
    }
    return __real_fsync(fd);
}

TEST(Files, AWriteReportedDoneHasSyncedTheFileAndThenItsFolder) {
    const std::string folder = std::filesystem::canonical(testenv::sandbox()).string() + "/written";
    for (const std::string& existing : {std::string(), std::string("old contents")}) {
        SCOPED_TRACE(existing.empty() ? "a new file" : "a file replaced");
        if (!existing.empty()) {
            ASSERT_TRUE(yv::Files::writeAtomically(folder + "/record.json", existing));
        }
        {
            std::lock_guard lock(filesSyncedMutex());
            filesSynced().clear();
        }
        ASSERT_TRUE(yv::Files::writeAtomically(folder + "/record.json", "{\"new\": true}"));
        std::vector<std::string> synced;
        {
            std::lock_guard lock(filesSyncedMutex());
            synced = filesSynced();
        }
        ASSERT_EQ(synced.size(), 2u);
        EXPECT_EQ(synced[0].rfind(folder + "/record.json.tmp-", 0), 0u) << synced[0];
        EXPECT_EQ(synced[1], folder);
        EXPECT_EQ(yv::Files::read(folder + "/record.json"), "{\"new\": true}");
    }
}
