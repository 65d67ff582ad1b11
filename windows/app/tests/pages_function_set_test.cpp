// The function settings' sub-pages in the real main window, driven with mouse messages: what each
// slider, switch and swatch writes to config.ini and hands the running functions, and what the page
// shows for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "windows/app/functions/CFunctionSet_FloatingLayer_UI.h"
#include "windows/app/functions/FloatingLayer.h"
#include "windows/app/pages/CFunctionSetPageUI.h"
#include "windows/app/pages/CMainPages.h"
#include "windows/app/pages/CZoomPageUI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/LayeredAttributes.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/ui/CRenderEngine.h"
#include "windows/ui/UIGdiplus.h"
#include "windows/ui/tests/MessagePump.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

float FileFloat(const char* section, const char* key)
{
    return std::strtof(FileValue(section, key).c_str(), nullptr);
}

std::wstring ToolTipOf(DuiLib::CControlUI* control) { return control->GetToolTip().c_str(); }

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

class SubPages : public PagesTest {
protected:
    void Open(const wchar_t* tab)
    {
        Click(L"Bnt_SetFunction");
        Click(tab);
    }
};

TEST_F(SubPages, SpotlightSlidersStoreTheirSettingsAndShowThemInTheToolTips)
{
    Open(L"FunSet_Searchlight_Bnt");
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    SlideTo(L"FunSet_W_Slider", 100);
    EXPECT_FLOAT_EQ(0.5f, config->GetSearchlightBorderRound());
    EXPECT_FLOAT_EQ(0.5f, FileFloat("FunSet_Searchlight", "BorderRound"));
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_W_Slider")), L"0.50"));
    SlideTo(L"FunSet_W_Slider", 0);
    EXPECT_FLOAT_EQ(0.0f, FileFloat("FunSet_Searchlight", "BorderRound"));

    SlideTo(L"FunSet_H_Slider", 30);
    EXPECT_FLOAT_EQ(0.3f, config->GetSearchlightAspectRatio());
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_H_Slider")), L"1 : 0.30"));
    SlideTo(L"FunSet_H_Slider", 100);
    EXPECT_FLOAT_EQ(1.0f, FileFloat("FunSet_Searchlight", "AspectRatio"));

    SlideTo(L"FunSet_alpha_Slider", 20);
    EXPECT_EQ(51, config->GetSearchlightAlpha());
    EXPECT_EQ("51", FileValue("FunSet_Searchlight", "AlphaVal"));
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_alpha_Slider")), L" 1%"));
    SlideTo(L"FunSet_alpha_Slider", 100);
    EXPECT_EQ("255", FileValue("FunSet_Searchlight", "AlphaVal"));
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_alpha_Slider")), L"100%"));

    // The fill ends where the value says: the whole track at 100.
    const RECT track = PosOf(L"FunSet_alpha_ProgressBar1");
    EXPECT_EQ(track.right, PosOf(L"FunSet_alpha_ProgressBar2").right);
}

// The demonstration layer over the page shows what the sliders set: its darkness, and the page's
// picture through a hole of the chosen shape.
TEST_F(SubPages, SpotlightPreviewFollowsTheSliders)
{
    CreateFloatingLayer(window);
    Open(L"FunSet_Searchlight_Bnt");
    ASSERT_TRUE(HasFloatingLayer());
    const HWND layer = GetFloatingLayer()->GetHWND();
    SlideTo(L"FunSet_alpha_Slider", 20);
    EXPECT_EQ(51, LayeredOf(layer).alpha);
    SlideTo(L"FunSet_alpha_Slider", 100);
    EXPECT_EQ(255, LayeredOf(layer).alpha);
    SlideTo(L"FunSet_H_Slider", 100);
    SlideTo(L"FunSet_W_Slider", 0);
    const RECT hole = GetFloatingLayer()->m_pm.FindControl(L"tanzhaodeng")->GetPos();
    EXPECT_EQ(180, hole.bottom - hole.top) << "ratio 1";

    Paint();
    RECT rc{};
    GetWindowRect(layer, &rc);
    ScreenCapture screen;
    ASSERT_TRUE(screen.FromRect(rc));
    // Outside the hole the layer's black; inside, the page's demonstration picture under it.
    EXPECT_EQ(0u, screen.At(20, 20));
    EXPECT_EQ(0xF4F6F9u, screen.At((hole.left + hole.right) / 2 - 3, (hole.top + hole.bottom) / 2));
    CloseFloatingLayer();
}

