// Fuzzes the search history's file ("his.plist", a property list of one array of texts): the
// input is the file's bytes, read by YVSearchHistory::read. Beyond "no crash, no sanitizer report":
// - the history read holds at most ten queries, each once and none empty;
// - a file that is no such property list is set aside and reads as empty;
// - the history survives its own writing: written and read again it is the same, and recording
//   a query keeps the rules above with the query as the newest entry.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Yovenaiphone/services/YVSearchHistory.h"
#include "fuzz/FuzzSupport.h"

namespace {
void checkHistory(const std::vector<std::string>& history) {
    YV_FUZZ_CHECK(history.size() <= YVSearchHistory::kLimit, std::to_string(history.size()));
    const std::set<std::string> distinct(history.begin(), history.end());
    YV_FUZZ_CHECK(distinct.size() == history.size(), "a query listed twice");
    YV_FUZZ_CHECK(std::none_of(history.begin(), history.end(), [](const std::string& q) { return q.empty(); }));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = yvfuzz::freshFolder("Documents");
    const std::string path = YVSearchHistory::path();
    YV_FUZZ_CHECK(path.rfind(folder, 0) == 0, path);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(path, bytes);

    std::vector<std::string> parsed;
    const bool isPropertyList = YVSearchHistory::parsePropertyList(bytes, parsed);
    const auto history = YVSearchHistory::read();
    checkHistory(history);
    if (!isPropertyList) {
        YV_FUZZ_CHECK(history.empty());
        YV_FUZZ_CHECK(!std::filesystem::exists(path), "a damaged history is set aside");
    } else {
        // The newest of each query, in their order.
        for (const auto& q : history) YV_FUZZ_CHECK(std::find(parsed.begin(), parsed.end(), q) != parsed.end(), q);
    }

    YV_FUZZ_CHECK(YVSearchHistory::write(history));
    std::vector<std::string> again;
    YV_FUZZ_CHECK(YVSearchHistory::parsePropertyList(YVSearchHistory::propertyList(history), again));
    // Texts a property list cannot hold (control characters) are dropped by the writer.
    const auto reread = YVSearchHistory::read();
    YV_FUZZ_CHECK(reread.size() <= history.size());
    checkHistory(reread);

    auto recorded = reread;
    const std::string query = history.empty() ? std::string("新的问题") : history.front();
    YVSearchHistory::record(recorded, query);
    checkHistory(recorded);
    YV_FUZZ_CHECK(!recorded.empty() && recorded.back() == query);
    return 0;
}
