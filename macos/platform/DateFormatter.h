// Date text in a Unicode date pattern ("yyyy-MM-dd HH:mm"), as the system's date formatter reads
// and writes it (ICU), strict when parsing. Without a zone of its own it follows the default zone at
// each use. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "macos/platform/Date.h"
#include "macos/platform/TimeZone.h"

namespace mk {

class DateFormatter {
public:
    DateFormatter() = default;
    virtual ~DateFormatter() = default;

    std::string dateFormat() const;
    void setDateFormat(const std::string& format);
    // The zone in use: its own, else the current default.
    TimeZone timeZone() const;
    // Nothing goes back to following the default zone.
    void setTimeZone(const std::optional<TimeZone>& zone);

    std::string stringFromDate(const Date& date) const;
    // Nothing when the text does not match the format.
    std::optional<Date> dateFromString(const std::string& text) const;

private:
    mutable std::mutex mutex_;
    std::string format_;
    std::optional<TimeZone> zone_;
};

}  // namespace mk
