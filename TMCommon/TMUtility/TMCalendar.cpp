/*
 * componentsOf and both start functions begin with an ICU Gregorian calendar that calendarAt sets
 * to the given instant, in the named zone or, for an empty name, the device's. The start functions
 * read the fields they keep, clear the calendar, put those fields back and turn the result into a
 * date through dateOf. If no calendar can be set up, componentsOf returns zeros and the start
 * functions return the date they were given.
 */
#include "TMCommon/TMUtility/TMCalendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/foundation/Bundle.h"

namespace {
std::unique_ptr<icu::GregorianCalendar> calendarAt(NSDate date, const std::string& zone) {
    const std::string& name = zone.empty() ? yv::DeviceProfile::current().timeZone : zone;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone object and deletes it, so nothing here may free it.
    auto cal = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)), status);
    if (U_FAILURE(status)) return nullptr;
    cal->setTime(NSDateSeconds(date) * 1000.0, status);
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

NSDate dateOf(icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = cal.getTime(status);
    return NSDateFromSeconds(U_FAILURE(status) ? 0 : ms / 1000.0);
}
}  // namespace

namespace TMCalendar {
Components componentsOf(NSDate date, const std::string& timeZone) {
    Components c;
    auto cal = calendarAt(date, timeZone);
    if (!cal) return c;
    UErrorCode status = U_ZERO_ERROR;
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    // ICU numbers months from 0, so January is read as 0 and stored as 1.
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    return c;
}

NSDate startOfDay(NSDate date, const std::string& timeZone) {
    auto cal = calendarAt(date, timeZone);
    if (!cal) return date;
    UErrorCode status = U_ZERO_ERROR;
    int y = cal->get(UCAL_EXTENDED_YEAR, status), m = cal->get(UCAL_MONTH, status), d = cal->get(UCAL_DATE, status);
    // Clearing also drops the time of day, so 2014-03-05 09:30 becomes 2014-03-05 00:00 once year,
    // month and day are set again.
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, y);
    cal->set(UCAL_MONTH, m);
    cal->set(UCAL_DATE, d);
    return dateOf(*cal);
}

NSDate startOfYear(NSDate date, const std::string& timeZone) {
    auto cal = calendarAt(date, timeZone);
    if (!cal) return date;
    UErrorCode status = U_ZERO_ERROR;
    int y = cal->get(UCAL_EXTENDED_YEAR, status);
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, y);
    cal->set(UCAL_MONTH, UCAL_JANUARY);
    cal->set(UCAL_DATE, 1);
    return dateOf(*cal);
}
}  // namespace TMCalendar
