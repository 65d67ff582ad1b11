// A moment in time (NSDate): seconds since 1 January 1970, read from the kit's wall clock.
#pragma once

#include <compare>

namespace mk {

class Date {
public:
    Date() = default;
    explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}
    // The wall clock of the time seam (ManualClock::setWallMs in tests).
    static Date now();

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceDate(const Date& other) const { return seconds_ - other.seconds_; }
    Date dateByAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }
    auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace mk
