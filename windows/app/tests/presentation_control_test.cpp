/*
 * Runs the slide-show, stay-on-top, hide and go-to-desktop actions against invented monitor
 * layouts and a fake clock, and reads the outcome from recorded key events and process-wide flags.
 * The slide-show cases create a real but unshown window, call OnPPT and compare the recorded keys
 * as text. Flags in the shared config outlive a test, so the tests set the ones they depend on and
 * clear them afterwards. Taking the recorded keys also empties the record, which lets the next
 * check see just the keys sent since.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testing/FakeClock.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/util/MonitorUtils.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// Several cases reuse a class name; registering it again fails, which does no harm because the
// first registration stays in force for the process.
void RegisterNamedClass(const wchar_t* name)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// A top-level window of another program's class, never shown.
class TestWindow {
public:
    TestWindow(const wchar_t* className, const wchar_t* title, RECT rect)
    {
        RegisterNamedClass(className);
        // A popup has no frame, so the window covers exactly the rectangle of the case, which is
        // what the comparison with a monitor depends on.
        m_window =
            CreateWindowExW(0, className, title, WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~TestWindow()
    {
        if (m_window) DestroyWindow(m_window);
    }
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// One word per event, "v" for down and "^" for up: Escape pressed and released gives "Escv Esc^ ".
// A key outside the three known ones becomes "?", so it still breaks the comparison.
std::string Keys(const std::vector<KMBKeyEvent>& events)
{
    std::string text;
    for (const KMBKeyEvent& e : events) {
        const char* name = e.vk == VK_ESCAPE  ? "Esc"
                           : e.vk == VK_SHIFT ? "Shift"
                           : e.vk == VK_F5    ? "F5"
                                              : "?";
        text += std::string(name) + (e.up ? "^ " : "v ");
    }
    return text;
}

const char kEscTwice[] = "Escv Esc^ Escv Esc^ ";
// Shift is released before F5, in both rounds.
const char kShiftF5Twice[] = "Shiftv F5v Shift^ F5^ Shiftv F5v Shift^ F5^ ";

class OnPPTTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.Install();
        CPresenterConfig::GetInstance()->SetPPTActionDone(false);
        CPresenterConfig::GetInstance()->SetHelpPageShown(false);
    }
    void TearDown() override
    {
        ResetDisplayMonitors();
        CPresenterConfig::GetInstance()->SetPPTActionDone(false);
    }
    FakeClock clock{FakeClock::Mode::AutoAdvance, 5000};
    InstalledSeams seams;
};

TEST_F(OnPPTTest, EscapeEndsAFullScreenShowAndShiftF5StartsOne)
{
    struct Case {
        const char* name;
        std::vector<MonitorRect> monitors;
        const wchar_t* className;
        const wchar_t* title;
        RECT rect;
        const char* keys;
    };
    // Monitors are given as left, top, width, height, but windows as left, top, right, bottom: the
    // second monitor {1920, 0, 1280, 1024} is filled by {1920, 0, 3200, 1024}. The maximised
    // window ends at 1040 of 1080, so it does not count as a running show.
    const Case cases[] = {
        {"full-screen show",
         {{0, 0, 1920, 1080}},
         L"screenClass",
         L"PowerPoint Slide Show - deck.pptx",
         {0, 0, 1920, 1080},
         kEscTwice},
        {"show on the second monitor of an extended desktop",
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
         L"screenClass",
         L"deck.pptx",
         {1920, 0, 3200, 1024},
         kEscTwice},
        {"maximised with the task bar visible",
         {{0, 0, 1920, 1080}},
         L"PPTFrameClass",
         L"deck.pptx - PowerPoint",
         {0, 0, 1920, 1040},
         kShiftF5Twice},
        {"extension in capitals",
         {{0, 0, 1920, 1080}},
         L"PPTFrameClass",
         L"DECK.PPTX",
         {0, 0, 1920, 1080},
         kEscTwice},
        {"WPS window",
         {{0, 0, 1920, 1080}},
         L"Qt5QWindowIcon",
         L"WPS PowerPoint",
         {0, 0, 1920, 1080},
         kEscTwice},
        {"another class with the same title",
         {{0, 0, 1920, 1080}},
         L"NotAPresentation",
         L"deck.pptx",
         {0, 0, 1920, 1080},
         kShiftF5Twice},
        {"no presentation window", {{0, 0, 1920, 1080}}, nullptr, nullptr, {}, kShiftF5Twice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayMonitors(c.monitors);
        // OnPPT sets this flag and then ignores further calls, so without the reset every case
        // after the first would record no keys.
        CPresenterConfig::GetInstance()->SetPPTActionDone(false);
        // Lives for one round of the loop, so the window is destroyed before the next case looks
        // for its own.
        std::unique_ptr<TestWindow> window;
        if (c.className) {
            window = std::make_unique<TestWindow>(c.className, c.title, c.rect);
            ASSERT_NE(nullptr, window->Get());
        }
        seams.keys.Take();
        EXPECT_EQ(0, OnPPT());
        EXPECT_EQ(c.keys, Keys(seams.keys.Take()));
        EXPECT_TRUE(CPresenterConfig::GetInstance()->IsPPTActionDone());

        // A second call within the same key press does nothing.
        EXPECT_EQ(0, OnPPT());
        EXPECT_TRUE(seams.keys.Take().empty());
    }
}

TEST_F(OnPPTTest, NothingWhileTheHelpPageIsShown)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}});
    CPresenterConfig::GetInstance()->SetHelpPageShown(true);
    OnPPT();
    CPresenterConfig::GetInstance()->SetHelpPageShown(false);
    EXPECT_TRUE(seams.keys.Take().empty());
    // The ignored call must not use up the key press: the flag stays clear.
    EXPECT_FALSE(CPresenterConfig::GetInstance()->IsPPTActionDone());
}

TEST_F(OnPPTTest, StampsTheLastActionTime)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}});
    clock.Advance(1234);
    const uint64_t before = clock.NowMs();
    OnPPT();
    // Not an exact match, since the clock may move on between the reading above and the stamp.
    EXPECT_GE(GetLastActionTime(), before);
}

TEST(DisplayOnTop, ActsAtMostOncePerSecond)
{
    FakeClock clock(FakeClock::Mode::Blocking, 100000);
    clock.Install();
    SetLastActionTime(0);
    SetDisplayOnTopFlag(0);
    DisplayOnTop();
    EXPECT_EQ(1, GetDisplayOnTopFlag());
    SetDisplayOnTopFlag(0);
    // At 999 ms the call is refused, at 1000 ms it acts. The refused call must not restart the
    // wait, or the one a millisecond later would be refused too.
    clock.Advance(999);
    DisplayOnTop();
    EXPECT_EQ(0, GetDisplayOnTopFlag());
    clock.Advance(1);
    DisplayOnTop();
    EXPECT_EQ(1, GetDisplayOnTopFlag());
    SetDisplayOnTopFlag(0);
}

TEST(HideMainWindow, RefusedWhileADialogIsOpen)
{
    CPresenterConfig::GetInstance()->SetDialogOpen(true);
    EXPECT_FALSE(HideMainWindow());
    CPresenterConfig::GetInstance()->SetDialogOpen(false);
    EXPECT_TRUE(HideMainWindow()) << "no main window counts as hidden";
}

}  // namespace

namespace {

TEST(GotoDesktop, SendsWindowsAndMDownThenUp)
{
    InstalledSeams seams;
    SetDisplayMonitors({{0, 0, 1920, 1080}});
    GotoDesktop();
    ResetDisplayMonitors();
    const std::vector<KMBKeyEvent> keys = seams.keys.Take();
    // Stops the test on a wrong count, because the loop indexes the four expected keys by the
    // number recorded.
    ASSERT_EQ(4u, keys.size());
    const WORD vks[] = {VK_LWIN, 'M', VK_LWIN, 'M'};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(vks[i], keys[i].vk);
        // Events 0 and 1 are the presses, 2 and 3 the releases.
        EXPECT_EQ(i >= 2, keys[i].up);
    }
}

}  // namespace
