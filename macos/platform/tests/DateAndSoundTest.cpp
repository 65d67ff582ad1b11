/*
 * Checks the date, time zone, sound and keyboard helpers against fixed inputs with known answers.
 * The default zone, the list of plays and the keyboard table are static state shared by the whole
 * process, so a test that changes one of them puts it back before the next test runs. Time enters
 * as a number of seconds since 1970, or through a ManualClock when the code asks for the present
 * moment.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "macos/platform/AudioPlayer.h"
#include "macos/platform/Date.h"
#include "macos/platform/DateFormatter.h"
#include "macos/platform/KeyboardLayout.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/TimeZone.h"
#include "testing/TempFolder.h"

namespace {

// 2026-07-01 12:00:00 UTC (summer time in New York).
constexpr double kNoonUtc = 1782907200;

// Resets in the destructor because a failed ASSERT returns from the test early, and a zone left
// behind would shift the results of later tests.
struct DefaultZoneGuard {
    ~DefaultZoneGuard() { mk::TimeZone::resetDefaultTimeZone(); }
};

}  // namespace

TEST(TimeZoneTest, NamesOffsetsAndTheDefaultZoneSeam)
{
    DefaultZoneGuard guard;
    // An unknown or empty name gives no value instead of falling back to GMT.
    EXPECT_FALSE(mk::TimeZone::timeZoneWithName("Nowhere/Atlantis").has_value());
    EXPECT_FALSE(mk::TimeZone::timeZoneWithName("").has_value());
    const auto tokyo = mk::TimeZone::timeZoneWithName("Asia/Tokyo");
    const auto newYork = mk::TimeZone::timeZoneWithName("America/New_York");
    const auto fixed = mk::TimeZone::timeZoneWithName("GMT+08:00");
    ASSERT_TRUE(tokyo && newYork && fixed);
    EXPECT_EQ(tokyo->secondsFromGMTForDate(mk::Date(kNoonUtc)), 9 * 3600);
    EXPECT_EQ(newYork->secondsFromGMTForDate(mk::Date(kNoonUtc)), -4 * 3600);
    // 180 days before 1 July is 2 January, when New York is on standard time, so the offset
    // depends on the date asked about and not just on the zone.
    EXPECT_EQ(newYork->secondsFromGMTForDate(mk::Date(kNoonUtc - 180 * 86400)), -5 * 3600);
    EXPECT_EQ(fixed->secondsFromGMTForDate(mk::Date(kNoonUtc)), 8 * 3600);

    EXPECT_EQ(mk::TimeZone::defaultTimeZone(), mk::TimeZone::systemTimeZone());
    mk::TimeZone::setDefaultTimeZone(*tokyo);
    // localTimeZone() follows the default zone, not the system's.
    EXPECT_EQ(mk::TimeZone::localTimeZone().name(), "Asia/Tokyo");
    mk::TimeZone::resetDefaultTimeZone();
    EXPECT_EQ(mk::TimeZone::defaultTimeZone(), mk::TimeZone::systemTimeZone());
}

TEST(DateFormatterTest, FormatsAndParsesStrictlyInItsZone)
{
    DefaultZoneGuard guard;
    mk::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    f.setTimeZone(mk::TimeZone::timeZoneWithName("UTC"));
    // The fraction is cut off, not rounded; rounding 0.999 up would print 12:00:01.
    EXPECT_EQ(f.stringFromDate(mk::Date(kNoonUtc + 0.999)), "2026-07-01 12:00:00");
    f.setTimeZone(mk::TimeZone::timeZoneWithName("Asia/Tokyo"));
    EXPECT_EQ(f.stringFromDate(mk::Date(kNoonUtc)), "2026-07-01 21:00:00");
    ASSERT_TRUE(f.dateFromString("2026-07-01 21:00:00").has_value());
    EXPECT_EQ(f.dateFromString("2026-07-01 21:00:00")->timeIntervalSince1970(), kNoonUtc);
    // The text must fit the pattern from end to end: a missing time, trailing words and a month 13
    // are each refused, with no partial result.
    EXPECT_FALSE(f.dateFromString("2026-07-01").has_value());
    EXPECT_FALSE(f.dateFromString("2026-07-01 21:00:00 and more").has_value());
    EXPECT_FALSE(f.dateFromString("2026-13-01 21:00:00").has_value());

    // Without a zone of its own it follows the default zone as it changes.
    f.setTimeZone(std::nullopt);
    f.setDateFormat("HH:mm");
    mk::TimeZone::setDefaultTimeZone(*mk::TimeZone::timeZoneWithName("America/New_York"));
    // Noon UTC minus 4 hours is 08:00, and plus 9 hours in Tokyo is 21:00.
    EXPECT_EQ(f.stringFromDate(mk::Date(kNoonUtc)), "08:00");
    mk::TimeZone::setDefaultTimeZone(*mk::TimeZone::timeZoneWithName("Asia/Tokyo"));
    EXPECT_EQ(f.stringFromDate(mk::Date(kNoonUtc)), "21:00");
}

TEST(DateTest, NowReadsTheKitClock)
{
    mk::ManualClock clock;
    // The clock counts milliseconds and Date counts seconds, so the last three digits become the
    // fraction .123.
    clock.setWallMs(1782907200123);
    EXPECT_EQ(mk::Date::now().timeIntervalSince1970(), 1782907200.123);
    EXPECT_EQ(mk::Date(10).dateByAddingTimeInterval(5).timeIntervalSinceDate(mk::Date(3)), 12.0);
}

TEST(AudioPlayerTest, OnlyWaveFilesMakePlayersAndPlaysAreRecorded)
{
    TempFolder folder;
    mk::AudioPlayer::clearPlays();
    // The length 12 is needed because the text holds zero bytes; without it the string would end
    // after "RIFF". The temporary stream closes at the end of the statement, so the bytes are on
    // disk before a player opens the file.
    std::ofstream(folder.string("a.wav"), std::ios::binary) << std::string("RIFF\0\0\0\0WAVE", 12);
    std::ofstream(folder.string("b.wav"), std::ios::binary) << "RIFF";
    EXPECT_EQ(mk::AudioPlayer::withContentsOfFile(folder.string("missing.wav")), nullptr);
    EXPECT_EQ(mk::AudioPlayer::withContentsOfFile(folder.string("b.wav")), nullptr);
    auto player = mk::AudioPlayer::withContentsOfFile(folder.string("a.wav"));
    ASSERT_NE(player, nullptr);
    player->setNumberOfLoops(2);
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->play());
    const auto plays = mk::AudioPlayer::plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, folder.string("a.wav"));
    EXPECT_EQ(plays[1].numberOfLoops, 2);
    mk::AudioPlayer::clearPlays();
}

TEST(KeyboardLayoutTest, UsLayoutUnlessATableIsInstalled)
{
    EXPECT_EQ(mk::KeyboardLayout::characterForKeyCode(0), "a");
    EXPECT_EQ(mk::KeyboardLayout::characterForKeyCode(29), "0");
    EXPECT_EQ(mk::KeyboardLayout::characterForKeyCode(122), "");  // F1 produces no character
    mk::KeyboardLayout::setLayout({{0, "q"}});
    EXPECT_EQ(mk::KeyboardLayout::characterForKeyCode(0), "q");
    // An empty table brings the built-in layout back; it does not leave the keys without
    // characters.
    mk::KeyboardLayout::setLayout({});
    EXPECT_EQ(mk::KeyboardLayout::characterForKeyCode(0), "a");
}
