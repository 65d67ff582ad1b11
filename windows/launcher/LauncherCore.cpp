/*
 * Starts the control program when a receiver is plugged in and keeps the launcher's entry in the
 * user's Run key. ThreadFindHIDFunc polls for the receiver and queues an event when its presence
 * changes; ThreadInitKMBServer takes the events off the queue and acts on an arrival.
 * ThreadStartApp makes one start after a delay, whether or not a receiver is there. These three
 * look at the shared running flag, which must be set before they start, while ThreadDevNotifyFunc
 * ends on a thread message. To stop the queue reader, clear the flag first and then call
 * WakeInitKMBServer, since it blocks while the queue is empty.
 */
#include "windows/launcher/LauncherCore.h"

#include <dbt.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/KMBAnsiPath.h"
#include "core/KMBClock.h"
#include "core/KMBDataQueueMgr.h"
#include "core/KMBLog.h"
#include "core/KMBMemPool.h"
#include "core/KMBProtocol.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBHidSeam.h"

const wchar_t kLauncherRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kLauncherRunValue[] = L"QuendrixServer";
const wchar_t kControlProgramName[] = L"Clikora.exe";
const wchar_t kControlProgramParams[] = L"hideWindows";

namespace {

// Device-interface class of HID collections.
constexpr GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

std::atomic<bool> g_running{false};
std::atomic<LauncherPresenceFn> g_presence{nullptr};
// Guards g_modulePath, which LauncherModulePath hands out as a copy.
std::mutex g_pathLock;
std::wstring g_modulePath;

bool Present()
{
    // Loaded once, so that a source reset to null between the test and the call cannot be called.
    LauncherPresenceFn fn = g_presence.load();
    return fn != nullptr ? fn() : FindHIDDevice();
}

bool IsFile(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The string the Run key holds now, if it holds one.
bool ReadRunValue(HKEY key, std::wstring* value)
{
    DWORD type = 0;
    DWORD bytes = 0;
    // The first call asks only for type and size. Any type but REG_SZ counts as no value, which
    // makes RegisterAutoRun write it anew.
    if (RegQueryValueExW(key, kLauncherRunValue, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    // Registry strings need not end in a terminator: leave room for one.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, kLauncherRunValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    // The text ends at the first terminator, so a stored one does not become part of the string
    // and the comparison with the wanted command holds.
    buffer.back() = L'\0';
    value->assign(buffer.data());
    return true;
}

// The path as the log shows it: a form that names the file again (the folder's short form where the
// code page cannot name it). Only the folder is converted, since a missing file has no short form.
std::string LogPathText(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L'\\');
    std::string folder;
    if (cut != std::wstring::npos && PathToAnsi(path.substr(0, cut), &folder)) {
        // The backslash stays with the file name: for "C:\A\b.exe" the cut is 4, which gives
        // "C:\A" and "\b.exe".
        return folder + WideToAnsi(path.substr(cut));
    }
    return WideToAnsi(path);
}

// Starts the control program until a process of it runs, at most kStartAttempts times.
void StartControlProgram(const char* caller, const std::wstring& path)
{
    // Looks for the process before each start, so a program already running is not started again.
    // Success is judged by the process appearing, not by what ShellExecuteW returns. Ten tries
    // with 200 ms after each make about two seconds of pauses.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (HANDLE running = FindAppProcess()) {
            CloseHandle(running);
            return;
        }
        WriteLog(KMB_LOG_INFO, "%s() call  start ShellExecute..%d!", caller, attempt);
        ShellExecuteW(nullptr, L"open", path.c_str(), kControlProgramParams, L"", SW_SHOWNORMAL);
        KMBSleepMs(kStartPauseMs);
    }
}

// False when no node was left: the poll ends.
bool QueuePresence(bool present)
{
    MemNode* node = nullptr;
    if (KMB_MEM_ALLOC(&node, kPresenceNodeSize) != 0) {
        std::printf("WriteLog() call Mem_Alloc() failed.\n");
        std::fflush(stdout);
        return false;
    }
    // The tag is the first byte of the struct, so it lands in data[0], where the reader looks for
    // it.
    PresenceEvent event{kPresenceEventTag, 0, static_cast<uint16_t>(present ? 1 : 0)};
    std::memcpy(node->data, &event, sizeof(event));
    node->data_len = sizeof(event);
    // From here the node belongs to the queue; ThreadInitKMBServer frees it.
    EnRingQWait(GetDataQueue(kQueueHidOut), node);
    return true;
}

}  // namespace

void SetLauncherRunning(bool running) { g_running.store(running); }

bool IsLauncherRunning() { return g_running.load(); }

void SetLauncherPresenceSource(LauncherPresenceFn fn) { g_presence.store(fn); }

void SetLauncherModulePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(g_pathLock);
    g_modulePath = path;
}

