#pragma once
#include <optional>
#include <string>
#include <string_view>

// Reads and writes whole files. writeAtomically writes a temporary file of its own (unique per
// call) beside the target and renames it over, so readers see the old or the new contents,
// never a mix. Concurrent writes of one file each land whole; which lands last is the
// callers' to order.
namespace yv::Files {
std::optional<std::string> read(const std::string& path);
bool writeAtomically(const std::string& path, std::string_view contents, unsigned mode = 0644);
}  // namespace yv::Files
