// The timer page in the real main window over the device link and the simulated receiver, with time on
// a hand-driven clock: edits are typed into, the start and stop buttons clicked, the countdown's text
// read from its button, and the vibration checked at the receiver.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "core/KMBClock.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/pages/CTimerPageUI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/DesktopSeams.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceHooks.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/tests/DeviceTestSupport.h"
#include "windows/device/tests/SimulatedHidSeam.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr const wchar_t* kReminderButton = L"TimerSet_Customer_Time_Button";
constexpr const wchar_t* kCountdownButton = L"TimerSet_CountDown_Button";
constexpr const wchar_t* kError = L"TimerSet_ToolTip";

// Wall-clock milliseconds of today's local time h:m:s, in whatever zone the test runs.
int64_t LocalWallMs(int hour, int minute, int second)
{
    KMBLocalTime today = KMBToLocal(KMBRealClock()->WallMs());
    today.hour = hour;
    today.minute = minute;
    today.second = second;
    today.millisecond = 0;
    return KMBFromLocal(today);
}

class TimerPage : public PagesTest {
protected:
    void SetUp() override
    {
        clock.Install();
        clock.SetWallMs(LocalWallMs(10, 0, 30));
        KMBDeviceHooks hooks;
        hooks.hidSeam = &seam;
        hooks.logLevel = KMB_LOG_FATAL + 1;
        hooks.initComplete = true;
        KMBInstallHooks(hooks);
        RunWithClock(clock, [] { InitKMBControler(); });
        ASSERT_TRUE(WaitUntil([] { return KMBLinkIdle(); })) << KMBLinkActivityText();
        idleSleepers = clock.SleeperCount();
        SetSoundPlayer([this](const std::wstring& path) {
            sounds.push_back(path);
            return true;
        });
        PagesTest::SetUp();
        SelectPage(CMainPages::kTimer);
    }

    void TearDown() override
    {
        PagesTest::TearDown();
        SetSoundPlayer(nullptr);
        clock.ReleaseSleepers();
        ExitKMBControler();
        KMBResetHooks();
    }

    std::string ConfigSections() const override
    {
        return "[TimerSet]\nShockIntensity=1500\nIsPlayAudio=1\nCountdown=45\n";
    }

    std::wstring TextOf(const wchar_t* name)
    {
        DuiLib::CControlUI* control = Control(name);
        return control ? std::wstring(control->GetText().c_str()) : std::wstring();
    }

    // Clicks into the edit and types the text over what it held.
    void Type(const wchar_t* edit, const std::wstring& text)
    {
        Click(edit);
        auto* field = static_cast<DuiLib::CEditUI*>(Control(edit)->GetInterface(L"Edit"));
        ASSERT_NE(field, nullptr);
        HWND native = field->GetNativeWindow();
        ASSERT_NE(native, nullptr) << "the edit took no focus";
        SendMessageW(native, EM_SETSEL, 0, -1);
        for (wchar_t c : text) SendMessageW(native, WM_CHAR, c, 1);
        Settle();
    }

    bool ButtonShows(const wchar_t* button, const std::wstring& text)
    {
        return PumpUntil([&] { return TextOf(button) == text; });
    }

    // Time moves while the countdown sleeps: a second that passed before it lay down would only count
    // from there on.
    void AdvanceCounting(uint64_t ms)
    {
        ASSERT_TRUE(clock.WaitForSleepers(idleSleepers + 1)) << "the countdown never slept";
        clock.Advance(ms);
    }

    // One second on, and the page has shown what the countdown made of it.
    void Tick(const wchar_t* button, const std::wstring& expected)
    {
        AdvanceCounting(1000);
        EXPECT_TRUE(ButtonShows(button, expected)) << "shows " << WideToAnsi(TextOf(button));
    }

    std::vector<SimulatedCommand> Vibrations()
    {
        std::vector<SimulatedCommand> found;
        for (const SimulatedCommand& write : receiver.Writes())
            if (write.command.valid && write.command.commandCode == HID_CMD_MOTOR) found.push_back(write);
        return found;
    }

    // The countdown has left and the page has taken back its buttons and edits.
    bool Idle()
    {
        return PumpUntil([&] {
            return !Pages()->GetTimerPage()->IsCounting() && Control(kReminderButton)->IsEnabled() &&
                   Control(kCountdownButton)->IsEnabled();
        });
    }

    FakeClock clock;
    SimulatedReceiver receiver;
    SimulatedHidSeam seam{receiver};
    std::vector<std::wstring> sounds;
    int idleSleepers = 0;
};

