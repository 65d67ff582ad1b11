// The timer tab driven by clicks, typing and slider drags through its window, with the one-second tick
// on a manual clock: the entry filters, the limits, both timers to their alarm in two time zones,
// the vibration time, the sound switch and the reset; the presenter's vibration at a simulated receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/TimerService.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/settings/TimerViewController.h"
#include "macos/app/tests/DeviceCommandTest.h"
#include "macos/app/tests/SettingsStage.h"
#include "macos/platform/AudioPlayer.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TimeZone.h"

namespace {

// 2026-03-11 03:30:00 UTC: 23:30 on 10 March in New York, 12:30 on 11 March in Tokyo.
constexpr int64_t kTimerPageEveningInNewYorkMs = 1773199800000;
// The key carries no characters when it is sent, so an entry has to recognise a deletion by the
// key code alone.
constexpr uint16_t kTimerPageDelete = 51;
// A start button that may be pressed is blue. The one held back by the other running timer is
// gray, so the two colours show the lock between the timers as it is drawn.
constexpr mk::Pixel kStartBlue{26, 104, 255, 255};
constexpr mk::Pixel kStartGray{74, 78, 86, 255};

// Each test calls Open first, because SetUp builds no page. Input goes through the window and time
// moves on the clock of the base class, so the page is driven through the same events as in use,
// while the service is read directly to check what was stored.
class TimerPageTest : public SettingsStage {
protected:
    void SetUp() override
    {
        SettingsStage::SetUp();
        mk::AudioPlayer::clearPlays();
    }
    // The device is put in place before the page is built, so the page finds it when it loads. The
    // kind also decides the alarm: with 2 or 4 the end of a run is looked for among the played
    // sounds. viewDidAppear is called by hand after the view is in the window.
    void Open(uint64_t kind)
    {
        Device(kind, true);
        service_ = std::make_shared<FunctionSetService>();
        page_ = std::make_unique<TimerViewController>();
        page_->setFunctionSetService(service_);
        Present(page_->view());
        page_->viewDidAppear();
        // This points into the page's own timer service, so it may be used only while page_ lives.
        texts_ = &page_->timerService();
    }
    void TearDown() override
    {
        // The page goes first, while the window and the clock of the base class still exist; the
        // base is torn down last, in the reverse order of SetUp.
        page_.reset();
        service_.reset();
        // The default time zone belongs to the whole process, so a zone left behind by UseZone
        // would shift the clock times of later tests.
        mk::TimeZone::resetDefaultTimeZone();
        mk::AudioPlayer::clearPlays();
        SettingsStage::TearDown();
    }
    // An unknown name ends only this helper: the assertion records a failure and returns here, and
    // the calling test goes on in the old zone.
    void UseZone(const char* name)
    {
        auto zone = mk::TimeZone::timeZoneWithName(name);
        ASSERT_TRUE(zone.has_value()) << name;
        mk::TimeZone::setDefaultTimeZone(*zone);
    }
    // The event is handed to the window, not to the entry, so it reaches whichever view has the
    // focus and passes the same filters as real typing.
    void Key(uint16_t code, const std::string& characters = "")
    {
        mk::Event e;
        e.type = mk::Event::KeyDown;
        e.keyCode = code;
        e.characters = characters;
        window_->sendEvent(e);
    }
    // Clicks into the entry, empties it and types the keys one by one (a key of several characters
    // is a paste).
    void Enter(mk::View& entry, const std::vector<std::string>& keys)
    {
        Click(entry);
        // The keys that follow go to the first responder; if the click missed, they would edit
        // another entry, so the helper stops here.
        ASSERT_EQ(window_->firstResponder(), &entry);
        // Eight deletions are more than the entries hold in these tests (two digits for a clock
        // time, three for the minutes), and the surplus ones meet an empty entry.
        for (int i = 0; i < 8; ++i) Key(kTimerPageDelete);
        for (const std::string& k : keys) Key(0, k);
    }
    // The widening comes before the multiplication, so the product is formed in 64 bits; a full
    // run of 4 * 3600 s is 14,400,000 ms.
    void Ticks(int seconds) { clock_.advance(uint64_t(seconds) * 1000); }
    bool Running() const { return page_->timerService().isSpeeching(); }
    // Left of the title, inside the rounded end.
    mk::Pixel StartButtonColour(const mk::ImageView& back) { return At(back, {20, 24}); }

