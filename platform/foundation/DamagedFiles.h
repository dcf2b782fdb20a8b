#pragma once
// What every store does with a file it cannot read: the file is set aside (renamed beside
// itself, never overwritten or deleted, so it can still be recovered by hand), the damage is
// reported once, and the store starts empty. The next write then makes a new file instead of
// replacing the damaged one.
#include <functional>
#include <string>

namespace yv::DamagedFiles {

struct Report {
    std::string store;  // "NSUserDefaults", "Keychain", ...
    std::string path;   // the damaged file
    std::string reason;
    std::string setAsidePath;  // where it went; empty when it could not be moved
};

// Renames `path` to "<path>.damaged", or "<path>.damaged-2", "-3", ... when that is taken, and
// reports it on standard error and to the observer. Returns the report.
Report setAside(const std::string& path, const std::string& store, const std::string& reason);

// For a store that goes on with the part of a file it could read and writes that part back: the
// file stays where it is, and a second name ("<path>.damaged", then "-2", "-3", ...: a hard link,
// or a copy where the file system has none) keeps its present contents, which the store's next
// atomic write no longer touches. Reported like setAside.
Report keepAside(const std::string& path, const std::string& store, const std::string& reason);

// Reports damage that the store set aside by other means (an item of the desktop's keyring):
// on standard error and to the observer.
void report(const Report& report);

// Receives every report (tests, the debug screen). Null: none. Called on the reporting thread.
void setObserver(std::function<void(const Report&)> observer);

}  // namespace yv::DamagedFiles
