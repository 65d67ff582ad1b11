/*
 * Checks who may create an event tap, which events reach it and what its answer does to them.
 * EventTap::post() sends an event through the installed taps and returns what is left of it, or
 * nothing if a tap swallowed it. A tap takes part only after addToMainRunLoop() and while it is
 * enabled. Installed taps and permissions are shared by the whole process, so the fixture resets
 * both after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "macos/platform/EventTap.h"
#include "macos/platform/Privacy.h"

namespace {

using mk::EventTap;
using mk::TapEvent;

class EventTapTest : public ::testing::Test {
protected:
    // Needed because the run loop keeps a tap alive after the test has dropped its own pointer; a
    // leftover tap would see the events of later tests.
    void TearDown() override
    {
        EventTap::resetForTest();
        mk::Privacy::shared().reset();
    }

    static TapEvent key(int64_t code)
    {
        TapEvent event;
        event.type = mk::kTapKeyDown;
        event.keyCode = code;
        return event;
    }
};

TEST_F(EventTapTest, CreatingFollowsThePermissions)
{
    auto& privacy = mk::Privacy::shared();
    privacy.setGranted(mk::Privacy::Permission::InputMonitoring, false);
    EXPECT_EQ(EventTap::create(EventTap::Location::HID, EventTap::Placement::HeadInsert,
                               EventTap::Options::ListenOnly, ~uint64_t{0}, nullptr),
              nullptr);
    // Input monitoring is still refused here, yet an active tap can be created: it depends on the
    // accessibility permission, which is withdrawn next.
    EXPECT_NE(EventTap::create(EventTap::Location::HID, EventTap::Placement::HeadInsert,
                               EventTap::Options::Default, ~uint64_t{0}, nullptr),
              nullptr);
    privacy.setGranted(mk::Privacy::Permission::Accessibility, false);
    EXPECT_EQ(EventTap::create(EventTap::Location::HID, EventTap::Placement::HeadInsert,
                               EventTap::Options::Default, ~uint64_t{0}, nullptr),
              nullptr);
}

TEST_F(EventTapTest, TheRunLoopKeepsTheTapAndTheMaskChoosesItsEvents)
{
    std::vector<uint32_t> seen;
    {
        // The inner scope drops the test's pointer at its end, so from then on only the run loop
        // holds the tap.
        auto tap = EventTap::create(EventTap::Location::HID, EventTap::Placement::HeadInsert,
                                    EventTap::Options::ListenOnly, mk::TapMaskBit(mk::kTapKeyDown),
                                    [&](EventTap&, uint32_t type, const TapEvent&) {
                                        seen.push_back(type);
                                        return std::nullopt;  // ignored: it only listens
                                    });
        ASSERT_NE(tap, nullptr);
        EXPECT_EQ(EventTap::post(key(7)), key(7));  // not yet on a run loop
        tap->addToMainRunLoop();
    }
    EXPECT_EQ(EventTap::installedCount(), 1);
    EXPECT_EQ(EventTap::post(key(7)), key(7));
    // A default event is not a key press, so the mask keeps it from the callback and it passes
    // through unchanged.
    TapEvent moved;
    EXPECT_EQ(EventTap::post(moved), moved);
    // Of the three events posted, only the second key press was seen.
    EXPECT_EQ(seen, std::vector<uint32_t>{mk::kTapKeyDown});
}

TEST_F(EventTapTest, AnActiveTapCanSwallowAndATimeoutDisablesUntilEnabledAgain)
{
    int calls = 0;
    std::vector<uint32_t> notices;
    auto tap = EventTap::create(EventTap::Location::HID, EventTap::Placement::HeadInsert, EventTap::Options::Default,
                                ~uint64_t{0}, [&](EventTap&, uint32_t type, const TapEvent& event) -> std::optional<TapEvent> {
                                    // The notice arrives through the same callback as the events,
                                    // so it is sorted out first; otherwise it would be counted as
                                    // a call.
                                    if (type == mk::kTapDisabledByTimeout) {
                                        notices.push_back(type);
                                        return std::nullopt;
                                    }
                                    ++calls;
                                    // For an active tap, returning nothing removes the event,
                                    // while a listening tap cannot do that.
                                    if (event.keyCode == 1) return std::nullopt;
                                    return event;
                                });
    ASSERT_NE(tap, nullptr);
    tap->addToMainRunLoop();
    EXPECT_FALSE(EventTap::post(key(1)).has_value());
    EXPECT_EQ(EventTap::post(key(2)), key(2));

    tap->disableByTimeout();
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_EQ(notices, std::vector<uint32_t>{mk::kTapDisabledByTimeout});
    EXPECT_EQ(EventTap::post(key(1)), key(1));  // a disabled tap sees nothing
    // Just keys 1 and 2 from before the timeout; neither the notice nor the key posted while
    // disabled adds to it.
    EXPECT_EQ(calls, 2);
    tap->enable(true);
    // Enabling is enough to make the tap swallow key 1 again; it does not have to be put on the
    // run loop a second time.
    EXPECT_FALSE(EventTap::post(key(1)).has_value());
}

}  // namespace
