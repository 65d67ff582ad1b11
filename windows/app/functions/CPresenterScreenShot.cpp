#include "windows/app/functions/CPresenterScreenShot.h"

#include <string>

#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/plugins/screenshot/Orvantel.h"

namespace {

// The library calls back on its own thread, whichever capture is running.
CriticalSection g_savingLock;
bool g_saving = false;
// The function whose capture thread runs; its capture reports its start through the callback.
CPresenterScreenShot* g_capturing = nullptr;

}  // namespace

CPresenterScreenShot::~CPresenterScreenShot()
{
    HANDLE thread;
    {
        CLockGuard guard(m_lock);
        thread = m_thread;
        m_thread = nullptr;
    }
    if (!thread) return;
    // A cancel that reaches the library before its capture began is lost: repeat it until the
    // thread is gone, as the thread uses this object to its end.
    auto cancel = reinterpret_cast<CancelSnapshotProc>(Export("CancelSnapshot"));
    while (WaitForSingleObject(thread, 100) == WAIT_TIMEOUT) {
        if (cancel) cancel();
    }
    CloseHandle(thread);
    CLockGuard guard(g_savingLock);
    if (g_capturing == this) g_capturing = nullptr;
}

void* CPresenterScreenShot::Export(const char* name)
{
    return m_module ? reinterpret_cast<void*>(GetProcAddress(m_module, name)) : nullptr;
}

void CPresenterScreenShot::Create()
{
    CLockGuard guard(m_lock);
    WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Create Begin");
    if (!m_module) {
        // Only the copy in the program folder: a bare name would search the current folder and PATH.
        std::wstring path = GetModuleDir();
        if (!path.empty()) m_module = LoadLibraryW((path + L"\\Orvantel.dll").c_str());
    }
    if (auto setCallback = reinterpret_cast<SetCallBackFunctionProc>(Export("SetCallBackFunction")))
        setCallback(&CPresenterScreenShot::OnCallBackFunction);
    WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Create End");
}

bool CPresenterScreenShot::Show(POINT)
{
    CLockGuard guard(m_lock);
    if (!m_module) return false;
    if (m_running) {
        if (auto show = reinterpret_cast<ShowSnapshotProc>(Export("ShowSnapshot"))) show();
    } else {
        // Set here, not by the thread, so that a second show before the thread runs finds it.
        m_running = true;
        if (m_thread) CloseHandle(m_thread);
        {
            CLockGuard capturing(g_savingLock);
            g_capturing = this;
        }
        m_thread = CreateThread(nullptr, 0, OnCreateScreenShotThread, this, 0, nullptr);
        if (!m_thread) m_running = false;
    }
    m_shown = true;
    return true;
}

DWORD WINAPI CPresenterScreenShot::OnCreateScreenShotThread(LPVOID param)
{
    auto* self = static_cast<CPresenterScreenShot*>(param);
    WriteLog(KMB_LOG_INFO, "OnCreateScreenShotThread Begin");
    // The library may change the process's current folder; the rest of the program keeps its own.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    length = GetCurrentDirectoryW(length, folder.data());
    folder.resize(length);
    if (auto snapshot = reinterpret_cast<SnapshotProc>(self->Export("Snapshot"))) snapshot();
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    {
        CLockGuard guard(self->m_lock);
        self->m_running = false;
    }
    WriteLog(KMB_LOG_INFO, "OnCreateScreenShotThread End");
    return 0;
}

bool CPresenterScreenShot::Hide(bool)
{
    if (!m_module) return false;
    WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Hide Begin");
    m_shown = false;
    if (auto cancel = reinterpret_cast<CancelSnapshotProc>(Export("CancelSnapshot"))) {
        WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Release SnapshotCancelInterFace");
        cancel();
    }
    WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Hide End");
    return false;
}

bool CPresenterScreenShot::IsScreenShotSaving()
{
    CLockGuard guard(g_savingLock);
    return g_saving;
}

void CPresenterScreenShot::SetSaving(bool saving)
{
    CLockGuard guard(g_savingLock);
    g_saving = saving;
}

int CPresenterScreenShot::OnCallBackFunction(int event)
{
    switch (event) {
        case KMB_SCREEN_SHOT_INI: {
            WriteLog(KMB_LOG_INFO, "OnCallBackFunction KMB_SCREEN_SHOT_INI");
            // A hide that came before the capture began found nothing to cancel: the capture ends now.
            CPresenterScreenShot* capturing = nullptr;
            {
                CLockGuard guard(g_savingLock);
                capturing = g_capturing;
            }
            if (capturing && !capturing->m_shown) {
                if (auto cancel = reinterpret_cast<CancelSnapshotProc>(capturing->Export("CancelSnapshot"))) {
                    WriteLog(KMB_LOG_INFO, "CPresenterScreenShot::Release SnapshotCancelInterFace");
                    cancel();
                }
            }
            break;
        }
        case KMB_SCREEN_SHOT_COMPLETE:
            WriteLog(KMB_LOG_INFO, "OnCallBackFunction KMB_SCREEN_SHOT_COMPLETE");
            break;
        case KMB_SCREEN_SHOT_SAVE_BEGIN:
            SetSaving(true);
            break;
        case KMB_SCREEN_SHOT_SAVE_END:
            SetSaving(false);
            break;
        default:
            break;
    }
    return 1;
}
