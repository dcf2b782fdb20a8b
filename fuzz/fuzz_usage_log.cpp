// Fuzzes the usage log's files (Documents/ios_statistics.log and its sending snapshot
// ios_statistics.log.sending): the input gives both files' bytes (either may be missing) and a
// few steps: event lines appended, the snapshot taken for an upload, an upload that failed (the
// snapshot goes back). Beyond "no crash, no sanitizer report":
// - after a line is appended the log ends with it and stays under its cap;
// - a failed upload loses nothing: the log is the snapshot's head line and events, then the
//   events written meanwhile;
// - a snapshot taken holds what the log held, and the log is gone until the next line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Yovenaiphone/data/YVUsageLog.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Files.h"

namespace {
const std::string kHead = "logstart;brand:apple;model:iPhone;timestamp:20260101080000000\n";

std::optional<std::string> contents(const std::string& path) { return yv::Files::read(path); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string folder = yvfuzz::freshFolder("Documents");
    const std::string log = folder + "/ios_statistics.log", snapshot = log + ".sending";
    if (in.ConsumeBool()) yvfuzz::writeFile(log, in.ConsumeRandomLengthString(3000));
    if (in.ConsumeBool()) yvfuzz::writeFile(snapshot, in.ConsumeRandomLengthString(3000));
    auto headLine = [] { return kHead; };

    for (int step = 0; step < 6 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0: {
                std::string line = "page;page:" + in.ConsumeRandomLengthString(80);
                for (auto& c : line)
                    if (c == '\n') c = ' ';
                line += "\n";
                YVUsageLog::append(log, headLine, line);
                const auto text = contents(log);
                YV_FUZZ_CHECK(text && text->size() >= line.size() &&
                              text->compare(text->size() - line.size(), line.size(), line) == 0);
                YV_FUZZ_CHECK(text->size() <= YVUsageLog::kMaxLogBytes, std::to_string(text->size()));
                break;
            }
            case 1: {
                // What an upload that failed finds: the snapshot and the lines written meanwhile.
                const auto before = contents(snapshot);
                const auto newer = contents(log);
                YVUsageLog::restoreSnapshot(snapshot, log);
                if (!before) {
                    YV_FUZZ_CHECK(contents(log) == newer, "no snapshot, no change");
                    break;
                }
                std::string expected = *before;
                if (!expected.empty() && expected.back() != '\n') expected += '\n';
                if (newer) expected += YVUsageLog::splitHead(*newer).second;
                YV_FUZZ_CHECK(!std::filesystem::exists(snapshot));
                YV_FUZZ_CHECK(contents(log) == expected, expected);
                break;
            }
            default: {
                YVUsageLog::restoreSnapshot(snapshot, log);
                const auto before = contents(log);
                const auto sent = YVUsageLog::takeSnapshot(log, snapshot);
                YV_FUZZ_CHECK(sent == before);
                if (sent) {
                    YV_FUZZ_CHECK(!std::filesystem::exists(log) && contents(snapshot) == sent);
                }
                break;
            }
        }
    }
    return 0;
}
