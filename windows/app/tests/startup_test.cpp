// The program's start-up and shutdown pieces that run without its windows: the main page's rules and
// the order in which shutdown takes the receiver link and the functions apart.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/FakeClock.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "windows/app/functions/AppActions.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/program/CMainPageUI.h"
#include "windows/app/program/ClikoraApp.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceFinder.h"
#include "windows/device/KMBDeviceNotifier.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

TEST(MainPage, TabUnderlineSitsUnderItsTab)
{
    struct Case {
        int page;
        int left;
        int right;
    };
    // The about tab takes the timer tab's place, which stays hidden.
    const Case cases[] = {{0, 1, 170},   {1, 170, 339}, {2, 339, 508}, {3, 339, 508},
                          {4, 508, 677}, {5, 0, 0},     {-1, 0, 0}};
    for (const Case& c : cases) {
        const TabUnderline line = UnderlineForPage(c.page);
        EXPECT_EQ(line.left, c.left) << "page " << c.page;
        EXPECT_EQ(line.right, c.right) << "page " << c.page;
    }
}

TEST(MainPage, StatusLineFollowsTheDeviceManager)
{
    struct Case {
        bool hasDeviceMgr;
        int state;
        bool charging;
        DeviceStatusText expected;
    };
    const Case cases[] = {
        {true, KMB_STATE_CONNECTED, false, DeviceStatusText::Online},
        {true, KMB_STATE_CONNECTED, true, DeviceStatusText::Charging},
        {true, KMB_STATE_DISCONNECTED, false, DeviceStatusText::Offline},
        // Unplugged while the bit was last set: still charging.
        {true, KMB_STATE_DISCONNECTED, true, DeviceStatusText::Charging},
        {false, KMB_STATE_DISCONNECTED, true, DeviceStatusText::Offline},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusForDevice(c.hasDeviceMgr, c.state, c.charging), c.expected)
            << c.hasDeviceMgr << " " << c.state << " " << c.charging;
    }
}

TEST(MainPage, StartHiddenCheckActsOnceOnAVisibleWindowOutsideHelp)
{
    EXPECT_TRUE(StartHiddenTickActs(1, false, true));
    EXPECT_TRUE(StartHiddenTickActs(0, false, true));
    EXPECT_FALSE(StartHiddenTickActs(4, false, true)) << "help page shown";
    EXPECT_FALSE(StartHiddenTickActs(1, true, true)) << "done already (or first run)";
    EXPECT_FALSE(StartHiddenTickActs(1, false, false)) << "hidden already";
}

TEST(Startup, OnlyTheExactCommandLineStartsHidden)
{
    EXPECT_TRUE(IsStartHiddenCommandLine(L"hideWindows"));
    for (const wchar_t* other :
         {L"", L"hidewindows", L" hideWindows", L"hideWindows ", L"hideWindows x", L"/restart"}) {
        EXPECT_FALSE(IsStartHiddenCommandLine(other)) << "\"" << other << "\"";
    }
    EXPECT_FALSE(IsStartHiddenCommandLine(nullptr));
}

