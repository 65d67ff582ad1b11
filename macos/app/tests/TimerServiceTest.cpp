/*
 * Checks the timer's logic without its page: the button texts and limits, the stored sound switch,
 * clock times read in a time zone, the alarm and the engine that counts the seconds. A clock time
 * or a number of minutes becomes an end date, its distance from now is judged for an error, and at
 * the end the alarm either plays a sound or makes the presenter vibrate. A manual clock stands in
 * for time, so intervals can be compared exactly. Defaults, resource path, time zone and played
 * sounds are shared by the whole process, so the fixture points them at a temporary folder or
 * clears them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "macos/app/services/CountDown.h"
#include "macos/app/services/DateFormatterSingleton.h"
#include "macos/app/services/TimerService.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/tests/DeviceCommandTest.h"
#include "macos/platform/AudioPlayer.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TimeZone.h"
#include "macos/platform/UserDefaults.h"
#include "testing/TempFolder.h"

namespace {

// 2026-03-11 03:30:00 UTC: 23:30 on 10 March in New York, 12:30 on 11 March in Tokyo.
constexpr int64_t kLateEveningInNewYorkMs = 1773199800000;
// 2026-03-10 15:30:00 UTC: 00:30 on 11 March in Tokyo, still 10 March in UTC.
constexpr int64_t kHalfPastMidnightInTokyoMs = 1773156600000;

// The folder serves both as library and as resource folder, so a test starts with no stored
// settings and no sound file. The clock stands still unless a test moves it.
class TimerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        // The defaults are opened afresh after the library path has changed, so they are read from
        // the temporary folder and not from the one used before.
        mk::UserDefaults::resetStandard();
        savedResources_ = mk::Bundle::main().resourcePath();
        mk::Bundle::main().setResourcePath(folder_.string());
        mk::AudioPlayer::clearPlays();
    }
    // The defaults are dropped once more before the library path is cleared, so no later test sees
    // the values stored here.
    void TearDown() override
    {
        mk::TimeZone::resetDefaultTimeZone();
        mk::Bundle::main().setResourcePath(savedResources_);
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
    }
    void UseZone(const char* name)
    {
        auto zone = mk::TimeZone::timeZoneWithName(name);
        ASSERT_TRUE(zone.has_value()) << name;
        mk::TimeZone::setDefaultTimeZone(*zone);
    }
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk when the call returns.
    void WriteSound(const std::string& bytes)
    {
        std::ofstream(folder_.string("sound.wav"), std::ios::binary) << bytes;
    }

    TempFolder folder_;
    std::string savedResources_;
    mk::ManualClock clock_;
};

}  // namespace

TEST_F(TimerServiceTest, TextsAndLimits)
{
    TimerService t;
    EXPECT_FALSE(t.isSpeeching());
    EXPECT_FALSE(t.isShaked());
    EXPECT_FALSE(t.endDate().has_value());
    EXPECT_EQ(t.shakeTimeMin(), 200.0);
    EXPECT_EQ(t.shakeTimeMax(), 2000.0);
    EXPECT_EQ(t.timerMax(), 14400.0);
    EXPECT_EQ(t.speechButtonNormalTitle(), "Start");
    EXPECT_EQ(t.speechButtonStopTitle(), "Stop");
    EXPECT_EQ(t.minuteUnit(), "min");
    EXPECT_EQ(t.timeIntervalTooLongError(), "A timer can run for 4 hours at most.");

    // Hours appear from 3600 s on: 3725 s is 1 h, 2 min and 5 s. Fractions are cut off, not
    // rounded, so 59.5 shows as 00:59, and 0.5 leaves no whole second, which gives the bare word.
    const std::vector<std::pair<double, std::string>> cases = {
        {3725, "Stop 01:02:05"}, {3600, "Stop 01:00:00"}, {14400, "Stop 04:00:00"},
        {125, "Stop 02:05"},     {60, "Stop 01:00"},      {59.5, "Stop 00:59"},
        {45, "Stop 00:45"},      {1, "Stop 00:01"},       {0.5, "Stop"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(t.downTimeWithTimeInterval(seconds), text) << seconds;

    // Exactly four hours is accepted; a reminder at or before now is not.
    const std::vector<std::pair<double, std::string>> intervals = {
        {-60, t.timeIntervalError()},
        {0, t.timeIntervalError()},
        {1, ""},
        {240 * 60, ""},
        {241 * 60, t.timeIntervalTooLongError()},
    };
    for (const auto& [seconds, error] : intervals)
        EXPECT_EQ(t.errorForTimeInterval(seconds), error) << seconds;
}

TEST_F(TimerServiceTest, SoundSwitchIsStoredAtOnce)
{
    // With nothing stored the sound is on.
    EXPECT_TRUE(TimerService().isSoundAvailable());
    TimerService t;
    t.setIsSoundAvailable(false);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kTimerSoundForMouse), mk::Value(false));
    // Dropping the defaults held in memory makes the next service read the setting from the
    // folder, which shows that it was written and not merely remembered.
    mk::UserDefaults::resetStandard();
    EXPECT_FALSE(TimerService().isSoundAvailable());
}

TEST_F(TimerServiceTest, FormatterIsSharedAndFollowsTheLocalZone)
{
    DateFormatterSingleton* fromThread = nullptr;
    // The first call is made on another thread, which is joined before the addresses are compared,
    // so the one instance must not depend on the thread that asks for it first.
    std::thread([&] { fromThread = &DateFormatterSingleton::sharedInstance(); }).join();
    DateFormatterSingleton& f = DateFormatterSingleton::sharedInstance();
    EXPECT_EQ(&f, fromThread);

    clock_.setWallMs(kLateEveningInNewYorkMs);
    // The format is set once and the zone changed twice after it, so the formatter has to look up
    // the zone for each conversion instead of keeping the one it began with.
    f.kmb_dateFormat("HH:mm");
    UseZone("America/New_York");
    EXPECT_EQ(f.kmb_stringFromDate(mk::Date::now()), "23:30");
    UseZone("Asia/Tokyo");
    EXPECT_EQ(f.kmb_stringFromDate(mk::Date::now()), "12:30");
    // The format stays as last set.
    EXPECT_EQ(f.dateFormat(), "HH:mm");

    // The format is state shared by all users of the one formatter, so code that needs a certain
    // format must set it before converting.
    f.kmb_dateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(f.kmb_timeIntervalFromString("2026-03-11 12:30"), kLateEveningInNewYorkMs / 1000.0);
    EXPECT_EQ(f.kmb_stringFromTimeInterval(kLateEveningInNewYorkMs / 1000.0), "2026-03-11 12:30");
    // Text that does not fit the format, here a time without its date, gives 0 and no separate
    // sign of failure.
    EXPECT_EQ(f.kmb_timeIntervalFromString("12:30"), 0.0);
}

TEST_F(TimerServiceTest, ClockTimeIsReadOnTheLocalDateInTheLocalZone)
{
    TimerService t;
    struct Case {
        const char* zone;
        int64_t wallMs;
        const char* today;
        int64_t hour;
        int64_t minute;
        double interval;
    };
    // The interval is the clock time on the local date less the present time: 23:45 - 23:30 is 900
    // s, 00:10 - 00:30 is -1200 s, and 00:10 on the same day as 23:30 lies 23 h 20 min back,
    // -84000 s. A wrong date would be off by whole days.
    const Case cases[] = {
        // Late evening: the local date is a day behind UTC's.
        {"America/New_York", kLateEveningInNewYorkMs, "2026-03-10", 23, 45, 900},
        // Just past midnight: the local date is a day ahead of UTC's.
        {"Asia/Tokyo", kHalfPastMidnightInTokyoMs, "2026-03-11", 0, 45, 900},
        // A time already passed today is not moved to tomorrow.
        {"Asia/Tokyo", kHalfPastMidnightInTokyoMs, "2026-03-11", 0, 10, -1200},
        {"America/New_York", kLateEveningInNewYorkMs, "2026-03-10", 0, 10, -84000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.hour << ":" << c.minute);
        UseZone(c.zone);
        clock_.setWallMs(c.wallMs);
        EXPECT_EQ(CountDown().getNowyyyymmdd(), c.today);
        const auto end = t.endDateForClockTime(c.hour, c.minute);
        ASSERT_TRUE(end.has_value());
        // The clock does not move between the two readings of now, so the difference is exact and
        // can be compared without a tolerance.
        const double interval = end->timeIntervalSinceDate(mk::Date::now());
        EXPECT_EQ(interval, c.interval);
        EXPECT_EQ(t.errorForTimeInterval(interval).empty(), c.interval > 0);
    }
    // Minutes count from now.
    EXPECT_EQ(TimerService::endDateForMinutes(45, mk::Date(1000)).timeIntervalSince1970(), 1000 + 45 * 60);
}

TEST_F(TimerServiceTest, MouseAlarmPlaysTheSoundOnlyWhenSwitchedOn)
{
    TimerService t;
    // No resource: silent, and nothing is reported.
    t.timeDown(2, 1000, 70);
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());

    // The length is given because the text holds zero bytes; without it the string would end after
    // the fifth byte. These 16 bytes are enough of a header for a player to be made.
    WriteSound(std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    // The service that found no file before finds it now, so a failed look-up is not kept. The
    // kinds 4 and 0 sound just as 2 does.
    t.timeDown(4, 1000, 70);
    t.timeDown(0, 1000, 70);
    const auto plays = mk::AudioPlayer::plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, folder_.string("sound.wav"));
    EXPECT_EQ(plays[0].numberOfLoops, 0);
    // Two calls give the same player, so it is made once and kept.
    EXPECT_EQ(t.audioPlayer(), t.audioPlayer());

    t.setIsSoundAvailable(false);
    const size_t before = mk::SystemLog::count("Failed to PlaySystemSound isSoundAvailable:NO!");
    // The file is there and the player exists, so the switch alone is what keeps this alarm
    // silent; the list stays at the two earlier sounds and one line is logged.
    t.timeDown(2, 1000, 70);
    EXPECT_EQ(mk::AudioPlayer::plays().size(), 2u);
    EXPECT_EQ(mk::SystemLog::count("Failed to PlaySystemSound isSoundAvailable:NO!"), before + 1);
}

TEST_F(TimerServiceTest, AFileThatIsNoSoundMakesNoPlayer)
{
    WriteSound("not a sound file");
    TimerService t;
    // The file exists but has no sound header, so no player is made, and audioPlay has to cope
    // with the null.
    EXPECT_EQ(t.audioPlayer(), nullptr);
    t.audioPlay();
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
}

TEST_F(TimerServiceTest, CountDownEngineTicksOncePerSecondOnTheMainQueue)
{
    std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, uint64_t>> calls;
    // Notes the reported time left together with the clock's time, so both the values and the
    // moments of the calls can be compared.
    auto record = [&](int64_t d, int64_t h, int64_t m, int64_t s) {
        EXPECT_TRUE(mk::MainLoop::isMainThread());
        calls.emplace_back(d, h, m, s, KMBNowMs());
    };
    const uint64_t start = KMBNowMs();
    {
        CountDown c;
        c.countDownWithTimeInterval(3, record);
        // The first report, with the full 3 s, comes without any time passing, as soon as the main
        // loop runs.
        mk::MainLoop::runUntilIdle();
        // Five seconds pass for a count of three: the reports end with the zero at start + 3000,
        // and the other two seconds add none.
        clock_.advance(5000);
        EXPECT_FALSE(c.isCounting());
    }
    using Call = std::tuple<int64_t, int64_t, int64_t, int64_t, uint64_t>;
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, 0, 3, start},
                                        {0, 0, 0, 2, start + 1000},
                                        {0, 0, 0, 1, start + 2000},
                                        {0, 0, 0, 0, start + 3000}}));

    calls.clear();
    CountDown c;
    // A count of no length does not start and reports nothing; the single entry expected at the
    // end covers this too.
    c.countDownWithTimeInterval(0, record);
    EXPECT_FALSE(c.isCounting());
    // Days, hours, minutes and seconds of a long count; a second start is ignored while it runs.
    c.countDownWithStratTimeStamp(0, (86400 + 3600 + 60 + 1) * 1000 + 999, record);
    c.countDownWithStratDate(mk::Date(0), mk::Date(5), record);
    mk::MainLoop::runUntilIdle();
    // After this the 3 s add no report, so the one entry carries the time from before the advance,
    // hence KMBNowMs() - 3000.
    c.destoryTimer();
    clock_.advance(3000);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 1, 1, 1, KMBNowMs() - 3000}}));
}

// --- The presenter's alarm, through the library to a simulated receiver ---

TEST_F(DeviceCommandTest, PresenterAlarmVibratesForTheShakeTime)
{
    // The list of played sounds outlives a test, so it is emptied for the check at the end to mean
    // something.
    mk::AudioPlayer::clearPlays();
    TimerService t;
    // The sound switch does not matter for a presenter.
    EXPECT_EQ(Sent([&] { t.timeDown(3, 1000.0, 70); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD2, 0x64, 0x00, 70, 0x00}}));
    // The longest time that can be set, 2000 ms, gives 200 and still fits in one byte. The kinds 1
    // and 3 both vibrate.
    EXPECT_EQ(Sent([&] { t.timeDown(1, 2000.0, 30); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD2, 0xC8, 0x00, 30, 0x00}}));
    // 1234.9 / 10 is 123.49, and the fraction is dropped.
    EXPECT_EQ(Sent([&] { t.timeDown(1, 1234.9, 50); }),
              (Reports{{0x0A, 0xB2, 0x04, 0xD2, 123, 0x00, 50, 0x00}}));
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
}
