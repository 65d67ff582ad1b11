#include "macos/platform/TimeZone.h"

#include <unicode/ucal.h>

#include <mutex>
#include <vector>

#include "macos/platform/IcuText.h"

namespace mk {

using detail::ToUtf16;
using detail::ToUtf8;

namespace {

std::mutex g_zoneMutex;
std::optional<TimeZone> g_default;

}  // namespace

std::optional<TimeZone> TimeZone::timeZoneWithName(const std::string& name)
{
    const std::u16string id = ToUtf16(name);
    if (id.empty()) return std::nullopt;
    UChar canonical[128];
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucal_getCanonicalTimeZoneID(reinterpret_cast<const UChar*>(id.data()),
                                    static_cast<int32_t>(id.size()), canonical, 128, &isSystem, &status);
    if (U_FAILURE(status) || length <= 0) return std::nullopt;
    // Kept as given: "UTC" stays "UTC" rather than "Etc/UTC".
    return TimeZone(name);
}

TimeZone TimeZone::systemTimeZone()
{
    UChar id[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucal_getHostTimeZone(id, 128, &status);
    if (U_FAILURE(status) || length <= 0) return TimeZone("UTC");
    return TimeZone(ToUtf8(id, length));
}

TimeZone TimeZone::defaultTimeZone()
{
    {
        std::lock_guard lock(g_zoneMutex);
        if (g_default) return *g_default;
    }
    return systemTimeZone();
}

void TimeZone::setDefaultTimeZone(const TimeZone& zone)
{
    std::lock_guard lock(g_zoneMutex);
    g_default = zone;
}

void TimeZone::resetDefaultTimeZone()
{
    std::lock_guard lock(g_zoneMutex);
    g_default.reset();
}

int TimeZone::secondsFromGMTForDate(const Date& date) const
{
    const std::u16string id = ToUtf16(name_);
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* cal = ucal_open(reinterpret_cast<const UChar*>(id.data()), static_cast<int32_t>(id.size()),
                               "en_US_POSIX", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status)) return 0;
    ucal_setMillis(cal, date.timeIntervalSince1970() * 1000.0, &status);
    const int32_t offset = ucal_get(cal, UCAL_ZONE_OFFSET, &status) + ucal_get(cal, UCAL_DST_OFFSET, &status);
    ucal_close(cal);
    return U_SUCCESS(status) ? offset / 1000 : 0;
}

}  // namespace mk
