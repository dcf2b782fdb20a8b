#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads and writes whole files. writeAtomically writes a temporary file of its own (unique per
// call, "<path>.tmp-<process id>-<n>") beside the target and renames it over, so readers see the
// old or the new contents, never a mix. Concurrent writes of one file each land whole; which
// lands last is the callers' to order. A write reported done has reached the disk: the file, and
// then its folder's entry for it (fsync; where the file system syncs folders), so a power cut
// cannot undo it. What the application writes is for its user alone: files are 0600 unless a
// caller says otherwise, and the folders made for them 0700.
namespace yv::Files {
std::optional<std::string> read(const std::string& path);
bool writeAtomically(const std::string& path, std::string_view contents, unsigned mode = 0600);

// Makes the folder and every missing folder above it, each 0700 (folders that exist keep their
// mode). True when the folder exists afterwards.
bool createPrivateFolders(const std::string& path);

// Removes the temporary files that writes interrupted by the end of their process left in
// `folder` (and, with `recursive`, in the folders under it): "<name>.tmp-<pid>-<n>" as
// writeAtomically names them and "<name>.tmp-<pid>" as earlier versions did, where no process
// <pid> runs any longer. A live writer's files, this process's included, are never touched.
// Returns the paths removed.
std::vector<std::string> removeInterruptedWrites(const std::string& folder, bool recursive = false);
}  // namespace yv::Files
