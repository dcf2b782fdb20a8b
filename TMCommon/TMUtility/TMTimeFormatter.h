#pragma once
// Relative time texts of the in-house library ("5分钟前", "今天 09:30", "03-05 09:30",
// "2014-03-05 09:30") and parsing of dates in the time zone GMT+8.
#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"

class TMTimeFormatter {
public:
    TMTimeFormatter() = delete;
    // getTimeString of the date `seconds` after 1970-01-01 00:00 UTC.
    static std::string getTimeStringByUnixtime(double seconds);
    // getTimeStringAtCurrent with the present as the current date; empty text for no date.
    static std::string getTimeString(const std::optional<NSDate>& date);
    // Minutes for the last hour, then today's time, this year's day and time, or the full date
    // and time, in the device's time zone. No current date means now.
    static std::string getTimeStringAtCurrent(NSDate date, const std::optional<NSDate>& current);
    // The text read with the pattern in GMT+8 and en_US; nothing when it does not match.
    static std::optional<NSDate> parseTimeStringFormateString(const std::string& text, const std::string& pattern);
};
