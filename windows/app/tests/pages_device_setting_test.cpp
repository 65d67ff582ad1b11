// The device setting sub-page in the real main window, with the receiver link running over a simulated
// receiver: what the pointer-speed slider writes to config.ini and sends the remote, byte for byte, and
// the factory reset through its confirmation window.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/KMBProtocol.h"
#include "testing/SimulatedReceiver.h"
#include "testing/TestWait.h"
#include "windows/app/program/ClikoraServices.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/tests/FunctionTestSupport.h"
#include "windows/app/tests/ModalClicker.h"
#include "windows/app/tests/PagesTestSupport.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBControler.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBHidSeam.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"
#include "windows/device/tests/SimulatedHidSeam.h"

namespace {

// The confirmation window's buttons, in its client coordinates.
const POINT kResetYes{295, 170};
const POINT kResetNo{125, 170};


// The pointer-speed command as the receiver gets it: one 33-byte output report.
std::vector<uint8_t> SensitivityReport(int dpi, int rate)
{
    std::vector<uint8_t> report(33, 0);
    const uint8_t head[] = {0x0A, 0xB2, 0x04, 0xD3, static_cast<uint8_t>(dpi), static_cast<uint8_t>(rate)};
    std::copy(std::begin(head), std::end(head), report.begin());
    return report;
}

// The simulated receiver's seam, whose writes can be held: the HID writer then stays in its write, as
// with a receiver that no longer answers.
class HoldableSeam final : public KMBHidSeam {
public:
    explicit HoldableSeam(SimulatedReceiver& receiver) : m_inner(receiver) {}

    void Hold()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held = false;
        }
        m_released.notify_all();
    }

    std::vector<KMBHidCollection> Enumerate() override { return m_inner.Enumerate(); }
    KMBHidHandle OpenForRead(const std::wstring& path) override { return m_inner.OpenForRead(path); }
    KMBHidHandle OpenForWrite(const std::wstring& path) override { return m_inner.OpenForWrite(path); }
    uint32_t Read(KMBHidHandle handle, uint8_t* buffer, uint32_t length) override
    {
        return m_inner.Read(handle, buffer, length);
    }
    KMBHidWriteResult Write(KMBHidHandle handle, const uint8_t* report, uint32_t length) override
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_released.wait(lock, [this] { return !m_held; });
        }
        return m_inner.Write(handle, report, length);
    }
    void Cancel(KMBHidHandle handle) override { m_inner.Cancel(handle); }
    void Close(KMBHidHandle handle) override { m_inner.Close(handle); }

private:
    SimulatedHidSeam m_inner;
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_held = false;
};

// The main window with the link started as start-up starts it, over a receiver whose remote reports
// the kind the test asks for (0 presenter, 1 mouse).
class LinkedDevicePage : public PagesTest {
protected:
    void StartLinked(int kind)
    {
        KMBSetHidSeam(&seam);
        SetLogLevel(KMB_LOG_FATAL + 1);
        InstallClikoraServices({});
        m_linked = true;
        // The settings model's load now binds the connected kind.
        CPresenterConfig::GetInstance()->Load();
        InitKMBControler();
        g_bIsInitComplete.store(true);
        receiver.SetLinkFlags(KMB_LINK_LINKED | (kind == 0 ? KMB_LINK_PRESENTER : KMB_LINK_MOUSE));
        receiver.EmitState();
        ASSERT_TRUE(WaitUntil([] { return Devices()->GetState() == KMB_STATE_CONNECTED; }));
        ASSERT_EQ(kind, Devices()->GetDevType());
        // The connection's own synchronisation sends the stored speed; the test counts what follows.
        receiver.EmitState();
        ASSERT_TRUE(WaitUntil([&] { return !Sensitivities().empty(); }));
        receiver.ClearWrites();
    }

