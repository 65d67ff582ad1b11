#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testing/FakeClock.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/notices/ToolTip_UI.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ThreadRuleCheck.h"

// Every test of this program breaks the UI thread rule only where it means to.
const bool kThreadRuleChecked = FailOnThreadRule();

namespace {

std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Ready());
        clock.Install();
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        tip = FreshToolTip();
    }

    void TearDown() override
    {
        ToolTip_Fun::DeleteInstance();
        ResetDisplayMonitors();
    }

    ToolTip_UI* Window() const { return tip->GetToolTipWindow(); }
    HWND Hwnd() const { return Window() ? Window()->GetHWND() : nullptr; }

    std::wstring LabelText() const
    {
        DuiLib::CControlUI* label = Window()->m_pm.FindControl(L"ToolTipText");
        return label ? std::wstring(label->GetText()) : L"<no label>";
    }

    RECT WindowRect() const
    {
        RECT rc{};
        GetWindowRect(Hwnd(), &rc);
        return rc;
    }

    bool Shown() const { return Hwnd() && IsWindowVisible(Hwnd()) && Window()->IsVisible(); }

    UnpackedResources resources;
    FakeClock clock;
    LogLines log;
    ToolTip_Fun* tip = nullptr;
};

void ExpectRect(const RECT& expected, const RECT& actual, const char* what)
{
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.right, actual.right) << what;
    EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

TEST_F(ToolTipTest, TopRightCornerOfTheLastDisplaySizedByTheDesktopWidth)
{
    struct Case {
        const char* name;
        std::vector<MonitorRect> monitors;
        RECT rect;
        int font;
    };
    const Case cases[] = {
        {"one 1920 monitor", {{0, 0, 1920, 1080}}, {1635, 0, 1920, 125}, 2},
        {"two 1920 monitors", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {3555, 0, 3840, 125}, 2},
        {"wide last display", {{0, 0, 1920, 1080}, {1920, -200, 2880, 1620}}, {4230, -200, 4800, 50}, 3},
        {"one wide monitor", {{0, 0, 2880, 1620}}, {2310, 0, 2880, 250}, 3},
        {"last display left and lower",
         {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}},
         {-285, 200, 0, 325},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayMonitors(c.monitors);
        tip = FreshToolTip();
        tip->Create(nullptr);
        ASSERT_NE(nullptr, Hwnd());
        EXPECT_FALSE(Shown()) << "created hidden";
        EXPECT_EQ(-1, Window()->GetMode());
        ExpectRect(c.rect, WindowRect(), "after Create");

        tip->SetToolTipMode(2);
        EXPECT_TRUE(Shown());
        ExpectRect(c.rect, WindowRect(), "shown");
        EXPECT_TRUE(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongPtrW(Hwnd(), GWL_STYLE) & WS_POPUP);
        EXPECT_NE(Hwnd(), GetForegroundWindow()) << "a notice does not take the focus";
        EXPECT_EQ(c.font, Window()->GetFontIndex());
        auto* label = static_cast<DuiLib::CLabelUI*>(Window()->m_pm.FindControl(L"ToolTipText"));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.font, label->GetFont());
        EXPECT_EQ(c.rect.right - c.rect.left, label->GetWidth()) << "the label fills the window";
        EXPECT_EQ(CLanguageConfig::GetString("funsel", "function_searchlight"), LabelText());
        EXPECT_EQ(2, tip->GetMode());
    }
}

TEST_F(ToolTipTest, StaysTwoSecondsAfterTheLastChange)
{
    tip->Create(nullptr);
    tip->SetToolTipMode(1);
    EXPECT_EQ(CLanguageConfig::GetString("funsel", "function_mouse"), LabelText());
    clock.Advance(1500);
    PumpFor(40);
    tip->SetToolTipMode(3);
    EXPECT_EQ(CLanguageConfig::GetString("funsel", "function_laser"), LabelText());

    // 3.5 s after the first change, exactly 2 s after the second: still there.
    clock.Advance(2000);
    PumpFor(80);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(3, Window()->GetMode());

    clock.Advance(1);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Hwnd()); }));
    EXPECT_FALSE(Window()->IsVisible());
    EXPECT_EQ(-1, Window()->GetMode());
    EXPECT_EQ(L"", LabelText());

    // Hidden, nothing more happens; the next change shows it again.
    clock.Advance(5000);
    PumpFor(40);
    EXPECT_FALSE(Shown());
    tip->SetToolTipMode(4);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(CLanguageConfig::GetString("funsel", "function_magnify"), LabelText());
}

// Hidden nearly all the time, the tip must not wake its thread: its 10 ms timer runs only while it shows.
TEST_F(ToolTipTest, ExpiryTimerRunsOnlyWhileShown)
{
    constexpr UINT_PTR kExpiry = 1;
    tip->Create(nullptr);
    auto ticking = [&] { return Window()->m_pm.IsTimerSet(kExpiry); };
    EXPECT_FALSE(ticking()) << "created hidden";
    tip->SetToolTipMode(2);
    EXPECT_TRUE(ticking());
    tip->Hide();
    EXPECT_FALSE(ticking());
    tip->SetToolTipColorMode(1);
    EXPECT_TRUE(ticking());
    clock.Advance(2001);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Hwnd()); }));
    EXPECT_FALSE(ticking()) << "expired";
}

