#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "windows/app/functions/KMBMagnifyManager.h"
#include "windows/app/functions/ZoomDialog.h"
#include "windows/app/functions/Zoom_UI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/tests/LayeredAttributes.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/ScreenBackdrop.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/ImageUtils.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/PendingMove.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/MessagePump.h"
#include "windows/ui/tests/ScreenCapture.h"

namespace {

// The backdrop's picture, 0x00RRGGBB: neighbours differ in every channel step, nothing is pure black
// (the magnifier's colour key) or pure red (the veil's).
DWORD Pattern(int x, int y)
{
    const DWORD r = static_cast<DWORD>(x * 7) & 0xFF;
    const DWORD g = static_cast<DWORD>(y * 5) & 0xFF;
    const DWORD b = 0x40 | (static_cast<DWORD>(x + 3 * y) & 0x3F);
    return (r << 16) | (g << 8) | b;
}

// A full-screen window painted with Pattern, under everything the test makes after it.
class PatternBackdrop : public ScreenBackdrop {
public:
    PatternBackdrop() : ScreenBackdrop(L"MagnifyPatternBackdrop", Proc, nullptr) {}

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_ERASEBKGND) {
            RECT rc;
            GetClientRect(hWnd, &rc);
            const int width = rc.right;
            const int height = rc.bottom;
            std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = Pattern(x, y);
            const BITMAPINFO info = TopDownBitmapInfo(width, height);
            SetDIBitsToDevice(reinterpret_cast<HDC>(wParam), 0, 0, width, height, 0, 0, 0, height,
                              pixels.data(), &info, DIB_RGB_COLORS);
            return 1;
        }
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
};

// The veil and the magnifier live on the test thread, which pumps their messages; the workers post
// there as they post to the start-up thread in the program.
class MagnifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        m_screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        m_centre = {m_screen.right / 2, m_screen.bottom / 2};
        SetDisplayMonitors({{0, 0, m_screen.right, m_screen.bottom}});
        CPresenterConfig* config = Config();
        config->SetZoomMom(2.0f, false);
        config->SetZoomBorderRound(0.0f, false);
        config->SetZoomAspectRatio(0.5f, false);
        config->SetZoomAlpha(100, false);
        config->SetZoomShowMouse(false, false);
        config->SetZoomSaveStatu(false, false);
        config->SetZoomWidth(400);
        config->SetZoomHeight(260);
        m_backdrop = std::make_unique<PatternBackdrop>();
        ASSERT_NE(nullptr, m_backdrop->Get());
        CreateZoomWindow();
        ASSERT_NE(nullptr, GetZoomVeil().window);
    }
    void TearDown() override
    {
        m_zoom.reset();
        CloseZoomWindow();
        PumpFor(50);
        m_backdrop.reset();
        ResetDisplayMonitors();
    }

    static CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

    KMBMagnifyManager& MakeZoom(ZoomStopCallback stop = {}, ZoomPointSource points = {})
    {
        m_zoom = std::make_unique<KMBMagnifyManager>(std::move(stop), std::move(points));
        m_zoom->Create();
        return *m_zoom;
    }
    HWND Dialog() { return m_zoom->GetDialog() ? m_zoom->GetDialog()->GetHWND() : nullptr; }
    static HWND Veil() { return GetZoomVeil().link.GetHWND(); }

    // The magnifier width x height centred on the point, and the veil over the monitor.
    bool ShownAt(POINT at, int width, int height)
    {
        const RECT want = {static_cast<LONG>(at.x - width * 0.5), static_cast<LONG>(at.y - height * 0.5), 0,
                           0};
        return PumpUntil([&] {
            const RECT rc = WindowRect(Dialog());
            return m_zoom->GetState() == KMBMagnifyManager::kShown && rc.left == want.left &&
                   rc.top == want.top && rc.right - rc.left == width && rc.bottom - rc.top == height &&
                   SameRect(WindowRect(Veil()), m_screen);
        });
    }
    bool Collapsed()
    {
        return PumpUntil([&] {
            return m_zoom->GetState() == KMBMagnifyManager::kHidden &&
                   SameRect(WindowRect(Dialog()), {0, 0, 0, 0}) && SameRect(WindowRect(Veil()), {0, 0, 0, 0});
        });
    }

    UnpackedResources m_resources;
    RECT m_screen{};
    POINT m_centre{};
    std::unique_ptr<PatternBackdrop> m_backdrop;
    std::unique_ptr<KMBMagnifyManager> m_zoom;
};

