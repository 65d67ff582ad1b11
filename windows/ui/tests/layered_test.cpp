/*
 * Checks layered attributes and timers where CPaintManagerUI meets Windows. Both tests build a
 * hidden window from kHoleSkin, change a setting through the manager and ask Windows itself what
 * took effect. The painting check draws the control into a memory bitmap and collects the colours
 * found there, so one stray shade is enough to fail it.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

const char kHoleSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="200,100">
  <Container>
    <Control name="hole" float="true" pos="20,10,180,90" bkcolor="#FFFF0000" borderround="80,40"/>
  </Container>
</Window>
)";

// The colours the control paints over black, pixel by pixel.
std::set<DWORD> PaintedColours(CControlUI* control)
{
    const int width = 200;
    const int height = 100;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CRenderEngine::CreateTopDownDib(dc, width, height, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    control->DoPaint(dc, all);
    // GDI may batch its drawing; it must be finished before the bitmap's memory is read directly.
    GdiFlush();
    std::set<DWORD> colours;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) colours.insert(pixels[i] & 0x00FFFFFF);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colours;
}

// A rounded control in the key colour is filled pixel-exactly once the window is keyed by that colour;
// smoothed edges would leave a ring of near-key pixels that the key does not clear.
TEST(LayeredWindowTest, KeyColouredControlHasNoSmoothedEdge)
{
    SkinFolder folder;
    folder.Write(L"Hole.xml", kHoleSkin);
    CPaintManagerUI::SetResourcePath(folder.wstring().c_str());
    TestWindow window(L"Hole.xml");
    ASSERT_NE(window.CreateHidden(0, 0), nullptr);
    CControlUI* hole = window.m_pm.FindControl(L"hole");
    ASSERT_NE(nullptr, hole);
    // A hidden window gets no WM_PAINT, so the layout is run by hand to give the control its place
    // before it is painted.
    window.m_pm.UpdateLayout();

    EXPECT_FALSE(window.m_pm.GetLayeredColorKey(nullptr));
    // A COLORREF is 0x00BBGGRR, so 0x0000FF is the same red as the skin's 0xFFFF0000.
    ASSERT_TRUE(window.m_pm.SetLayeredAttributes(0x0000FF, 120, LWA_COLORKEY | LWA_ALPHA));
    COLORREF key = 0;
    EXPECT_TRUE(window.m_pm.GetLayeredColorKey(&key));
    EXPECT_EQ(0x0000FFu, key);
    EXPECT_TRUE(GetWindowLongPtrW(window.GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window.GetHWND(), &key, &alpha, &flags));
    EXPECT_EQ(0x0000FFu, key);
    EXPECT_EQ(120, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA), flags);
    EXPECT_EQ((std::set<DWORD>{0x000000, 0xFF0000}), PaintedColours(hole));

    // Alpha alone: no key any more.
    ASSERT_TRUE(window.m_pm.SetLayeredAttributes(0, 200, LWA_ALPHA));
    EXPECT_FALSE(window.m_pm.GetLayeredColorKey(nullptr));
    DestroyWindow(window.GetHWND());
}

// KillTimer tells whether the system has the timer.
TEST(LayeredWindowTest, ManualTimersStartNoSystemTimer)
{
    SkinFolder folder;
    folder.Write(L"Hole.xml", kHoleSkin);
    CPaintManagerUI::SetResourcePath(folder.wstring().c_str());
    TestWindow window(L"Hole.xml");
    ASSERT_NE(window.CreateHidden(0, 0), nullptr);
    const HWND hWnd = window.GetHWND();

    EXPECT_TRUE(window.m_pm.SetTimer(7, 1000));
    // Success means the timer had reached the system. It also removes it, so the KillTimer below
    // can only find one started in manual mode.
    EXPECT_TRUE(KillTimer(hWnd, 7));

    CPaintManagerUI::SetManualTimers(true);
    EXPECT_TRUE(CPaintManagerUI::IsManualTimers());
    EXPECT_TRUE(window.m_pm.SetTimer(7, 1000));
    EXPECT_FALSE(KillTimer(hWnd, 7));
    // The switch is static and would otherwise stay on for later tests in the process.
    CPaintManagerUI::SetManualTimers(false);
    EXPECT_FALSE(CPaintManagerUI::IsManualTimers());
    DestroyWindow(hWnd);
}

}  // namespace
