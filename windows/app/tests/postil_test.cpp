#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/FakeClock.h"
#include "windows/app/functions/CPostilWnd.h"
#include "windows/app/functions/CPresenterPostil.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

// Rainbow: from 250,0,0 around the colour circle; modes 1-3, 5, 6 are fixed colours.
TEST(PostilColor, Steps)
{
    struct Case {
        int mode;
        int previous;
        PostilRgb start;
        int dx;
        int dy;
        PostilRgb expected;
    };
    const Case cases[] = {
        {kPostilRed, 4, {1, 2, 3}, 5, 5, {255, 0, 0}},
        {kPostilGreen, 0, {1, 2, 3}, 5, 5, {0, 255, 0}},
        {kPostilBlue, 0, {1, 2, 3}, 5, 5, {0, 0, 255}},
        {kPostilWhite, 0, {1, 2, 3}, 5, 5, {255, 255, 255}},
        {kPostilBlack, 0, {1, 2, 3}, 5, 5, {0, 0, 0}},
        {7, 0, {1, 2, 3}, 5, 5, {1, 2, 3}},
        // dx 3, dy 2: step 5; a rainbow just switched on starts from red.
        {kPostilRainbow, 1, {255, 0, 0}, 3, 2, {250, 5, 0}},
        {kPostilRainbow, 4, {250, 5, 0}, 3, 2, {250, 10, 0}},
        // A jump of 100 pixels: step 50.
        {kPostilRainbow, 4, {250, 0, 0}, 100, 20, {250, 50, 0}},
        // Overshoot clamps; the next rule fires at the next point.
        {kPostilRainbow, 4, {250, 240, 0}, 100, 0, {250, 250, 0}},
        {kPostilRainbow, 4, {250, 250, 0}, 10, 0, {245, 250, 0}},
        // Rules run in order on the values left by the one before: green reaches 250 and red drops.
        {kPostilRainbow, 4, {250, 245, 0}, 10, 0, {245, 250, 0}},
        {kPostilRainbow, 4, {0, 250, 100}, 0, 30, {0, 250, 115}},
        {kPostilRainbow, 4, {0, 100, 250}, 0, 30, {0, 85, 250}},
        {kPostilRainbow, 4, {100, 0, 250}, 0, 30, {115, 0, 250}},
        {kPostilRainbow, 4, {250, 0, 100}, 0, 30, {250, 0, 85}},
        // Magenta's last step lands on red; red to yellow comes earlier in the order, so at the next point.
        {kPostilRainbow, 4, {250, 0, 5}, 0, 0, {250, 0, 0}},
    };
    for (const Case& c : cases) {
        int previous = c.previous;
        PostilRgb color = c.start;
        UpdatePostilColor(c.mode, &previous, c.dx, c.dy, &color);
        const std::string label = std::to_string(c.mode) + " from " + std::to_string(c.start.red) + "," +
                                  std::to_string(c.start.green) + "," + std::to_string(c.start.blue);
        EXPECT_EQ(c.expected.red, color.red) << label;
        EXPECT_EQ(c.expected.green, color.green) << label;
        EXPECT_EQ(c.expected.blue, color.blue) << label;
        EXPECT_EQ(c.mode, previous) << label;
    }
}

// The windows live on the test thread, which pumps their messages.
class PostilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        m_screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SetDisplayMonitors({{0, 0, static_cast<int>(m_screen.right), static_cast<int>(m_screen.bottom)}});
        Config()->SetLineColor(kPostilRed, false);
        Config()->SetLineSize(8, false);
    }
    void TearDown() override
    {
        m_postil.reset();
        PumpFor(50);
        ResetDisplayMonitors();
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    CPresenterPostil& MakePostil(PostilStopCallback stop = {})
    {
        m_postil = std::make_unique<CPresenterPostil>(std::move(stop));
        m_postil->Create();
        return *m_postil;
    }
    CPostilWnd& Wnd() { return *m_postil->GetWnd(); }
    HWND Overlay() { return Wnd().GetOverlay()->GetHWND(); }
    // Waits for the move thread to have drawn up to the point (client coordinates).
    bool Drawn(POINT client)
    {
        return PumpUntil([&] {
            const POINT last = Wnd().GetLastPoint();
            return last.x == client.x && last.y == client.y && m_postil->QueuedMoves() == 0;
        });
    }

    UnpackedResources m_resources;
    RECT m_screen{};
    std::unique_ptr<CPresenterPostil> m_postil;
};