std::wstring LauncherModulePath()
{
    {
        std::lock_guard<std::mutex> guard(g_pathLock);
        if (!g_modulePath.empty()) {
            return g_modulePath;
        }
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length is a whole path. Otherwise the buffer doubles, from 260 to 520
        // characters and on.
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring LauncherRunCommand()
{
    std::wstring path = LauncherModulePath();
    // An unknown path stays empty and does not become a pair of quotes, so RegisterAutoRun can
    // tell and writes nothing.
    return path.empty() ? path : L"\"" + path + L"\"";
}

std::wstring ControlProgramPath()
{
    std::wstring path = LauncherModulePath();
    size_t cut = path.find_last_of(L'\\');
    // The cut keeps the backslash. A path without one gives an empty folder and so the bare
    // program name.
    std::wstring folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    return folder + kControlProgramName;
}

// False covers three cases: the key could not be opened, there was nothing to change, or the write
// failed.
bool RegisterAutoRun()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLauncherRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    // Quoted, so that a folder with spaces cannot be read as a shorter program path.
    std::wstring wanted = LauncherRunCommand();
    std::wstring current;
    bool written = false;
    if (!wanted.empty() && !(ReadRunValue(key, &current) && current == wanted)) {
        // The size is in bytes and includes the terminator: 10 characters give (10 + 1) * 2 = 22.
        DWORD bytes = static_cast<DWORD>((wanted.size() + 1) * sizeof(wchar_t));
        written = RegSetValueExW(key, kLauncherRunValue, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(wanted.c_str()), bytes) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

bool FindHIDDevice()
{
    // Any collection of ours counts, whatever its usage.
    for (const KMBHidCollection& info : KMBGetHidSeam()->Enumerate()) {
        if (info.vendorId != KMB_VENDOR_ID) {
            continue;
        }
        for (uint16_t product : KMB_PRODUCT_IDS) {
            if (info.productId == product) {
                return true;
            }
        }
    }
    return false;
}

HANDLE FindAppProcess() { return FindProcessByModule(kControlProgramName); }

void WakeInitKMBServer()
{
    RingQ* queue = GetDataQueue(kQueueHidOut);
    MemNode* node = nullptr;
    if (queue == nullptr || KMB_MEM_ALLOC(&node, kPresenceNodeSize) != 0) {
        return;
    }
    // Any first byte other than the presence tag would do. The reader skips the event part, frees
    // the node and tests the running flag again, so the flag has to be cleared before this call.
    node->data[0] = 0;
    node->data_len = 1;
    EnRingQWait(queue, node);
}

DWORD WINAPI ThreadFindHIDFunc(LPVOID)
{
    // Starting from false makes a receiver that is already plugged in count as an arrival at the
    // first poll.
    bool last = false;
    while (IsLauncherRunning()) {
        bool present = Present();
        if (present != last) {
            WriteLog(KMB_LOG_INFO, present ? "ThreadFindHIDFunc() Adding!" : "ThreadFindHIDFunc() Removing!");
            if (!QueuePresence(present)) {
                return 0;
            }
        }
        KMBSleepMs(kPollIntervalMs);
        last = present;
    }
    return 0;
}

DWORD WINAPI ThreadInitKMBServer(LPVOID)
{
    const std::wstring path = ControlProgramPath();
    const std::string pathText = LogPathText(path);
    RingQ* queue = GetDataQueue(kQueueHidOut);
    bool present = false;
    std::vector<void*> items(kEventBatch);
    while (IsLauncherRunning()) {
        uint32_t count = 0;
        // Waits for events and takes up to 256 in one go; the running flag is tested again only
        // after the whole batch.
        DeRingQWait(queue, items.data(), kEventBatch, &count);
        for (uint32_t i = 0; i < count; ++i) {
            MemNode* node = static_cast<MemNode*>(items[i]);
            if (node == nullptr) {
                continue;
            }
            if (node->data[0] == kPresenceEventTag) {
                PresenceEvent event;
                std::memcpy(&event, node->data, sizeof(event));
                bool now = event.present != 0;
                // Only the change from absent to present starts the program; a repeated "present"
                // does nothing.
                if (now && !present) {
                    WriteLog(KMB_LOG_INFO, "ThreadInitKMBServer() Adding! %s", pathText.c_str());
                    if (IsFile(path)) {
                        StartControlProgram("ThreadInitKMBServer", path);
                    }
                    // Done on each arrival, even when the program file is missing, so an entry
                    // that was removed or changed comes back.
                    RegisterAutoRun();
                } else if (!now && present) {
                    WriteLog(KMB_LOG_INFO, "ThreadInitKMBServer() Removing!");
                }
                present = now;
            }
            // Reached by every node that is not null, the wake-up node included.
            KMB_MEM_FREE(node);
        }
    }
    return 0;
}

DWORD WINAPI ThreadStartApp(LPVOID)
{
    KMBSleepMs(kStartDelayMs);
    // A launcher told to end meanwhile starts nothing any more.
    if (!IsLauncherRunning()) {
        return 0;
    }
    const std::wstring path = ControlProgramPath();
    if (!IsFile(path)) {
        return 0;
    }
    StartControlProgram("ThreadStartApp", path);
    return 0;
}

DWORD WINAPI ThreadDevNotifyFunc(LPVOID)
{
    MSG msg;
    // Make the thread's message queue before anyone posts to it.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    // No window takes these notifications: presence is decided by the poll alone.
    HDEVNOTIFY notify = RegisterDeviceNotificationW(nullptr, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);

    // GetMessageW gives 0 for WM_QUIT and -1 on an error; the comparison ends the loop on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_LAUNCHER_EXIT) {
            std::printf("worker receive the exiting Message...\n");
            std::fflush(stdout);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (notify != nullptr) {
        UnregisterDeviceNotification(notify);
    }
    return 0;
}
