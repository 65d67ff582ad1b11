// Each settings page on the 1920 x 1080 screen in two languages, kept as PNG beside the test program
// (page_screenshots\), and probed at points computed from the controls' places: a switched-off row is
// grey, a slider's fill ends where its value says, the chosen swatch is marked, the pen line is as
// thick as its width.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

constexpr DWORD kAccent = 0x00ABFA;
constexpr DWORD kTrack = 0x4A4B50;
constexpr DWORD kBackground = 0x1E1F24;
constexpr DWORD kRowOn = 0x2A2B30;
constexpr DWORD kRowOff = 0x222327;
constexpr DWORD kPenRed = 0xFF2020;

bool Near(DWORD a, DWORD b)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    }
    return true;
}

class PageScreenshots : public PagesTest {
protected:
    // The screen with the page, saved under the name; pixels are read from it by client point.
    void Shoot(const std::wstring& name)
    {
        Paint();
        ASSERT_TRUE(screen.FromRect(RECT{0, 0, 1920, 1080}));
        EXPECT_TRUE(SavePageScreenshot(screen, name));
        GetWindowRect(window, &origin);
    }
    DWORD At(int x, int y) const { return screen.At(origin.left + x, origin.top + y); }
    ::testing::AssertionResult Is(DWORD expected, int x, int y) const
    {
        const DWORD seen = At(x, y);
        if (Near(seen, expected)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << std::hex << seen << " not " << expected;
    }
    POINT Centre(const wchar_t* name)
    {
        const RECT rc = PosOf(name);
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    ScreenCapture screen;
    RECT origin{};
};

TEST_F(PageScreenshots, EveryPageInTwoLanguages)
{
    for (const auto& [language, tag] : {std::pair{2, L"english"}, std::pair{17, L"german"}}) {
        SCOPED_TRACE(language);
        OpenWindow(language);
        const std::wstring prefix = std::wstring(tag) + L"_";

        Click(L"Bnt_SelectFunction");
        Click(L"SelFun_Select2");
        Shoot(prefix + L"functions");
        const RECT off = PosOf(L"SelFun_bk2");
        const RECT on = PosOf(L"SelFun_bk3");
        EXPECT_TRUE(Is(kRowOff, off.left + 400, off.top + 4));
        EXPECT_TRUE(Is(kRowOn, on.left + 400, on.top + 4));
        Click(L"SelFun_Select2");

        Click(L"Bnt_SetFunction");
        Click(L"FunSet_Searchlight_Bnt");
        Shoot(prefix + L"spotlight");
        const RECT fill = PosOf(L"FunSet_alpha_ProgressBar2");
        const RECT track = PosOf(L"FunSet_alpha_ProgressBar1");
        ASSERT_LT(fill.right, track.right - 20) << "the default darkness leaves track to see";
        const int middle = (fill.top + fill.bottom) / 2;
        EXPECT_TRUE(Is(kAccent, fill.right - 10, middle));
        EXPECT_TRUE(Is(kTrack, fill.right + 10, middle));

        Click(L"FunSet_DigitalLaser_Bnt");
        Click(L"FunSet_laserPen_Green_Ratio");
        Shoot(prefix + L"laser");
        POINT chosen = Centre(L"FunSet_laserPen_Green_Ratio");
        POINT other = Centre(L"FunSet_laserPen_Red_Ratio");
        EXPECT_TRUE(Is(kAccent, chosen.x, chosen.y));
        EXPECT_TRUE(Is(kBackground, other.x, other.y));

        Click(L"FunSet_Zoom_Bnt");
        Shoot(prefix + L"magnifier");
        chosen = Centre(L"FunSet_ZoomMom2_Bnt");
        other = Centre(L"FunSet_ZoomMom3_Bnt");
        EXPECT_TRUE(Is(kAccent, chosen.x, chosen.y));
        EXPECT_TRUE(Is(kBackground, other.x, other.y));

        Click(L"FunSet_Postil_Bnt");
        Click(L"FunSet_Postil_Red_Ratio");
        SlideTo(L"FunSet_Postil_W_Slider", 10);
        Shoot(prefix + L"annotation");
        const RECT line = PosOf(L"FunSet_PostilLine");
        for (int y = line.top; y < line.top + 10; ++y) EXPECT_TRUE(Is(kPenRed, line.left + 100, y));
        EXPECT_FALSE(Near(At(line.left + 100, line.top + 10), kPenRed));
        EXPECT_FALSE(Near(At(line.left + 100, line.top - 1), kPenRed));
    }
}

TEST_F(PageScreenshots, DeviceSettingAndAdvancedPages)
{
    Click(L"Bnt_SetFunction");
    Click(L"FunSet_Set_Bnt");
    SlideTo(L"FunSet_Set_Slider", 40);
    Shoot(L"english_device_setting");
    const RECT track = PosOf(L"FunSet_Set_ProgressBar1");
    const int fillEnd = track.left + (track.right - track.left) * 40 / 80;
    const int middle = (track.top + track.bottom) / 2;
    EXPECT_TRUE(Is(kAccent, fillEnd - 12, middle));
    EXPECT_TRUE(Is(kTrack, fillEnd + 12, middle));
    const RECT reset = PosOf(L"FunSet_RecoverSysSet_Bnt");
    EXPECT_TRUE(Is(kAccent, reset.left + 20, reset.top)) << "the reset button's frame";

    // The host never shows this tab; uncovered here to reach the page.
    Control(L"FunSet_Advanced_Features_Bnt")->SetVisible(true);
    Click(L"FunSet_Advanced_Features_Bnt");
    Click(L"FunSet_Advanced_Features_Fun7_Radio");
    Shoot(L"english_advanced_features");
    const POINT chosen = Centre(L"FunSet_Advanced_Features_Fun7_Radio");
    const POINT other = Centre(L"FunSet_Advanced_Features_Fun6_Radio");
    EXPECT_TRUE(Is(kAccent, chosen.x, chosen.y));
    EXPECT_TRUE(Is(kBackground, other.x, other.y));
    // The blank-screen setting button's middle dot.
    const POINT more = Centre(L"FunSet_Advanced_Features_Fun2_Setting");
    EXPECT_TRUE(Is(kAccent, more.x, more.y));
    const RECT bar = PosOf(L"FunSet_Advanced_Features_Title_bk");
    EXPECT_TRUE(Is(kRowOn, bar.right - 10, bar.bottom - 4)) << "the title bar";
}

// A stored list with the first row off, which the page could not have written (that row has no switch):
// the row shows on, as the page would have stored it, and nothing is written back; the next switch stores
// the list as the page keeps it.
class FirstRowStoredOff : public PageScreenshots {
protected:
    std::string ConfigSections() const override
    {
        return "[FunSelect]\nNewVersion=1\nSelValue=123456\nIsUsed=000000\nMouse_SelValue=123456\n";
    }
};

TEST_F(FirstRowStoredOff, TheMouseRowShowsOnAndNothingIsWrittenBack)
{
    const std::string stored = ReadBytes(ConfigPath());
    ASSERT_EQ("000000", FileValue("FunSelect", "IsUsed"));
    Click(L"Bnt_SelectFunction");
    Shoot(L"english_functions_first_row_stored_off");
    const RECT first = PosOf(L"SelFun_bk1");
    const RECT second = PosOf(L"SelFun_bk2");
    EXPECT_TRUE(Is(kRowOn, first.left + 400, first.top + 4));
    EXPECT_TRUE(Is(kRowOff, second.left + 400, second.top + 4));
    EXPECT_EQ(L"", std::wstring(Control(L"SelFun_ToolTip1")->GetText().c_str()));
    EXPECT_NE(L"", std::wstring(Control(L"SelFun_ToolTip2")->GetText().c_str()));
    EXPECT_EQ(stored, ReadBytes(ConfigPath()));

    Click(L"SelFun_Select2");
    EXPECT_EQ("110000", FileValue("FunSelect", "IsUsed"));
}

}  // namespace
