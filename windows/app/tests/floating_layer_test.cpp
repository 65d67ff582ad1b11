#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/functions/CFunctionSet_FloatingLayer_UI.h"
#include "windows/app/functions/FloatingLayer.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/BackdropProbes.h"
#include "windows/app/tests/LayeredAttributes.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

int g_shapeRequests = 0;

LRESULT CALLBACK OwnerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == 2038) ++g_shapeRequests;
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// A stand-in for the main window: a plain top-level window at a known place; counts the requests to
// shape the layer (main-window message 2038).
class OwnerWindow : public PlainWindow {
public:
    OwnerWindow(int x, int y)
        : PlainWindow(L"FloatingLayerTestOwner", OwnerProc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                      WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, {x, y, x + 850, y + 640})
    {
    }
};

class FloatingLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        config->SetSearchlightAlpha(100, false);
        config->SetSearchlightAspectRatio(0.5f, false);
        config->SetSearchlightBorderRound(0.5f, false);
        config->SetZoomAlpha(100, false);
        config->SetZoomAspectRatio(0.5f, false);
        config->SetZoomBorderRound(0.5f, false);
        config->SetZoomShowMouse(false, false);
    }
    void TearDown() override
    {
        CloseFloatingLayer();
        PumpFor(50);
    }

    CFunctionSet_FloatingLayer_UI* MakeLayer(HWND owner)
    {
        CreateFloatingLayer(owner);
        CollapseFloatingLayer(owner);
        return GetFloatingLayer();
    }
    static DuiLib::CControlUI* Control(CFunctionSet_FloatingLayer_UI* layer, const wchar_t* name)
    {
        return layer->m_pm.FindControl(name);
    }

    UnpackedResources m_resources;
};