TEST_F(SubPages, SpotlightSwitchesToggleTheCentreMarkAndTheKeepSetting)
{
    Open(L"FunSet_Searchlight_Bnt");
    EXPECT_FALSE(Control(L"FunSet_Mouse_Center")->IsVisible());
    Click(L"FunSet_ShowMouse_Bnt");
    EXPECT_TRUE(Control(L"FunSet_Mouse_Center")->IsVisible());
    EXPECT_EQ("1", FileValue("FunSet_Searchlight", "ShowMouse"));
    EXPECT_TRUE(CPresenterConfig::GetInstance()->GetSearchlightShowMouse());
    Click(L"FunSet_SaveStatu_Bnt");
    EXPECT_EQ("1", FileValue("FunSet_Searchlight", "SaveStatu"));
    EXPECT_TRUE(
        Contains(static_cast<DuiLib::CButtonUI*>(Control(L"FunSet_SaveStatu_Bnt"))->GetNormalImage().c_str(),
                 L"on.png"));
    Click(L"FunSet_ShowMouse_Bnt");
    EXPECT_FALSE(Control(L"FunSet_Mouse_Center")->IsVisible());
    EXPECT_EQ("0", FileValue("FunSet_Searchlight", "ShowMouse"));
}

// A hand-edited config.ini with values no slider offers.
class OutOfRange : public SubPages {
protected:
    std::string ConfigSections() const override
    {
        return "[FunSet_Searchlight]\nBorderRound=7.5\nAlphaVal=-40\n[FunSet_Zoom]\nAspectRatio=9.0\n"
               "[FunSet_Postil]\nLineSize=1000\n[FunSet_DigitalLaser]\nDigitalLaserColor=4\n";
    }
};

TEST_F(OutOfRange, PagesShowValuesWithinTheirSliders)
{
    Open(L"FunSet_Searchlight_Bnt");
    EXPECT_EQ(PosOf(L"FunSet_W_ProgressBar1").right, PosOf(L"FunSet_W_ProgressBar2").right);
    EXPECT_EQ(PosOf(L"FunSet_alpha_ProgressBar1").left, PosOf(L"FunSet_alpha_ProgressBar2").right - 0)
        << "at 20 of 20-100";
    Click(L"FunSet_Zoom_Bnt");
    const RECT zoom = PosOf(L"FunSet_ZoomWnd");
    EXPECT_EQ(180, zoom.bottom - zoom.top) << "the ratio is at most 1";
    Click(L"FunSet_Postil_Bnt");
    const RECT line = PosOf(L"FunSet_PostilLine");
    EXPECT_EQ(10, line.bottom - line.top);
    Click(L"FunSet_DigitalLaser_Bnt");
    for (const wchar_t* swatch :
         {L"FunSet_laserPen_Red_Ratio", L"FunSet_laserPen_Green_Ratio", L"FunSet_laserPen_Blue_Ratio"}) {
        EXPECT_TRUE(Contains(static_cast<DuiLib::CButtonUI*>(Control(swatch))->GetNormalImage().c_str(),
                             L"SelectNot"))
            << "colour 4 marks nothing";
    }
    Click(L"FunSet_laserPen_Blue_Ratio");
    EXPECT_EQ("3", FileValue("FunSet_DigitalLaser", "DigitalLaserColor"));
}

TEST_F(SubPages, LaserColoursWriteTheirValueAndSwapThePreview)
{
    Open(L"FunSet_DigitalLaser_Bnt");
    struct Case {
        const wchar_t* swatch;
        const char* value;
        const wchar_t* picture;
    };
    const Case cases[] = {{L"FunSet_laserPen_Green_Ratio", "2", L"DigitalLaser_Green.png"},
                          {L"FunSet_laserPen_Blue_Ratio", "3", L"DigitalLaser_Blue.png"},
                          {L"FunSet_laserPen_Red_Ratio", "1", L"DigitalLaser_Red.png"}};
    for (const Case& c : cases) {
        Click(c.swatch);
        EXPECT_EQ(c.value, FileValue("FunSet_DigitalLaser", "DigitalLaserColor"));
        EXPECT_EQ(std::atoi(c.value), CPresenterConfig::GetInstance()->GetDigitalLaserColor());
        EXPECT_TRUE(Contains(Control(L"FunSet_Mouse_Center")->GetBkImage().c_str(), c.picture));
        EXPECT_TRUE(Contains(static_cast<DuiLib::CButtonUI*>(Control(c.swatch))->GetNormalImage().c_str(),
                             L"Select.png"));
    }
    Click(L"FunSet_laserPen_SaveStatu_Bnt");
    EXPECT_EQ("1", FileValue("FunSet_DigitalLaser", "SaveStatu"));
}

