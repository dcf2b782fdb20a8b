#pragma once
// Gregorian calendar fields of a date in a time zone (the device's when none is named).
#include <string>

#include "platform/foundation/NSDate.h"

namespace TMCalendar {
struct Components {
    int year = 0;
    int month = 0;    // 1-12
    int day = 0;      // 1-31
    int weekday = 0;  // 1 Sunday ... 7 Saturday
};
Components componentsOf(NSDate date, const std::string& timeZone = "");
// 00:00 of the date's day, and 1 January 00:00 of its year, in the time zone.
NSDate startOfDay(NSDate date, const std::string& timeZone = "");
NSDate startOfYear(NSDate date, const std::string& timeZone = "");
}  // namespace TMCalendar
