// Alt+F4 from the keyboard on each window the program keeps until it ends: the window stays, and the
// function or notice shows again in it afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "testing/FakeClock.h"
#include "testing/TestWait.h"
#include "windows/app/functions/CFunctionSet_FloatingLayer_UI.h"
#include "windows/app/functions/CPostilPencilTipUI.h"
#include "windows/app/functions/CPostilPencilUI.h"
#include "windows/app/functions/CPostilWnd.h"
#include "windows/app/functions/CPresenterDigitalLaser.h"
#include "windows/app/functions/CPresenterPostil.h"
#include "windows/app/functions/CPresenterSearchLight.h"
#include "windows/app/functions/DigitalLaser_UI.h"
#include "windows/app/functions/FloatingLayer.h"
#include "windows/app/functions/KMBMagnifyManager.h"
#include "windows/app/functions/ZoomDialog.h"
#include "windows/app/functions/Zoom_UI.h"
#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/notices/ToolTip_UI.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/NoticeTestSupport.h"
#include "windows/app/tests/PlainWindow.h"
#include "windows/app/tests/WindowRects.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/ui/tests/KeyInput.h"
#include "windows/ui/tests/MessagePump.h"

namespace {

constexpr POINT kPoint = {700, 400};

// One window under test, made as the program makes it.
class Subject {
public:
    virtual ~Subject() = default;
    // Shows the function or notice; the window Alt+F4 goes to.
    virtual HWND Show() = 0;
    // Hidden as its own road hides it.
    virtual void Hide() = 0;
    // Runs fn on the window's thread after what is queued there now; false when that thread has no window
    // any more.
    virtual bool AfterQueued(const std::function<void()>& fn)
    {
        PumpUntil([] { return true; });
        fn();
        return true;
    }
};

bool Shown(HWND window)
{
    const RECT rc = WindowRect(window);
    return IsWindow(window) && IsWindowVisible(window) && rc.right > rc.left && rc.bottom > rc.top;
}

class Spotlight : public Subject {
public:
    Spotlight() { m_spot.Create(); }
    HWND Show() override
    {
        m_spot.Show(kPoint);
        return m_spot.GetWindow() ? m_spot.GetWindow()->GetHWND() : nullptr;
    }
    void Hide() override { m_spot.Hide(true); }

private:
    CPresenterSearchLight m_spot;
};

class Laser : public Subject {
public:
    Laser() : m_laser({}, [] { return kPoint; }) { m_laser.Create(); }
    HWND Show() override
    {
        m_laser.Show(kPoint);
        return m_laser.GetWindow() ? m_laser.GetWindow()->GetHWND() : nullptr;
    }
    void Hide() override { m_laser.Hide(true); }

private:
    CPresenterDigitalLaser m_laser;
};

// The magnifier: its veil over the monitor, or the magnifying dialog itself.
class Magnifier : public Subject {
public:
    explicit Magnifier(bool veil) : m_veil(veil)
    {
        CreateZoomWindow();
        m_zoom = std::make_unique<KMBMagnifyManager>();
        m_zoom->Create();
    }
    ~Magnifier() override
    {
        m_zoom.reset();
        CloseZoomWindow();
        PumpFor(50);
    }
    HWND Show() override
    {
        // From the play/stop thread, as the program shows it.
        std::thread([this] { m_zoom->Show(kPoint); }).join();
        PumpUntil([this] { return m_zoom->GetState() == KMBMagnifyManager::kShown; });
        if (m_veil) return GetZoomVeil().link.GetHWND();
        return m_zoom->GetDialog() ? m_zoom->GetDialog()->GetHWND() : nullptr;
    }
    void Hide() override
    {
        std::thread([this] { m_zoom->Hide(true); }).join();
        PumpUntil([this] { return m_zoom->GetState() == KMBMagnifyManager::kHidden; });
    }

private:
    bool m_veil;
    std::unique_ptr<KMBMagnifyManager> m_zoom;
};

// The annotation: its overlay, the pencil over it, or the pen-width tip.
class Annotation : public Subject {
public:
    enum Part { kOverlay, kPencil, kWidthTip };
    explicit Annotation(Part part) : m_part(part)
    {
        // The tip hides itself a moment after a step: time stands still while the test presses.
        if (part == kWidthTip) m_clock.Install();
        m_postil.Create();
    }
    HWND Show() override
    {
        CPostilWnd& wnd = *m_postil.GetWnd();
        m_postil.Show(kPoint);
        if (m_part == kOverlay) return wnd.GetOverlay() ? wnd.GetOverlay()->GetHWND() : nullptr;
        if (m_part == kPencil) return wnd.GetPencil() ? wnd.GetPencil()->GetHWND() : nullptr;
        // A width step shows the tip.
        m_postil.SetDoAndUp(kPoint);
        return wnd.GetTip() ? wnd.GetTip()->GetHWND() : nullptr;
    }
    void Hide() override
    {
        if (m_part == kWidthTip && m_postil.GetWnd()->GetTip()) m_postil.GetWnd()->GetTip()->Hide();
        m_postil.Hide(true);
    }

private:
    Part m_part;
    FakeClock m_clock;
    CPresenterPostil m_postil;
};

class ToolTip : public Subject {
public:
    ToolTip() : m_tip(FreshToolTip())
    {
        // The tip hides itself two seconds after its text: time stands still while the test presses.
        m_clock.Install();
        m_tip->Create(nullptr);
    }
    ~ToolTip() override { ToolTip_Fun::DeleteInstance(); }
    HWND Show() override
    {
        m_tip->SetToolTipMode(2);
        return m_tip->GetToolTipWindow() ? m_tip->GetToolTipWindow()->GetHWND() : nullptr;
    }
    void Hide() override { m_tip->Hide(); }

private:
    FakeClock m_clock;
    ToolTip_Fun* m_tip;
};

// The demonstration layer over a stand-in for the main window.
class DemonstrationLayer : public Subject {
public:
    DemonstrationLayer()
        : m_owner(L"SystemCloseTestOwner", DefWindowProcW, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                  WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, {100, 100, 950, 740})
    {
        CreateFloatingLayer(m_owner.Get());
        CollapseFloatingLayer(m_owner.Get());
    }
    ~DemonstrationLayer() override
    {
        CloseFloatingLayer();
        PumpFor(50);
    }
    HWND Show() override
    {
        ShapeFloatingLayer(m_owner.Get(), 0);
        return GetFloatingLayer() ? GetFloatingLayer()->GetHWND() : nullptr;
    }
    void Hide() override { CollapseFloatingLayer(m_owner.Get()); }

private:
    PlainWindow m_owner;
};

// The message box on its own thread, as start-up runs it.
class MessageBox : public Subject {
public:
    MessageBox() : m_thread(CreateThread(nullptr, 0, CreateModelThread, nullptr, 0, nullptr))
    {
        WaitUntil([] { return CMessageBoxUI::HasShared(); });
    }
    ~MessageBox() override
    {
        CMessageBoxUI::CloseShared();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_thread, 5000));
        CloseHandle(m_thread);
    }
    HWND Show() override
    {
        HWND window = nullptr;
        CMessageBoxUI::ShowShared(L"Alt+F4", 60000);
        AfterQueued([] {});
        CMessageBoxUI::InvokeSharedForTest([&](CMessageBoxUI& box) { window = box.GetHWND(); });
        return window;
    }
    void Hide() override
    {
        CMessageBoxUI::PostToShared([](CMessageBoxUI& box) { box.ShrinkWindow(); });
        AfterQueued([] {});
    }
    bool AfterQueued(const std::function<void()>& fn) override
    {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const bool posted = CMessageBoxUI::PostToShared([&](CMessageBoxUI&) {
            fn();
            SetEvent(done);
        });
        const bool ran = posted && WaitForSingleObject(done, 10000) == WAIT_OBJECT_0;
        CloseHandle(done);
        return ran;
    }