TEST_F(TimerPage, AOneMinuteCountdownVibratesAtItsEndAndPlaysTheSound)
{
    EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    EXPECT_EQ(L"10", TextOf(L"TimerSet_SystemTime_Hour"));
    EXPECT_EQ(L"0", TextOf(L"TimerSet_SystemTime_Min"));
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    // The other mode and the edits wait while it runs.
    EXPECT_FALSE(Control(kReminderButton)->IsEnabled());
    EXPECT_TRUE(static_cast<DuiLib::CEditUI*>(Control(L"TimerSet_CountDown_Value"))->IsReadOnly());

    for (int left = 58; left >= 1; --left)
        Tick(kCountdownButton, (left < 10 ? L"Stop 00:0" : L"Stop 00:") + std::to_wstring(left));
    EXPECT_TRUE(Vibrations().empty());
    AdvanceCounting(1000);
    ASSERT_TRUE(WaitUntil([&] { return !Vibrations().empty(); })) << "no vibration at the end";
    ASSERT_TRUE(Idle());
    EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    EXPECT_FALSE(static_cast<DuiLib::CEditUI*>(Control(L"TimerSet_CountDown_Value"))->IsReadOnly());
    const std::vector<SimulatedCommand> vibrations = Vibrations();
    ASSERT_EQ(1u, vibrations.size());
    EXPECT_EQ(150, vibrations[0].command.motorTimeUnits);
    // The program folder's sound, whatever the current folder is.
    ASSERT_EQ(1u, sounds.size());
    EXPECT_EQ(GetModuleDir() + L"\\ImgRes\\Audio\\TimerSound.wav", sounds[0]);
}

TEST_F(TimerPage, ANoughtVibrationLengthStillVibratesTenMilliseconds)
{
    SlideTo(L"TimerSet_Slider", 0);
    EXPECT_EQ("0", FileValue("TimerSet", "ShockIntensity"));
    Click(L"TimerSet_AudioToolTip_Button");
    EXPECT_EQ("0", FileValue("TimerSet", "IsPlayAudio"));
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    AdvanceCounting(60000);
    ASSERT_TRUE(WaitUntil([&] { return !Vibrations().empty(); }));
    EXPECT_EQ(1, Vibrations()[0].command.motorTimeUnits);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(TimerPage, EachTickWaitsForItsOwnDeadlineSoLateWakesDoNotDrift)
{
    Type(L"TimerSet_CountDown_Value", L"240");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 03:59:59"));
    // A wake long after its second catches up with every second missed.
    AdvanceCounting(3600500);
    EXPECT_TRUE(ButtonShows(kCountdownButton, L"Stop 02:59:59"));
    // Under an hour left, the hours are not shown.
    AdvanceCounting(7200000);
    EXPECT_TRUE(ButtonShows(kCountdownButton, L"Stop 59:59"));
    Click(kCountdownButton);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Vibrations().empty());
}

TEST_F(TimerPage, AStopClickEndsTheCountdownAtOnceWithoutVibration)
{
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    Click(kCountdownButton);
    // No time moved: the stop alone ended it.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    clock.Advance(120000);
    PumpFor(50);
    EXPECT_TRUE(Vibrations().empty());
}

TEST_F(TimerPage, SettingsRestoredEndTheCountdownAtItsNextTick)
{
    Type(L"TimerSet_CountDown_Value", L"5");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 04:59"));
    SendMessageW(window, WM_ON_SETTINGS_RESTORED, 0, 0);
    Settle();
    EXPECT_EQ(L"45", TextOf(L"TimerSet_CountDown_Value"));
    EXPECT_EQ(L"0", TextOf(L"TimerSet_ReminderTime_Hour"));
    EXPECT_TRUE(Pages()->GetTimerPage()->IsCounting());
    AdvanceCounting(1000);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    clock.Advance(600000);
    PumpFor(50);
    EXPECT_TRUE(Vibrations().empty());
}

TEST_F(TimerPage, ReminderTimesAreCheckedAgainstTheClock)
{
    struct Case {
        const wchar_t* hour;
        const wchar_t* minute;
        const wchar_t* error;
    };
    // Now is 10:00:30.
    const Case cases[] = {
        {L"0", L"0", L"Please enter a reminder time."},
        {L"24", L"10", L"The hour must be between 0 and 23."},
        {L"11", L"60", L"The minute must be between 0 and 59."},
        {L"10", L"0", L"The reminder time is the current time."},
        {L"0", L"30", L"The reminder time has already passed."},
        {L"9", L"59", L"The reminder time has already passed."},
        {L"14", L"1", L"The reminder must be within the next 4 hours."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToAnsi(std::wstring(c.hour) + L":" + c.minute));
        clock.SetWallMs(LocalWallMs(10, 0, 30));
        Type(L"TimerSet_ReminderTime_Hour", c.hour);
        Type(L"TimerSet_ReminderTime_Min", c.minute);
        Click(kReminderButton);
        EXPECT_EQ(c.error, TextOf(kError));
        EXPECT_FALSE(Pages()->GetTimerPage()->IsCounting());
        EXPECT_TRUE(Control(kCountdownButton)->IsEnabled());
    }

    // Four hours ahead is the last one taken; the seconds already gone this minute count.
    Type(L"TimerSet_ReminderTime_Hour", L"14");
    Type(L"TimerSet_ReminderTime_Min", L"0");
    clock.SetWallMs(LocalWallMs(10, 0, 30));
    Click(kReminderButton);
    EXPECT_EQ(L"", TextOf(kError));
    ASSERT_TRUE(ButtonShows(kReminderButton, L"Stop 03:59:29")) << WideToAnsi(TextOf(kReminderButton));
    EXPECT_FALSE(Control(kCountdownButton)->IsEnabled());
    Click(kReminderButton);
    ASSERT_TRUE(Idle());

    Type(L"TimerSet_ReminderTime_Hour", L"10");
    Type(L"TimerSet_ReminderTime_Min", L"1");
    clock.SetWallMs(LocalWallMs(10, 0, 30));
    Click(kReminderButton);
    ASSERT_TRUE(ButtonShows(kReminderButton, L"Stop 00:29")) << WideToAnsi(TextOf(kReminderButton));
    AdvanceCounting(29000);
    ASSERT_TRUE(WaitUntil([&] { return !Vibrations().empty(); }));
    ASSERT_TRUE(Idle());
}

