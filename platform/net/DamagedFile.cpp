/*
 * Tries names beside the damaged file until one is free, then renames once; filesystem errors end
 * in a log line and an empty result.
 */
#include "platform/net/DamagedFile.h"

#include <cstdio>
#include <filesystem>

std::string yv::setDamagedFileAside(const std::string& path, const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        // A lookup that fails counts as a free name, leaving the rename to decide.
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        if (ec) break;
        std::fprintf(stderr, "%s: damaged file %s set aside as %s; starting empty\n", what.c_str(), path.c_str(),
                     aside.c_str());
        return aside;
    }
    std::fprintf(stderr, "%s: damaged file %s could not be set aside; starting empty\n", what.c_str(), path.c_str());
    return {};
}
