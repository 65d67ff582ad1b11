#include "windows/device/KMBDeviceFinder.h"

#include "core/KMBProtocol.h"
#include "windows/device/DeviceMgr.h"
#include "windows/device/KMBDeviceNotifier.h"
#include "windows/device/KMBDeviceSettings.h"
#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/KMBHidThreadManager.h"
#include "windows/device/KMBLinkState.h"
#include "windows/device/KMBLog.h"
#include "windows/device/ServiceManager.h"

namespace {

// From this many receiver interfaces on, the user is asked to keep one receiver.
constexpr int kMultiDeviceCount = 8;
constexpr int kTipDisplayMs = 1000;

}  // namespace

KMBDeviceFinder::KMBDeviceFinder()
{
    KMBDisplayLayout layout = KMBQueryDisplayLayout();
    m_width = layout.virtualWidth;
    m_height = layout.virtualHeight;
}

void KMBDeviceFinder::Pass()
{
    const int count = FindNEWRuloDevice();
    IKMBDeviceNotifier* notifier = KMBGetDeviceNotifier();
    IKMBDeviceSettings* settings = KMBGetDeviceSettings();
    if (count < kMultiDeviceCount) {
        m_tipShown = false;
    }
    if (count <= 0) {
        WriteLog(KMB_LOG_DEBUG, "ThreadFindDevice FindNEWRuloDevice Not Device");
        g_bIsMultiDevice.store(false);
    } else if (count < kMultiDeviceCount) {
        if (notifier != nullptr && notifier->HasMessageBox()) {
            notifier->HideMessageBox();
        }
        if (!GetCommandHid()) {
            if (InitHidManager() != 0) {
                WriteLog(KMB_LOG_INFO, "ThreadFindDevice() FindNEWRuloDevice InitHidManager Failed");
            } else {
                const int devType = ServiceManager::GetInstance()->GetDeviceMgr()->GetDevType();
                if (devType == KMB_WIRLESS_MOUSE || devType == KMB_WIRED_MOUSE) {
                    settings->SetDeviceVariant(-1);
                }
                WriteLog(KMB_LOG_INFO, "ThreadFindDevice() FindNEWRuloDevice InitHidManager Successful");
            }
        }
        g_bIsMultiDevice.store(false);
    } else if (notifier != nullptr && notifier->HasMessageBox() && !m_tipShown) {
        m_tipShown = true;
        notifier->ShowMessage("tooltip", "multiDevice_tooltip", kTipDisplayMs);
        g_bIsMultiDevice.store(true);
    }

    g_bIsReboot.store(false);
    KMBDisplayLayout layout = KMBQueryDisplayLayout();
    if (layout.monitorCount != settings->GetMonitorCount() || layout.virtualWidth != m_width ||
        layout.virtualHeight != m_height) {
        WriteLog(KMB_LOG_INFO, "ThreadFindDevice ProtocolCmdDef::CMD_STOP_FUNCTION");
        if (IFunctionMgr* functionMgr = ServiceManager::GetInstance()->GetFunctionMgr()) {
            functionMgr->StopFunction(1);
        }
        settings->SetMonitorCount(layout.monitorCount);
        g_bIsReboot.store(true);
        m_width = layout.virtualWidth;
        m_height = layout.virtualHeight;
        WriteLog(KMB_LOG_INFO, "ThreadFindDevice Reboot");
    }
}