TEST_F(SubPages, AnnotationWidthAndColourReachTheFileAndThePreviewLine)
{
    Open(L"FunSet_Postil_Bnt");
    SlideTo(L"FunSet_Postil_W_Slider", 10);
    EXPECT_EQ(10, CPresenterConfig::GetInstance()->GetLineSize());
    EXPECT_EQ(10, std::atoi(FileValue("FunSet_Postil", "LineSize").c_str()));
    RECT line = PosOf(L"FunSet_PostilLine");
    EXPECT_EQ(10, line.bottom - line.top);
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_Postil_W_Slider")), L"10"));
    SlideTo(L"FunSet_Postil_W_Slider", 4);
    line = PosOf(L"FunSet_PostilLine");
    EXPECT_EQ(4, line.bottom - line.top);

    struct Case {
        const wchar_t* swatch;
        int colour;
        const wchar_t* picture;
    };
    const Case cases[] = {{L"FunSet_Postil_Red_Ratio", 1, L"PostilLine_Red.png"},
                          {L"FunSet_Postil_Green_Ratio", 2, L"PostilLine_Green.png"},
                          {L"FunSet_Postil_Blue_Ratio", 3, L"PostilLine_Blue.png"},
                          {L"FunSet_Postil_Colours_Ratio", 4, L"PostilLine.png"}};
    for (const Case& c : cases) {
        Click(c.swatch);
        EXPECT_EQ(std::to_string(c.colour), FileValue("FunSet_Postil", "LineColor"));
        EXPECT_TRUE(Contains(Control(L"FunSet_PostilLine")->GetBkImage().c_str(), c.picture));
    }
}

// The previews of the spotlight and the magnifier are a window of their own over the main window. A
// click of the real mouse activates the main window; the preview must stay above it, on screen, and
// after each sub-tab switch.
class PreviewAboveTheWindow : public SubPages {
protected:
    std::string ConfigSections() const override
    {
        // Fully dark outside the hole: where the preview lies on the screen is black.
        return "[FunSet_Searchlight]\nAlphaVal=255\n[FunSet_Zoom]\nAlphaVal=255\n";
    }

    // Mouse down and up through the system's input queue at the control's centre, as a person clicks.
    void RealClick(const wchar_t* name)
    {
        const RECT rc = PosOf(name);
        POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ClientToScreen(window, &at);
        ASSERT_TRUE(SetCursorPos(at.x, at.y));
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ASSERT_EQ(2u, SendInput(2, inputs, sizeof(INPUT)));
    }

    // The preview window comes before the main window in the order of the top-level windows.
    bool PreviewOrderedAbove()
    {
        const HWND layer = GetFloatingLayer()->GetHWND();
        for (HWND w = GetWindow(layer, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == window) return true;
        }
        return false;
    }