private:
    HANDLE m_thread;
};

// The close the system asks of the watched window: a hook on its thread sees the message before the
// window does.
std::atomic<HWND> g_watched{nullptr};
std::atomic<bool> g_closeAsked{false};

LRESULT CALLBACK WatchCloses(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->hwnd == g_watched.load() && sent->message == WM_CLOSE) g_closeAsked = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Alt+F4 as the keyboard brings it to the window, made the foreground window with the focus; returns
// once the keys have asked the window to close and it has answered.
::testing::AssertionResult PressAltF4(Subject& subject, HWND window)
{
    // As a click would leave it: the foreground window, with the keyboard focus on its thread.
    SetForegroundWindow(window);
    bool focused = false;
    subject.AfterQueued([&] {
        SetFocus(window);
        focused = GetFocus() == window;
    });
    if (!focused || GetForegroundWindow() != window) {
        return ::testing::AssertionFailure() << "the window took neither the foreground nor the focus";
    }
    g_watched = window;
    g_closeAsked = false;
    const HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, WatchCloses, nullptr, GetWindowThreadProcessId(window, nullptr));
    if (hook == nullptr) return ::testing::AssertionFailure() << "no hook on the window's thread";
    const bool sent = SendKeyStrokes({{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}});
    // The window's thread takes the keys as it runs its messages.
    const bool asked = sent && WaitUntil(
                                   [&] {
                                       subject.AfterQueued([] {});
                                       return g_closeAsked.load();
                                   },
                                   std::chrono::seconds(10), std::chrono::milliseconds(20));
    UnhookWindowsHookEx(hook);
    g_watched = nullptr;
    if (!sent) return ::testing::AssertionFailure() << "the keys did not go in";
    if (!asked) return ::testing::AssertionFailure() << "the keys never asked the window to close";
    // The window has answered the close by now, unless it went with it.
    subject.AfterQueued([] {});
    return ::testing::AssertionSuccess();
}

class SystemClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_resources.Ready());
        SetDisplayMonitors({{0, 0, 1920, 1080}});
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        config->SetSearchlightWidth(400);
        config->SetSearchlightAspectRatio(0.5f, false);
        config->SetSearchlightSaveStatu(false, false);
        config->SetDigitalLaserWidth(28);
        config->SetDigitalLaserHeight(28);
        config->SetDigitalLaserScale(1);
        config->SetDigitalLaserSaveStatu(false, false);
        config->SetZoomMom(2.0f, false);
        config->SetZoomAspectRatio(0.5f, false);
        config->SetZoomWidth(400);
        config->SetZoomHeight(200);
        config->SetZoomSaveStatu(false, false);
    }
    void TearDown() override { ResetDisplayMonitors(); }

    UnpackedResources m_resources;
};

TEST_F(SystemClose, AltF4LeavesEachLastingWindowForItsNextShowing)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<Subject>()> make;
    };
    const Row rows[] = {
        {"spotlight", [] { return std::make_unique<Spotlight>(); }},
        {"laser", [] { return std::make_unique<Laser>(); }},
        {"magnifier's veil", [] { return std::make_unique<Magnifier>(true); }},
        {"magnifier", [] { return std::make_unique<Magnifier>(false); }},
        {"annotation overlay", [] { return std::make_unique<Annotation>(Annotation::kOverlay); }},
        {"annotation pencil", [] { return std::make_unique<Annotation>(Annotation::kPencil); }},
        {"pen-width tip", [] { return std::make_unique<Annotation>(Annotation::kWidthTip); }},
        {"tool tip", [] { return std::make_unique<ToolTip>(); }},
        {"demonstration layer", [] { return std::make_unique<DemonstrationLayer>(); }},
        {"message box", [] { return std::make_unique<MessageBox>(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Subject> subject = row.make();
        const HWND window = subject->Show();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(PumpUntil([&] { return Shown(window); })) << Describe(WindowRect(window));

        ASSERT_TRUE(PressAltF4(*subject, window));
        EXPECT_TRUE(IsWindow(window)) << "the window was destroyed";

        subject->Hide();
        EXPECT_EQ(window, subject->Show()) << "not shown in the same window again";
        EXPECT_TRUE(PumpUntil([&] { return Shown(window); })) << Describe(WindowRect(window));
        subject->Hide();
    }
}

}  // namespace