bool IsRed(COLORREF c) { return c == RGB(255, 0, 0); }

TEST_F(PostilTest, ShowHideAndTheFirstPointAfterAShowDrawsNothing)
{
    CPresenterPostil bare;
    EXPECT_FALSE(bare.Show({10, 10}));
    EXPECT_FALSE(bare.Hide(true));

    LogLines log;
    CPresenterPostil& postil = MakePostil();
    EXPECT_FALSE(postil.IsShow());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Overlay())));
    EXPECT_TRUE(GetWindowLongPtrW(Overlay(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    const HWND pencil = Wnd().GetPencil()->GetHWND();

    ASSERT_TRUE(postil.Show({300, 200}));
    EXPECT_TRUE(postil.IsShow());
    EXPECT_TRUE(SameRect(m_screen, WindowRect(Overlay())));
    EXPECT_TRUE(SameRect({300, 200, 332, 232}, WindowRect(pencil)));

    // No line from the origin to the first point; the second point draws.
    const COLORREF origin = Wnd().GetCanvasPixel(150, 100);
    Wnd().DrawTo({300, 200});
    EXPECT_EQ(origin, Wnd().GetCanvasPixel(150, 100));
    EXPECT_FALSE(IsRed(Wnd().GetCanvasPixel(300, 200)));
    Wnd().DrawTo({500, 200});
    EXPECT_TRUE(IsRed(Wnd().GetCanvasPixel(400, 200)));
    EXPECT_TRUE(SameRect({500, 200, 532, 232}, WindowRect(pencil)));

    // Moving without Do carries the pencil only.
    postil.MoveNoDraw({700, 600});
    EXPECT_TRUE(SameRect({700, 600, 732, 632}, WindowRect(pencil)));

    // A second show keeps the strokes and forgets the last point.
    ASSERT_TRUE(postil.Show({800, 500}));
    EXPECT_TRUE(IsRed(Wnd().GetCanvasPixel(400, 200)));
    Wnd().DrawTo({800, 400});
    EXPECT_FALSE(IsRed(Wnd().GetCanvasPixel(650, 300))) << "no line from the point before the show";
    EXPECT_TRUE(SameRect({800, 500, 832, 532}, WindowRect(pencil)) ||
                SameRect({800, 400, 832, 432}, WindowRect(pencil)));

    EXPECT_TRUE(postil.Hide(false)) << "no keep setting: any hide hides";
    EXPECT_FALSE(postil.IsShow());
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(Overlay())));
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(pencil)));
    EXPECT_EQ(CLR_INVALID, Wnd().GetCanvasPixel(400, 200)) << "the picture goes with the hide";
    const std::vector<std::string> lines = log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CreatePostilWindowCallBack WM_INITDIALOG"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CPostilPencilTipUI::Hide"), lines.end());
}

// A show from the key thread reaches the overlay later: points the remote sends meanwhile are drawn once
// it has its picture, the stroke starting where the remote was.
TEST_F(PostilTest, PointsBeforeTheOverlayShowsAreDrawn)
{
    CPresenterPostil& postil = MakePostil();
    std::thread([&] {
        EXPECT_TRUE(postil.Show({300, 200}));
        Wnd().DrawTo({300, 200});
        Wnd().DrawTo({500, 200});
    }).join();
    ASSERT_TRUE(PumpUntil([&] { return SameRect(m_screen, WindowRect(Overlay())); }));
    EXPECT_EQ(500, Wnd().GetLastPoint().x);
    EXPECT_EQ(200, Wnd().GetLastPoint().y);
    EXPECT_TRUE(IsRed(Wnd().GetCanvasPixel(400, 200)));
    Wnd().DrawTo({500, 400});
    EXPECT_TRUE(IsRed(Wnd().GetCanvasPixel(500, 300))) << "the stroke goes on";
    postil.Hide(true);
}

