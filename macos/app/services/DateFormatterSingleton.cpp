#include "macos/app/services/DateFormatterSingleton.h"

DateFormatterSingleton& DateFormatterSingleton::sharedInstance()
{
    return KMBSingleton<DateFormatterSingleton>::Shared();
}

// No zone of its own: the clock shown and the reminder time read are the user's local time, and
// follow the user to another zone.
DateFormatterSingleton::DateFormatterSingleton() { setDateFormat("yyyyMMddHHmmss"); }

void DateFormatterSingleton::kmb_dateFormat(const std::string& format)
{
    if (dateFormat() != format) setDateFormat(format);
}

std::string DateFormatterSingleton::kmb_stringFromTimeInterval(double secondsSince1970) const
{
    return stringFromDate(mk::Date(secondsSince1970));
}

double DateFormatterSingleton::kmb_timeIntervalFromString(const std::string& text) const
{
    const auto date = dateFromString(text);
    return date ? date->timeIntervalSince1970() : 0.0;
}
