// Time zones (NSTimeZone) by their tz database names. The default zone, which formatters use unless
// given one, is the system's zone until the program (or a test) sets another; setting it changes no
// environment variable.
#pragma once

#include <optional>
#include <string>

#include "macos/platform/Date.h"

namespace mk {

class TimeZone {
public:
    // "Asia/Tokyo", "UTC" or a fixed offset such as "GMT+08:00"; nothing for an unknown name.
    static std::optional<TimeZone> timeZoneWithName(const std::string& name);
    // The computer's zone (TZ, else /etc/localtime), as the operating system reports it.
    static TimeZone systemTimeZone();
    static TimeZone defaultTimeZone();
    static void setDefaultTimeZone(const TimeZone& zone);
    // Back to following the system's zone.
    static void resetDefaultTimeZone();
    // The user's zone: the default one.
    static TimeZone localTimeZone() { return defaultTimeZone(); }

    const std::string& name() const { return name_; }
    int secondsFromGMTForDate(const Date& date) const;
    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace mk
