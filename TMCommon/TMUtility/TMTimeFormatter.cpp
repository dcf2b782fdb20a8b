/*
 * Dates become short Chinese texts according to their age: a minute count within the last hour,
 * otherwise a pattern chosen by comparing the date with the start of the current day and year from
 * TMCalendar. Parsing is separate and fixes its own zone and locale.
 */
#include "TMCommon/TMUtility/TMTimeFormatter.h"

#include <cmath>

#include "TMCommon/TMUtility/TMCalendar.h"
#include "platform/foundation/DateFormatter.h"

std::string TMTimeFormatter::getTimeStringByUnixtime(double seconds) {
    return getTimeString(NSDateFromSeconds(seconds));
}

std::string TMTimeFormatter::getTimeString(const std::optional<NSDate>& date) {
    if (!date) return {};
    return getTimeStringAtCurrent(*date, std::nullopt);
}

std::string TMTimeFormatter::getTimeStringAtCurrent(NSDate date, const std::optional<NSDate>& current) {
    NSDate c = current ? *current : NSDateNow();
    double e = NSDateSeconds(c) - NSDateSeconds(date);
    if (e >= 0 && e < 3600) {
        long long s = static_cast<long long>(std::trunc(e));
        // The count starts at 1: an age of 59 seconds gives 1, 60 gives 2 and 3599 gives 60.
        return std::to_string(s / 60 + 1) + "分钟前";
    }
    const char* pattern;
    // The comparison is strict, so a date at exactly 00:00 today falls through to the year test.
    if (date > TMCalendar::startOfDay(c))
        pattern = "今天 HH:mm";
    else if (date > TMCalendar::startOfYear(c))
        pattern = "MM-dd HH:mm";
    else
        pattern = "yyyy-MM-dd HH:mm";
    return yv::DateFormatter::shared(pattern)->format(date);
}

std::optional<NSDate> TMTimeFormatter::parseTimeStringFormateString(const std::string& text,
                                                                    const std::string& pattern) {
    return yv::DateFormatter::shared(pattern, "GMT+8", "en_US")->parse(text);
}