    // What the screen shows in the preview's corner, outside its hole: black when it lies on top.
    ::testing::AssertionResult PreviewOnScreen()
    {
        Paint();
        RECT rc{};
        GetWindowRect(GetFloatingLayer()->GetHWND(), &rc);
        if (rc.right - rc.left < 100) return ::testing::AssertionFailure() << "the preview is collapsed";
        ScreenCapture screen;
        if (!screen.FromRect(rc)) return ::testing::AssertionFailure() << "no capture";
        const DWORD corner = screen.At(20, 20);
        if (corner != 0) return ::testing::AssertionFailure() << "the screen shows " << std::hex << corner;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PreviewAboveTheWindow, StaysAboveAfterRealClicksAndSubTabSwitches)
{
    CreateFloatingLayer(window);
    Open(L"FunSet_Searchlight_Bnt");
    ASSERT_TRUE(HasFloatingLayer());
    ASSERT_TRUE(PreviewOnScreen());
    CFunctionSetPageUI* host = Pages()->GetFunctionSetPage();
    struct Step {
        const wchar_t* tab;
        int subPage;
    };
    for (const Step& step : {Step{L"FunSet_Zoom_Bnt", CFunctionSetPageUI::kMagnifier},
                             Step{L"FunSet_Searchlight_Bnt", CFunctionSetPageUI::kSpotlight},
                             Step{L"FunSet_Zoom_Bnt", CFunctionSetPageUI::kMagnifier}}) {
        RealClick(step.tab);
        ASSERT_TRUE(PumpUntil([&] { return host->GetCurrentPage() == step.subPage; })) << "the click came";
        Settle();
        EXPECT_TRUE(PreviewOrderedAbove());
        EXPECT_TRUE(PreviewOnScreen()) << "after a click on sub-page " << step.subPage;
    }
    // A click on the page itself, not a tab: activation alone.
    RealClick(L"FunSet_Zoom_ShowMouse_Text");
    Settle();
    EXPECT_TRUE(PreviewOrderedAbove());
    EXPECT_TRUE(PreviewOnScreen()) << "after a click on the page";
    CloseFloatingLayer();
}

// The pixel of a picture file, 0x00RRGGBB.
DWORD PixelOf(const std::wstring& path, int x, int y)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(DuiLib::CRenderEngine::LoadBitmapFile(path.c_str()));
    if (!bitmap) return 0xFFFFFFFF;
    Gdiplus::Color colour;
    bitmap->GetPixel(x, y, &colour);
    return colour.GetValue() & 0xFFFFFF;
}

bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    }
    return true;
}

TEST_F(SubPages, MagnifierPreviewIsTheEnlargedPartUnderIt)
{
    Open(L"FunSet_Zoom_Bnt");
    auto* page =
        static_cast<CZoomPageUI*>(Pages()->GetFunctionSetPage()->GetSubPage(CFunctionSetPageUI::kMagnifier));
    ASSERT_NE(page, nullptr);
    // Default ratio 0.5: 180 x 90 at factor 2, cut from 90 x 45 at (252, 42) of the picture.
    const RECT z = PosOf(L"FunSet_ZoomWnd");
    ASSERT_EQ(180, z.right - z.left);
    ASSERT_EQ(90, z.bottom - z.top);
    const int builds = page->GetPreviewBuilds();
    const std::wstring folder = DuiLib::CPaintManagerUI::GetResourceFolder().c_str();
    const std::wstring preview = folder + CZoomPageUI::PreviewFile(90, 2.0f);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(preview.c_str()));
    EXPECT_TRUE(Contains(Control(L"FunSet_ZoomWnd")->GetBkImage().c_str(), L"SubZoom_90_2.00.png"));
    const std::wstring source = folder + L"bkimage\\Zoom.bmp";
    const POINT probes[] = {{10, 10}, {90, 45}, {170, 80}, {40, 70}, {130, 20}};
    for (POINT p : probes) {
        const DWORD expected = PixelOf(source, 252 + p.x / 2, 42 + p.y / 2);
        EXPECT_TRUE(Near(expected, PixelOf(preview, p.x, p.y), 60))
            << p.x << "," << p.y << " " << std::hex << expected << " " << PixelOf(preview, p.x, p.y);
    }

    Click(L"FunSet_ZoomMom2_Bnt");
    EXPECT_EQ(builds, page->GetPreviewBuilds()) << "the factor shown already";
    Click(L"FunSet_ZoomMom1_Bnt");
    EXPECT_EQ(builds + 1, page->GetPreviewBuilds());
    EXPECT_FLOAT_EQ(1.5f, FileFloat("FunSet_Zoom", "ZoomMom"));
    EXPECT_FLOAT_EQ(1.5f, CPresenterConfig::GetInstance()->GetZoomMom());
    EXPECT_TRUE(Contains(Control(L"FunSet_ZoomWnd")->GetBkImage().c_str(), L"SubZoom_90_1.50.png"));
    EXPECT_TRUE(
        Contains(static_cast<DuiLib::CButtonUI*>(Control(L"FunSet_ZoomMom1_Bnt"))->GetNormalImage().c_str(),
                 L"Select.png"));
}

