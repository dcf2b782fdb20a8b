#pragma once
// Date formatting and parsing with ICU patterns ("yyyy-MM-dd HH:mm:ss") in a given time zone
// ("GMT+8", "Asia/Shanghai") and locale ("en_US", "zh_CN"). Safe to share between threads.
//
// Parsing is strict: the whole text must match the pattern and every field be in range. Dates
// beyond NSDate's range saturate at its ends (see NSDate.h).
//
// The pattern "yyyy-MM-dd HH:mm:ss" of the service's answers has an exact fast path that gives
// the same results as ICU without its cost: a text of exactly that shape (four-digit year from
// 1600, two digits for every other field) in a Gregorian calendar written with ASCII digits is
// read and written directly, with the zone's offsets from ICU; every other text and date goes
// to ICU.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSDate.h"

namespace yv {

class DateFormatter {
public:
    // Empty zone or locale: the device profile's current one.
    explicit DateFormatter(std::string pattern, std::string timeZone = "", std::string locale = "");
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // The process's one formatter for the pattern, zone and locale (empty zone or locale: the
    // device profile's at the time of the call), made on first use. Making a formatter costs
    // tens of microseconds; sharing one costs nothing, since every formatter is thread-safe.
    static std::shared_ptr<DateFormatter> shared(const std::string& pattern, const std::string& timeZone = "",
                                                 const std::string& locale = "");

    // Makes the shared formatters of `patterns` (the device profile's zone and locale as they are
    // now) on a thread of its own and returns at once: the first formatter costs milliseconds
    // while ICU loads its data, which a launch can spend beside its other work. A `shared` call
    // for one of them meanwhile waits for it instead of making it again.
    static void prepareSharedInBackground(std::vector<std::string> patterns);

    std::string format(NSDate date) const;
    std::optional<NSDate> parse(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }
    const std::string& timeZone() const { return zone_; }
    const std::string& locale() const { return locale_; }

    // Whether the fast path serves this formatter, and ICU alone for the same work (tests and
    // benchmarks compare the two).
    bool hasFastPath() const;
    std::string formatWithICU(NSDate date) const;
    std::optional<NSDate> parseWithICU(std::string_view text) const;

private:
    struct Impl;
    std::string pattern_, zone_, locale_;
    mutable std::mutex mu_;  // ICU's formatter is not thread-safe; the fast path needs no lock
    std::unique_ptr<Impl> impl_;
};

}  // namespace yv
