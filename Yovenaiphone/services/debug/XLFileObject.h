#pragma once
// One entry of a folder listing of the debug panel's file browser.
//
// The browser shows the application's sandbox folder (yv::Sandbox::home()) and nothing above
// it: listings and previews are refused for a path that, with its links and ".." resolved,
// lies outside that folder. Entries are read without following links: a link shows as a file of
// size 0, whatever it points to.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class XLFileObject : public NSObject {
public:
    std::string fileName;
    // The entry's absolute path (the design's file URL).
    std::string urlPath;
    bool isDirectory = false;
    // Bytes, for a regular file; 0 for anything else.
    uint64_t fileSize = 0;

    // For a folder, the sizes of every file below it at any depth, hidden entries and their
    // contents left out, links not followed; 0 for anything else.
    uint64_t totalBytesOfFolder() const;

    // The browser's root: the sandbox folder with its links resolved.
    static std::string rootPath();
    // True when the path, links and ".." resolved, is the root or lies below it.
    static bool isInsideRoot(const std::string& path);
    // The entries of a folder, one level, hidden ones ("." first) left out, in the order the
    // file system gives; an entry that cannot be read is left out. Empty for a folder outside
    // the root or one that cannot be read.
    static std::vector<std::shared_ptr<XLFileObject>> contentsOfFolder(const std::string& path);
};