    std::shared_ptr<FunctionSetService> service_;
    std::unique_ptr<TimerViewController> page_;
    TimerService* texts_ = nullptr;
};

TEST_F(TimerPageTest, HourAndMinuteEntriesAreTrimmedAsTyped)
{
    Open(2);
    // The starting values are 0 for the hour and 45 for the count-down's minutes; the reset test
    // expects the same 45 again.
    EXPECT_EQ(page_->absoluteHourTextField->stringValue(), "0");
    EXPECT_EQ(page_->relativeMinuteTextView->string(), "45");
    // 1,048,576 nines fit no integer type, so the filter must reach the limit without relying on a
    // plain conversion of the whole text.
    const std::string megabyteOfNines(1 << 20, '9');
    struct Case {
        bool hour;
        std::vector<std::string> keys;
        const char* shown;
    };
    // A value above the limit becomes the limit: 25 gives 23 and 75 gives 59. A leading zero goes
    // once another digit follows, so 07 shows as 7. In a paste the digits before the first other
    // character count: 25a is read as 25 and then limited to 23, while a12 has none and leaves the
    // entry empty.
    const Case cases[] = {
        {true, {"2", "5"}, "23"},
        {false, {"7", "5"}, "59"},
        {true, {"0", "7"}, "7"},
        {false, {"5", "9"}, "59"},
        {true, {"1", "2", "3"}, "23"},
        {true, {"25a"}, "23"},
        {true, {"12a"}, "12"},
        {true, {"a12"}, ""},
        {true, {megabyteOfNines}, "23"},
        {false, {megabyteOfNines + "x"}, "59"},
        {false, {"x" + megabyteOfNines}, ""},
    };
    for (const Case& c : cases) {
        MyTextField* field = c.hour ? page_->absoluteHourTextField : page_->absoluteMinuteTextField;
        // The trace shows the first 8 characters of the first key, which keeps the megabyte cases
        // from flooding a failure message.
        SCOPED_TRACE(testing::Message() << (c.hour ? "hour " : "minute ") << c.keys.front().substr(0, 8));
        Enter(*field, c.keys);
        EXPECT_EQ(field->stringValue(), c.shown);
    }

    // The minutes take up to three digits and nothing else.
    Enter(*page_->relativeMinuteTextView, {"2", "4", "1", "5", "x", " ", "12", megabyteOfNines});
    // The digits 2, 4 and 1 fill the three places, and the later keys are refused whole, with no
    // cutting to fit. 241 is above the limit of 240 minutes but may be typed; the length is judged
    // when the start button is clicked.
    EXPECT_EQ(page_->relativeMinuteTextView->string(), "241");
    // Removing one digit makes room again: 241 becomes 24, and the 9 makes it 249.
    Key(kTimerPageDelete);
    Key(0, "9");
    EXPECT_EQ(page_->relativeMinuteTextView->string(), "249");
}

TEST_F(TimerPageTest, CountDownLengthIsChecked)
{
    Open(2);
    struct Case {
        std::vector<std::string> minutes;
        // Points at the expected text, or at the empty string none when the length is accepted.
        // The checks below therefore use error->empty() as the sign that the run should start.
        const std::string* error;
    };
    const std::string none;
    const Case cases[] = {
        {{"0"}, &texts_->timeIntervalError()},
        {{}, &texts_->timeIntervalError()},
        {{"241"}, &texts_->timeIntervalTooLongError()},
        {{"240"}, &none},
        {{"1"}, &none},
    };
    // The cases share one page, so each one also shows that the refusal or stop before it left the
    // count-down ready to start again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.minutes.empty() ? "nothing" : c.minutes.front()));
        Enter(*page_->relativeMinuteTextView, c.minutes);
        Click(*page_->relativeSpeechButton);
        // The type is stored by the click itself, before the length is judged, so it is 2 even for
        // a refused run.
        EXPECT_EQ(service_->timerType(), 2u);
        EXPECT_EQ(Running(), c.error->empty());
        // An accepted start also hides the message left by the refused case before it: 240 comes
        // straight after 241.
        EXPECT_EQ(page_->errorMessage1Label->isHidden(), c.error->empty());
        if (!c.error->empty()) {
            EXPECT_EQ(page_->errorMessage1Label->stringValue(), *c.error);
        }
        // The reminder has a label of its own, and an error of the count-down must not show there.
        EXPECT_TRUE(page_->errorMessageLabel->isHidden());
        if (!Running()) continue;
        // While it runs the other timer cannot start and nothing can be typed.
        EXPECT_FALSE(page_->absoluteSpeechButton->isEnabled());
        EXPECT_FALSE(page_->relativeMinuteTextView->isEditable());
        EXPECT_FALSE(page_->absoluteHourTextField->isEditable());
        // Stopped by hand: idle, no alarm.
        Ticks(2);
        // The same button starts and stops. Stopping by hand puts the stored type back to 0,
        // unlike a refused start, which leaves it at 2.
        Click(*page_->relativeSpeechButton);
        EXPECT_FALSE(Running());
        EXPECT_EQ(service_->timerType(), 0u);
        EXPECT_TRUE(page_->absoluteSpeechButton->isEnabled());
        EXPECT_TRUE(page_->relativeMinuteTextView->isEditable());
    }
    // 300 s go well past the end of the stopped one-minute run, so a timer that survived the
    // second click would ring here.
    Ticks(300);
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
}

