// NelvaServer's logic: the Run-key entry, the receiver poll and the starts of the control program.
// The program entry (NelvaServer.cpp) owns the window and the message loop; the threads live here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Thread message that ends the device-notification thread.
constexpr UINT WM_LAUNCHER_EXIT = 0x401;

// Run key of the current user and our value in it.
extern const wchar_t kLauncherRunKey[];
extern const wchar_t kLauncherRunValue[];
// The control program's file name, beside the launcher.
extern const wchar_t kControlProgramName[];
// Command line the control program is started with.
extern const wchar_t kControlProgramParams[];

// First byte of a presence event on data queue 0.
constexpr uint8_t kPresenceEventTag = 0x0A;
struct PresenceEvent {
    uint8_t tag;
    uint8_t reserved;
    uint16_t present;  // 1 a receiver is plugged in, 0 it is gone
};
constexpr size_t kPresenceNodeSize = 128;
// Start tries per occasion, and the pause after each.
constexpr int kStartAttempts = 10;
constexpr uint32_t kStartPauseMs = 200;
constexpr uint32_t kStartDelayMs = 3000;
constexpr uint32_t kPollIntervalMs = 1000;
constexpr uint32_t kEventBatch = 256;

// Cleared when the message loop ends; written by the main thread only.
void SetLauncherRunning(bool running);
bool IsLauncherRunning();

// Seams for tests. A null presence source restores FindHIDDevice; an empty module path restores the
// launcher's own executable path (it decides the Run-key value and the control program's folder).
using LauncherPresenceFn = bool (*)();
void SetLauncherPresenceSource(LauncherPresenceFn fn);
void SetLauncherModulePath(const std::wstring& path);

std::wstring LauncherModulePath();
// The module path in quotes, as the Run key holds it.
std::wstring LauncherRunCommand();
// Folder of the launcher + "Clikora.exe".
std::wstring ControlProgramPath();

// Writes the Run-key value when it is not already the quoted module path. True when it wrote.
bool RegisterAutoRun();

// True when an interface of the receiver (vendor and one of its products) is present.
bool FindHIDDevice();

// An open handle to a running control program, or null. The caller closes it.
HANDLE FindAppProcess();

// Queues a node that is no presence event: the start-on-arrival thread frees it and looks at the
// running flag again.
void WakeInitKMBServer();

DWORD WINAPI ThreadFindHIDFunc(LPVOID);
DWORD WINAPI ThreadInitKMBServer(LPVOID);
DWORD WINAPI ThreadStartApp(LPVOID);
DWORD WINAPI ThreadDevNotifyFunc(LPVOID);
