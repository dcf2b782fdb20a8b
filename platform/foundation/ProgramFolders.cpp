/*
 * Derives the folders from the executable's path: a resources folder under the prefix selects the
 * installed layout, otherwise the build's paths are used. The process's own answer is kept after
 * the first call.
 */
#include "platform/foundation/ProgramFolders.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/BuildFolders.h"

namespace yv {

ProgramFolders ProgramFolders::forExecutable(const std::string& executable) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(executable).parent_path();
    ProgramFolders f;
    std::error_code ec;
    // A helper program lies in <prefix>/lib/yovena, the application in <prefix>/bin.
    const bool inModules = folder.filename() == "yovena" && folder.parent_path().filename() == "lib";
    // Both /opt/x/lib/yovena/tool and /opt/x/bin/yovena give the prefix /opt/x.
    const fs::path prefix = inModules ? folder.parent_path().parent_path() : folder.parent_path();
    const fs::path share = prefix / "share" / "yovena";
    // With an empty folder, share would be a relative path and be looked up in the working
    // directory.
    if (!folder.empty() && fs::is_directory(share / "resources", ec)) {
        f.installed = true;
        f.resources = (share / "resources").string();
        if (fs::is_directory(share / "pictures", ec)) f.renderedPictures = (share / "pictures").string();
        f.modules = (prefix / "lib" / "yovena").string();
        f.helpers = f.modules;
        return f;
    }
    f.resources = buildfolders::resources();
    f.renderedPictures = buildfolders::renderedPictures();
    f.modules = folder.string();
    f.helpers = buildfolders::helpers();
    return f;
}

const ProgramFolders& ProgramFolders::current() {
    static const ProgramFolders folders = [] {
        std::error_code ec;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
        // A failed link read passes an empty path, which selects the build's folders and leaves
        // modules empty.
        return forExecutable(ec ? std::string() : executable.string());
    }();
    return folders;
}

}  // namespace yv