TEST_F(TimerPageTest, FourHourCountDownEndsOnTheMonotonicClockWhateverTheWallClockDoes)
{
    Open(2);
    Enter(*page_->relativeMinuteTextView, {"240"});
    Click(*page_->relativeSpeechButton);
    ASSERT_TRUE(Running());
    // One second of 14,400 has gone, leaving 14,399 s, which reads 03:59:59.
    Ticks(1);
    EXPECT_EQ(page_->relativeSpeechButtonTitle->stringValue(), texts_->speechButtonStopTitle() + " 03:59:59");
    EXPECT_EQ(page_->absoluteSpeechButtonTitle->stringValue(), texts_->speechButtonNormalTitle());
    Render("timer_page_count_down_running");
    EXPECT_TRUE(Near(StartButtonColour(*page_->relativeSpeechBackImageView), kStartBlue));
    EXPECT_TRUE(Near(StartButtonColour(*page_->absoluteSpeechButtonBackImageView), kStartGray))
        << Show(StartButtonColour(*page_->absoluteSpeechButtonBackImageView));

    // The user sets the computer's clock back an hour: the run still ends 4 hours after its start.
    clock_.setWallMs(KMBWallMs() - 3600 * 1000);
    // With the first tick this makes 14,399 s, one second short of the end. The hours are left out
    // of the title once they are zero, so it reads 00:01 and not 00:00:01.
    Ticks(4 * 3600 - 2);
    EXPECT_EQ(page_->relativeSpeechButtonTitle->stringValue(), texts_->speechButtonStopTitle() + " 00:01");
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
    Ticks(1);
    ASSERT_EQ(mk::AudioPlayer::plays().size(), 1u);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(page_->absoluteSpeechButton->isEnabled());
    EXPECT_TRUE(page_->relativeMinuteTextView->isEditable());
    // Another minute of ticks must add no second sound, so the run has to end its own ticking when
    // the alarm is given.
    Ticks(60);
    EXPECT_EQ(mk::AudioPlayer::plays().size(), 1u) << "the alarm is given once";
    EXPECT_EQ(page_->relativeSpeechButtonTitle->stringValue(), texts_->speechButtonNormalTitle());
    EXPECT_TRUE(Near(StartButtonColour(*page_->absoluteSpeechButtonBackImageView), kStartBlue));
}

