// Fuzzes the hiding of secrets in log lines, TMLog::redactSecrets, which every log line passes
// through and which sees whole answer bodies: the input is a line's text. Beyond "no crash, no
// sanitizer report":
// - the text grows by a few bytes per hidden value at most;
// - secrets written after the text, in each form an answer, a form or a JSON body writes them,
//   are hidden whatever text comes before them.
#include <cstdint>
#include <string>
#include <string_view>

#include "TMCommon/TMHelpers/TMLog.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr std::string_view kPlanted = "Zq7PlantedValue";

size_t countOf(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string once = TMLog::redactSecrets(text);
    YV_FUZZ_CHECK(once.size() <= 2 * text.size() + 8, once);

    const std::string planted = std::string(kPlanted);
    const std::string line = text + "\n<ticket>" + planted + "</ticket>\nskey=" + planted +
                             "&x=1\n{\"access_token\": \"" + planted + "\"}\nAuthorization: Bearer " + planted + "\n";
    const std::string logged = TMLog::redactSecrets(line);
    YV_FUZZ_CHECK(countOf(logged, kPlanted) <= countOf(text, kPlanted), logged);
    return 0;
}
