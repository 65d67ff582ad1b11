/*
 * Words the time left, works out when a timer ends, checks its length and raises the alarm at the
 * end. No clock runs here: the caller passes in the seconds left and calls timeDown itself. The
 * texts are looked up once, in the constructor, so a later change of language does not reach an
 * existing instance. The sound switch is kept both in the object and in the user defaults, while
 * the player is made only when first needed.
 */
#include "macos/app/services/TimerService.h"

#include <cstdio>

#include "macos/app/services/CountDown.h"
#include "macos/app/services/DateFormatterSingleton.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/SystemLog.h"

TimerService::TimerService()
    : absolute_button_title_(LanguageManager::localizedStringWithKey("timer_absolute_button_title")),
      systemTitle_(LanguageManager::localizedStringWithKey("timer_absolute_system_title")),
      shakeTimeAlertTitle_(LanguageManager::localizedStringWithKey("timer_absolute_remind_title")),
      relative_button_title_(LanguageManager::localizedStringWithKey("timer_relative_button_title")),
      countDownTitle_(LanguageManager::localizedStringWithKey("timer_relative_alert_title")),
      minuteUnit_(LanguageManager::localizedStringWithKey("timer_relative_minute_unit_title")),
      shakeTimeTitle_(LanguageManager::localizedStringWithKey("timer_shake_time_title")),
      speechButtonNormalTitle_(LanguageManager::localizedStringWithKey("timer_start_button_title")),
      speechButtonStopTitle_(LanguageManager::localizedStringWithKey("timer_stop_button_title")),
      timeIntervalError_(LanguageManager::localizedStringWithKey("timer_timeinterval_error")),
      timeIntervalTooLongError_(
          LanguageManager::localizedStringWithKey("timer_timeinterval_larger_then_4hour_error"))
{
    isSoundAvailable_ = UserDefaultsManager::intValueForKey(kTimerSoundForMouse, 1) != 0;
}

void TimerService::setIsSoundAvailable(bool on)
{
    isSoundAvailable_ = on;
    UserDefaultsUtils::setBool(on, kTimerSoundForMouse);
}

std::string TimerService::downTimeWithTimeInterval(double seconds) const
{
    // For 3725 seconds: 1 hour, a rest of 125, so 2 minutes and 5 seconds, shown as " 01:02:05".
    // Fractions are cut off, not rounded.
    const int hours = static_cast<int>(seconds / 3600);
    const double rest = seconds - hours * 3600;
    const int restWhole = static_cast<int>(rest);
    const int minutes = restWhole / 60;
    const int secs = static_cast<int>(rest - minutes * 60);

    std::string text = speechButtonStopTitle_;
    // Tells whether a part stands before the next one: the first part is led by a space, later
    // ones by a colon.
    bool appended = false;
    char part[32];
    auto append = [&](const char* format, int value) {
        std::snprintf(part, sizeof part, format, value);
        text += part;
        appended = true;
    };
    if (hours >= 1) {
        append(" %.2d", hours);
    } else if (restWhole < 60 && secs < 1) {
        // Less than a second is left, so the title stands alone without "00:00".
        return text;
    }
    // Once hours are shown, minutes are too, even when zero: 3605 seconds gives " 01:00:05".
    if (hours >= 1 || restWhole >= 60) append(appended ? ":%.2d" : " %.2d", minutes);
    // Under a minute the zero minutes are written out here: 45 seconds gives " 00:45".
    append(appended ? ":%.2d" : " 00:%.2d", secs);
    return text;
}

std::optional<mk::Date> TimerService::endDateForClockTime(int64_t hour, int64_t minute) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2ld:%.2ld", CountDown().getNowyyyymmdd().c_str(),
                  static_cast<long>(hour), static_cast<long>(minute));
    DateFormatterSingleton& formatter = DateFormatterSingleton::sharedInstance();
    // The formatter is shared and other users may have left another format in it, so it is set
    // before each parse.
    formatter.kmb_dateFormat("yyyy-MM-dd HH:mm");
    return formatter.dateFromString(text);
}

mk::Date TimerService::endDateForMinutes(int64_t minutes, const mk::Date& now)
{
    return now.dateByAddingTimeInterval(static_cast<double>(minutes) * 60.0);
}

// Both limits are checked in seconds: 0 is refused, while exactly 14400 still passes.
std::string TimerService::errorForTimeInterval(double seconds) const
{
    if (seconds <= 0) return timeIntervalError_;
    if (seconds > timerMax_) return timeIntervalTooLongError_;
    return std::string();
}

void TimerService::timeDown(uint64_t deviceKind, double shakeTimeMs, uint64_t strength)
{
    if (IsPresenterKind(deviceKind)) {
        // The command counts in 10 ms units.
        SendMotorCmdFunc(static_cast<uint16_t>(shakeTimeMs / 10), static_cast<int>(strength));
        return;
    }
    if (isSoundAvailable_) {
        audioPlay();
    } else {
        mk::SystemLog::log("Failed to PlaySystemSound isSoundAvailable:NO!");
    }
}

std::shared_ptr<mk::AudioPlayer> TimerService::audioPlayer()
{
    // A failed load leaves the pointer empty, so the next call tries again.
    if (!audioPlayer_) {
        const std::string path = mk::Bundle::main().pathForResource("sound", "wav");
        if (!path.empty()) audioPlayer_ = mk::AudioPlayer::withContentsOfFile(path);
        // The count is of repeats after the first pass, so 0 plays the sound once.
        if (audioPlayer_) audioPlayer_->setNumberOfLoops(0);
    }
    return audioPlayer_;
}

void TimerService::audioPlay()
{
    if (auto player = audioPlayer()) player->play();
}
