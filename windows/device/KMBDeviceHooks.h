// Everything the program puts behind the device link, in one place: installed at start-up, and by
// tests around each case, in one go.
#pragma once

#include "windows/device/KMBDisplayLayout.h"
#include "windows/device/KMBLog.h"

class KMBHidSeam;
class IKMBDeviceSettings;
class IKMBDeviceNotifier;
class IFunctionMgr;
class IPresenterService;

// None of these is owned; a null one leaves the library's default in place.
struct KMBDeviceHooks {
    KMBHidSeam* hidSeam = nullptr;                  // the system's HID
    IKMBDeviceSettings* settings = nullptr;         // built-in defaults
    IKMBDeviceNotifier* notifier = nullptr;         // no windows to tell
    KMBDisplayQuery displayQuery = nullptr;         // the system metrics
    IFunctionMgr* functionMgr = nullptr;            // nothing to stop
    IPresenterService* presenterService = nullptr;  // keys and motion go nowhere
    int logLevel = kDefaultLogLevel;
    // g_bIsInitComplete: the main window exists.
    bool initComplete = false;
};

// Resets first (KMBResetHooks), then installs these.
void KMBInstallHooks(const KMBDeviceHooks& hooks);
// Every hook back to its default, and the link's flags and the device manager's fields to their start
// values. Not while the library runs.
void KMBResetHooks();