// The overlay covers the last display; screen points become its client points.
TEST_F(PostilTest, DrawsOnTheLastDisplayInItsClientCoordinates)
{
    SetDisplayMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 720}});
    CPresenterPostil& postil = MakePostil();
    ASSERT_TRUE(postil.Show({2000, 100}));
    EXPECT_TRUE(SameRect({1920, 0, 3200, 720}, WindowRect(Overlay())));
    Wnd().DrawTo({2000, 100});
    Wnd().DrawTo({2200, 100});
    EXPECT_EQ(280, Wnd().GetLastPoint().x);
    EXPECT_EQ(100, Wnd().GetLastPoint().y);
    EXPECT_TRUE(IsRed(Wnd().GetCanvasPixel(180, 100)));
    EXPECT_FALSE(IsRed(Wnd().GetCanvasPixel(180, 120)));
    postil.Hide(true);
}

// Do+up and Do+down step the pen width within 4..10, store it unsaved and show the tip.
TEST_F(PostilTest, PenWidthSteps)
{
    struct Case {
        int start;
        bool up;
        int expected;
    };
    const Case cases[] = {{10, true, 10}, {9, true, 10}, {6, true, 7},
                          {4, false, 4},  {5, false, 4}, {8, false, 7}};
    LogLines log;
    CPresenterPostil& postil = MakePostil();
    for (const Case& c : cases) {
        Config()->SetLineSize(c.start, false);
        c.up ? postil.SetDoAndUp({0, 0}) : postil.SetDoAndDown({0, 0});
        EXPECT_EQ(c.expected, Config()->GetLineSize()) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ(c.expected, Wnd().GetPenWidth()) << "the pen takes the width at once";
        const std::string expected = std::string(c.up ? "CPresenterPostil::SetDoAndUp() LineSize:"
                                                      : "CPresenterPostil::SetDoAndDown() LineSize:") +
                                     std::to_string(c.expected);
        const std::vector<std::string> lines = log.Take();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
}

// A hand-edited or damaged width in config.ini, read as the program reads it at start: the pen draws
// and steps from a width the page could have stored; what the page stores stands as it is.
TEST_F(PostilTest, DamagedPenWidthDrawsAsThePageCouldHaveStoredIt)
{
    struct Case {
        const char* value;
        int pen;
        int smaller;
    };
    const Case cases[] = {
        {"1e30", 10, 9}, {"2147483647", 10, 9}, {"1000", 10, 9}, {"-1e30", 4, 4}, {"-5", 4, 4},
        {"nan", 6, 5},   {"1e999", 6, 5},       {"abc", 4, 4},   {"7.8", 7, 6},   {"10.000000", 10, 9},
    };
    CPresenterPostil& postil = MakePostil();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(WriteBytes(ConfigPath(), std::string("[FunSet_Postil]\nLineSize=") + c.value + "\n"));
        InitConfigDefaults();
        Config()->Load();
        ASSERT_TRUE(postil.Show({300, 200}));
        EXPECT_EQ(c.pen, Wnd().GetPenWidth());
        postil.SetDoAndDown({0, 0});
        EXPECT_EQ(c.smaller, Wnd().GetPenWidth());
        EXPECT_EQ(c.smaller, Config()->GetLineSize());
        postil.Hide(true);
    }
    DeleteFileA(ConfigPath().c_str());
    Config()->Load();
}