// The main thread is held up for 2.5 s at a time, so the one-second ticks come late and the missed
// ones are dropped, as a run loop does: the count-down still ends one minute after its start.
TEST_F(TimerPageTest, CountDownEndsOnTimeWhenTicksArriveLate)
{
    Open(2);
    Enter(*page_->relativeMinuteTextView, {"1"});
    Click(*page_->relativeSpeechButton);
    ASSERT_TRUE(Running());
    // Read after the click and without moving the clock, so it is the moment the run began.
    const uint64_t start = KMBNowMs();
    int ticks = 0;
    // The bound of 100 rounds, 250 s of clock time, keeps a run that fails to end from hanging the
    // test.
    while (Running() && ticks < 100) {
        // The clock moves with the main loop standing still, and the late tick is handled when the
        // loop runs afterwards.
        clock_.SleepMs(2500);
        mk::MainLoop::runUntilIdle();
        if (++ticks == 1) {
            // 60 - 2.5 leaves 57.5 s, shown as 57 whole seconds. A count that took one off for
            // each tick would show 00:59 here.
            EXPECT_EQ(page_->relativeSpeechButtonTitle->stringValue(), texts_->speechButtonStopTitle() + " 00:57");
        }
    }
    EXPECT_FALSE(Running());
    ASSERT_EQ(mk::AudioPlayer::plays().size(), 1u);
    const uint64_t took = KMBNowMs() - start;
    // The end is noticed at the first late tick at or after 60 s, so it may come late by less than
    // one hold-up of 2.5 s. Counting ticks would take 60 rounds, or 150 s.
    EXPECT_GE(took, 60000u);
    EXPECT_LT(took, 62500u);
}

// A reminder is for a time of the day: when the computer's clock is set while it runs, it rings when
// the clock shows that time, not after the length of time it had left.
TEST_F(TimerPageTest, ReminderFollowsTheWallClockWhenItIsSet)
{
    struct Case {
        int jumpMinutes;
        int secondsToAlarmAfterJump;
    };
    // Set 40 minutes ahead it rings at the next tick; set an hour back, at 13:00 by the clock.
    const Case cases[] = {{40, 1}, {-60, 90 * 60 - 1}};
    Open(2);
    UseZone("Asia/Tokyo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jumpMinutes);
        // The list of sounds runs on through the cases, so it is emptied for each one to expect
        // exactly one.
        mk::AudioPlayer::clearPlays();
        // 12:30 in Tokyo; the reminder at 13:00.
        clock_.setWallMs(kTimerPageEveningInNewYorkMs);
        Enter(*page_->absoluteHourTextField, {"13"});
        Enter(*page_->absoluteMinuteTextField, {"0"});
        Click(*page_->absoluteSpeechButton);
        ASSERT_TRUE(Running());
        Ticks(1);
        clock_.setWallMs(KMBWallMs() + int64_t(c.jumpMinutes) * 60 * 1000);
        // For the first case this is Ticks(0): nothing may ring from the jump itself, before a
        // tick has come.
        Ticks(c.secondsToAlarmAfterJump - 1);
        EXPECT_TRUE(mk::AudioPlayer::plays().empty());
        Ticks(1);
        EXPECT_EQ(mk::AudioPlayer::plays().size(), 1u);
        EXPECT_FALSE(Running());
    }
}