TEST(MagnifySize, Steps)
{
    struct Case {
        int width;
        bool bigger;
        int displayWidth;
        bool wide;
        int expected;
    };
    const Case cases[] = {
        {300, true, 1920, false, 315},  {945, true, 1920, false, 960},  {959, true, 1920, false, 974},
        {960, true, 1920, false, 960},  {214, false, 1920, false, 199}, {213, false, 1920, false, 213},
        {228, false, 1920, false, 213}, {1280, true, 3840, true, 1310}, {1280, false, 3840, true, 1250},
        {230, false, 3840, true, 200},  {1920, true, 3840, true, 1920},
    };
    for (const Case& c : cases) {
        const KMBMagnifyManager::SizeStep step =
            KMBMagnifyManager::StepSize(c.width, c.width + 7, c.bigger, c.displayWidth, c.wide);
        EXPECT_EQ(c.expected, step.width) << c.width << (c.bigger ? " bigger" : " smaller");
        EXPECT_EQ(c.expected + 7, step.height) << "the height moves with the width";
    }
}

// Requests (S show, H hide) and finished commands (s show done, h hide done) in the orders the two
// threads can produce them: a finished command never overwrites a later request.
TEST(MagnifyState, AFinishedCommandLeavesALaterRequestStanding)
{
    struct Case {
        const char* steps;
        int expected;
    };
    const Case cases[] = {
        {"", KMBMagnifyManager::kHidden},
        {"S", KMBMagnifyManager::kShowRequested},
        {"Ss", KMBMagnifyManager::kShown},
        {"SsHh", KMBMagnifyManager::kHidden},
        // The show ends after the hide was asked: still "hide requested", not "shown".
        {"SHs", KMBMagnifyManager::kHideRequested},
        {"SHsh", KMBMagnifyManager::kHidden},
        // The hide ends after a new show was asked: still "show requested", not "hidden".
        {"SsHSh", KMBMagnifyManager::kShowRequested},
        {"SsHShs", KMBMagnifyManager::kShown},
        {"SHSsh", KMBMagnifyManager::kShown},
    };
    for (const Case& c : cases) {
        KMBMagnifyManager::State state;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'S':
                    state.RequestShow();
                    break;
                case 'H':
                    state.RequestHide();
                    break;
                case 's':
                    state.ShowDone();
                    break;
                case 'h':
                    state.HideDone();
                    break;
            }
        }
        EXPECT_EQ(c.expected, state.Get()) << c.steps;
    }
    KMBMagnifyManager::State state;
    EXPECT_TRUE(state.RequestShow());
    EXPECT_FALSE(state.RequestShow()) << "a second show while one is asked for does nothing";
    state.ShowDone();
    EXPECT_FALSE(state.RequestShow());
}

TEST(MagnifySource, AroundThePointDividedByTheFactor)
{
    const ZoomSource two = ComputeZoomSource({960, 540}, 400, 200, 2.0f);
    EXPECT_EQ(860, two.left);
    EXPECT_EQ(490, two.top);
    EXPECT_EQ(200, two.width);
    EXPECT_EQ(100, two.height);
    const ZoomSource oneAndHalf = ComputeZoomSource({100, 50}, 315, 157, 1.5f);
    EXPECT_EQ(-5, oneAndHalf.left);  // 100 - 105
    EXPECT_EQ(210, oneAndHalf.width);
    EXPECT_EQ(-2, oneAndHalf.top);  // 50 - 52.33, towards zero
    EXPECT_EQ(104, oneAndHalf.height);
}

