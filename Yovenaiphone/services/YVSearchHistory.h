#pragma once
// The search history: the last queries, oldest first, at most kLimit of them and each once,
// kept as a property list (an array of texts) in "his.plist" in the Documents folder.
//
// read() never fails: a missing file is an empty history; a file that is not a property list
// holding one array is set aside (yv::DamagedFiles) and reads as empty; inside a good file,
// entries that are not texts are skipped, a repeated entry counts at its newest place and only
// the newest kLimit are kept. write() replaces the file whole and atomically.
#include <cstddef>
#include <string>
#include <vector>

class YVSearchHistory {
public:
    static constexpr const char* kFileName = "his.plist";
    static constexpr size_t kLimit = 10;

    // Documents + "/his.plist".
    static std::string path();
    static std::vector<std::string> read();
    // False when the file could not be written (the old one stays).
    static bool write(const std::vector<std::string>& history);

    // Records a query as the newest entry: an entry already there moves to the end; otherwise,
    // with kLimit entries or more, the oldest goes first.
    static void record(std::vector<std::string>& history, const std::string& query);

    // The property-list text of an array of texts, and its reading (false: not such a document;
    // `out` then holds nothing).
    static std::string propertyList(const std::vector<std::string>& entries);
    static bool parsePropertyList(const std::string& text, std::vector<std::string>& out);
};
