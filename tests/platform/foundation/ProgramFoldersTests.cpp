// Where a program finds what it ships: an installed one relative to its executable, whatever the
// prefix, never in the checkout it was built from; one in the build tree in the checkout and the
// build's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/BuildFolders.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProgramFolders.h"
#include "tests/support/TestEnvironment.h"

TEST(ProgramFolders, InstalledProgramsFindTheirFilesBesideTheirExecutable) {
    namespace fs = std::filesystem;
    const std::string root = testenv::sandbox() + "/trees";
    const std::string built = yv::buildfolders::resources(), builtPictures = yv::buildfolders::renderedPictures();
    struct Case {
        const char* what;
        std::vector<std::string> folders;  // made under root
        std::string executable;            // under root
        bool installed;
        std::string resources, pictures, modules;  // under root unless absolute
    } cases[] = {
        {"installed",
         {"usr/bin", "usr/share/yovena/resources", "usr/share/yovena/pictures"},
         "usr/bin/yovena",
         true,
         "usr/share/yovena/resources",
         "usr/share/yovena/pictures",
         "usr/lib/yovena"},
        {"installed without rendered pictures",
         {"opt/y/bin", "opt/y/share/yovena/resources"},
         "opt/y/bin/yv-demo-service",
         true,
         "opt/y/share/yovena/resources",
         "",
         "opt/y/lib/yovena"},
        {"in a build tree", {"build/app"}, "build/app/yovena", false, built, builtPictures, "build/app"},
        {"a share folder without resources",
         {"half/bin", "half/share/yovena/pictures"},
         "half/bin/yovena",
         false,
         built,
         builtPictures,
         "half/bin"},
    };
    auto under = [&](const std::string& p) { return p.empty() || p.front() == '/' ? p : root + "/" + p; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& folder : c.folders) ASSERT_TRUE(yv::Files::createPrivateFolders(root + "/" + folder));
        const auto f = yv::ProgramFolders::forExecutable(root + "/" + c.executable);
        EXPECT_EQ(f.installed, c.installed);
        EXPECT_EQ(f.resources, under(c.resources));
        EXPECT_EQ(f.renderedPictures, under(c.pictures));
        EXPECT_EQ(f.modules, under(c.modules));
    }
    // This test's own executable lies in the build tree.
    EXPECT_FALSE(yv::ProgramFolders::current().installed);
    EXPECT_EQ(yv::ProgramFolders::current().resources, built);
    EXPECT_FALSE(fs::path(yv::ProgramFolders::current().modules).empty());
}