TEST_F(TimerPageTest, ReminderIsAClockTimeOfTodayInTheLocalZone)
{
    struct Case {
        const char* zone;
        const char* clockHour;
        const char* clockMinute;
        std::string hour;
        std::string minute;
        int secondsToAlarm;  // 0: refused
    };
    // The one instant is 23:30 in New York and 12:30 in Tokyo. The two refused cases are a time
    // already past, 12:10, and the present minute, 23:30, whose distance is 0 s; neither is taken
    // to mean tomorrow.
    const Case cases[] = {
        {"America/New_York", "23", "30", "23", "45", 15 * 60},
        {"Asia/Tokyo", "12", "30", "13", "0", 30 * 60},
        {"Asia/Tokyo", "12", "30", "12", "10", 0},
        {"America/New_York", "23", "30", "23", "30", 0},
    };
    Open(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.hour << ":" << c.minute);
        UseZone(c.zone);
        clock_.setWallMs(kTimerPageEveningInNewYorkMs);
        mk::AudioPlayer::clearPlays();
        // The tick makes the page draw its clock again in the new zone. It also moves the wall
        // clock on by a second, so the time is set once more afterwards; otherwise the alarm would
        // come a second earlier than the case says.
        Ticks(1);
        clock_.setWallMs(kTimerPageEveningInNewYorkMs);
        EXPECT_EQ(page_->systemHourTextField->stringValue(), c.clockHour);
        EXPECT_EQ(page_->systemMinuteTextField->stringValue(), c.clockMinute);
        Enter(*page_->absoluteHourTextField, {c.hour});
        Enter(*page_->absoluteMinuteTextField, {c.minute});
        Click(*page_->absoluteSpeechButton);
        // As with the count-down, the type is stored by the click even when the time is refused,
        // here as 1.
        EXPECT_EQ(service_->timerType(), 1u);
        if (c.secondsToAlarm == 0) {
            EXPECT_FALSE(Running());
            EXPECT_FALSE(page_->errorMessageLabel->isHidden());
            EXPECT_EQ(page_->errorMessageLabel->stringValue(), texts_->timeIntervalError());
            EXPECT_TRUE(page_->errorMessage1Label->isHidden());
            continue;
        }
        ASSERT_TRUE(Running());
        EXPECT_TRUE(page_->errorMessageLabel->isHidden());
        EXPECT_FALSE(page_->relativeSpeechButton->isEnabled());
        // The clock stands still while the reminder runs.
        Ticks(c.secondsToAlarm - 1);
        EXPECT_EQ(page_->systemMinuteTextField->stringValue(), c.clockMinute);
        EXPECT_TRUE(mk::AudioPlayer::plays().empty());
        Ticks(1);
        EXPECT_EQ(mk::AudioPlayer::plays().size(), 1u);
        EXPECT_FALSE(Running());
        // The shown clock takes up its ticking again after the alarm, so one more tick is needed
        // before it can be compared.
        Ticks(1);
        // The entry holds a bare number while the clock shows two digits, so the 0 typed for 13:00
        // is compared as 00.
        EXPECT_EQ(page_->systemMinuteTextField->stringValue(),
                  std::string(c.minute.size() < 2 ? "0" : "") + c.minute);
    }
}