// A function that notes, when it goes, whether anything could still call it, and counts calls that
// come after it went (the counters are static, so counting never touches the freed object).
TEST(Startup, TheDeviceFinderWatchesTheDesktopSizeOfTheUtilities)
{
    SimulatedReceiver receiver;
    receiver.Unplug();
    SimulatedHidSeam seam(receiver);
    KMBSetHidSeam(&seam);
    SetLogLevel(KMB_LOG_FATAL + 1);
    InstallClikoraServices({});

    struct Case {
        const char* name;
        std::vector<MonitorRect> monitors;
    };
    // The second one above the primary: its height counts twice over the top edge.
    const Case cases[] = {
        {"one", {{0, 0, 1280, 720}}},
        {"side by side", {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}}},
        {"above", {{0, 0, 1920, 1080}, {0, -900, 1600, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayMonitors(c.monitors);
        int width = 0;
        int height = 0;
        GetVirtualScreenSize(&width, &height);
        const KMBDisplayLayout layout = KMBQueryDisplayLayout();
        EXPECT_EQ(layout.monitorCount, static_cast<int>(c.monitors.size()));
        EXPECT_EQ(layout.virtualWidth, width);
        EXPECT_EQ(layout.virtualHeight, height);
    }

    // A new desktop size through the display seam reaches the finder: it stops and reboots the link.
    SetDisplayMonitors({{0, 0, 1920, 1080}});
    KMBGetDeviceSettings()->SetMonitorCount(1);
    KMBDeviceFinder finder;
    finder.Pass();
    EXPECT_FALSE(g_bIsReboot.load());
    SetDisplayMonitors({{0, 0, 2560, 1440}});
    finder.Pass();
    EXPECT_TRUE(g_bIsReboot.load());

    ResetDisplayMonitors();
    KMBSetDisplayQuery(nullptr);
    CPresenterConfig::SetServiceHook(nullptr);
    SetAppActions(nullptr);
    KMBSetDeviceNotifier(nullptr);
    KMBSetDeviceSettings(nullptr);
    KMBSetHidSeam(nullptr);
    SetLogLevel(kDefaultLogLevel);
    g_bIsReboot.store(false);
}

std::atomic<int> g_functionsAlive{0};
std::atomic<int> g_callsAfterGone{0};
std::atomic<int> g_calls{0};
std::atomic<bool> g_goneWhileInputRan{false};

class WatchedFunction final : public IPresenterFunction {
public:
    WatchedFunction() { g_functionsAlive.fetch_add(1); }
    ~WatchedFunction() override
    {
        if (g_bIsInitComplete.load() || g_bIsRunning.load() || KMBLibraryThreadCount() != 0) {
            g_goneWhileInputRan.store(true);
        }
        g_functionsAlive.fetch_sub(1);
    }
    void Release() override {}
    void Create() override {}
    bool Show(POINT) override { return Note(), true; }
    void Move(POINT) override { Note(); }
    bool Hide(bool) override { return Note(), true; }
    bool IsShow() override { return Note(), false; }
    void SetDoAndUp(POINT) override { Note(); }
    void SetDoAndDown(POINT) override { Note(); }

private:
    static void Note()
    {
        g_calls.fetch_add(1);
        if (g_functionsAlive.load() == 0) g_callsAfterGone.fetch_add(1);
    }
};

TEST(Shutdown, InputStopsBeforeTheObjectsItReachesGo)
{
    FakeClock clock(FakeClock::Mode::AutoAdvance);
    clock.Install();
    InstalledSeams seams;
    SimulatedReceiver receiver;
    SimulatedHidSeam seam(receiver);
    KMBSetHidSeam(&seam);
    SetLogLevel(KMB_LOG_FATAL + 1);

    InstallClikoraServices([] {
        PresenterFunctions functions;
        functions.searchlight = std::make_unique<WatchedFunction>();
        functions.laser = std::make_unique<WatchedFunction>();
        return functions;
    });
    // The settings model's load creates the function manager and the key state machine.
    CPresenterConfig::GetInstance()->Load();
    FunctionMgr* manager = GetClikoraFunctionMgr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ServiceManager::GetInstance()->GetFunctionMgr(), manager);
    manager->SetSwitchFunction(KMB_FUNCTION_SEARCHLIGHT);
    InitKMBControler();
    g_bIsInitComplete.store(true);

    // The remote keeps pressing Do and moving while the program shuts down.
    std::atomic<bool> pressing{true};
    std::thread remote([&] {
        receiver.EmitState();
        while (pressing.load()) {
            receiver.EmitKeys(4);
            receiver.EmitMotion(3, 2);
            receiver.EmitKeys(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(WaitUntil([] { return g_calls.load() > 20; }, std::chrono::seconds(10)))
        << "the presses never reached the functions";

    const bool inputStopped = StopClikoraInput();
    EXPECT_TRUE(inputStopped);
    EXPECT_FALSE(g_bIsInitComplete.load());
    EXPECT_EQ(KMBLibraryThreadCount(), 0);
    EXPECT_TRUE(DeleteClikoraServices(inputStopped));
    StopClikoraLog();
    pressing.store(false);
    remote.join();

    EXPECT_EQ(g_functionsAlive.load(), 0);
    EXPECT_FALSE(g_goneWhileInputRan.load());
    EXPECT_EQ(g_callsAfterGone.load(), 0);
    EXPECT_EQ(GetClikoraFunctionMgr(), nullptr);
    EXPECT_EQ(ServiceManager::GetInstance()->GetFunctionMgr(), nullptr);
    EXPECT_EQ(ServiceManager::GetInstance()->GetPresenterService(), nullptr);
    EXPECT_EQ(CPresenterService::GetInstance(), nullptr);
    EXPECT_EQ(ToolTip_Fun::GetInstance(), nullptr);

    ResetAfterClikoraShutdown();
    clock.ReleaseSleepers();
}

}  // namespace
