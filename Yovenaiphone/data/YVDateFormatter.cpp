/*
 * Turns dates into display text and fixed-pattern text into dates. The relative time picks a
 * wording by the age in seconds and turns to calendar fields from six days on. The pattern methods
 * get a formatter from yv::DateFormatter::shared for each call and keep no state here.
 */
#include "Yovenaiphone/data/YVDateFormatter.h"

#include <cmath>
#include <cstdio>

#include "TMCommon/TMUtility/TMCalendar.h"

std::string YVDateFormatter::getTimeString(const std::optional<NSDate>& date) {
    if (!date) return {};
    NSDate now = NSDateNow();
    double e = NSDateSeconds(now) - NSDateSeconds(*date);
    // Truncation drops the fraction, so the divisions below count whole seconds: 119.8 becomes
    // 119.
    long long s = static_cast<long long>(std::trunc(e));
    char buf[64];
    // A date in the future gives a negative age and also ends here.
    if (e < 60) return "刚刚";
    if (e < 3600) {
        // The minute under way is counted: 150 seconds give 150 / 60 + 1 = 3, and 3599 give 60.
        std::snprintf(buf, sizeof buf, "%lld分钟前", s / 60 + 1);
        return buf;
    }
    if (e < 86400) {
        // Hours and days are rounded down instead: 7199 seconds are still 1 hour.
        std::snprintf(buf, sizeof buf, "%lld小时前", s / 3600);
        return buf;
    }
    // 518400 seconds are six days, so the largest day count shown is 5.
    if (e < 518400) {
        std::snprintf(buf, sizeof buf, "%lld天前", s / 86400);
        return buf;
    }
    TMCalendar::Components then = TMCalendar::componentsOf(*date);
    TMCalendar::Components current = TMCalendar::componentsOf(now);
    // The calendar year decides, not the age: in January, a date from late December already shows
    // year and month without the day. "%2d" pads a single digit with a space.
    if (then.year == current.year)
        std::snprintf(buf, sizeof buf, "%2d月%2d日", then.month, then.day);
    else
        std::snprintf(buf, sizeof buf, "%d年%2d月", then.year, then.month);
    return buf;
}

std::string YVDateFormatter::getWeekString(const std::optional<NSDate>& date) {
    if (!date) return {};
    static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    int weekday = TMCalendar::componentsOf(*date).weekday;
    // Weekdays count from 1 for Sunday, hence the shift by one; a number outside 1 to 7 gives
    // empty text.
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : std::string();
}

std::optional<NSDate> YVDateFormatter::dateFromStr(const std::string& text) {
    return yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss")->parse(text);
}

std::string YVDateFormatter::stringFromDate(NSDate date) {
    return yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss")->format(date);
}

std::string YVDateFormatter::stringFromDateFormatter(NSDate date, const std::shared_ptr<yv::DateFormatter>& formatter) {
    return formatter ? formatter->format(date) : std::string();
}

std::string YVDateFormatter::dailyStringFromDate(NSDate date) {
    return yv::DateFormatter::shared("MM.dd")->format(date);
}

std::optional<NSDate> YVDateFormatter::convertDateFromString(const std::string& text) {
    return yv::DateFormatter::shared("yyyy年MM月dd日")->parse(text);
}
