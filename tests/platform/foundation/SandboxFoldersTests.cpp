// Where the sandbox's data, settings and caches lie: all in YV_HOME when it is set, otherwise in
// the desktop's data, configuration and cache folders, with what an earlier version kept under
// the data folder's Library/ moved there once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TestEnvironment.h"

namespace {
std::function<std::string(const char*)> environment(std::map<std::string, std::string> variables) {
    return [variables](const char* name) {
        auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
}

std::string contentsOf(const std::string& path) { return yv::Files::read(path).value_or("<missing>"); }

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
}  // namespace

TEST(SandboxFolders, TheEnvironmentChoosesWhereDataSettingsAndCachesLie) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string home, preferences, caches;
    } cases[] = {
        {"YV_HOME keeps everything in it",
         {{"YV_HOME", "/h/y"}, {"HOME", "/u"}, {"XDG_CONFIG_HOME", "/c"}},
         "/h/y",
         "/h/y/Library/Preferences",
         "/h/y/Library/Caches"},
        {"the desktop's defaults", {{"HOME", "/u"}}, "/u/.local/share/yovena", "/u/.config/yovena", "/u/.cache/yovena"},
        {"the desktop's folders as set",
         {{"HOME", "/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}},
         "/d/yovena",
         "/c/yovena",
         "/k/yovena"},
        {"relative folders are not taken",
         {{"HOME", "/u"}, {"XDG_CONFIG_HOME", "conf"}, {"XDG_CACHE_HOME", "./cache"}},
         "/u/.local/share/yovena",
         "/u/.config/yovena",
         "/u/.cache/yovena"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = yv::Sandbox::foldersFor(environment(c.variables));
        EXPECT_EQ(f.home, c.home);
        EXPECT_EQ(f.preferences, c.preferences);
        EXPECT_EQ(f.caches, c.caches);
    }
}

// An earlier version kept the settings and caches under the data folder's Library/: the first
// start moves them, nothing is lost, and a later start finds nothing left to move.
TEST(SandboxFolders, WhatAnEarlierVersionLeftIsMovedOnceWithoutLoss) {
    const std::string user = testenv::sandbox() + "/user";
    const auto folders = yv::Sandbox::foldersFor(environment({{"HOME", user}}));
    const std::string old = folders.home + "/Library";
    ASSERT_TRUE(yv::Files::writeAtomically(old + "/Preferences/com.yovena.iphone.json", "{\"n\":1}"));
    ASSERT_TRUE(yv::Files::writeAtomically(old + "/Caches/YVCache/index.sqlite", "index"));
    ASSERT_TRUE(yv::Files::writeAtomically(old + "/Caches/YVCache/bodies/1", "body"));
    ASSERT_TRUE(yv::Files::writeAtomically(old + "/Caches/pictures/a.png", "old picture"));
    ASSERT_TRUE(yv::Files::writeAtomically(old + "/keychain.json", "{}"));
    // The new place already holds one of them (written by a newer start): it stays as it is.
    ASSERT_TRUE(yv::Files::writeAtomically(folders.caches + "/pictures/a.png", "new picture"));

    yv::Sandbox::setFolders(folders);
    EXPECT_EQ(yv::Sandbox::preferences(), user + "/.config/yovena");
    EXPECT_EQ(yv::Sandbox::caches(), user + "/.cache/yovena");
    EXPECT_EQ(contentsOf(folders.preferences + "/com.yovena.iphone.json"), "{\"n\":1}");
    EXPECT_EQ(contentsOf(folders.caches + "/YVCache/index.sqlite"), "index");
    EXPECT_EQ(contentsOf(folders.caches + "/YVCache/bodies/1"), "body");
    EXPECT_EQ(contentsOf(folders.caches + "/pictures/a.png"), "new picture");
    EXPECT_EQ(contentsOf(old + "/Caches/pictures/a.png"), "old picture") << "kept where it was";
    EXPECT_FALSE(std::filesystem::exists(old + "/Preferences")) << "emptied, so gone";
    EXPECT_FALSE(std::filesystem::exists(old + "/Caches/YVCache"));
    EXPECT_EQ(contentsOf(old + "/keychain.json"), "{}") << "the data stays";
    for (const std::string& folder : {folders.home, folders.preferences, folders.caches}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(modeOf(folder), 0700u);
    }

    // A later start: nothing moves, and what it writes stays in the new places.
    ASSERT_TRUE(yv::Files::writeAtomically(folders.preferences + "/com.yovena.iphone.json", "{\"n\":2}"));
    yv::Sandbox::setFolders(folders);
    EXPECT_EQ(contentsOf(folders.preferences + "/com.yovena.iphone.json"), "{\"n\":2}");
    EXPECT_EQ(contentsOf(old + "/Caches/pictures/a.png"), "old picture");
}

// The data folder and the new places on different file systems: the leftovers are copied across.
TEST(SandboxFolders, LeftoversMoveAcrossFileSystems) {
    struct stat here {
    }, shm{};
    ASSERT_EQ(::stat(testenv::sandbox().c_str(), &here), 0);
    if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == here.st_dev) GTEST_SKIP() << "no second file system at /dev/shm";
    char name[] = "/dev/shm/yv-sandbox-XXXXXX";
    ASSERT_TRUE(::mkdtemp(name));
    const std::string elsewhere = name;
    yv::Sandbox::Folders folders{testenv::sandbox() + "/data", elsewhere + "/config", elsewhere + "/cache"};
    ASSERT_TRUE(yv::Files::writeAtomically(folders.home + "/Library/Caches/YVCache/bodies/1", "body"));
    ASSERT_TRUE(yv::Files::writeAtomically(folders.home + "/Library/Preferences/p.json", "{}"));
    yv::Sandbox::setFolders(folders);
    EXPECT_EQ(contentsOf(folders.caches + "/YVCache/bodies/1"), "body");
    EXPECT_EQ(contentsOf(folders.preferences + "/p.json"), "{}");
    EXPECT_FALSE(std::filesystem::exists(folders.home + "/Library/Caches"));
    EXPECT_FALSE(std::filesystem::exists(folders.home + "/Library/Preferences"));
    std::error_code ec;
    std::filesystem::remove_all(elsewhere, ec);
}