    void TearDown() override
    {
        seam.Release();
        PagesTest::TearDown();
        if (!m_linked) return;
        EXPECT_TRUE(StopClikoraInput());
        EXPECT_TRUE(DeleteClikoraServices(true));
        StopClikoraLog();
        ResetAfterClikoraShutdown();
        Devices()->SetDevType(0);
        CPresenterConfig::GetInstance()->Load();
        DeleteFileA(ModuleFilePath("InitConfig.ini").c_str());
        m_linked = false;
    }

    static DeviceMgr* Devices() { return ServiceManager::GetInstance()->GetDeviceMgr(); }

    // The pointer-speed reports the receiver took, in order.
    std::vector<std::vector<uint8_t>> Sensitivities()
    {
        std::vector<std::vector<uint8_t>> found;
        for (const SimulatedCommand& write : receiver.Writes())
            if (write.command.valid && write.command.commandCode == HID_CMD_SENSITIVITY) found.push_back(write.report);
        return found;
    }

    // The writer works on its own thread: reports of earlier moves may still come in after a clear. True
    // once the last report taken is this one, and still is a moment later.
    bool LastSensitivityBecomes(const std::vector<uint8_t>& expected)
    {
        auto last = [&] {
            const auto reports = Sensitivities();
            return !reports.empty() && reports.back() == expected;
        };
        if (!WaitUntil(last)) return false;
        PumpFor(200);
        return last();
    }

    void OpenDevicePage()
    {
        Click(L"Bnt_SetFunction");
        Click(L"FunSet_Set_Bnt");
    }

    // The fill's right edge for a speed, from the track's place.
    int FillRightFor(int speed)
    {
        const RECT track = PosOf(L"FunSet_Set_ProgressBar1");
        return track.left + (track.right - track.left) * speed / 80;
    }

    SimulatedReceiver receiver;
    HoldableSeam seam{receiver};

private:
    bool m_linked = false;
};

TEST_F(LinkedDevicePage, SpeedReachesTheRemoteAsItsKindTakesIt)
{
    struct Case {
        int kind;
        int dpi;
        int rate;
    };
    // Speed 40: the presenter takes 110 - 40 at rate 100, the mouse 2 x 40 + 80 at rate 20.
    for (const Case c : {Case{0, 70, 100}, Case{1, 160, 20}}) {
        SCOPED_TRACE(c.kind);
        StartLinked(c.kind);
        OpenDevicePage();
        SlideTo(L"FunSet_Set_Slider", 40);
        EXPECT_EQ("40", FileValue("FunSet_Set", "MouseDPI"));
        EXPECT_EQ(40, CPresenterConfig::GetInstance()->GetMouseDPI());
        EXPECT_TRUE(LastSensitivityBecomes(SensitivityReport(c.dpi, c.rate)));
        EXPECT_EQ(FillRightFor(40), PosOf(L"FunSet_Set_ProgressBar2").right);
        EXPECT_EQ(L"Pointer speed: 50%", std::wstring(Control(L"FunSet_Set_Slider")->GetToolTip().c_str()));
        TearDown();
        SetUp();
    }
}

TEST_F(LinkedDevicePage, WithNoKindKnownOnlyTheSpeedIsStored)
{
    // No link: the settings model knows no device kind.
    OpenDevicePage();
    SlideTo(L"FunSet_Set_Slider", 40);
    EXPECT_EQ("40", FileValue("FunSet_Set", "MouseDPI"));
    SlideTo(L"FunSet_Set_Slider", 0);
    EXPECT_EQ("0", FileValue("FunSet_Set", "MouseDPI"));
    EXPECT_EQ(PosOf(L"FunSet_Set_ProgressBar1").left, PosOf(L"FunSet_Set_ProgressBar2").right);
    EXPECT_EQ(L"Pointer speed: 1%", std::wstring(Control(L"FunSet_Set_Slider")->GetToolTip().c_str()));
    EXPECT_FALSE(Control(L"FunSet_Set_Weak_Ratio")->IsVisible()) << "the vibration chooser stays hidden";
}

