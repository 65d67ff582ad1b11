// The one date formatter the program shares (the timer page's clock and reminder time). Its users
// set the format they need before each use. It formats in the user's local time zone.
#pragma once

#include <string>

#include "core/KMBSingleton.h"
#include "macos/platform/DateFormatter.h"

class DateFormatterSingleton : public mk::DateFormatter {
public:
    // Made on the first call, once, also when threads race for it.
    static DateFormatterSingleton& sharedInstance();
    DateFormatterSingleton(const DateFormatterSingleton&) = delete;
    DateFormatterSingleton& operator=(const DateFormatterSingleton&) = delete;

    // Sets the format only when it differs.
    void kmb_dateFormat(const std::string& format);
    std::string kmb_stringFromDate(const mk::Date& date) const { return stringFromDate(date); }
    std::string kmb_stringFromTimeInterval(double secondsSince1970) const;
    // 0 when the text does not match the format.
    double kmb_timeIntervalFromString(const std::string& text) const;
    static double kmb_timeIntervalFromDate(const mk::Date& date) { return date.timeIntervalSince1970(); }

private:
    friend class KMBSingleton<DateFormatterSingleton>;
    DateFormatterSingleton();
};
