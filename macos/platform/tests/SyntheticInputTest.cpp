/*
 * Posts synthetic keyboard, scroll, media and mouse events and reads them back from an in-process
 * sink, then checks the volume range and the life of a power assertion. The sink, the screen
 * layout and the cursor are static state, so the event tests share a fixture that clears the sink
 * around each test and puts back a single screen. The audio and power tests do without it and undo
 * or measure their own changes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "macos/platform/AudioOutput.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/PowerAssertion.h"
#include "macos/platform/Screen.h"

using namespace mk;

namespace {

// Clearing in SetUp lets a test compare absolute counts and indexes; TearDown also resets the
// screens, since one test replaces them and cursor conversion depends on them.
class SyntheticInputTest : public ::testing::Test {
protected:
    void SetUp() override { EventPost::clearPosted(); }
    void TearDown() override
    {
        Screen::setFrames({Rect(0, 0, 1920, 1080)});
        EventPost::clearPosted();
    }
};

}  // namespace

TEST_F(SyntheticInputTest, SinkKeepsEveryKindOfEventInOrder)
{
    EventPost::postKeyboard(36, true, kEventFlagMaskCommand);
    EventPost::postKeyboard(36, false);
    EventPost::postScroll(ScrollUnit::Pixel, 2, -30, 7);
    EventPost::postScroll(ScrollUnit::Line, 1, 3, 9);
    EventPost::postMediaKey(0, true);
    const auto events = EventPost::posted();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, EventType::KeyDown);
    EXPECT_EQ(events[0].keyCode, 36);
    EXPECT_EQ(events[0].flags, kEventFlagMaskCommand);
    EXPECT_EQ(events[1].type, EventType::KeyUp);
    // A key posted without flags keeps none at all, which a reader can tell from flags given as 0.
    EXPECT_FALSE(events[1].flags.has_value());
    EXPECT_EQ(events[2].type, EventType::ScrollWheel);
    EXPECT_EQ(events[2].wheel1, -30);
    EXPECT_EQ(events[2].wheel2, 7);
    // One wheel: the second is not sent.
    EXPECT_EQ(events[3].unit, ScrollUnit::Line);
    EXPECT_EQ(events[3].wheel2, 0);
    EXPECT_EQ(events[4].type, EventType::SystemDefined);
    EXPECT_TRUE(events[4].keyDown);
}

TEST_F(SyntheticInputTest, MouseEventsMoveTheCursorFromTopLeftToBottomLeftCoordinates)
{
    // Screen 0 is 900 high; screen 1 lies left of it, screen 2 below and right.
    Screen::setFrames({Rect(0, 0, 1440, 900), Rect(-1920, 0, 1920, 1080), Rect(1440, -200, 1024, 768)});
    struct Case {
        Point event;
        Point cursor;
    };
    // The y axis is turned over at the height of screen 0, whichever screen the point is on, and x
    // is kept: 900 - 100 = 800, 900 - (-100) = 1000, 900 - 1000 = -100.
    for (const Case& c : std::vector<Case>{
             {{100, 100}, {100, 800}}, {{-500, -100}, {-500, 1000}}, {{2000, 1000}, {2000, -100}}}) {
        EventPost::postMouse(EventType::MouseMoved, 0, c.event);
        EXPECT_EQ(Cursor::location(), c.cursor);
        EXPECT_EQ(EventPost::posted().back().location, c.event);
    }
    Cursor::setLocation(Point{5, 6});
    EXPECT_EQ(Cursor::location(), (Point{5, 6}));
    // Setting the cursor directly uses bottom-left coordinates as they are and posts nothing, so
    // only the three mouse events count.
    EXPECT_EQ(EventPost::postedCount(), 3u);
}

TEST_F(SyntheticInputTest, SinkIsBoundedAndSafeFromManyThreads)
{
    // Four threads post 3000 events each, 12000 in all, and the sink holds 10000.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 3000; ++i) EventPost::postKeyboard(static_cast<uint16_t>(i % 128), true);
        });
    }
    // Joined before counting, so no post is still under way.
    for (auto& t : threads) t.join();
    EXPECT_EQ(EventPost::postedCount(), 10000u);
}

TEST(AudioOutputTest, VolumeStaysWithinTheDeviceRange)
{
    // Values outside 0 to 1 are clamped, not refused: 1.5 gives 1 and -0.2 gives 0.
    AudioOutput::setVolume(1.5f);
    EXPECT_EQ(AudioOutput::volume(), 1.0f);
    AudioOutput::setVolume(-0.2f);
    EXPECT_EQ(AudioOutput::volume(), 0.0f);
    AudioOutput::setVolume(0.5f);
    AudioOutput::setMuted(true);
    EXPECT_TRUE(AudioOutput::isMuted());
    // Muting is process-wide, so it is switched off again for whatever runs next.
    AudioOutput::setMuted(false);
}

TEST(PowerAssertionTest, HeldUntilReleased)
{
    const size_t before = PowerAssertion::held().size();
    const uint32_t id = PowerAssertion::create(kPowerAssertionNoDisplaySleep, kPowerAssertionLevelOn, "test");
    EXPECT_NE(id, 0u);
    ASSERT_EQ(PowerAssertion::held().size(), before + 1);
    EXPECT_EQ(PowerAssertion::held().back().name, "test");
    EXPECT_TRUE(PowerAssertion::release(id));
    // An id is good for one release; the second finds nothing and returns false.
    EXPECT_FALSE(PowerAssertion::release(id));
    EXPECT_EQ(PowerAssertion::held().size(), before);
}
