#include "platform/foundation/DateFormatter.h"

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr const char* kFastPattern = "yyyy-MM-dd HH:mm:ss";
constexpr double kMillisPerDay = 86400000.0;
// ICU's Gregorian calendar is Julian before October 1582; from 1600 on it is the proleptic
// Gregorian calendar of std::chrono. Four digits end at 9999.
constexpr int kFastFirstYear = 1600;
constexpr int kFastLastYear = 9999;

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// Two (or four) ASCII digits at `at`, or -1.
int number(std::string_view t, size_t at, size_t count) {
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        int d = digit(t[i]);
        if (d < 0) return -1;
        v = v * 10 + d;
    }
    return v;
}

// Wall-clock milliseconds since 1970 of a text of exactly the shape "2014-03-05 12:10:00" with
// every field in range; nothing otherwise (ICU then decides).
std::optional<double> canonicalLocalMillis(std::string_view t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int y = number(t, 0, 4), mo = number(t, 5, 2), d = number(t, 8, 2);
    int h = number(t, 11, 2), mi = number(t, 14, 2), s = number(t, 17, 2);
    if (y < kFastFirstYear || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!ymd.ok()) return std::nullopt;
    int64_t days = sys_days(ymd).time_since_epoch().count();
    return static_cast<double>(days * 86400000LL + (h * 3600LL + mi * 60LL + s) * 1000LL);
}

void putDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

UDate toUDate(NSDate date) { return static_cast<UDate>(NSDateSeconds(date) * 1000.0); }
NSDate fromUDate(UDate d) { return NSDateFromSeconds(d / 1000.0); }
}  // namespace

struct yv::DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> fmt;
    // The zone's own copy for the fast path; null when the fast path does not apply. Only its
    // const operations are used, which ICU allows from several threads at once.
    std::unique_ptr<icu::BasicTimeZone> fastZone;
    // From this wall time (and UTC time) on the zone has no transitions left, so its offset is
    // `finalOffset`: most zones the answers use ("GMT+8", China since 1991) need no look-up.
    UDate constantFrom = INFINITY;
    int32_t finalOffset = 0;

    void findFinalOffset() {
        constexpr UDate kYear10000 = 253402300800000.0;
        constexpr UDate kTwoDays = 2 * kMillisPerDay;  // more than any offset, either way
        icu::TimeZoneTransition last;
        UDate from = fastZone->getPreviousTransition(kYear10000, true, last) ? last.getTime() + kTwoDays : -INFINITY;
        if (from >= kYear10000) return;
        int32_t raw = 0, dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        fastZone->getOffset(std::isfinite(from) ? from : 0.0, false, raw, dst, status);
        if (U_FAILURE(status)) return;
        constantFrom = from;
        finalOffset = raw + dst;
    }

    std::optional<UDate> fastParse(std::string_view text) const {
        auto local = canonicalLocalMillis(text);
        if (!local) return std::nullopt;
        if (*local >= constantFrom) return *local - finalOffset;
        // The same offsets strict ICU parsing takes: the later offset for a wall time that occurs
        // twice, and a wall time skipped by a transition refused (left to ICU, which refuses it).
        int32_t raw = 0, dst = 0, raw2 = 0, dst2 = 0;
        UErrorCode status = U_ZERO_ERROR;
        fastZone->getOffsetFromLocal(*local, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER, raw, dst, status);
        UDate utc = *local - (raw + dst);
        fastZone->getOffset(utc, false, raw2, dst2, status);
        if (U_FAILURE(status) || raw + dst != raw2 + dst2) return std::nullopt;
        return utc;
    }

    std::optional<std::string> fastFormat(UDate utc) const {
        if (!std::isfinite(utc)) return std::nullopt;
        int32_t offset = finalOffset;
        if (utc < constantFrom) {
            int32_t raw = 0, dst = 0;
            UErrorCode status = U_ZERO_ERROR;
            fastZone->getOffset(utc, false, raw, dst, status);
            if (U_FAILURE(status)) return std::nullopt;
            offset = raw + dst;
        }
        // Fields as ICU's calendar computes them: whole days down, then the milliseconds of the day.
        double local = utc + offset;
        double days = std::floor(local / kMillisPerDay);
        auto millisInDay = static_cast<int64_t>(local - days * kMillisPerDay);
        using namespace std::chrono;
        if (std::fabs(days) > 4e6) return std::nullopt;
        year_month_day ymd{sys_days(std::chrono::days(static_cast<int64_t>(days)))};
        int y = static_cast<int>(ymd.year());
        if (y < kFastFirstYear || y > kFastLastYear) return std::nullopt;
        int64_t secs = millisInDay / 1000;
        char out[20] = "0000-00-00 00:00:00";
        putDigits(out, y, 4);
        putDigits(out + 5, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
        putDigits(out + 8, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
        putDigits(out + 11, static_cast<int>(secs / 3600), 2);
        putDigits(out + 14, static_cast<int>(secs / 60 % 60), 2);
        putDigits(out + 17, static_cast<int>(secs % 60), 2);
        return std::string(out, 19);
    }
};

yv::DateFormatter::DateFormatter(std::string pattern, std::string timeZone, std::string locale)
    : pattern_(std::move(pattern)),
      zone_(std::move(timeZone)),
      locale_(std::move(locale)),
      impl_(std::make_unique<Impl>()) {
    if (zone_.empty()) zone_ = yv::DeviceProfile::current().timeZone;
    if (locale_.empty()) locale_ = yv::DeviceProfile::current().locale;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(locale_.c_str());
    auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), loc, status);
    if (U_FAILURE(status)) return;
    fmt->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_)));
    fmt->setLenient(false);
    impl_->fmt = std::move(fmt);

    // The fast path serves only where it provably agrees: the answers' pattern, a Gregorian
    // calendar, a zone with local-time offsets, and ICU writing the same texts for a few
    // sample dates (a locale with other digits or calendar fails that).
    if (pattern_ != kFastPattern || std::strcmp(impl_->fmt->getCalendar()->getType(), "gregorian") != 0) return;
    auto* zone = dynamic_cast<icu::BasicTimeZone*>(impl_->fmt->getTimeZone().clone());
    if (!zone) return;
    impl_->fastZone.reset(zone);
    impl_->findFinalOffset();
    for (double seconds : {1700000000.5, -2208988800.0}) {
        NSDate sample = NSDateFromSeconds(seconds);
        auto fast = impl_->fastFormat(toUDate(sample));
        auto icuText = formatWithICU(sample);
        auto back = fast ? impl_->fastParse(*fast) : std::nullopt;
        if (!fast || *fast != icuText || !back || fromUDate(*back) != parseWithICU(icuText)) {
            impl_->fastZone.reset();
            return;
        }
    }
}