TEST_F(FloatingLayerTest, CreatedCollapsedOverTheOwnerLayeredInRed)
{
    OwnerWindow owner(100, 50);
    CFunctionSet_FloatingLayer_UI* layer = MakeLayer(owner.Get());
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(HasFloatingLayer());
    EXPECT_TRUE(layer->IsAlive());
    const HWND hWnd = layer->GetHWND();
    EXPECT_EQ(owner.Get(), GetWindow(hWnd, GW_OWNER));
    EXPECT_TRUE(SameRect({350, 190, 350, 190}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
    EXPECT_TRUE(GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ((LayeredAttributes{255, 100, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(hWnd));
    EXPECT_FALSE(Control(layer, L"Mouse_Center")->IsVisible());

    CloseFloatingLayer();
    EXPECT_FALSE(HasFloatingLayer());
    EXPECT_FALSE(IsWindow(hWnd));
}

// An owner still starting up (not shown yet) gets its layer at the first turn of its loop, collapsed,
// and is asked to shape it; closed before that, none is made.
TEST_F(FloatingLayerTest, MadeOnceAStartingOwnerRuns)
{
    OwnerWindow owner(100, 50);
    ShowWindow(owner.Get(), SW_HIDE);
    CreateFloatingLayer(owner.Get());
    EXPECT_FALSE(HasFloatingLayer());
    CloseFloatingLayer();
    PumpFor(50);
    EXPECT_FALSE(HasFloatingLayer());

    CreateFloatingLayer(owner.Get());
    EXPECT_FALSE(HasFloatingLayer());
    const int requests = g_shapeRequests;
    ShowWindow(owner.Get(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return HasFloatingLayer() && g_shapeRequests == requests + 1; }));
    ASSERT_NE(nullptr, GetFloatingLayer());
    const HWND hWnd = GetFloatingLayer()->GetHWND();
    EXPECT_EQ(owner.Get(), GetWindow(hWnd, GW_OWNER));
    EXPECT_TRUE(SameRect({350, 190, 350, 190}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
}

// The hole from the ratio and roundness: ratios below 0.3 count as 0.3; corners follow the size.
TEST_F(FloatingLayerTest, HoleGeometry)
{
    OwnerWindow owner(0, 0);
    CFunctionSet_FloatingLayer_UI* layer = MakeLayer(owner.Get());
    ASSERT_NE(nullptr, layer);
    DuiLib::CControlUI* hole = Control(layer, L"tanzhaodeng");
    ASSERT_NE(nullptr, hole);
    struct Case {
        float ratio;
        float round;
        POINT centre;
        RECT hole;
        SIZE corner;
    };
    const Case cases[] = {
        {0.1f, 0.0f, {297, 47}, {207, 20, 387, 74}, {0, 0}},
        {0.3f, 0.5f, {297, 47}, {207, 20, 387, 74}, {90, 27}},
        {0.5f, 0.5f, {297, 65}, {207, 20, 387, 110}, {90, 45}},
        {0.65f, 0.3f, {297, 78}, {207, 20, 387, 136}, {54, 34}},  // 180 x 0.65 truncates to 116
        {1.0f, 0.25f, {297, 110}, {207, 20, 387, 200}, {45, 45}},
    };
    for (const Case& c : cases) {
        const POINT centre = layer->SetAspectRatio(c.ratio);
        layer->SetBorderRound(c.round);
        EXPECT_EQ(c.centre.x, centre.x) << c.ratio;
        EXPECT_EQ(c.centre.y, centre.y) << c.ratio;
        EXPECT_EQ(c.hole.bottom - c.hole.top, layer->GetPreviewHeight()) << c.ratio;
        EXPECT_TRUE(SameRect(c.hole, hole->GetPos())) << c.ratio << ": " << Describe(hole->GetPos());
        EXPECT_EQ(c.corner.cx, hole->GetBorderRound().cx) << c.ratio << " " << c.round;
        EXPECT_EQ(c.corner.cy, hole->GetBorderRound().cy) << c.ratio << " " << c.round;
    }
    // A new ratio keeps the roundness last set.
    layer->SetBorderRound(0.5f);
    layer->SetAspectRatio(0.1f);
    EXPECT_EQ(90, hole->GetBorderRound().cx);
    EXPECT_EQ(27, hole->GetBorderRound().cy);

    // The centre mark, 22 x 22 from 10 up and left of the hole's centre.
    layer->SetAspectRatio(0.5f);
    layer->ShowMouseCenter(true);
    DuiLib::CControlUI* mark = Control(layer, L"Mouse_Center");
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_TRUE(SameRect({287, 55, 309, 77}, mark->GetPos())) << Describe(mark->GetPos());
    layer->ShowMouseCenter(false);
    EXPECT_FALSE(mark->IsVisible());
}

// The main page shapes the layer from the open sub-page's settings and places it over the main window.
TEST_F(FloatingLayerTest, ShapedFromTheSubPageSettings)
{
    OwnerWindow owner(120, 80);
    CFunctionSet_FloatingLayer_UI* layer = MakeLayer(owner.Get());
    ASSERT_NE(nullptr, layer);
    const HWND hWnd = layer->GetHWND();
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    config->SetSearchlightAlpha(150, false);
    config->SetSearchlightAspectRatio(0.6f, false);
    config->SetSearchlightBorderRound(0.2f, false);
    DuiLib::CControlUI label;
    ShapeFloatingLayer(owner.Get(), 0, &label);
    EXPECT_TRUE(SameRect({370, 220, 965, 440}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
    DuiLib::CControlUI* hole = Control(layer, L"tanzhaodeng");
    EXPECT_TRUE(SameRect({207, 20, 387, 128}, hole->GetPos())) << Describe(hole->GetPos());
    EXPECT_EQ(36, hole->GetBorderRound().cx);
    EXPECT_EQ(21, hole->GetBorderRound().cy);
    // The centre (297, 74) plus (239, 129)-(261, 151).
    EXPECT_TRUE(SameRect({536, 203, 558, 225}, label.GetPos())) << Describe(label.GetPos());
    EXPECT_FALSE(Control(layer, L"Mouse_Center")->IsVisible());
    EXPECT_EQ(150, LayeredOf(hWnd).alpha);

    config->SetZoomAlpha(60, false);
    config->SetZoomAspectRatio(0.2f, false);
    config->SetZoomBorderRound(0.0f, false);
    config->SetZoomShowMouse(true, false);
    ShapeFloatingLayer(owner.Get(), 2);
    EXPECT_TRUE(SameRect({207, 20, 387, 74}, hole->GetPos())) << Describe(hole->GetPos());
    EXPECT_TRUE(Control(layer, L"Mouse_Center")->IsVisible());
    EXPECT_EQ(60, LayeredOf(hWnd).alpha);

    CollapseFloatingLayer(owner.Get());
    EXPECT_TRUE(SameRect({370, 220, 370, 220}, WindowRect(hWnd))) << Describe(WindowRect(hWnd));
}

// Other threads (the key actions) only post: the window changes on its own thread, once it runs its
// messages, and the caller never waits for it.
TEST_F(FloatingLayerTest, CallsFromOtherThreadsArePostedToTheWindowThread)
{
    OwnerWindow owner(0, 0);
    CFunctionSet_FloatingLayer_UI* layer = MakeLayer(owner.Get());
    ASSERT_NE(nullptr, layer);
    const HWND hWnd = layer->GetHWND();
    POINT centre{};
    std::thread([&] {
        layer->SetAlpha(30);
        centre = layer->SetAspectRatio(0.8f);
        layer->ShowAt({10, 20});
    }).join();
    EXPECT_EQ(297, centre.x);
    EXPECT_EQ(92, centre.y);
    EXPECT_EQ(30, layer->GetPreviewAlpha());
    EXPECT_TRUE(SameRect({250, 140, 250, 140}, WindowRect(hWnd)))
        << "nothing happened on the caller's thread";
    DuiLib::CControlUI* hole = Control(layer, L"tanzhaodeng");
    EXPECT_TRUE(PumpUntil([&] {
        return SameRect({260, 160, 855, 380}, WindowRect(hWnd)) &&
               SameRect({207, 20, 387, 164}, hole->GetPos());
    })) << Describe(WindowRect(hWnd));
    EXPECT_EQ(30, LayeredOf(hWnd).alpha);

    std::thread([&] { layer->SetPosition({0, 0}); }).join();
    EXPECT_TRUE(PumpUntil([&] { return SameRect({250, 140, 250, 140}, WindowRect(hWnd)); }));
}

class WhiteBackdrop : public ScreenBackdrop {
public:
    WhiteBackdrop() : ScreenBackdrop(WHITE_BRUSH, L"FloatingLayerWhiteBackdrop") {}
};

// On screen the hole is cut out of the panel with its rounded corners. Alpha 0 leaves the panel clear:
// the window carries alpha 0 with the key still in force (the virtual display composes no alpha, so
// the panel's darkness itself is not on the picture).
TEST_F(FloatingLayerTest, HoleCutOutOnScreenAndAlphaZero)
{
    WhiteBackdrop backdrop;
    ASSERT_NE(nullptr, backdrop.Get());
    OwnerWindow owner(100, 100);
    CFunctionSet_FloatingLayer_UI* layer = MakeLayer(owner.Get());
    ASSERT_NE(nullptr, layer);
    const HWND hWnd = layer->GetHWND();
    layer->SetAlpha(0);
    layer->SetAspectRatio(0.5f);
    layer->SetBorderRound(0.5f);
    // What shows through the hole is then the backdrop.
    ShowWindow(owner.Get(), SW_HIDE);
    layer->ShowAt({100, 100});
    // Layer at (350, 240); hole (557, 260)-(737, 350), corners 90 x 45.
    const int left = 350 + 207;
    const int top = 240 + 20;
    ScreenCapture shot;
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const bool painted = PumpUntil(
        [&] {
            return shot.FromRect(screen) && shot.At(left + 90, top + 45) == 0xFFFFFF &&
                   shot.At(360, 250) != 0xFFFFFF;
        },
        5000);
    EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\floating_layer_alpha0.png"));
    EXPECT_TRUE(painted) << std::hex << shot.At(left + 90, top + 45) << " " << shot.At(360, 250);
    const std::vector<BackdropProbe> probes = {
        {left + 90, top + 45, true},   {left, top + 45, true},      {left + 179, top + 45, true},
        {left + 90, top, true},        {left + 90, top + 89, true}, {left + 2, top + 2, false},
        {left + 177, top + 87, false}, {left - 3, top + 45, false}, {left + 183, top + 45, false},
        {left + 90, top + 93, false},  {360, 250, false},
    };
    ExpectProbes(shot, probes);
    EXPECT_EQ((LayeredAttributes{255, 0, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(hWnd));
}

}  // namespace

namespace {

class SkinWindow : public DuiLib::WindowImplBase {
public:
    explicit SkinWindow(const wchar_t* skin) : m_skin(skin) {}

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skin; }
    LPCWSTR GetWindowClassName() const override { return L"FloatingLayerTestSkin"; }

private:
    const wchar_t* m_skin;
};

// How many controls under control carry each name.
void CountNames(DuiLib::CControlUI* control, std::map<std::wstring, int>& counts)
{
    if (control == nullptr) return;
    const std::wstring name = control->GetName().c_str();
    if (!name.empty()) ++counts[name];
    if (auto* container = static_cast<DuiLib::CContainerUI*>(control->GetInterface(L"Container")))
        for (int i = 0; i < container->GetCount(); ++i) CountNames(container->GetItemAt(i), counts);
}

// The main window's skin holds the labels the language dresses for the demonstration layer: the
// layer's shaping places the centre label there. A name held twice binds the first control only and
// leaves the other unreached, so every skin names each control once.
TEST(MainSkin, HoldsTheDemonstrationLabels)
{
    UnpackedResources resources;
    ASSERT_TRUE(resources.Ready());
    for (const wchar_t* skin :
         {L"MainUI.xml", L"BlankScreenSetting.xml", L"BlankScreenUI.xml", L"DigitalLaserUI.xml",
          L"FunctionSet_Searchlight.xml", L"MessageBoxUI.xml", L"PostilPencilTipUI.xml",
          L"PostilPencilUI.xml", L"RecoverSysSetUI.xml", L"SearchlightUI.xml", L"ToolTipUI.xml",
          L"UpdataVersion.xml", L"ZoomUI.xml"}) {
        SCOPED_TRACE(WideToAnsi(skin));
        SkinWindow window(skin);
        ASSERT_NE(nullptr, window.Create(nullptr, L"", WS_POPUP, 0));
        std::map<std::wstring, int> counts;
        CountNames(window.m_pm.GetRoot(), counts);
        EXPECT_FALSE(counts.empty());
        for (const auto& [name, count] : counts) EXPECT_EQ(1, count) << WideToAnsi(name);
        if (std::wstring(skin) == L"MainUI.xml") {
            EXPECT_EQ(1, counts[L"FunSet_demonstration"]);
            EXPECT_EQ(1, counts[L"FunSet_Mouse_Center"]);
        }
        DestroyWindow(window.GetHWND());
    }
}

}  // namespace
