#include "platform/foundation/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/foundation/Bundle.h"

struct yv::DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> fmt;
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
}

yv::DateFormatter::~DateFormatter() = default;

std::string yv::DateFormatter::format(NSDate date) const {
    std::lock_guard lk(mu_);
    if (!impl_->fmt) return {};
    icu::UnicodeString out;
    impl_->fmt->format(static_cast<UDate>(NSDateSeconds(date) * 1000.0), out);
    std::string s;
    out.toUTF8String(s);
    return s;
}

std::optional<NSDate> yv::DateFormatter::parse(const std::string& text) const {
    std::lock_guard lk(mu_);
    if (!impl_->fmt) return std::nullopt;
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    UDate d = impl_->fmt->parse(in, pos);
    // The whole text must match, as the platform's formatter demanded.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
    return NSDateFromSeconds(d / 1000.0);
}
