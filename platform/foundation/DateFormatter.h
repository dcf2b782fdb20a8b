#pragma once
// Date formatting and parsing with ICU patterns ("yyyy-MM-dd HH:mm:ss") in a given time zone
// ("GMT+8", "Asia/Shanghai") and locale ("en_US", "zh_CN"). Safe to share between threads.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"

namespace yv {

class DateFormatter {
public:
    // Empty zone or locale: the device profile's current one.
    explicit DateFormatter(std::string pattern, std::string timeZone = "", std::string locale = "");
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    std::string format(NSDate date) const;
    std::optional<NSDate> parse(const std::string& text) const;

    const std::string& pattern() const { return pattern_; }
    const std::string& timeZone() const { return zone_; }
    const std::string& locale() const { return locale_; }

private:
    struct Impl;
    std::string pattern_, zone_, locale_;
    mutable std::mutex mu_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace yv