// The tip: 300 x 150 centred on the last display, a sample as high as the pen, its picture by the
// colour mode, gone 1.5 s after the last change.
TEST_F(PostilTest, PenWidthTipShowsTheWidthAndGoes)
{
    FakeClock clock(FakeClock::Mode::AutoAdvance);
    clock.Install();
    DuiLib::CPaintManagerUI::SetManualTimers(true);
    SetDisplayMonitors({{0, 0, 1600, 900}});
    CPresenterPostil& postil = MakePostil();
    DuiLib::CPaintManagerUI::SetManualTimers(false);
    CPostilPencilTipUI* tip = Wnd().GetTip();
    ASSERT_NE(nullptr, tip);
    const HWND hTip = tip->GetHWND();
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(hTip)));

    struct Case {
        int mode;
        const wchar_t* image;
    };
    const Case cases[] = {
        {kPostilRed, L"file='button\\FunctionSet\\PostilLine_Red.png'"},
        {kPostilGreen, L"file='button\\FunctionSet\\PostilLine_Green.png'"},
        {kPostilBlue, L"file='button\\FunctionSet\\PostilLine_Blue.png'"},
        {kPostilRainbow, L"file='button\\FunctionSet\\PostilLine.png'"},
        {kPostilWhite, L""},
        {kPostilBlack, L""},
    };
    DuiLib::CControlUI* label = tip->m_pm.FindControl(L"Image_Label");
    ASSERT_NE(nullptr, label);
    for (const Case& c : cases) {
        Config()->SetLineColor(c.mode, false);
        Config()->SetLineSize(6, false);
        postil.SetDoAndUp({0, 0});
        EXPECT_TRUE(SameRect({650, 375, 950, 525}, WindowRect(hTip)));
        EXPECT_EQ(std::wstring(c.image), tip->GetImage()) << c.mode;
        EXPECT_EQ(std::wstring(c.image), std::wstring(label->GetBkImage().GetData())) << c.mode;
    }
    // The sample is sized once the tip has taken its message.
    PumpFor(20);
    EXPECT_EQ(7, label->GetHeight());

    auto tick = [&] { SendMessageW(hTip, WM_TIMER, CPostilPencilTipUI::kTimerId, 0); };
    clock.Advance(1500);
    tick();
    EXPECT_TRUE(SameRect({650, 375, 950, 525}, WindowRect(hTip))) << "1.5 s is not yet more than 1.5 s";
    clock.Advance(1);
    tick();
    EXPECT_TRUE(SameRect({0, 0, 0, 0}, WindowRect(hTip)));
}

// Hidden nearly all the time, the tip must not wake its thread: its timer runs from a showing to Hide.
TEST_F(PostilTest, PenWidthTipTimerRunsOnlyWhileShown)
{
    DuiLib::CPaintManagerUI::SetManualTimers(true);
    SetDisplayMonitors({{0, 0, 1600, 900}});
    CPresenterPostil& postil = MakePostil();
    CPostilPencilTipUI* tip = Wnd().GetTip();
    ASSERT_NE(nullptr, tip);
    EXPECT_FALSE(tip->m_pm.IsTimerSet(CPostilPencilTipUI::kTimerId));
    postil.SetDoAndUp({0, 0});
    PumpFor(20);
    EXPECT_TRUE(tip->m_pm.IsTimerSet(CPostilPencilTipUI::kTimerId));
    tip->Hide();
    EXPECT_FALSE(tip->m_pm.IsTimerSet(CPostilPencilTipUI::kTimerId));
    DuiLib::CPaintManagerUI::SetManualTimers(false);
}