TEST_F(SubPages, MagnifierSlidersShapeThePreview)
{
    Open(L"FunSet_Zoom_Bnt");
    SlideTo(L"FunSet_Zoom_H_Slider", 100);
    RECT z = PosOf(L"FunSet_ZoomWnd");
    EXPECT_EQ(180, z.bottom - z.top);
    SlideTo(L"FunSet_Zoom_H_Slider", 50);
    z = PosOf(L"FunSet_ZoomWnd");
    EXPECT_EQ(90, z.bottom - z.top);
    EXPECT_FLOAT_EQ(0.5f, FileFloat("FunSet_Zoom", "AspectRatio"));
    SlideTo(L"FunSet_Zoom_W_Slider", 50);
    EXPECT_FLOAT_EQ(0.25f, CPresenterConfig::GetInstance()->GetZoomBorderRound());
    const SIZE round = Control(L"FunSet_ZoomWnd")->GetBorderRound();
    EXPECT_EQ(45, round.cx);
    EXPECT_EQ(22, round.cy);
    SlideTo(L"FunSet_Zoom_alpha_Slider", 0);
    EXPECT_EQ("0", FileValue("FunSet_Zoom", "AlphaVal"));
    EXPECT_TRUE(Contains(ToolTipOf(Control(L"FunSet_Zoom_alpha_Slider")), L" 1%"));
    Click(L"FunSet_Zoom_ShowMouse_Bnt");
    EXPECT_EQ("1", FileValue("FunSet_Zoom", "ShowMouse"));
    EXPECT_TRUE(Control(L"FunSet_Mouse_Center")->IsVisible());
}

TEST_F(SubPages, MagnifierPreviewIsBuiltAfreshForANewHeightAndFactor)
{
    Open(L"FunSet_Zoom_Bnt");
    auto* page =
        static_cast<CZoomPageUI*>(Pages()->GetFunctionSetPage()->GetSubPage(CFunctionSetPageUI::kMagnifier));
    SlideTo(L"FunSet_Zoom_H_Slider", 100);
    // Showing the page again builds the preview for the new shape: 180 high at 2x.
    Click(L"FunSet_Postil_Bnt");
    Click(L"FunSet_Zoom_Bnt");
    EXPECT_TRUE(Contains(Control(L"FunSet_ZoomWnd")->GetBkImage().c_str(), L"SubZoom_180_2.00.png"));
    const int builds = page->GetPreviewBuilds();
    // 135 high at 1.5x cuts as many rows (90) as 180 at 2x, yet shows another picture.
    SlideTo(L"FunSet_Zoom_H_Slider", 75);
    Click(L"FunSet_ZoomMom1_Bnt");
    EXPECT_EQ(builds + 1, page->GetPreviewBuilds());
    EXPECT_TRUE(Contains(Control(L"FunSet_ZoomWnd")->GetBkImage().c_str(), L"SubZoom_135_1.50.png"));
    const std::wstring folder = DuiLib::CPaintManagerUI::GetResourceFolder().c_str();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW((folder + CZoomPageUI::PreviewFile(135, 1.5f)).c_str()));
}

// The preview's source is read as 32-bit rows by the scaler, so its bitmap must hold 32 bits a pixel
// on any display; a display-compatible bitmap would have the display's depth (16 bits on some).
TEST(MagnifierPreviewSource, IsA32BitDibSection)
{
    void* bits = nullptr;
    const HBITMAP bitmap = CZoomPageUI::CreateSourceBitmap(90, 45, &bits);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_NE(nullptr, bits);
    DIBSECTION section{};
    EXPECT_EQ(static_cast<int>(sizeof(section)), GetObjectW(bitmap, sizeof(section), &section))
        << "not a DIB section";
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    EXPECT_EQ(32, section.dsBmih.biBitCount);
    EXPECT_EQ(90 * 4, section.dsBm.bmWidthBytes);
    DeleteObject(bitmap);
}

// Values a hand-edited or damaged config.ini may hold, each in the spotlight's and the magnifier's
// section: the pages and the spotlight's preview show what the sliders and buttons can offer.
struct DamagedValue {
    const char* name;
    const char* value;
    // What the spotlight's hole and the magnifier's preview then look like.
    int height;
    float roundness;
    // The corner slider's fill reaches the end of its track.
    bool cornerAtEnd;
};

void PrintTo(const DamagedValue& c, std::ostream* os) { *os << c.name << "=" << c.value; }

class DamagedValues : public SubPages, public ::testing::WithParamInterface<DamagedValue> {
protected:
    std::string ConfigSections() const override
    {
        const std::string line = std::string(GetParam().name) + "=" + GetParam().value + "\n";
        return "[FunSet_Searchlight]\n" + line + "[FunSet_Zoom]\n" + line;
    }
};