TEST_F(ToolTipTest, ColourChangeUsesTheSameWindowAndCorner)
{
    tip->Create(nullptr);
    log.Take();
    tip->SetToolTipMode(2);
    const HWND hwnd = Hwnd();
    const RECT rect = WindowRect();
    tip->SetToolTipColorMode(3);
    EXPECT_EQ(hwnd, Hwnd());
    ExpectRect(rect, WindowRect(), "after the colour");
    EXPECT_TRUE(Shown());
    const std::wstring blue = CLanguageConfig::GetString("funset", "fun_set_color_blue");
    ASSERT_FALSE(blue.empty());
    EXPECT_EQ(blue, LabelText());
    EXPECT_EQ(3, Window()->GetMode());
    EXPECT_EQ(2, tip->GetMode()) << "only function changes set the controller's mode";

    // From hidden, a colour shows the window where it is.
    tip->Hide();
    EXPECT_FALSE(Shown());
    tip->SetToolTipColorMode(4);
    EXPECT_TRUE(Shown());
    ExpectRect(rect, WindowRect(), "colour from hidden");
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_color_colors"), LabelText());
    tip->SetToolTipColorMode(9);
    EXPECT_EQ(L"", LabelText()) << "no text for an unknown colour";

    const std::string function = Utf8(CLanguageConfig::GetString("funsel", "function_searchlight"));
    const std::vector<std::string> expected = {
        "SetToolTipMode begin mode:2",
        "ToolTip_UI::SetToolTipMode " + function + " Dialog",
        "ToolTip_UI::SetToolTipColorMode " + Utf8(blue) +
            "\xE6\x8F\x90\xE7\xA4\xBA\xE7\xAA\x97\xE5\x8F\xA3 mode:3",
        "ToolTip_UI::SetToolTipColorMode " +
            Utf8(CLanguageConfig::GetString("funset", "fun_set_color_colors")) +
            "\xE6\x8F\x90\xE7\xA4\xBA\xE7\xAA\x97\xE5\x8F\xA3 mode:4",
        "ToolTip_UI::SetToolTipColorMode \xE6\x8F\x90\xE7\xA4\xBA\xE7\xAA\x97\xE5\x8F\xA3 mode:9",
    };
    EXPECT_EQ(expected, log.Take());
}

TEST_F(ToolTipTest, MissingTextIsLookedUpAgainUntilFound)
{
    ASSERT_TRUE(WriteBytes(resources.LanguageFile(), "[funsel]\nfunction_mouse=Mouse one\n"));
    tip->Create(nullptr);
    tip->SetToolTipMode(3);
    EXPECT_TRUE(Shown()) << "shown even without a text";
    EXPECT_EQ(L"", LabelText());
    tip->SetToolTipMode(1);
    EXPECT_EQ(L"Mouse one", LabelText());

    ASSERT_TRUE(WriteBytes(resources.LanguageFile(), "[funsel]\nfunction_laser=Laser one\n"));
    tip->SetToolTipMode(3);
    EXPECT_EQ(L"Laser one", LabelText()) << "an empty text is looked up again";
    tip->SetToolTipMode(1);
    EXPECT_EQ(L"Mouse one", LabelText()) << "a found text stays cached";

    ASSERT_TRUE(WriteBytes(resources.LanguageFile(), "[funsel]\nfunction_laser=Laser two\n"));
    tip->SetToolTipMode(3);
    EXPECT_EQ(L"Laser one", LabelText());
}

TEST_F(ToolTipTest, CallsWithoutAWindowDoNothing)
{
    tip->SetToolTipMode(2);
    tip->SetToolTipColorMode(1);
    tip->Hide();
    EXPECT_EQ(nullptr, tip->GetToolTipWindow());
    EXPECT_EQ(-1, tip->GetMode());
    tip->Close();
    ToolTip_Fun::DeleteInstance();
    ToolTip_Fun::DeleteInstance();
    EXPECT_EQ(nullptr, ToolTip_Fun::GetInstance()) << "none after the delete";
    tip = FreshToolTip();
    EXPECT_EQ(nullptr, tip->GetToolTipWindow());
}

TEST_F(ToolTipTest, ChangesFromOtherThreadsRunOnTheWindowThread)
{
    tip->Create(nullptr);
    std::thread worker([&] {
        tip->SetToolTipMode(5);
        tip->SetToolTipColorMode(1);
    });
    // The worker waits for nobody: its changes wait for the window's thread.
    worker.join();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(-1, tip->GetMode());
    EXPECT_TRUE(PumpUntil([&] { return Window()->GetMode() == 1; }));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(5, tip->GetMode());
    EXPECT_EQ(1, Window()->GetMode());
    EXPECT_EQ(CLanguageConfig::GetString("funset", "fun_set_color_red"), LabelText());
}

TEST_F(ToolTipTest, DeletedFromAnotherThreadWhileChangesWait)
{
    tip->Create(nullptr);
    const HWND hwnd = Hwnd();
    std::thread worker([&] {
        tip->SetToolTipMode(2);
        ToolTip_Fun::DeleteInstance();
        // What comes after the close is dropped with the window.
        tip->SetToolTipColorMode(1);
    });
    worker.join();
    EXPECT_TRUE(IsWindow(hwnd)) << "the window goes on its own thread";
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    PumpFor(20);
    EXPECT_EQ(nullptr, ToolTip_Fun::GetInstance());
    tip = FreshToolTip();
    EXPECT_EQ(nullptr, tip->GetToolTipWindow());
}

TEST_F(ToolTipTest, CloseRemovesTheWindow)
{
    tip->Create(nullptr);
    tip->SetToolTipMode(2);
    const HWND hwnd = Hwnd();
    tip->Close();
    EXPECT_EQ(nullptr, tip->GetToolTipWindow());
    EXPECT_FALSE(IsWindow(hwnd));
    tip->SetToolTipMode(3);  // nothing left to show
    EXPECT_EQ(nullptr, tip->GetToolTipWindow());
}

}  // namespace