// The count-down's minutes sit on the centre of their ring, as many digits as they have: the middle
// of the white ink inside the ring (above the unit) is its centre.
TEST_F(TimerPageTest, MinutesSitOnTheRingsCentre)
{
    Open(2);
    // The empty list types nothing and leaves the default 45, so the loop measures two digits,
    // then one, then three.
    for (const std::vector<std::string>& minutes : std::vector<std::vector<std::string>>{{}, {"5"}, {"1", "2", "0"}}) {
        if (!minutes.empty()) Enter(*page_->relativeMinuteTextView, minutes);
        SCOPED_TRACE(page_->relativeMinuteTextView->string());
        // Without the focus no caret is drawn that could be counted as ink.
        window_->makeFirstResponder(nullptr);
        const mk::Image& image = Render("timer_page_minutes");
        const mk::View& ring = *page_->customView;
        const mk::Rect r = ring.convertRectToWindow(ring.bounds());
        const double height = window_->frame().height();
        // The limits start inside out, so the first white pixel sets all four. If none is found,
        // right stays at -1, and the check after the loops fails before any middle is worked out.
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
        const mk::Rect unit = page_->relativeUnitLabel->convertRectToWindow(page_->relativeUnitLabel->bounds());
        // Window coordinates run upwards in points and image rows downwards with two pixels to a
        // point, hence (height - y) * 2. The rows go from 8 points below the ring's top to 1 point
        // above the unit label, so the unit's own letters are left out.
        for (int y = int((height - r.maxY() + 8) * 2); y < int((height - unit.maxY() - 1) * 2); ++y) {
            for (int x = int((r.minX() + 8) * 2); x < int((r.maxX() - 8) * 2); ++x) {
                // The pixel is taken back to points and measured from the ring's centre; those
                // more than 60 points away are skipped, which keeps the ring out of the
                // measurement.
                const double px = x / 2.0 - r.midX(), py = (height - y / 2.0) - r.midY();
                if (px * px + py * py > 60 * 60) continue;
                const mk::Pixel p = image.pixelAt(x, y);
                // Only nearly white pixels count; the faint edges of the digits are passed over,
                // which is one reason for the tolerances below.
                if (p.r < 200 || p.g < 200 || p.b < 200) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, left);
        // The ink reaches from the left edge of pixel left to the right edge of pixel right, so
        // its middle is (left + right + 1) / 2 pixels, and half of that in points. For 200 and 239
        // this gives 440 / 4 = 110.
        EXPECT_NEAR((left + right + 1) / 4.0, r.midX(), 2.0);
        EXPECT_NEAR(height - (top + bottom + 1) / 4.0, r.midY(), 3.0);
    }
}

TEST_F(TimerPageTest, VibrationTimeSoundSwitchAndReset)
{
    Open(2);
    EXPECT_EQ(page_->soundButton->state(), 1);
    EXPECT_EQ(page_->durationTitleLabel->stringValue(), texts_->shakeTimeTitle() + "(1.0s)");
    // The slider runs from 0 to 1 over the range of 200 to 2000 ms, so its right end is 2000. The
    // value is set by code here, so the action is sent by hand to make the page store it.
    page_->shakeTimeSlider->setDoubleValue(1.0);
    page_->shakeTimeSlider->sendAction();
    EXPECT_EQ(service_->shakeTime(), 2000.0);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kTimerShakeTime).doubleValue(), 2000.0);
    EXPECT_EQ(page_->durationTitleLabel->stringValue(), texts_->shakeTimeTitle() + "(2.0s)");
    // Dragged, the time lands on a whole millisecond within the range.
    SlideTo(*page_->shakeTimeSlider, 0.25);
    EXPECT_NEAR(service_->shakeTime(), 650.0, 10.0);
    EXPECT_EQ(service_->shakeTime(), std::floor(service_->shakeTime()));

    // The sound is on by default, so one click switches it off, and the choice is stored at once.
    Click(*page_->soundButton);
    EXPECT_FALSE(page_->timerService().isSoundAvailable());
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kTimerSoundForMouse), mk::Value(false));
    Enter(*page_->relativeMinuteTextView, {"5"});
    Click(*page_->relativeSpeechButton);
    ASSERT_TRUE(Running());

    // The factory settings come back: nothing runs, nothing sounds later, the defaults show.
    service_->settingsReset();
    // The service puts the stored settings back first, and the page then reads them. In the other
    // order the page would show the old vibration time and sound switch.
    page_->reset();
    EXPECT_FALSE(Running());
    // This differs from stopping by hand, which sets the type to 0.
    EXPECT_EQ(service_->timerType(), 2u) << "the stored type stays";
    // The default of 1000 ms lies (1000 - 200) / 1800 of the way along the slider.
    EXPECT_NEAR(page_->shakeTimeSlider->doubleValue(), 800.0 / 1800.0, 1e-9);
    EXPECT_EQ(page_->durationTitleLabel->stringValue(), texts_->shakeTimeTitle() + "(1.0s)");
    EXPECT_EQ(page_->soundButton->state(), 1);
    EXPECT_EQ(UserDefaultsUtils::objectForKey(kTimerSoundForMouse), mk::Value(true));
    EXPECT_EQ(page_->relativeMinuteTextView->string(), "45");
    EXPECT_TRUE(page_->relativeSpeechButton->isEnabled());
    EXPECT_TRUE(page_->absoluteHourTextField->isEditable());
    // The run had five minutes to go, so 400 s would bring out an alarm that the reset had failed
    // to cancel.
    Ticks(400);
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
    Render("timer_page_after_reset");
}