// A remote that takes no more reports: the writer stays in its write and the command queue fills up.
// The window's thread must go on answering the slider all the same.
TEST_F(LinkedDevicePage, AStuckReceiverDoesNotHoldTheWindow)
{
    StartLinked(0);
    OpenDevicePage();
    seam.Hold();
    // If a slider move waited for room in the queue, only this would let it go on.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 2400 && !done; ++i) Sleep(50);
        if (!done) {
            rescued = true;
            seam.Release();
        }
    });
    auto* slider = static_cast<DuiLib::CSliderUI*>(Control(L"FunSet_Set_Slider")->GetInterface(L"Slider"));
    const RECT rc = slider->GetPos();
    const int y = (rc.top + rc.bottom) / 2;
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(rc.left + 20, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 20, y));
    // More moves than the queue to the receiver holds, each one a new speed.
    for (int i = 0; i < 1200; ++i)
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(i % 2 ? rc.right - 40 : rc.left + 40, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 40, y));
    done = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the window's thread waited for the receiver";
    EXPECT_EQ(std::to_string(slider->GetValue()), FileValue("FunSet_Set", "MouseDPI"));
    seam.Release();
}

TEST_F(LinkedDevicePage, RefusedResetChangesNothing)
{
    ASSERT_TRUE(WriteBytes(ModuleFilePath("InitConfig.ini"), FactoryConfigText()));
    StartLinked(0);
    OpenDevicePage();
    SlideTo(L"FunSet_Set_Slider", 20);
    ASSERT_TRUE(LastSensitivityBecomes(SensitivityReport(90, 100)));
    receiver.ClearWrites();
    const std::string before = ReadBytes(ConfigPath());
    {
        ModalClicker clicker(L"RecoverSysSetUI", kResetNo);
        Click(L"FunSet_RecoverSysSet_Bnt");
        EXPECT_TRUE(clicker.found);
    }
    Settle();
    EXPECT_EQ(before, ReadBytes(ConfigPath()));
    EXPECT_TRUE(Sensitivities().empty());
    EXPECT_EQ(20, CPresenterConfig::GetInstance()->GetMouseDPI());
    EXPECT_EQ(FillRightFor(20), PosOf(L"FunSet_Set_ProgressBar2").right);
}

TEST_F(LinkedDevicePage, ConfirmedResetWritesTheFactoryFileAndSendsItsSpeed)
{
    struct Case {
        const char* speedLine;
        int sentDpi;
        int shownSpeed;
    };
    // A damaged factory speed is kept within the slider's range before it goes out: never a DPI below 0.
    const Case cases[] = {{"MouseDPI = 80", 30, 80}, {"MouseDPI = 500", 30, 80}, {"MouseDPI = -20", 110, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedLine);
        std::string factory = FactoryConfigText();
        factory.replace(factory.find("MouseDPI = 80"), 13, c.speedLine);
        ASSERT_TRUE(WriteBytes(ModuleFilePath("InitConfig.ini"), factory));
        StartLinked(0);
        OpenDevicePage();
        SlideTo(L"FunSet_Set_Slider", 20);
        ASSERT_TRUE(LastSensitivityBecomes(SensitivityReport(90, 100)));
        receiver.ClearWrites();
        {
            ModalClicker clicker(L"RecoverSysSetUI", kResetYes);
            Click(L"FunSet_RecoverSysSet_Bnt");
            EXPECT_TRUE(clicker.found);
        }
        Settle();
        EXPECT_EQ(factory, ReadBytes(ConfigPath()));
        EXPECT_TRUE(LastSensitivityBecomes(SensitivityReport(c.sentDpi, 100)));
        EXPECT_EQ(FillRightFor(c.shownSpeed), PosOf(L"FunSet_Set_ProgressBar2").right);
        EXPECT_FALSE(CPresenterConfig::GetInstance()->IsDialogOpen());
        TearDown();
        SetUp();
    }
}

}  // namespace
