// The presentation timer's texts, limits, run state and alarm. The timer page owns the one instance
// and moves its run state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "macos/platform/AudioPlayer.h"
#include "macos/platform/Date.h"

class TimerService {
public:
    // Loads the texts and reads the sound switch ("kTimerSoundForMouse", on when never written).
    TimerService();

    bool isSpeeching() const { return isSpeeching_; }
    void setIsSpeeching(bool running) { isSpeeching_ = running; }
    bool isShaked() const { return isShaked_; }
    void setIsShaked(bool fired) { isShaked_ = fired; }
    bool isSoundAvailable() const { return isSoundAvailable_; }
    // Stored at once.
    void setIsSoundAvailable(bool on);
    const std::optional<mk::Date>& endDate() const { return endDate_; }
    void setEndDate(const std::optional<mk::Date>& date) { endDate_ = date; }

    // Vibration time bounds in milliseconds, and the longest timer in seconds.
    double shakeTimeMin() const { return shakeTimeMin_; }
    double shakeTimeMax() const { return shakeTimeMax_; }
    double timerMax() const { return timerMax_; }

    const std::string& absolute_button_title() const { return absolute_button_title_; }
    const std::string& systemTitle() const { return systemTitle_; }
    const std::string& shakeTimeAlertTitle() const { return shakeTimeAlertTitle_; }
    const std::string& relative_button_title() const { return relative_button_title_; }
    const std::string& countDownTitle() const { return countDownTitle_; }
    const std::string& minuteUnit() const { return minuteUnit_; }
    const std::string& shakeTimeTitle() const { return shakeTimeTitle_; }
    const std::string& speechButtonNormalTitle() const { return speechButtonNormalTitle_; }
    const std::string& speechButtonStopTitle() const { return speechButtonStopTitle_; }
    const std::string& timeIntervalError() const { return timeIntervalError_; }
    const std::string& timeIntervalTooLongError() const { return timeIntervalTooLongError_; }

    // The running timer's button text: the stop title and the time left ("Stop 01:02:05").
    std::string downTimeWithTimeInterval(double seconds) const;

    // Clock-time timer: hour:minute of today, both in the user's local time zone. Nothing when the
    // fields make no time of day.
    std::optional<mk::Date> endDateForClockTime(int64_t hour, int64_t minute) const;
    // Count-down timer: minutes from now.
    static mk::Date endDateForMinutes(int64_t minutes, const mk::Date& now);
    // "" when a timer of this length may start, else the error to show.
    std::string errorForTimeInterval(double seconds) const;
    // The end of a run: a presenter (kind 1 or 3) vibrates for shakeTimeMs at the strength as stored;
    // any other kind hears the alarm when the sound is on.
    void timeDown(uint64_t deviceKind, double shakeTimeMs, uint64_t strength);

    // Plays the alarm once; silent without a readable sound resource.
    void audioPlay();
    // Made on first use from the resource "sound.wav", playing once.
    std::shared_ptr<mk::AudioPlayer> audioPlayer();

private:
    bool isSpeeching_ = false;
    bool isShaked_ = false;
    bool isSoundAvailable_ = true;
    std::optional<mk::Date> endDate_;
    double shakeTimeMin_ = 200.0;
    double shakeTimeMax_ = 2000.0;
    double timerMax_ = 14400.0;
    std::string absolute_button_title_;
    std::string systemTitle_;
    std::string shakeTimeAlertTitle_;
    std::string relative_button_title_;
    std::string countDownTitle_;
    std::string minuteUnit_;
    std::string shakeTimeTitle_;
    std::string speechButtonNormalTitle_;
    std::string speechButtonStopTitle_;
    std::string timeIntervalError_;
    std::string timeIntervalTooLongError_;
    std::shared_ptr<mk::AudioPlayer> audioPlayer_;
};