TEST_F(PostilTest, RightClickOnTheOverlayStopsTheFunction)
{
    std::vector<int> stops;
    CPresenterPostil& postil = MakePostil([&](int force) { stops.push_back(force); });
    ASSERT_TRUE(postil.Show({500, 500}));
    SendMessageW(Overlay(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(std::vector<int>{1}, stops);
    postil.Hide(true);
}

// Motion queues at most 5 points; without a move thread to take them, the sixth is dropped and logged.
TEST_F(PostilTest, AFullMoveQueueDropsThePoint)
{
    LogLines log;
    CPresenterPostil postil;
    for (int i = 0; i < 6; ++i) postil.Move({100 + i, 100});
    EXPECT_EQ(5, postil.QueuedMoves());
    EXPECT_EQ(std::vector<std::string>{"****** CPresenterPostil offer size:5"}, log.Take());
}

// The function manager's threads show, move and hide; the move thread draws, the window's thread paints.
TEST_F(PostilTest, CallsFromOtherThreadsDrawThroughTheMoveThread)
{
    Config()->SetLineColor(kPostilWhite, false);
    CPresenterPostil& postil = MakePostil();
    std::thread([&] { EXPECT_TRUE(postil.Show({400, 400})); }).join();
    ASSERT_TRUE(PumpUntil([&] { return SameRect(m_screen, WindowRect(Overlay())); }));
    for (POINT p : {POINT{400, 400}, POINT{600, 400}, POINT{600, 600}}) {
        std::thread([&] { postil.Move(p); }).join();
        ASSERT_TRUE(Drawn(p)) << p.x << "," << p.y;
    }
    EXPECT_EQ(RGB(255, 255, 255), Wnd().GetCanvasPixel(500, 400));
    EXPECT_EQ(RGB(255, 255, 255), Wnd().GetCanvasPixel(600, 500));
    const PostilRgb color = Wnd().GetStrokeColor();
    EXPECT_EQ(255, color.red);
    EXPECT_EQ(255, color.green);
    EXPECT_EQ(255, color.blue);
    std::thread([&] { EXPECT_TRUE(postil.Hide(true)); }).join();
    EXPECT_TRUE(PumpUntil([&] { return SameRect({0, 0, 0, 0}, WindowRect(Overlay())); }));
}

// A full-screen pattern that tells where each pixel came from; `generation` changes the pattern.
class PatternBackdrop : public ScreenBackdrop {
public:
    static constexpr int kCell = 40;

    // The generation is the class's: an earlier run of the test left its own.
    PatternBackdrop() : ScreenBackdrop(L"PostilPatternBackdrop", Proc, nullptr)
    {
        s_generation = 0;
        if (Get()) RedrawWindow(Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

    void SetGeneration(int generation)
    {
        s_generation = generation;
        InvalidateRect(Get(), nullptr, FALSE);
    }
    // 0x00RRGGBB, as the screen capture gives it.
    static DWORD At(int x, int y, int generation)
    {
        static const DWORD kColours[] = {0x2040C0, 0x30A030, 0xE0E0E0, 0x804020, 0x101010};
        return kColours[(x / kCell + 2 * (y / kCell) + generation) % 5];
    }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_ERASEBKGND) return 1;
        if (msg != WM_PAINT) return DefWindowProcW(hWnd, msg, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        RECT client{};
        GetClientRect(hWnd, &client);
        for (int y = 0; y < client.bottom; y += kCell) {
            for (int x = 0; x < client.right; x += kCell) {
                const DWORD c = At(x, y, s_generation);
                HBRUSH brush = CreateSolidBrush(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
                RECT cell{x, y, x + kCell, y + kCell};
                FillRect(dc, &cell, brush);
                DeleteObject(brush);
            }
        }
        EndPaint(hWnd, &ps);
        return 0;
    }

    static int s_generation;
};
int PatternBackdrop::s_generation = 0;

// Every probe away from the strokes and the pencil shows the pattern of that generation.
std::string PatternMismatches(const ScreenCapture& shot, int generation, const std::vector<RECT>& skip)
{
    std::string out;
    for (int y = 5; y < shot.Height(); y += 37) {
        for (int x = 5; x < shot.Width(); x += 37) {
            bool skipped = false;
            for (const RECT& rc : skip)
                skipped = skipped || (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom);
            if (skipped) continue;
            const DWORD want = PatternBackdrop::At(x, y, generation);
            if (shot.At(x, y) != want && out.size() < 400) {
                char text[64];
                std::snprintf(text, sizeof(text), "(%d,%d) %06lx want %06lx; ", x, y,
                              static_cast<unsigned long>(shot.At(x, y)), static_cast<unsigned long>(want));
                out += text;
            }
        }
    }
    return out;
}

TEST_F(PostilTest, StrokesOverTheFrozenPictureSurviveTheDesktopChanging)
{
    PatternBackdrop backdrop;
    ASSERT_NE(nullptr, backdrop.Get());
    ScreenCapture shot;
    ASSERT_TRUE(
        PumpUntil([&] { return shot.FromRect(m_screen) && PatternMismatches(shot, 0, {}).empty(); }, 5000))
        << PatternMismatches(shot, 0, {});

    Config()->SetLineColor(kPostilRed, false);
    Config()->SetLineSize(8, false);
    CPresenterPostil& postil = MakePostil();
    ASSERT_TRUE(postil.Show({200, 150}));
    // Horizontal, then down: an L whose corner is at (900, 300).
    for (POINT p : {POINT{300, 300}, POINT{900, 300}, POINT{900, 700}}) {
        postil.Move(p);
        ASSERT_TRUE(Drawn(p));
    }
    // The desktop changes underneath, something else draws over the overlay, and the overlay is then
    // painted again from scratch.
    backdrop.SetGeneration(1);
    PumpFor(100);
    HDC overlayDc = GetDC(Overlay());
    PatBlt(overlayDc, 0, 0, m_screen.right, m_screen.bottom, WHITENESS);
    ReleaseDC(Overlay(), overlayDc);
    ASSERT_TRUE(PumpUntil([&] { return shot.FromRect(m_screen) && shot.At(600, 500) == 0xFFFFFFu; }))
        << "the overlay was not drawn over";
    InvalidateRect(Overlay(), nullptr, FALSE);
    UpdateWindow(Overlay());

    const std::vector<RECT> strokesAndPencil = {
        {280, 288, 920, 312}, {888, 280, 912, 720}, {900, 700, 940, 740}};
    const bool painted = PumpUntil(
        [&] {
            return shot.FromRect(m_screen) && shot.At(600, 300) == 0xFF0000u &&
                   PatternMismatches(shot, 0, strokesAndPencil).empty();
        },
        5000);
    EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\postil_strokes.png"));
    ASSERT_TRUE(painted) << PatternMismatches(shot, 0, strokesAndPencil);

    // The pen's width in its colour: 8 pixels, the middle 6 pure red, the pattern 8 pixels off.
    for (int x = 320; x <= 880; x += 16) {
        for (int dy = -3; dy <= 2; ++dy) EXPECT_EQ(0xFF0000u, shot.At(x, 300 + dy)) << x << "," << 300 + dy;
        EXPECT_EQ(PatternBackdrop::At(x, 292, 0), shot.At(x, 292)) << x;
        EXPECT_EQ(PatternBackdrop::At(x, 308, 0), shot.At(x, 308)) << x;
    }
    for (int y = 320; y <= 680; y += 16) {
        for (int dx = -3; dx <= 2; ++dx) EXPECT_EQ(0xFF0000u, shot.At(900 + dx, y)) << 900 + dx << "," << y;
        EXPECT_EQ(PatternBackdrop::At(892, y, 0), shot.At(892, y)) << y;
        EXPECT_EQ(PatternBackdrop::At(908, y, 0), shot.At(908, y)) << y;
    }
    // The pencil sits on the last point.
    const RECT pencil = WindowRect(Wnd().GetPencil()->GetHWND());
    EXPECT_TRUE(SameRect({900, 700, 932, 732}, pencil));

    // Hidden and shown again: a fresh picture of the changed desktop, without the strokes.
    ASSERT_TRUE(postil.Hide(true));
    ASSERT_TRUE(
        PumpUntil([&] { return shot.FromRect(m_screen) && PatternMismatches(shot, 1, {}).empty(); }, 5000))
        << PatternMismatches(shot, 1, {});
    ASSERT_TRUE(postil.Show({100, 100}));
    InvalidateRect(Overlay(), nullptr, FALSE);
    UpdateWindow(Overlay());
    const std::vector<RECT> pencilOnly = {{100, 100, 140, 140}};
    const bool fresh = PumpUntil(
        [&] { return shot.FromRect(m_screen) && PatternMismatches(shot, 1, pencilOnly).empty(); }, 5000);
    EXPECT_TRUE(shot.SavePng(GetModuleDir() + L"\\postil_fresh_show.png"));
    EXPECT_TRUE(fresh) << PatternMismatches(shot, 1, pencilOnly);
    EXPECT_EQ(PatternBackdrop::At(600, 300, 1), shot.At(600, 300));
    postil.Hide(true);
}

}  // namespace
