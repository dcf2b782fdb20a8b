#pragma once
// Date texts of the screens: relative times ("刚刚", "5分钟前", "3小时前", "2天前", " 3月 5日",
// "2014年 3月"), weekday names and fixed patterns, in the device's time zone and locale.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSDate.h"

class YVDateFormatter {
public:
    YVDateFormatter() = delete;
    // Relative to the present (the run loop's clock). Empty text for no date.
    static std::string getTimeString(const std::optional<NSDate>& date);
    // "Sunday" ... "Saturday"; empty text for no date.
    static std::string getWeekString(const std::optional<NSDate>& date);
    // "yyyy-MM-dd HH:mm:ss".
    static std::optional<NSDate> dateFromStr(const std::string& text);
    static std::string stringFromDate(NSDate date);
    static std::string stringFromDateFormatter(NSDate date, const std::shared_ptr<yv::DateFormatter>& formatter);
    // "MM.dd".
    static std::string dailyStringFromDate(NSDate date);
    // "yyyy年MM月dd日".
    static std::optional<NSDate> convertDateFromString(const std::string& text);
};
