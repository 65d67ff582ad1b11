// The custom key actions on the real settings model, with the clock, cursor, monitors, key sink and
// web-page opener faked; the key combination capture and the key names.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/KMBProtocol.h"
#include "testing/FakeClock.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/functions/CustomKeyActions.h"
#include "windows/app/functions/KeyNames.h"
#include "windows/app/functions/KeyboardHook.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/notices/ToolTip_UI.h"
#include "windows/app/program/ClikoraActions.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/ui/UIlib.h"

namespace {

std::string KeyName(WORD vk)
{
    switch (vk) {
        case VK_MEDIA_NEXT_TRACK:
            return "Next";
        case VK_MEDIA_PREV_TRACK:
            return "Prev";
        case VK_VOLUME_UP:
            return "VolUp";
        case VK_VOLUME_DOWN:
            return "VolDown";
        case VK_VOLUME_MUTE:
            return "Mute";
        case VK_MEDIA_PLAY_PAUSE:
            return "PlayPause";
        case VK_UP:
            return "Up";
        case VK_DOWN:
            return "Down";
        case VK_LWIN:
            return "LWin";
        case VK_SHIFT:
            return "Shift";
        case VK_LSHIFT:
            return "LShift";
        case VK_CONTROL:
            return "Ctrl";
        case VK_LCONTROL:
            return "LCtrl";
        case VK_F5:
            return "F5";
        default:
            break;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    return std::to_string(vk);
}

// "Next*v Next*^": name, * for the extended-key flag, v down, ^ up.
std::string Keys(const std::vector<KMBKeyEvent>& events)
{
    std::string text;
    for (const KMBKeyEvent& e : events) {
        if (!text.empty()) text += ' ';
        text += KeyName(e.vk) + (e.extended ? "*" : "") + (e.up ? "^" : "v");
    }
    return text;
}

std::vector<std::wstring> g_opened;
void RecordOpen(const wchar_t* url) { g_opened.emplace_back(url); }

// The settings model loaded from a fresh config.ini beside the test program, with the device kind the
// test sets; the clock moves only when told (sleeps included).
class CustomKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.Install();
        m_logLevel = GetLogLevel();
        SetLogLevel(KMB_LOG_DEBUG);
        DeleteFileA(ConfigPath().c_str());
        InitConfigDefaults();
        CPresenterConfig::SetServiceHook([this] { return [this] { return deviceKind.load(); }; });
        Config()->Load();
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        SetWebPageOpener(RecordOpen);
        g_opened.clear();
        ResetPress();
    }
    void TearDown() override
    {
        SetWebPageOpener(nullptr);
        SetKeyDirection(0);
        ResetDisplayMonitors();
        CPresenterConfig::SetServiceHook(nullptr);
        Config()->Load();
        ResetPress();
        DeleteFileA(ConfigPath().c_str());
        SetLogLevel(m_logLevel);
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    // What a key release and a long pause leave behind.
    static void ResetPress()
    {
        Config()->SetCustomActionDone(false);
        Config()->SetPPTActionDone(false);
        SetDisplayOnTopFlag(0);
        SetLastActionTime(0);
    }

    // One action for the variant, as the key state machine runs it.
    std::string Run(int action, int variant)
    {
        Config()->SetCustomKey(action, false, variant);
        seams.keys.Take();
        OnPressPageDownKey(variant);
        return Keys(seams.keys.Take());
    }

    FakeClock clock{FakeClock::Mode::AutoAdvance, 100000};
    InstalledSeams seams;
    std::atomic<int> deviceKind{0};

private:
    int m_logLevel = KMB_LOG_INFO;
};

TEST_F(CustomKeyTest, EveryActionCodeForThePresenterAndTheMouse)
{
    enum Extra { kNothing, kOnTop, kSlideShow };
    struct Case {
        int kind;
        int direction;
        int action;
        const char* keys;
        bool done;
        const char* log;
        const wchar_t* opened;
        Extra extra;
    };
    const char* const kShiftF5Twice = "Shiftv F5v Shift^ F5^ Shiftv F5v Shift^ F5^";
    const Case cases[] = {
        {0, 0, 0, "", false, "OnPressPageDownKey() Not Operation", nullptr, kNothing},
        // No blank-screen window exists here: nothing shows and nothing is marked.
        {0, 0, 1, "", false, "OnPressPageDownKey() KMB_CUSTOM_BLANK_SCREEN", nullptr, kNothing},
        {0, 0, 2, "Next*v Next*^", true, "OnPressPageDownKey() KMB_CUSTOM_VIDEO", nullptr, kNothing},
        {0, 0, 3, "VolUp*v VolUp*^", true, "OnPressPageDownKey() KMB_CUSTOM_AUDIO", nullptr, kNothing},
        {0, 0, 4, "Upv Up^", true, "OnPressPageDownKey() KMB_CUSTOM_SCROLL", nullptr, kNothing},
        {0, 0, 5, "LWinv Ev E^ LWin^", true, "OnPressPageDownKey() KMB_CUSTOM_OPEN_DISK", nullptr, kNothing},
        {0, 0, 6, "", true, "OnPressPageDownKey() KMB_CUSTOM_DIGITAL_COLOR", nullptr, kNothing},
        {0, 0, 7, "", true, "OnPressPageDownKey() KMB_CUSTOM_POSTIL_COLOR", nullptr, kNothing},
        {0, 0, 8, "", true, "OnPressPageDownKey() KMB_CUSTOM_WEB", L"http://example.com/presenter", kNothing},
        {0, 0, 9, "LCtrlv Cv C^ LCtrl^", true, "OnPressPageDownKey() KMB_CUSTOM_KEYBORD", nullptr, kNothing},
        {0, 0, 10, "", false, "OnPressPageDownKey() KMB_CUSTOM_DISPLAYONTOP", nullptr, kOnTop},
        {0, 0, 11, kShiftF5Twice, false, "OnPressPageDownKey() KMB_CUSTOM_PPT_FULLSCREEN", nullptr,
         kSlideShow},
        {0, 0, 12, "Mute*v Mute*^", false, "OnPressPageDownKey() KMB_CUSTOM_SOUND_OFF", nullptr, kNothing},
        {0, 0, 13, "PlayPause*v PlayPause*^", false, "OnPressPageDownKey() KMB_CUSTOM_VIDEO_PLAY_PAUSE",
         nullptr, kNothing},
        {0, 0, 14, "", false, nullptr, nullptr, kNothing},
        {0, 0, -1, "", false, nullptr, nullptr, kNothing},

        // The mouse kinds: media and volume follow the key direction and leave the done flag alone.
        {1, 1, 0, "", false, "OnPressPageDownKey() Not Operation", nullptr, kNothing},
        {1, 1, 2, "Next*v Next*^", false, "OnPressPageDownKey() KMB_CUSTOM_VIDEO", nullptr, kNothing},
        {1, 2, 2, "Prev*v Prev*^", false, "OnPressPageDownKey() KMB_CUSTOM_VIDEO", nullptr, kNothing},
        {1, 0, 2, "", false, "OnPressPageDownKey() KMB_CUSTOM_VIDEO", nullptr, kNothing},
        {1, 1, 3, "VolUp*v VolUp*^", false, "OnPressPageDownKey() KMB_CUSTOM_AUDIO", nullptr, kNothing},
        {1, 2, 3, "VolDown*v VolDown*^", false, "OnPressPageDownKey() KMB_CUSTOM_AUDIO", nullptr, kNothing},
        {1, 0, 3, "", false, "OnPressPageDownKey() KMB_CUSTOM_AUDIO", nullptr, kNothing},
        {1, 1, 4, "", false, "OnPressPageDownKey() KMB_CUSTOM_SCROLL", nullptr, kNothing},
        {1, 1, 5, "LWinv Ev E^ LWin^", true, "OnPressPageDownKey() KMB_CUSTOM_OPEN_DISK", nullptr, kNothing},
        {1, 1, 6, "", true, "OnPressPageDownKey() KMB_CUSTOM_DIGITAL_COLOR", nullptr, kNothing},
        {1, 1, 7, "", true, "OnPressPageDownKey() KMB_CUSTOM_POSTIL_COLOR", nullptr, kNothing},
        {1, 1, 8, "", true, "OnPressPageDownKey() KMB_CUSTOM_WEB", L"http://example.com/mouse", kNothing},
        {1, 1, 9, "Mv M^", true, "OnPressPageDownKey() KMB_CUSTOM_KEYBORD", nullptr, kNothing},
        {1, 1, 10, "", false, "OnPressPageDownKey() KMB_CUSTOM_DISPLAYONTOP", nullptr, kOnTop},
        {1, 1, 11, kShiftF5Twice, false, "OnPressPageDownKey() KMB_CUSTOM_PPT_FULLSCREEN", nullptr,
         kSlideShow},
        {1, 1, 12, "Mute*v Mute*^", false, "OnPressPageDownKey() KMB_CUSTOM_SOUND_OFF", nullptr, kNothing},
        {1, 1, 13, "PlayPause*v PlayPause*^", false, "OnPressPageDownKey() KMB_CUSTOM_VIDEO_PLAY_PAUSE",
         nullptr, kNothing},
    };
    Config()->SetWebUrl(L"example.com/presenter", false, 0);
    Config()->SetWebUrl(L"example.com/mouse", false, 1);
    Config()->SetKeybordValue1(VK_LCONTROL, false, 0);
    Config()->SetKeybordValue2('C', false, 0);
    Config()->SetKeybordValue1(-1, false, 1);
    Config()->SetKeybordValue2('M', false, 1);
    seams.cursor.SetPos(100, 100);
    LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "device kind " << c.kind << ", action " << c.action << ", direction " << c.direction);
        deviceKind = c.kind;
        SetKeyDirection(c.direction);
        ResetPress();
        g_opened.clear();
        log.Take();