TEST_F(TimerPage, AnEmptyOrNoughtCountdownDoesNotStart)
{
    for (const wchar_t* minutes : {L"0", L"x", L"-3"}) {
        Type(L"TimerSet_CountDown_Value", minutes);
        Click(kCountdownButton);
        EXPECT_FALSE(Pages()->GetTimerPage()->IsCounting()) << WideToAnsi(minutes);
        EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    }
}

// A Start click that the page handles once it has shown the end, while the finished countdown is still
// leaving (held here after it handed its end over), starts a new countdown: it is no Stop that would
// leave the button disabled with nothing left to enable it.
TEST_F(TimerPage, AStartClickWhileTheEndedCountdownLeavesStartsAnotherOne)
{
    auto leaving = std::make_shared<std::atomic<int>>(0);
    CTimerPageUI::SetLeaveHook([leaving](KMBThread& self) {
        if (leaving->fetch_add(1) == 0) self.WaitStopFor(60000);
    });
    struct HookReset {
        ~HookReset() { CTimerPageUI::SetLeaveHook(nullptr); }
    } hookReset;
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    AdvanceCounting(59000);
    ASSERT_TRUE(WaitUntil([&] { return leaving->load() == 1; })) << "the countdown never ended";
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Start"));
    EXPECT_EQ(1u, Vibrations().size());

    Click(kCountdownButton);
    EXPECT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    EXPECT_TRUE(Pages()->GetTimerPage()->IsCounting());
    EXPECT_TRUE(Control(kCountdownButton)->IsEnabled());
    EXPECT_FALSE(Control(kReminderButton)->IsEnabled());
    Click(kCountdownButton);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(L"Start", TextOf(kCountdownButton));
    EXPECT_EQ(1u, Vibrations().size());
}

TEST_F(TimerPage, ThePageGoingEndsItsCountdownBeforeTheLinkCouldBeStopped)
{
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    // What shutdown does first: the timer page goes while the link still runs.
    Pages()->ReleaseTimer();
    EXPECT_EQ(nullptr, Pages()->GetTimerPage());
    // Had the countdown outlived its page it would vibrate now, or later into a stopped link.
    clock.Advance(120000);
    PumpFor(100);
    EXPECT_TRUE(Vibrations().empty());
}

TEST_F(TimerPage, TheCountdownTextIsDrawnOnItsButton)
{
    // The width of the button's white text, on screen.
    auto textWidth = [&]() {
        Paint();
        RECT origin{};
        GetWindowRect(window, &origin);
        const RECT rc = PosOf(kCountdownButton);
        ScreenCapture shot;
        EXPECT_TRUE(shot.FromRect(RECT{origin.left + rc.left, origin.top + rc.top, origin.left + rc.right,
                                       origin.top + rc.bottom}));
        int first = -1;
        int last = -1;
        for (int x = 0; x < shot.Width(); ++x)
            for (int y = 0; y < shot.Height(); ++y)
                if ((shot.At(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                    if (first < 0) first = x;
                    last = x;
                }
        return first < 0 ? 0 : last - first;
    };
    const int start = textWidth();
    Type(L"TimerSet_CountDown_Value", L"1");
    Click(kCountdownButton);
    ASSERT_TRUE(ButtonShows(kCountdownButton, L"Stop 00:59"));
    const int running = textWidth();
    {
        Paint();
        ScreenCapture page;
        RECT origin{};
        GetWindowRect(window, &origin);
        ASSERT_TRUE(page.FromRect(origin));
        EXPECT_TRUE(SavePageScreenshot(page, L"timer_counting"));
    }
    EXPECT_GT(start, 0);
    EXPECT_GT(running, start + 20) << "the running text is longer than the start title";
    Click(kCountdownButton);
    ASSERT_TRUE(Idle());
}

TEST(TimerSound, TheAlarmShipsAsAWaveFileInTheResources)
{
    UnpackedResources resources;
    ASSERT_TRUE(resources.Ready());
    const std::string bytes = ReadBytes(resources.Folder().string("ImgRes\\Audio\\TimerSound.wav"));
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
    // PCM, one channel.
    EXPECT_EQ(1, bytes[20]);
    EXPECT_EQ(1, bytes[22]);
}

}  // namespace