TEST_P(DamagedValues, ShowWithinWhatThePageOffers)
{
    const DamagedValue& c = GetParam();
    CreateFloatingLayer(window);
    Open(L"FunSet_Searchlight_Bnt");
    ASSERT_TRUE(HasFloatingLayer());
    const RECT hole = GetFloatingLayer()->m_pm.FindControl(L"tanzhaodeng")->GetPos();
    EXPECT_EQ(c.height, hole.bottom - hole.top);
    EXPECT_EQ(c.height, GetFloatingLayer()->GetPreviewHeight());
    EXPECT_FLOAT_EQ(c.roundness, GetFloatingLayer()->GetPreviewRoundness());
    const SIZE holeRound = GetFloatingLayer()->m_pm.FindControl(L"tanzhaodeng")->GetBorderRound();
    EXPECT_EQ(static_cast<int>(180 * c.roundness), holeRound.cx);
    EXPECT_EQ(static_cast<int>(c.height * c.roundness), holeRound.cy);
    EXPECT_EQ(c.cornerAtEnd, PosOf(L"FunSet_W_ProgressBar1").right == PosOf(L"FunSet_W_ProgressBar2").right);
    CloseFloatingLayer();

    Click(L"FunSet_Zoom_Bnt");
    const RECT zoom = PosOf(L"FunSet_ZoomWnd");
    EXPECT_EQ(c.height, zoom.bottom - zoom.top);
    const SIZE zoomRound = Control(L"FunSet_ZoomWnd")->GetBorderRound();
    EXPECT_EQ(static_cast<int>(180 * c.roundness), zoomRound.cx);
    EXPECT_EQ(static_cast<int>(c.height * c.roundness), zoomRound.cy);
    EXPECT_EQ(c.cornerAtEnd,
              PosOf(L"FunSet_Zoom_W_ProgressBar1").right == PosOf(L"FunSet_Zoom_W_ProgressBar2").right);
}

INSTANTIATE_TEST_SUITE_P(Config, DamagedValues,
                         ::testing::Values(DamagedValue{"AspectRatio", "100", 180, 0.5f, true},
                                           DamagedValue{"AspectRatio", "-3", 54, 0.5f, true},
                                           DamagedValue{"AspectRatio", "1e30", 180, 0.5f, true},
                                           // No float holds it: the default stands.
                                           DamagedValue{"AspectRatio", "1e999", 90, 0.5f, true},
                                           DamagedValue{"AspectRatio", "nan", 90, 0.5f, true},
                                           DamagedValue{"BorderRound", "1e30", 90, 0.5f, true},
                                           DamagedValue{"BorderRound", "-1e30", 90, 0.0f, false},
                                           DamagedValue{"BorderRound", "1e999", 90, 0.5f, true}));

// A zoom factor the page does not offer shows as the default, 2x: marked, and the preview built for it.
class DamagedFactor : public SubPages, public ::testing::WithParamInterface<const char*> {
protected:
    std::string ConfigSections() const override
    {
        return std::string("[FunSet_Zoom]\nZoomMom=") + GetParam() + "\n";
    }
};

TEST_P(DamagedFactor, ShowsTheDefaultFactor)
{
    Open(L"FunSet_Zoom_Bnt");
    for (const wchar_t* button : {L"FunSet_ZoomMom1_Bnt", L"FunSet_ZoomMom2_Bnt", L"FunSet_ZoomMom3_Bnt"}) {
        const bool marked = Contains(
            static_cast<DuiLib::CButtonUI*>(Control(button))->GetNormalImage().c_str(), L"\\Select.png");
        EXPECT_EQ(std::wstring(button) == L"FunSet_ZoomMom2_Bnt", marked) << button;
    }
    EXPECT_TRUE(Contains(Control(L"FunSet_ZoomWnd")->GetBkImage().c_str(), L"SubZoom_90_2.00.png"));
    const std::wstring folder = DuiLib::CPaintManagerUI::GetResourceFolder().c_str();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW((folder + CZoomPageUI::PreviewFile(90, 2.0f)).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Config, DamagedFactor,
                         ::testing::Values("1e30", "1e999", "0.01", "0", "-2", "1.75"));

}  // namespace