TEST_F(MagnifyTest, WindowsAreKeyedClickThroughAndCreatedCollapsed)
{
    MakeZoom();
    const HWND dialog = Dialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(SameRect(WindowRect(dialog), {0, 0, 0, 0}));
    EXPECT_TRUE(SameRect(WindowRect(Veil()), {0, 0, 0, 0}));
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_EQ(0, style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
    const LONG_PTR exStyle = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    EXPECT_NE(0, exStyle & WS_EX_LAYERED);
    EXPECT_NE(0, exStyle & WS_EX_TRANSPARENT);
    EXPECT_NE(0, exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(0, exStyle & (WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME));
    const LayeredAttributes dialogLayered = LayeredOf(dialog);
    EXPECT_EQ(0u, dialogLayered.key);
    EXPECT_EQ(static_cast<DWORD>(LWA_COLORKEY), dialogLayered.flags);

    const LONG_PTR veilExStyle = GetWindowLongPtrW(Veil(), GWL_EXSTYLE);
    EXPECT_NE(0, veilExStyle & WS_EX_LAYERED);
    EXPECT_NE(0, veilExStyle & WS_EX_TRANSPARENT);
    EXPECT_EQ((LayeredAttributes{kZoomVeilColorKey, 100, LWA_COLORKEY | LWA_ALPHA}), LayeredOf(Veil()));
}

// The play/stop thread shows and hides, the move dispatcher moves: the windows change on their own
// thread, the magnifier centred on the point and the veil over the monitor with the current alpha.
TEST_F(MagnifyTest, ShowMoveAndHideFromOtherThreads)
{
    KMBMagnifyManager& zoom = MakeZoom();
    Config()->SetZoomAlpha(180, false);
    std::thread([&] { EXPECT_TRUE(zoom.Show(m_centre)); }).join();
    EXPECT_TRUE(zoom.IsShow());
    EXPECT_TRUE(ShownAt(m_centre, 400, 200)) << Describe(WindowRect(Dialog()));
    EXPECT_EQ(180, LayeredOf(Veil()).alpha);

    const POINT moved = {m_centre.x + 100, m_centre.y - 50};
    std::thread([&] { zoom.Move(moved); }).join();
    EXPECT_TRUE(ShownAt(moved, 400, 200)) << Describe(WindowRect(Dialog()));

    std::thread([&] { EXPECT_TRUE(zoom.Hide(false)); }).join();
    EXPECT_FALSE(zoom.IsShow());
    EXPECT_TRUE(Collapsed());
}

// Motion as the move thread hands it on: the first point is drawn at once and starts the frame tick;
// points meanwhile only wait, the tick draws the newest once, and the tick stops with the motion.
TEST_F(MagnifyTest, MotionIsDrawnByOneFrameTickThatEndsOnTheLastPoint)
{
    KMBMagnifyManager& zoom = MakeZoom();
    zoom.Show(m_centre);
    ASSERT_TRUE(ShownAt(m_centre, 400, 200));
    ZoomDialog* dialog = zoom.GetDialog();
    const int shown = dialog->GetDrawCount();
    auto pending = std::make_shared<PendingMove>();
    auto move = [&](POINT p) {
        std::thread([&] {
            PostLatestPoint(zoom.GetLink(), pending, p, [dialog](const std::shared_ptr<PendingMove>& moves) {
                dialog->StartMoves(moves);
            });
        }).join();
        return RunPostedCalls(Dialog());
    };
    const POINT first = {m_centre.x + 10, m_centre.y + 5};
    const POINT last = {m_centre.x + 30, m_centre.y - 20};
    EXPECT_EQ(1, move(first));
    EXPECT_TRUE(SameRect(WindowRect(Dialog()), {first.x - 200, first.y - 100, first.x + 200, first.y + 100}))
        << "the first point: at once";
    EXPECT_TRUE(dialog->MoveTicking());
    EXPECT_EQ(0, move({m_centre.x + 20, m_centre.y}));
    EXPECT_EQ(0, move(last)) << "while the tick runs a point posts nothing";
    EXPECT_TRUE(ShownAt(last, 400, 200)) << Describe(WindowRect(Dialog()));
    EXPECT_TRUE(PumpUntil([&] { return !dialog->MoveTicking(); })) << "motion stopped, the tick goes on";
    EXPECT_EQ(shown + 2, dialog->GetDrawCount()) << "one draw at once, one at the tick for the newest";
    EXPECT_EQ(1, move(m_centre)) << "after the tick stopped a point posts again";
    EXPECT_TRUE(ShownAt(m_centre, 400, 200));
}

// A move to where it was drawn last is not drawn again; a size step at the same point is, with the
// height from the aspect ratio, while the settings keep width and height stepped alike.
TEST_F(MagnifyTest, SamePointIsNotRedrawnButASizeStepIs)
{
    KMBMagnifyManager& zoom = MakeZoom();
    zoom.Show(m_centre);
    ASSERT_TRUE(ShownAt(m_centre, 400, 200));
    ZoomDialog* dialog = zoom.GetDialog();
    const int shown = dialog->GetDrawCount();
    EXPECT_EQ(1, shown);

    zoom.Move(m_centre);
    const POINT other = {m_centre.x + 30, m_centre.y + 20};
    zoom.Move(other);
    ASSERT_TRUE(ShownAt(other, 400, 200));
    EXPECT_EQ(shown + 1, dialog->GetDrawCount()) << "the move to the same point drew";

    zoom.SetDoAndUp(other);
    ASSERT_TRUE(ShownAt(other, 415, 207)) << Describe(WindowRect(Dialog()));
    EXPECT_EQ(shown + 2, dialog->GetDrawCount());
    EXPECT_EQ(415, Config()->GetZoomWidth());
    EXPECT_EQ(275, Config()->GetZoomHeight());
    zoom.SetDoAndDown(other);
    zoom.SetDoAndDown(other);
    ASSERT_TRUE(ShownAt(other, 385, 192)) << Describe(WindowRect(Dialog()));
    EXPECT_EQ(shown + 4, dialog->GetDrawCount());
}

TEST_F(MagnifyTest, SizeStepsWhileHiddenDoNothing)
{
    KMBMagnifyManager& zoom = MakeZoom();
    zoom.SetDoAndUp(m_centre);
    zoom.Move({m_centre.x + 5, m_centre.y});
    zoom.SetDoAndUp(m_centre);
    // The move thread takes everything queued before its exit record.
    m_zoom.reset();
    EXPECT_EQ(400, Config()->GetZoomWidth());
    EXPECT_EQ(260, Config()->GetZoomHeight());
}

TEST_F(MagnifyTest, KeepStatusRefusesAnUnforcedHide)
{
    Config()->SetZoomSaveStatu(true, false);
    KMBMagnifyManager& zoom = MakeZoom();
    zoom.Show(m_centre);
    ASSERT_TRUE(ShownAt(m_centre, 400, 200));
    EXPECT_FALSE(zoom.Hide(false));
    EXPECT_TRUE(zoom.IsShow());
    // Still shown: it follows the remote, which a hidden magnifier does not.
    const POINT other = {m_centre.x - 100, m_centre.y + 50};
    zoom.Move(other);
    EXPECT_TRUE(ShownAt(other, 400, 200)) << Describe(WindowRect(Dialog()));
    EXPECT_TRUE(zoom.Hide(true));
    EXPECT_TRUE(Collapsed());
}

TEST_F(MagnifyTest, RightClickAsksTheFunctionManagerToStop)
{
    std::vector<int> stops;
    MakeZoom([&](int force) { stops.push_back(force); });
    SendMessageW(Dialog(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(std::vector<int>{1}, stops);
}

// The command worker is held inside a show (where it asks for the point) while the key thread asks
// for a hide and a show again, or for a hide alone: the windows end as the last request said, and the
// state says the same.
class HeldPoint {
public:
    HeldPoint()
        : m_entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_go(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~HeldPoint()
    {
        SetEvent(m_go);
        CloseHandle(m_entered);
        CloseHandle(m_go);
    }
    ZoomPointSource Source(POINT at)
    {
        return [this, at] {
            if (m_calls.fetch_add(1) == 0) {
                SetEvent(m_entered);
                WaitForSingleObject(m_go, 10000);
            }
            return at;
        };
    }
    bool WaitEntered() { return WaitForSingleObject(m_entered, 5000) == WAIT_OBJECT_0; }
    void Go() { SetEvent(m_go); }
    int Calls() const { return m_calls.load(); }

private:
    HANDLE m_entered;
    HANDLE m_go;
    std::atomic<int> m_calls{0};
};

TEST_F(MagnifyTest, HideAskedDuringAShowEndsHidden)
{
    HeldPoint held;
    KMBMagnifyManager& zoom = MakeZoom({}, held.Source(m_centre));
    zoom.Show(m_centre);
    ASSERT_TRUE(held.WaitEntered());
    EXPECT_TRUE(zoom.Hide(true));
    held.Go();
    EXPECT_TRUE(Collapsed());
    // The hidden state is set once both steps have posted their window work: run what is still queued.
    RunPostedCalls(Dialog());
    RunPostedCalls(Veil());
    EXPECT_FALSE(zoom.IsShow());
    EXPECT_TRUE(SameRect(WindowRect(Dialog()), {0, 0, 0, 0}));
}

TEST_F(MagnifyTest, ShowAskedAgainAfterAHideDuringAShowEndsShownOnce)
{
    HeldPoint held;
    LogLines log;
    KMBMagnifyManager& zoom = MakeZoom({}, held.Source(m_centre));
    zoom.Show(m_centre);
    ASSERT_TRUE(held.WaitEntered());
    zoom.Hide(true);
    zoom.Show(m_centre);
    // Repeated presses while that show is still asked for queue nothing more.
    zoom.Show(m_centre);
    held.Go();
    EXPECT_TRUE(ShownAt(m_centre, 400, 200));
    // The shown state is set once the last step has posted its window work: run what is still queued.
    RunPostedCalls(Dialog());
    RunPostedCalls(Veil());
    EXPECT_EQ(KMBMagnifyManager::kShown, zoom.GetState());
    EXPECT_TRUE(ShownAt(m_centre, 400, 200));
    EXPECT_EQ(2, held.Calls()) << "one show per request";
    int begins = 0;
    for (const std::string& line : log.Take()) begins += line == "Zoom_Show begin";
    EXPECT_EQ(2, begins);
    zoom.Hide(true);
    EXPECT_TRUE(Collapsed());
}

// Each pixel of the frozen screen becomes a factor x factor block: window pixel i shows source pixel
// (i + 0.5) / factor from the source's corner.
TEST_F(MagnifyTest, ShowsThePatternEnlargedAroundThePoint)
{
    struct Case {
        float factor;
        int width;
        float round;
        const wchar_t* png;
    };
    const Case cases[] = {{2.0f, 400, 0.0f, L"magnify_factor2.png"},
                          {2.5f, 600, 0.5f, L"magnify_factor2_5_round.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        Config()->SetZoomMom(c.factor, false);
        Config()->SetZoomWidth(c.width);
        Config()->SetZoomBorderRound(c.round, false);
        KMBMagnifyManager& zoom = MakeZoom();
        ScreenCapture before;
        ASSERT_TRUE(
            PumpUntil([&] { return before.FromRect(m_screen) && before.At(100, 100) == Pattern(100, 100); }));
        const POINT at = {m_centre.x - 37, m_centre.y + 11};
        zoom.Show(at);
        const int height = c.width / 2;
        ASSERT_TRUE(ShownAt(at, c.width, height));
        const RECT rc = WindowRect(Dialog());
        // The virtual screen starts at 0, 0: screen and frozen image share their coordinates.
        const ZoomSource source = ComputeZoomSource(at, c.width, height, c.factor);
        // The source pixel a window pixel shows; false near a block's edge, where rounding may pick
        // either neighbour.
        auto sourceOf = [&](int i, int* s) {
            const double p = (i + 0.5) / c.factor;
            const double fraction = p - std::floor(p);
            *s = static_cast<int>(p);
            return fraction > 0.15 && fraction < 0.85;
        };
        auto insideShape = [&](int i, int k) {
            if (c.round <= 0) return true;
            const double ex = (i - c.width / 2.0) / (c.width / 2.0);
            const double ey = (k - height / 2.0) / (height / 2.0);
            return ex * ex + ey * ey <= 0.8;
        };
        ScreenCapture shot;
        int checked = 0;
        auto mapped = [&] {
            if (!shot.FromRect(m_screen)) return false;
            checked = 0;
            for (int i = 2; i < c.width - 2; i += 7)
                for (int k = 2; k < height - 2; k += 3) {
                    int sx = 0;
                    int sy = 0;
                    if (!sourceOf(i, &sx) || !sourceOf(k, &sy) || !insideShape(i, k)) continue;
                    ++checked;
                    if (shot.At(rc.left + i, rc.top + k) != Pattern(source.left + sx, source.top + sy))
                        return false;
                }
            return true;
        };
        const bool ok = PumpUntil(mapped, 5000);
        shot.SavePng(GetModuleDir() + L"\\" + c.png);
        EXPECT_GT(checked, 1000);
        EXPECT_TRUE(ok) << std::hex << shot.At(at.x, at.y) << " want " << Pattern(at.x, at.y);
        // Outside the window and, for the ellipse, in its cut-off corner: not the enlarged picture.
        int sx = 0;
        int sy = 0;
        sourceOf(3, &sx);
        sourceOf(3, &sy);
        const DWORD corner = shot.At(rc.left + 3, rc.top + 3);
        const DWORD cornerSource = Pattern(source.left + sx, source.top + sy);
        if (c.round > 0) {
            EXPECT_NE(cornerSource, corner) << "the rounded corner lets the veil through";
        } else {
            EXPECT_EQ(cornerSource, corner);
        }
        EXPECT_NE(Pattern(rc.left - 3, at.y), shot.At(rc.left - 3, at.y)) << "the veil covers the rest";
        zoom.Hide(true);
        ASSERT_TRUE(Collapsed());
        m_zoom.reset();
    }
}

// A hand-edited or damaged config.ini, read as the program reads it at start: the magnifier draws
// what the page could have stored, at a size a window can have; what the page stores stands as it is.
TEST_F(MagnifyTest, DamagedSettingsAreShownAsThePageCouldHaveStoredThem)
{
    struct Case {
        const char* lines;  // of [FunSet_Zoom]
        float ratio;
        float factor;
        float round;
    };
    const Case cases[] = {
        {"AspectRatio=nan\nZoomMom=nan\nBorderRound=inf\n", 0.5f, 2.0f, 0.5f},
        {"AspectRatio=inf\nZoomMom=0\nBorderRound=1e30\n", 0.5f, 2.0f, 0.5f},
        {"AspectRatio=-Infinity\nZoomMom=1e-30\nBorderRound=-1e30\n", 0.5f, 2.0f, 0.0f},
        {"AspectRatio=1e999\nZoomMom=1e30\n", 0.5f, 2.0f, 0.5f},
        {"AspectRatio=1e30\nZoomMom=-2.5\n", 1.0f, 2.0f, 0.5f},
        {"AspectRatio=100\nZoomMom=1.75\n", 1.0f, 2.0f, 0.5f},
        {"AspectRatio=-3\n", 0.3f, 2.0f, 0.5f},
        {"AspectRatio=abc\n", 0.3f, 2.0f, 0.5f},
        {"AspectRatio=0.650000\nZoomMom=1.500000\nBorderRound=0.250000\n", 0.65f, 1.5f, 0.25f},
        {"AspectRatio=1.000000\nZoomMom=2.500000\nBorderRound=0.000000\n", 1.0f, 2.5f, 0.0f},
        {"AspectRatio=0.300000\nZoomMom=2.000000\nBorderRound=0.005000\n", 0.3f, 2.0f, 0.005f},
    };
    KMBMagnifyManager& zoom = MakeZoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_TRUE(WriteBytes(ConfigPath(), std::string("[FunSet_Zoom]\n") + c.lines));
        InitConfigDefaults();
        Config()->Load();
        const int width = Config()->GetZoomWidth();
        zoom.Show(m_centre);
        EXPECT_TRUE(ShownAt(m_centre, width, static_cast<int>(width * c.ratio)))
            << Describe(WindowRect(Dialog()));
        EXPECT_FLOAT_EQ(c.factor, m_zoom->GetDialog()->GetSettings().factor);
        EXPECT_FLOAT_EQ(c.round, m_zoom->GetDialog()->GetSettings().borderRound);
        // A size step keeps the shape.
        zoom.SetDoAndUp(m_centre);
        EXPECT_TRUE(ShownAt(m_centre, width + 15, static_cast<int>((width + 15) * c.ratio)))
            << Describe(WindowRect(Dialog()));
        zoom.Hide(true);
        ASSERT_TRUE(Collapsed());
    }
    DeleteFileA(ConfigPath().c_str());
    Config()->Load();
}

// The centre mark is the picture from the resources, 28 x 28 on the middle of the magnifier; the
// pattern itself is never white.
TEST_F(MagnifyTest, CentreMarkOnlyWithShowMouse)
{
    for (bool showMouse : {true, false}) {
        SCOPED_TRACE(showMouse);
        Config()->SetZoomShowMouse(showMouse, false);
        KMBMagnifyManager& zoom = MakeZoom();
        zoom.Show(m_centre);
        ASSERT_TRUE(ShownAt(m_centre, 400, 200));
        ScreenCapture shot;
        auto whiteNearCentre = [&] {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (shot.At(m_centre.x + dx, m_centre.y + dy) == 0xFFFFFF) return true;
            return false;
        };
        // Drawn around the centre, not beyond the 28-pixel square.
        auto drawn = [&] {
            return shot.FromRect(m_screen) && whiteNearCentre() == showMouse &&
                   shot.At(m_centre.x + 20, m_centre.y + 2) == Pattern(m_centre.x + 10, m_centre.y + 1);
        };
        EXPECT_TRUE(PumpUntil(drawn));
        if (showMouse) shot.SavePng(GetModuleDir() + L"\\magnify_centre_mark.png");
        zoom.Hide(true);
        ASSERT_TRUE(Collapsed());
        m_zoom.reset();
    }
}

bool ClipboardPixel(int x, int y, DWORD* pixel)
{
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        BITMAPINFO info =
            TopDownBitmapInfo(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        const UINT lines = static_cast<UINT>(-info.bmiHeader.biHeight);
        std::vector<DWORD> rows(static_cast<size_t>(info.bmiHeader.biWidth) * lines);
        HDC screen = GetDC(nullptr);
        ok = GetDIBits(screen, bitmap, 0, lines, rows.data(), &info, DIB_RGB_COLORS) ==
             static_cast<int>(lines);
        ReleaseDC(nullptr, screen);
        if (ok) *pixel = rows[static_cast<size_t>(y) * info.bmiHeader.biWidth + x] & 0xFFFFFF;
    }
    CloseClipboard();
    return ok;
}

TEST_F(MagnifyTest, ShowingPutsTheFrozenScreenOnTheClipboard)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    KMBMagnifyManager& zoom = MakeZoom();
    ScreenCapture before;
    ASSERT_TRUE(
        PumpUntil([&] { return before.FromRect(m_screen) && before.At(300, 200) == Pattern(300, 200); }));
    zoom.Show(m_centre);
    ASSERT_TRUE(ShownAt(m_centre, 400, 200));
    DWORD pixel = 0;
    ASSERT_TRUE(ClipboardPixel(300, 200, &pixel));
    EXPECT_EQ(Pattern(300, 200), pixel);
    ASSERT_TRUE(ClipboardPixel(m_centre.x, m_centre.y, &pixel));
    EXPECT_EQ(Pattern(m_centre.x, m_centre.y), pixel) << "captured before the magnifier showed";

    // Whoever takes the clipboard next frees that copy: the magnifier draws on from its own.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    const POINT moved = {m_centre.x + 40, m_centre.y};
    zoom.Move(moved);
    ASSERT_TRUE(ShownAt(moved, 400, 200));
    ScreenCapture shot;
    EXPECT_TRUE(PumpUntil([&] {
        return shot.FromRect(m_screen) && shot.At(moved.x + 20, moved.y) == Pattern(moved.x + 10, moved.y);
    }));
}

TEST_F(MagnifyTest, ClipboardHeldByAnotherProgramStillShowsTheScreen)
{
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        if (OpenClipboard(nullptr)) {
            SetEvent(opened);
            WaitForSingleObject(done, 10000);
            CloseClipboard();
        }
        SetEvent(opened);
    });
    WaitForSingleObject(opened, 5000);
    KMBMagnifyManager& zoom = MakeZoom();
    zoom.Show(m_centre);
    EXPECT_TRUE(ShownAt(m_centre, 400, 200));
    ScreenCapture shot;
    const bool drawn = PumpUntil([&] {
        return shot.FromRect(m_screen) &&
               shot.At(m_centre.x + 20, m_centre.y + 6) == Pattern(m_centre.x + 10, m_centre.y + 3);
    });
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    EXPECT_TRUE(drawn);
}

}  // namespace
