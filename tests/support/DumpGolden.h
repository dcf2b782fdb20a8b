#pragma once
// View-tree dumps kept as text under tests/<suite>/dumps/<name>.txt. With YV_UPDATE_GOLDENS=1
// the dump is written instead.
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/foundation/Files.h"
#include "tests/support/TestEnvironment.h"

namespace testenv {
// Empty when the dump equals the kept one (or it was written); otherwise the first differing line.
inline std::string compareWithDump(const std::string& dump, const std::string& suite, const std::string& name) {
    const std::string path = sourcePath("tests/" + suite + "/dumps/" + name + ".txt");
    if (const char* update = std::getenv("YV_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return yv::Files::writeAtomically(path, dump) ? "" : "could not write " + path;
    }
    const auto expected = yv::Files::read(path);
    if (!expected) return "missing dump " + path + " (run with YV_UPDATE_GOLDENS=1 to write it)";
    if (*expected == dump) return "";
    std::istringstream a(*expected), b(dump);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) break;
        if (la != lb || ha != hb)
            return name + " differs at line " + std::to_string(line) + ":\n  expected: " + (ha ? la : "(end)") +
                   "\n  actual:   " + (hb ? lb : "(end)");
    }
    return name + " differs";
}
}  // namespace testenv
