#include <gtest/gtest.h>

#include <atomic>

#include "core/OSThread.h"
#include "testing/TestWait.h"
#include "windows/ui/UIlib.h"
#include "windows/ui/tests/TestWindow.h"
#include "windows/ui/tests/UiTestSupport.h"

using namespace DuiLib;

namespace {

// A function worker as the laser and magnifier have: once its owner starts stopping it, it still sets
// one control of the owner's window.
class LabelWorker : public OSThread {
public:
    LabelWorker(CLabelUI* label, HANDLE stopping)
        : OSThread("LabelWorker"), m_label(label), m_stopping(stopping)
    {
    }
    void Run() override
    {
        WaitForSingleObject(m_stopping, INFINITE);
        m_label->SetText(L"from worker");
        finished = true;
    }
    std::atomic<bool> finished{false};

private:
    CLabelUI* m_label;
    HANDLE m_stopping;
};

// The window's own thread: creates the window, starts the worker and stops it without pumping
// messages in between, as a window's shutdown does.
struct StopScene {
    SkinFolder folder;
    HANDLE stopping = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stopReturned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> workerFinishedAtStop{false};
    std::atomic<bool> labelSetAfterStop{false};
    std::atomic<bool> created{false};

    static DWORD WINAPI WindowThread(LPVOID param)
    {
        auto* scene = static_cast<StopScene*>(param);
        // On the heap: left alone if the stop never returns.
        auto* window = new TestWindow(L"Small.xml");
        if (!window->CreateHidden()) return 1;
        scene->created = true;
        auto* label = static_cast<CLabelUI*>(window->m_pm.FindControl(L"text"));
        auto* worker = new LabelWorker(label, scene->stopping);
        worker->Start();
        SetEvent(scene->stopping);
        worker->Stop();
        scene->workerFinishedAtStop = worker->finished.load();
        SetEvent(scene->stopReturned);
        // What the worker set arrives once this thread runs its messages again.
        MSG msg;
        const DWORD start = GetTickCount();
        while (label->GetText() != L"from worker" && GetTickCount() - start < 5000) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        scene->labelSetAfterStop = label->GetText() == L"from worker";
        delete worker;
        delete window;
        return 0;
    }
};

}  // namespace

TEST(WorkerDeadlock, WindowThreadStopsAWorkerThatIsSettingOneOfItsControls)
{
    auto* scene = new StopScene;
    scene->folder.Write(L"Small.xml", "<Window size=\"120,80\"><Label name=\"text\" text=\"x\"/></Window>");
    CPaintManagerUI::SetResourcePath(scene->folder.wstring().c_str());
    HANDLE thread = CreateThread(nullptr, 0, StopScene::WindowThread, scene, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Bounded, so that a deadlock fails the test instead of hanging it.
    const bool stopped = WaitForSingleObject(scene->stopReturned, 10000) == WAIT_OBJECT_0;
    EXPECT_TRUE(stopped) << "the window's thread never came back from stopping its worker";
    if (!stopped) {
        // Both threads are stuck on each other: end the window's thread so the worker's call returns,
        // and leave what they hold.
        TerminateThread(thread, 2);
        CloseHandle(thread);
        return;
    }
    EXPECT_TRUE(scene->workerFinishedAtStop) << "Stop returned before the worker ended";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_TRUE(scene->labelSetAfterStop);
    CloseHandle(scene->stopping);
    CloseHandle(scene->stopReturned);
    delete scene;
}
