#pragma once
// The click lines of the usage log, as the cover suites compare them.
#include <string>
#include <vector>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

namespace covertest {

// Every click of the usage log, in order: "<button>@<page><separator><field>", where the last
// part is the line's `lastKey` field ("extra:" or "toA:").
inline std::vector<std::string> loggedClicks(const std::string& lastKey, const std::string& separator) {
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    std::vector<std::string> out;
    for (size_t pos = log.find("clickButton:"); pos != std::string::npos; pos = log.find("clickButton:", pos + 1)) {
        auto field = [&](const std::string& key) {
            const size_t b = log.find(key, pos) + key.size();
            return log.substr(b, log.find_first_of(";\n", b) - b);
        };
        out.push_back(field("clickButton:") + "@" + field("fromA:") + separator + field(lastKey));
    }
    return out;
}

}  // namespace covertest