TEST_F(TimerPageTest, MouseWithTheSoundOffHearsNothingAndTheLogSaysSo)
{
    Open(4);
    Click(*page_->soundButton);
    Enter(*page_->relativeMinuteTextView, {"1"});
    Click(*page_->relativeSpeechButton);
    // The log keeps lines from earlier tests, so the count is taken before the alarm and compared
    // as a difference.
    const size_t before = mk::SystemLog::count("Failed to PlaySystemSound isSoundAvailable:NO!");
    Ticks(60);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
    EXPECT_EQ(mk::SystemLog::count("Failed to PlaySystemSound isSoundAvailable:NO!"), before + 1);
}

// --- The presenter's vibration, through the library to a simulated receiver ---

class TimerPageDeviceTest : public DeviceCommandTest {
protected:
    void SetUp() override
    {
        DeviceCommandTest::SetUp();
        // The classes and the interface folder have to be known before view() is asked for below,
        // because that call loads the interface.
        RegisterSettingsClasses();
        mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/settings/interfaces"});
        service_ = std::make_shared<FunctionSetService>();
        page_ = std::make_unique<TimerViewController>();
        page_->setFunctionSetService(service_);
        ASSERT_TRUE(page_->view() && page_->isInterfaceLoaded());
    }
    void TearDown() override
    {
        page_.reset();
        service_.reset();
        mk::Nib::setFolders({});
        // Work still queued by the page or the service is run off before the receiver of the base
        // class goes.
        mk::MainLoop::runUntilIdle();
        DeviceCommandTest::TearDown();
    }
    // Picks out the vibration commands by their fourth byte, so other traffic with the receiver
    // during the run does not disturb the comparison. The length is tested first, since a shorter
    // report has no such byte.
    static Reports Motors(const Reports& reports)
    {
        Reports motors;
        for (const auto& r : reports) {
            if (r.size() > 3 && r[3] == 0xD2) motors.push_back(r);
        }
        return motors;
    }
    std::shared_ptr<FunctionSetService> service_;
    std::unique_ptr<TimerViewController> page_;
};

TEST_F(TimerPageDeviceTest, PresenterCountDownVibratesOnceForTheShakeTime)
{
    // The sound is switched on so that the silence checked at the end comes from the kind of
    // device and not from the switch.
    page_->timerService().setIsSoundAvailable(true);
    mk::TextView& minutes = *page_->relativeMinuteTextView;
    // Deletes until there is nothing left to delete, which the view reports by returning false;
    // otherwise the 1 would be added to the default 45.
    while (minutes.deleteBackward()) {
    }
    ASSERT_TRUE(minutes.insertText("1"));
    page_->relativeSpeechButton->performClick();
    ASSERT_TRUE(page_->timerService().isSpeeching());
    const Reports sent = Sent([&] {
        // The time goes on 30 s past the end of the one-minute run, so a vibration sent twice
        // would show as a second report. The main loop runs after each second so that every tick
        // is handled in its own turn.
        for (int s = 0; s < 90; ++s) {
            clock_->Advance(1000);
            mk::MainLoop::runUntilIdle();
        }
    });
    // The fifth byte is the vibration time in steps of 10 ms: the default of 1000 ms gives 100.
    EXPECT_EQ(Motors(sent), (Reports{{0x0A, 0xB2, 0x04, 0xD2, 100, 0x00, 70, 0x00}}));
    EXPECT_FALSE(page_->timerService().isSpeeching());
    EXPECT_TRUE(mk::AudioPlayer::plays().empty());
}

}  // namespace
