// Fuzzes the crash-report folder as the launch's upload reads it (Documents/UncaughtExceptionHandler
// and the folders under it): the input lays out a few entries (report files of any name, size
// and contents, folders, links to a file outside the folder or to a folder, and named pipes),
// then UncaughtExceptionHandler::reportsToUpload lists and reads them. Beyond "no crash, no
// sanitizer report":
// - only regular files inside the folder are sent, each with its bytes, oldest name first, at
//   most kMaxStoredReports of them, none larger than a report can be;
// - what a link names is never sent (the user's own files stay private), and a named pipe never
//   holds the launch up.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {
// A name for an entry: mostly report-like names, sometimes anything a file name can be.
std::string entryName(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return "ios_crash_2026010100000" + std::to_string(in.ConsumeIntegralInRange(0, 99)) + ".log";
    std::string name = in.ConsumeRandomLengthString(16);
    for (auto& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "x";
    return name;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    yvfuzz::freshFolder("Documents");
    const std::string folder = UncaughtExceptionHandler::getFilePath();
    UncaughtExceptionHandler::createDirectory();
    const std::string outside = yvfuzz::sandbox() + "/Documents/private.txt";
    yvfuzz::writeFile(outside, "PRIVATE-TEXT-OF-THE-USER");

    std::error_code ec;
    const int entries = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < entries; ++i) {
        const std::string where = in.ConsumeBool() ? folder : folder + "/sub";
        fs::create_directories(where, ec);
        const std::string path = where + "/" + entryName(in);
        // A name used twice: the later entry replaces the earlier one.
        fs::remove_all(path, ec);
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0:
                fs::create_symlink(outside, path, ec);
                break;
            case 1:
                fs::create_directory_symlink(yvfuzz::sandbox() + "/Documents", path, ec);
                break;
            case 2:
                ::mkfifo(path.c_str(), 0600);
                break;
            case 3:
                fs::create_directories(path, ec);
                break;
            default:
                yvfuzz::writeFile(path, in.ConsumeRandomLengthString(400));
                break;
        }
    }

    const auto reports = UncaughtExceptionHandler::reportsToUpload();
    YV_FUZZ_CHECK(reports.size() <= UncaughtExceptionHandler::kMaxStoredReports);
    std::string previous;
    for (const auto& [path, bytes] : reports) {
        YV_FUZZ_CHECK(path.rfind(folder + "/", 0) == 0, path);
        YV_FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(path)), path);
        // By identity: the fuzzer learns the private file's text and writes it into reports too.
        YV_FUZZ_CHECK(!fs::equivalent(path, outside, ec), path);
        YV_FUZZ_CHECK(bytes.size() <= UncaughtExceptionHandler::kMaxReportBytes);
        const std::string name = fs::path(path).filename();
        YV_FUZZ_CHECK(previous <= name, previous + " before " + name);
        previous = name;
    }
    return 0;
}
