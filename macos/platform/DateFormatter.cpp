/*
 * Formats and parses dates by opening an ICU formatter from the current pattern and zone on each
 * call. Both operations copy the settings through the locking getters and do the ICU work with the
 * lock released. Any ICU failure ends in an empty string or no date.
 */
#include "macos/platform/DateFormatter.h"

#include <unicode/udat.h>

#include <cmath>

#include "macos/platform/IcuText.h"

namespace mk {

namespace {

// One ICU formatter per use: nothing mutable is shared between threads.
struct IcuFormat {
    IcuFormat(const std::string& pattern, const TimeZone& zone)
    {
        const std::u16string p = detail::ToUtf16(pattern);
        const std::u16string z = detail::ToUtf16(zone.name());
        UErrorCode status = U_ZERO_ERROR;
        // The fixed locale keeps names and digits independent of the user's settings.
        format =
            udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", detail::U(z), static_cast<int32_t>(z.size()),
                      detail::U(p), static_cast<int32_t>(p.size()), &status);
        if (U_FAILURE(status)) {
            if (format) udat_close(format);
            format = nullptr;
            return;
        }
        // A lenient parse would roll 30 February over into March instead of failing.
        udat_setLenient(format, false);
    }
    ~IcuFormat()
    {
        if (format) udat_close(format);
    }
    IcuFormat(const IcuFormat&) = delete;
    IcuFormat& operator=(const IcuFormat&) = delete;

    // Null when ICU refused the pattern or zone; callers test it before use.
    UDateFormat* format = nullptr;
};

}  // namespace

std::string DateFormatter::dateFormat() const
{
    std::lock_guard lock(mutex_);
    return format_;
}

void DateFormatter::setDateFormat(const std::string& format)
{
    std::lock_guard lock(mutex_);
    format_ = format;
}

TimeZone DateFormatter::timeZone() const
{
    std::lock_guard lock(mutex_);
    return zone_ ? *zone_ : TimeZone::defaultTimeZone();
}

void DateFormatter::setTimeZone(const std::optional<TimeZone>& zone)
{
    std::lock_guard lock(mutex_);
    zone_ = zone;
}

std::string DateFormatter::stringFromDate(const Date& date) const
{
    // Each getter takes mutex_ itself, so this must not run with it held.
    IcuFormat f(dateFormat(), timeZone());
    if (!f.format) return std::string();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds. Flooring also rounds down before 1970: -0.0005 seconds becomes
    // -1.
    const int32_t length = udat_format(f.format, std::floor(date.timeIntervalSince1970() * 1000.0), buffer,
                                       256, nullptr, &status);
    // Text longer than the buffer is reported as a failure too.
    if (U_FAILURE(status)) return std::string();
    return detail::ToUtf8(buffer, length);
}

std::optional<Date> DateFormatter::dateFromString(const std::string& text) const
{
    IcuFormat f(dateFormat(), timeZone());
    if (!f.format) return std::nullopt;
    const std::u16string t = detail::ToUtf16(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    // With "yyyy-MM-dd", the text "2024-01-02x" stops at position 10 of 11 and is refused.
    const UDate ms = udat_parse(f.format, detail::U(t), static_cast<int32_t>(t.size()), &position, &status);
    // The whole text must match, as the system's formatter requires.
    if (U_FAILURE(status) || position != static_cast<int32_t>(t.size())) return std::nullopt;
    return Date(ms / 1000.0);
}

}  // namespace mk
