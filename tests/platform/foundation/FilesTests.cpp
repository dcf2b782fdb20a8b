// A write reported done has reached the disk: the file, and then the folder that names it, so a
// power cut cannot bring the old file back. The executable is linked with --wrap=fsync, so every
// fsync it makes is seen here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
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

TEST(Files, ABoundedReadTakesFilesUpToItsBudgetOnly) {
    const std::string path = yv::Sandbox::home() + "/file";
    struct Case {
        size_t size, budget;
        bool read;
    } cases[] = {{0, 0, true}, {10, 10, true}, {11, 10, false}, {5000, 4097, false}, {9000, 9000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, budget " + std::to_string(c.budget));
        ASSERT_TRUE(yv::Files::writeAtomically(path, std::string(c.size, 'x')));
        bool tooLarge = true;
        const auto text = yv::Files::read(path, c.budget, &tooLarge);
        EXPECT_EQ(text.has_value(), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        if (text) {
            EXPECT_EQ(*text, std::string(c.size, 'x'));
        }
    }
    // A sparse file of a terabyte is refused at once, without reading or allocating it.
    {
        std::ofstream(path, std::ios::trunc);
        std::filesystem::resize_file(path, uintmax_t{1} << 40);
    }
    bool tooLarge = false;
    EXPECT_FALSE(yv::Files::read(path, 1 << 20, &tooLarge));
    EXPECT_TRUE(tooLarge);
    std::filesystem::remove(path);
    EXPECT_FALSE(yv::Files::read(path, 1 << 20, &tooLarge)) << "missing";
    EXPECT_FALSE(tooLarge);
    EXPECT_FALSE(yv::Files::read(yv::Sandbox::home(), 1 << 20, &tooLarge)) << "a folder";
}
