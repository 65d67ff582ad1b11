// Today's date as text for the timer page, and a one-second count-down engine that the program
// offers but does not use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macos/platform/Date.h"
#include "macos/platform/DateFormatter.h"

class CountDown {
public:
    // Days, hours, minutes and seconds left; called on the main queue.
    using Block = std::function<void(int64_t days, int64_t hours, int64_t minutes, int64_t seconds)>;

    CountDown();
    // Stops a running count-down.
    ~CountDown();
    CountDown(const CountDown&) = delete;
    CountDown& operator=(const CountDown&) = delete;

    // "yyyy-MM-dd" of today in the local time zone.
    std::string getNowyyyymmdd() const;

    // Each does nothing while a count-down runs.
    void countDownWithStratDate(const mk::Date& start, const mk::Date& finish, Block block);
    void countDownWithStratTimeStamp(int64_t startMs, int64_t finishMs, Block block);
    void countDownWithPER_SECBlock(std::function<void()> block);
    // Whole seconds; 0 starts nothing. A count-down already running is replaced.
    void countDownWithTimeInterval(int64_t seconds, Block block);
    void destoryTimer();
    bool isCounting() const;
    // Milliseconds since 1970, remainder dropped.
    static mk::Date dateWithLongLong(int64_t ms);

private:
    struct State;
    std::shared_ptr<State> state_;
    mk::DateFormatter dateFormatter_;
};
