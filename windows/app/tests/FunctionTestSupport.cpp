#include "windows/app/tests/FunctionTestSupport.h"

#include <functional>

#include "core/KMBSingleton.h"
#include "testing/TestWait.h"
#include "windows/app/functions/CPresenterService.h"
#include "windows/app/notices/CPresenterHelp.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBHidSeam.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"

bool FakeFunction::Show(POINT point)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_last = point;
    }
    shown.store(true);
    shows.fetch_add(1);
    return true;
}

void FakeFunction::Move(POINT point)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = point;
    moves.fetch_add(1);
}

bool FakeFunction::Hide(bool force)
{
    hides.fetch_add(1);
    if (force) forcedHides.fetch_add(1);
    if (!force && keep.load()) return false;
    shown.store(false);
    return true;
}

void FakeFunction::SetDoAndUp(POINT point)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = point;
    ups.fetch_add(1);
}

void FakeFunction::SetDoAndDown(POINT point)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = point;
    downs.fetch_add(1);
}

void FakeFunction::MoveNoDraw(POINT point)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_last = point;
    movesNoDraw.fetch_add(1);
}

bool FakeFunction::IsScreenShotSaving()
{
    const DWORD self = GetCurrentThreadId();
    DWORD none = 0;
    countedThread.compare_exchange_strong(none, self);
    if (countedThread.load() != self) return saving.load();
    const int n = savingChecks.fetch_add(1) + 1;
    return saving.load() || n == dropAt.load();
}

POINT FakeFunction::LastPoint()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_last;
}

bool FakeCursor::GetPos(POINT* point)
{
    std::lock_guard<std::mutex> guard(m_lock);
    *point = m_pos;
    return true;
}

bool FakeCursor::SetPos(int x, int y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pos = {x, y};
    return true;
}

POINT FakeCursor::Pos()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pos;
}

void RecordingKeySink::Send(const KMBKeyEvent* events, int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.insert(m_events.end(), events, events + count);
}

std::vector<KMBKeyEvent> RecordingKeySink::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<KMBKeyEvent> events;
    events.swap(m_events);
    return events;
}

int RecordingActions::OnPressPageDownKey(int variant)
{
    (variant == 0 ? presenterActions : mouseActions).fetch_add(1);
    return 0;
}

InstalledSeams::InstalledSeams()
{
    KMBSetCursor(&cursor);
    KMBSetKeySink(&keys);
    SetAppActions(&actions);
}

InstalledSeams::~InstalledSeams()
{
    SetAppActions(nullptr);
    KMBSetKeySink(nullptr);
    KMBSetCursor(nullptr);
}

bool Eventually(const std::function<bool()>& pred) { return WaitUntil(pred); }

namespace {

std::unique_ptr<IPresenterFunction> Own(FakeFunction*& out)
{
    auto function = std::make_unique<FakeFunction>();
    out = function.get();
    return function;
}

}  // namespace

ManagerRig::ManagerRig(RunCommands commands)
{
    PresenterFunctions functions;
    functions.searchlight = Own(searchlight);
    functions.laser = Own(laser);
    functions.magnify = Own(magnify);
    functions.postil = Own(postil);
    functions.screenshot = Own(screenshot);
    mgr = std::make_unique<FunctionMgr>(std::move(functions), std::move(commands));
    mgr->BindDeviceMgr(&device);
    // The first record tells the screenshot which thread is the play/stop thread.
    Drain(0);
}

ManagerRig::~ManagerRig() { mgr.reset(); }

bool ManagerRig::Drain(int records)
{
    const int at = m_done + records + 1;
    m_done = at;
    screenshot->dropAt = at;
    mgr->PushPlayOrStopCmd(CMD_KEY_MSM, 0, new KeyCmdInfo);
    if (!WaitUntil([&] { return screenshot->savingChecks.load() >= at; })) return false;
    return screenshot->savingChecks.load() == at;
}

void ResetAfterClikoraShutdown()
{
    KMBSingleton<CPresenterService>::ResetForTest();
    KMBSingleton<ToolTip_Fun>::ResetForTest();
    KMBSingleton<CPresenterHelp>::ResetForTest();
    KMBSetDeviceSettings(nullptr);
    KMBSetHidSeam(nullptr);
    SetLogLevel(kDefaultLogLevel);
    ServiceManager::GetInstance()->GetDeviceMgr()->SetState(KMB_STATE_DISCONNECTED);
}