yv::DateFormatter::~DateFormatter() = default;

std::shared_ptr<yv::DateFormatter> yv::DateFormatter::shared(const std::string& pattern, const std::string& timeZone,
                                                             const std::string& locale) {
    const auto& profile = yv::DeviceProfile::current();
    auto key = std::make_tuple(pattern, timeZone.empty() ? profile.timeZone : timeZone,
                               locale.empty() ? profile.locale : locale);
    static std::mutex mu;
    static auto* formatters = new std::map<decltype(key), std::shared_ptr<DateFormatter>>();  // outlives threads
    std::lock_guard lk(mu);
    auto& slot = (*formatters)[key];
    if (!slot) slot = std::make_shared<DateFormatter>(pattern, std::get<1>(key), std::get<2>(key));
    return slot;
}

void yv::DateFormatter::prepareSharedInBackground(std::vector<std::string> patterns) {
    const auto& profile = yv::DeviceProfile::current();
    yv::runInBackground([patterns = std::move(patterns), zone = profile.timeZone, locale = profile.locale] {
        for (const auto& pattern : patterns) shared(pattern, zone, locale);
    });
}

bool yv::DateFormatter::hasFastPath() const { return impl_->fastZone != nullptr; }

std::string yv::DateFormatter::format(NSDate date) const {
    if (impl_->fastZone)
        if (auto text = impl_->fastFormat(toUDate(date))) return *text;
    return formatWithICU(date);
}

std::optional<NSDate> yv::DateFormatter::parse(std::string_view text) const {
    if (impl_->fastZone)
        if (auto utc = impl_->fastParse(text)) return fromUDate(*utc);
    return parseWithICU(text);
}

std::string yv::DateFormatter::formatWithICU(NSDate date) const {
    std::lock_guard lk(mu_);
    if (!impl_->fmt) return {};
    icu::UnicodeString out;
    impl_->fmt->format(toUDate(date), out);
    std::string s;
    out.toUTF8String(s);
    return s;
}

std::optional<NSDate> yv::DateFormatter::parseWithICU(std::string_view text) const {
    std::lock_guard lk(mu_);
    if (!impl_->fmt || text.size() > INT32_MAX) return std::nullopt;
    icu::UnicodeString in =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    UDate d = impl_->fmt->parse(in, pos);
    // The whole text must match, as the platform's formatter demanded.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
    return fromUDate(d);
}