        EXPECT_EQ(c.keys, Run(c.action, c.kind));
        EXPECT_EQ(c.done, Config()->IsCustomActionDone());
        const std::vector<std::string> lines = log.Take();
        if (c.log) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(c.log, lines.front());
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_EQ(c.opened ? std::vector<std::wstring>{c.opened} : std::vector<std::wstring>{}, g_opened);
        EXPECT_EQ(c.extra == kOnTop ? 1 : 0, GetDisplayOnTopFlag());
        EXPECT_EQ(c.extra == kSlideShow, Config()->IsPPTActionDone());
    }
}

TEST_F(CustomKeyTest, VideoVolumeAndScrollFollowTheCursorsDisplay)
{
    const std::vector<MonitorRect> one = {{0, 0, 1920, 1080}};
    const std::vector<MonitorRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    struct Case {
        const char* name;
        const std::vector<MonitorRect>* monitors;
        POINT cursor;
        int action;
        const char* keys;
    };
    const Case cases[] = {
        {"upper half", &one, {100, 539}, 2, "Next*v Next*^"},
        {"half the height counts as the lower half", &one, {100, 540}, 2, "Prev*v Prev*^"},
        {"volume, upper half", &one, {100, 539}, 3, "VolUp*v VolUp*^"},
        {"volume, lower half", &one, {100, 540}, 3, "VolDown*v VolDown*^"},
        {"scroll, upper half", &one, {100, 539}, 4, "Upv Up^"},
        {"scroll, lower half", &one, {100, 540}, 4, "Downv Down^"},
        {"second display: half of its own height", &two, {2000, 360}, 2, "Prev*v Prev*^"},
        {"first display's last column", &two, {1919, 360}, 2, "Next*v Next*^"},
        {"volume on the second display", &two, {1920, 360}, 3, "VolDown*v VolDown*^"},
        {"scroll always measures the first display", &two, {2000, 360}, 4, "Upv Up^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayMonitors(*c.monitors);
        seams.cursor.SetPos(c.cursor.x, c.cursor.y);
        ResetPress();
        EXPECT_EQ(c.keys, Run(c.action, 0));
    }
}

TEST_F(CustomKeyTest, VideoLogsTheCursorHeight)
{
    seams.cursor.SetPos(10, 700);
    LogLines log;
    Run(2, 0);
    EXPECT_EQ(
        (std::vector<std::string>{"OnPressPageDownKey() KMB_CUSTOM_VIDEO", "OnVideoControl 视频快退 700"}),
        log.Take());
    ResetPress();
    seams.cursor.SetPos(10, 20);
    Run(2, 0);
    EXPECT_EQ(
        (std::vector<std::string>{"OnPressPageDownKey() KMB_CUSTOM_VIDEO", "OnVideoControl 视频快进 20"}),
        log.Take());
}

// A held key calls the action on every report; the timed ones act again once their interval has
// passed, whatever the done flag says.
TEST_F(CustomKeyTest, TimedActionsRepeatAtTheirIntervals)
{
    struct Case {
        int kind;
        int action;
        uint64_t gapMs;
    };
    const Case cases[] = {{0, 2, 500}, {0, 3, 100}, {0, 4, 100}, {1, 2, 500}, {1, 3, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device kind " << c.kind << ", action " << c.action);
        deviceKind = c.kind;
        SetKeyDirection(1);
        ResetPress();
        EXPECT_FALSE(Run(c.action, c.kind).empty());
        clock.Advance(c.gapMs - 1);
        EXPECT_EQ("", Run(c.action, c.kind));
        clock.Advance(1);
        EXPECT_FALSE(Run(c.action, c.kind).empty());
    }
}

TEST_F(CustomKeyTest, TheFrontWindowActionHoldsBackTheTimedOnes)
{
    Run(10, 0);
    EXPECT_EQ(1, GetDisplayOnTopFlag());
    clock.Advance(499);
    EXPECT_EQ("", Run(2, 0)) << "one last-action time for all of them";
    clock.Advance(1);
    EXPECT_EQ("Next*v Next*^", Run(2, 0));
}

TEST_F(CustomKeyTest, OnceAPressActionsWaitForTheRelease)
{
    Config()->SetWebUrl(L"https://example.com", false, 0);
    Config()->SetKeybordValue1(-1, false, 0);
    Config()->SetKeybordValue2('A', false, 0);
    struct Case {
        int action;
        const char* keys;
        size_t opened;
    };
    const Case cases[] = {{5, "LWinv Ev E^ LWin^", 0}, {8, "", 1}, {9, "Av A^", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ResetPress();
        g_opened.clear();
        EXPECT_EQ(c.keys, Run(c.action, 0));
        clock.Advance(5000);
        EXPECT_EQ("", Run(c.action, 0));
        EXPECT_EQ(c.opened, g_opened.size());
    }
}

TEST_F(CustomKeyTest, NothingWhileThePresenterShowsTheHelpPage)
{
    Config()->SetHelpPageShown(true);
    LogLines log;
    EXPECT_EQ("", Run(3, 0));
    EXPECT_FALSE(Config()->IsCustomActionDone());
    EXPECT_TRUE(log.Take().empty());

    // The help page is the presenter's: with a mouse connected the flag does not hold.
    deviceKind = 1;
    SetKeyDirection(1);
    EXPECT_EQ("VolUp*v VolUp*^", Run(3, 1));
    Config()->SetHelpPageShown(false);
}

TEST_F(CustomKeyTest, ColourCyclingStaysInMemory)
{
    struct Case {
        int action;
        int from;
        std::vector<int> next;
    };
    const Case cases[] = {
        {6, 1, {2, 3, 1, 2}}, {6, 5, {1}}, {7, 1, {2, 3, 4, 1}}, {7, 5, {1}}, {7, 6, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " from " << c.from);
        if (c.action == 6) Config()->SetDigitalLaserColor(c.from, false);
        if (c.action == 7) Config()->SetLineColor(c.from, false);
        for (int expected : c.next) {
            ResetPress();
            Run(c.action, 0);
            Run(c.action, 0);  // the same press: once only
            EXPECT_EQ(expected, c.action == 6 ? Config()->GetDigitalLaserColor() : Config()->GetLineColor());
        }
    }
    EXPECT_EQ("<none>", RawConfigValue("FunSet_DigitalLaser", "DigitalLaserColor"));
    EXPECT_EQ("<none>", RawConfigValue("FunSet_Postil", "LineColor"));
}

// The new colour shows in the tool tip window, in the words of the language file.
TEST_F(CustomKeyTest, ColourShowsInTheToolTip)
{
    UnpackedResources resources;
    ASSERT_TRUE(resources.Ready());
    ToolTip_Fun* tip = FreshToolTip();
    tip->Create(nullptr);
    ASSERT_NE(nullptr, tip->GetToolTipWindow());
    auto label = [&] {
        DuiLib::CControlUI* control = tip->GetToolTipWindow()->m_pm.FindControl(L"ToolTipText");
        return control ? std::wstring(control->GetText()) : std::wstring(L"<no label>");
    };

    Config()->SetDigitalLaserColor(1, false);
    Run(6, 0);
    EXPECT_EQ(2, tip->GetToolTipWindow()->GetMode());
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_color_green"), label());

    ResetPress();
    Config()->SetLineColor(3, false);
    Run(7, 0);
    EXPECT_EQ(4, tip->GetToolTipWindow()->GetMode());
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_color_colors"), label());
    ToolTip_Fun::DeleteInstance();
}

TEST_F(CustomKeyTest, KeyCombinationSendsItsLowBytes)
{
    struct Case {
        int modifier;
        int key;
        const char* keys;
    };
    const Case cases[] = {
        {-1, 'A', "Av A^"},
        {VK_LSHIFT, VK_F5, "LShiftv F5v F5^ LShift^"},
        {VK_CONTROL, 0x100 + 'A', "Ctrlv Av A^ Ctrl^"},
        // A modifier captured alone, or nothing captured: no key to send.
        {VK_LCONTROL, -1, ""},
        {-1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifier << ", " << c.key);
        Config()->SetKeybordValue1(c.modifier, false, 0);
        Config()->SetKeybordValue2(c.key, false, 0);
        ResetPress();
        EXPECT_EQ(c.keys, Run(9, 0));
        EXPECT_TRUE(Config()->IsCustomActionDone());
    }
}

TEST(CustomWebUrl, OnlyWebAddressesAreOpened)
{
    struct Case {
        const wchar_t* stored;
        const wchar_t* opened;  // null: refused
    };
    const Case cases[] = {
        {L"example.com", L"http://example.com"},
        {L"  www.example.com/a?b=c  ", L"http://www.example.com/a?b=c"},
        {L"localhost:8080/slides", L"http://localhost:8080/slides"},
        {L"http://example.com", L"http://example.com"},
        {L"HTTPS://Example.com/Deck", L"HTTPS://Example.com/Deck"},
        // Holding "http" somewhere does not make an address a web address.
        {L"example.com/http-guide", L"http://example.com/http-guide"},
        {L"notepad.exe http", L"http://notepad.exe http"},
        {L"file:///C:/Windows/system32/calc.exe", nullptr},
        {L"C:\\Windows\\notepad.exe?http", nullptr},
        {L"javascript:alert('http')", nullptr},
        {L"ftp://example.com/http", nullptr},
        {L"mailto:http@example.com", nullptr},
        {L"ms-settings:", nullptr},
        {L"", nullptr},
        {L"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.stored));
        std::wstring url = L"<untouched>";
        EXPECT_EQ(c.opened != nullptr, MakeCustomWebUrl(c.stored, &url));
        EXPECT_EQ(c.opened ? c.opened : L"<untouched>", url);
    }
}

TEST_F(CustomKeyTest, RefusedWebAddressIsLoggedAndNotOpened)
{
    Config()->SetWebUrl(L"file:///C:/evil.exe?http", false, 0);
    LogLines log;
    Run(8, 0);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(Config()->IsCustomActionDone());
    EXPECT_EQ(
        (std::vector<std::string>{"OnPressPageDownKey() KMB_CUSTOM_WEB",
                                  "OnOpenCustomWebUrl refused, not a web address:file:///C:/evil.exe?http"}),
        log.Take());

    ResetPress();
    Config()->SetWebUrl(L"example.com", false, 0);
    Run(8, 0);
    EXPECT_EQ((std::vector<std::string>{"OnPressPageDownKey() KMB_CUSTOM_WEB",
                                        "OnOpenCustomWebUrl URL:http://example.com"}),
              log.Take());
}

// Page down held on the presenter: the key state machine calls the real action for every report that
// comes more than a second after the press, and the volume steps once per 100 ms.
TEST_F(CustomKeyTest, HeldPresenterKeyStepsTheVolumeEvery100Ms)
{
    clock.SetMode(FakeClock::Mode::Blocking);
    Config()->SetCustomKey(3, false, 0);
    Config()->SetDialogOpen(false);
    seams.cursor.SetPos(100, 100);
    ClikoraActions actions;
    SetAppActions(&actions);
    {
        ManagerRig rig;
        CPresenterService service;
        service.Bind(rig.mgr.get(), &rig.device);
        for (int t = 0; t <= 2000; t += 20) {
            service.DealWithPresenterKeyValue(2, 0, 0);
            clock.Advance(20);
        }
        service.DealWithPresenterKeyValue(0, 0, 0);
        // Reports at 1020, 1120, ... 1920 ms.
        const std::vector<KMBKeyEvent> events = seams.keys.Take();
        int steps = 0;
        for (const KMBKeyEvent& e : events) steps += e.vk == VK_VOLUME_UP && !e.up;
        EXPECT_EQ(10, steps);
        EXPECT_EQ(20u, events.size()) << Keys(events);
        EXPECT_FALSE(Config()->IsCustomActionDone()) << "the release clears it";
    }
    SetAppActions(&seams.actions);
}

TEST(KeyNames, Table)
{
    struct Case {
        int vk;
        const wchar_t* name;  // null: no name
    };
    const Case cases[] = {
        {112, L"F1"},
        {116, L"F5"},
        {124, L"F13"},
        {135, L"F24"},
        {65, L"A"},
        {90, L"Z"},
        {48, L"0"},
        {57, L"9"},
        {96, L"0"},
        {103, L"7"},
        {105, L"9"},
        {8, L"Brackspace"},
        {9, L"Tab"},
        {13, L"Enter"},
        {19, L"Pause Break"},
        {20, L"CapsLock"},
        {27, L"Esc"},
        {32, L"Space"},
        {33, L"PgUp"},
        {34, L"PgDn"},
        {35, L"End"},
        {36, L"Home"},
        {37, L"Left"},
        {38, L"Up"},
        {39, L"Right"},
        {40, L"Down"},
        {45, L"Insert"},
        {46, L"Delete"},
        {91, L"Win"},
        {92, L"Win"},
        {144, L"Num Lock"},
        {145, L"Scroll Lock"},
        {160, L"Shift"},
        {161, L"Shift"},
        {162, L"Control"},
        {163, L"Control"},
        {164, L"Alt"},
        {165, L"Alt"},
        {173, L"Volume Mute"},
        {174, L"Volume Down"},
        {175, L"Volume Up"},
        {106, nullptr},
        {111, nullptr},
        {136, nullptr},
        {16, nullptr},
        {17, nullptr},
        {18, nullptr},
        {64, nullptr},
        {91 + 2, nullptr},
        {0, nullptr},
        {-1, nullptr},
        {0x141, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        wchar_t buffer[kKeyNameSize] = L"unchanged";
        EXPECT_EQ(c.name != nullptr, GetKeyName(c.vk, buffer, kKeyNameSize));
        EXPECT_STREQ(c.name ? c.name : L"", buffer) << "an unknown key leaves nothing of the buffer's text";
    }
    wchar_t small[4] = L"xyz";
    EXPECT_TRUE(GetKeyName(VK_ESCAPE, small, 2));
    EXPECT_STREQ(L"E", small) << "cut to the buffer";
}

TEST(KeyCapture, DisplayTextsAndStoredPairs)
{
    struct Case {
        const char* name;
        std::vector<int> held;
        int vk;
        const wchar_t* text;
        int modifier;
        int key;
    };
    const Case cases[] = {
        {"key alone", {}, 'A', L"A", -1, 'A'},
        {"any key alone", {}, VK_ESCAPE, L"Esc", -1, VK_ESCAPE},
        {"a key without a name", {}, 106, L"", -1, 106},
        {"Ctrl alone", {VK_CONTROL, VK_LCONTROL}, VK_LCONTROL, L"Control", VK_LCONTROL, -1},
        {"Ctrl + F5", {VK_CONTROL, VK_RCONTROL}, VK_F5, L"Ctrl + F5", VK_LCONTROL, VK_F5},
        // Shown and stored alike: Shift outranks Ctrl.
        {"Ctrl, Shift and F5",
         {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT},
         VK_F5,
         L"Shift + F5",
         VK_LSHIFT,
         VK_F5},
        {"Alt + K", {VK_MENU, VK_LMENU}, 'K', L"Alt + K", VK_LMENU, 'K'},
        {"right Windows key + D", {VK_RWIN}, 'D', L"Win + D", VK_LWIN, 'D'},
        {"Ctrl outranks Windows", {VK_CONTROL, VK_LCONTROL, VK_LWIN}, 'C', L"Ctrl + C", VK_LCONTROL, 'C'},
        {"everything held: Alt",
         {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_RSHIFT, VK_MENU, VK_RMENU, VK_LWIN},
         'X',
         L"Alt + X",
         VK_LMENU,
         'X'},
        {"Shift + keypad 7", {VK_SHIFT, VK_RSHIFT}, VK_NUMPAD7, L"Shift + 7", VK_LSHIFT, VK_NUMPAD7},
        {"Shift + digit", {VK_SHIFT, VK_LSHIFT}, '5', L"Shift + 5", VK_LSHIFT, '5'},
        {"Shift + F24", {VK_SHIFT, VK_LSHIFT}, VK_F24, L"Shift + F24", VK_LSHIFT, VK_F24},
        {"Shift + an arrow keeps Shift alone", {VK_SHIFT, VK_LSHIFT}, VK_LEFT, L"Left", VK_LSHIFT, -1},
        {"only the generic Ctrl state", {VK_CONTROL}, 'V', L"Ctrl + V", VK_CONTROL, 'V'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyCombination combination = CaptureKeyCombination(c.vk, [&](int vk) {
            for (int held : c.held) {
                if (held == vk) return true;
            }
            return false;
        });
        EXPECT_EQ(c.text, combination.text);
        EXPECT_EQ(c.modifier, combination.modifier);
        EXPECT_EQ(c.key, combination.key);
    }
}

TEST(KeyCapture, LogsEachModifierFound)
{
    LogLines log;
    CaptureKeyCombination(VK_F5,
                          [](int vk) { return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RSHIFT; });
    EXPECT_EQ((std::vector<std::string>{"GetAsyncKeyState VK_CONTROL",
                                        "GetAsyncKeyState VK_LCONTROL || VK_RCONTROL",
                                        "GetAsyncKeyState VK_LSHIFT || VK_RSHIFT"}),
              log.Take());
}

// The hook's callback on its own (no library): which key-downs capture, and what is logged.
class KeyboardProcTest : public CustomKeyTest {
protected:
    void SetUp() override
    {
        CustomKeyTest::SetUp();
        main = std::make_unique<PlainWindow>(L"CustomKeyMainWindow", DefWindowProcW, nullptr, 0, WS_POPUP,
                                             RECT{0, 0, 50, 50});
        ASSERT_NE(nullptr, main->Get());
        SetMainWindowHandle(main->Get());
        SetCustomKeyCaptureLabel(&label);
    }
    void TearDown() override
    {
        SetCustomKeyCaptureLabel(nullptr);
        SetMainWindowHandle(nullptr);
        main.reset();
        Config()->SetKeyCapturing(false);
        Config()->SetCustomKeyVariant(0);
        CustomKeyTest::TearDown();
    }

    static int KeyDown(WPARAM message, DWORD vk)
    {
        KBDLLHOOKSTRUCT record{};
        record.vkCode = vk;
        return KeyboardProc(HC_ACTION, message, reinterpret_cast<LPARAM>(&record));
    }

    std::unique_ptr<PlainWindow> main;
    DuiLib::CLabelUI label;
};

TEST_F(KeyboardProcTest, CapturesOnlyWhileTheAdvancedPageAsks)
{
    struct Case {
        const char* name;
        bool shown;
        bool capturing;
        int variant;
        int action;
        WPARAM message;
        bool captured;
    };
    const Case cases[] = {
        {"presenter", true, true, 0, 9, WM_KEYDOWN, true},
        {"mouse", true, true, 1, 9, WM_KEYDOWN, true},
        {"system key", true, true, 0, 9, WM_SYSKEYDOWN, true},
        {"key up", true, true, 0, 9, WM_KEYUP, false},
        {"main window hidden", false, true, 0, 9, WM_KEYDOWN, false},
        {"capture field without the focus", true, false, 0, 9, WM_KEYDOWN, false},
        {"another action chosen", true, true, 0, 8, WM_KEYDOWN, false},
    };
    LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWindow(main->Get(), c.shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        Config()->SetKeyCapturing(c.capturing);
        Config()->SetCustomKeyVariant(c.variant);
        Config()->SetCustomKey(c.action, false, c.variant);
        Config()->SetCustomKey(9, false, 1 - c.variant);
        for (int variant : {0, 1}) {
            Config()->SetKeybordValue1(-7, false, variant);
            Config()->SetKeybordValue2(-7, false, variant);
        }
        label.SetText(L"");
        log.Take();

        EXPECT_EQ(1, KeyDown(c.message, 'Q'));
        EXPECT_EQ(c.captured ? 'Q' : -7, Config()->GetKeybordValue2(c.variant));
        EXPECT_EQ(c.captured ? -1 : -7, Config()->GetKeybordValue1(c.variant));
        EXPECT_EQ(-7, Config()->GetKeybordValue2(1 - c.variant)) << "the other variant keeps its pair";
        EXPECT_EQ(c.captured ? L"Q" : L"", std::wstring(label.GetText()));
        const std::vector<std::string> expected =
            c.captured ? std::vector<std::string>{"KeyboardProc WM_KEYDOWN :81", "CustomKeyBoard :Q"}
                       : std::vector<std::string>{};
        EXPECT_EQ(expected, log.Take()) << "keys are logged only while captured";
    }
    EXPECT_EQ("-1", RawConfigValue("CustomKey", "keybordValue1ForMouse"));
    EXPECT_EQ("81", RawConfigValue("CustomKey", "keybordValue2ForMouse"));
    EXPECT_EQ("81", RawConfigValue("CustomKey", "keybordValue2")) << "written through";
}

TEST_F(KeyboardProcTest, NegativeCodeIsPassedOver)
{
    ShowWindow(main->Get(), SW_SHOWNOACTIVATE);
    Config()->SetKeyCapturing(true);
    Config()->SetCustomKey(9, false, 0);
    Config()->SetKeybordValue2(-7, false, 0);
    KBDLLHOOKSTRUCT record{};
    record.vkCode = 'Q';
    EXPECT_EQ(1, KeyboardProc(-1, WM_KEYDOWN, reinterpret_cast<LPARAM>(&record)));
    EXPECT_EQ(-7, Config()->GetKeybordValue2(0));
}

}  // namespace
