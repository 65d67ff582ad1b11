// What the launcher's tests share: temporary program folders, the Run key, the control program's
// stand-in and a few waits.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/TempFolder.h"
#include "testing/TestWait.h"

// Real-time bound of the waits on the launcher's threads and processes.
constexpr DWORD kRealWaitMs = 15000;
constexpr std::chrono::milliseconds kRealWait{kRealWaitMs};
// WaitUntil's step here: the conditions read the registry, files or the process list.
constexpr std::chrono::milliseconds kLauncherPoll{20};

// Folder of the running test executable, with a final backslash; NelvaServer.exe is built there
// and the stand-in in its "standin" subfolder.
std::wstring TestBinaryFolder();
bool CopyInto(const std::wstring& source, const std::filesystem::path& folder, const wchar_t* name);
// Puts the stand-in into folder as "Clikora.exe".
bool CopyStandIn(const std::filesystem::path& folder);
std::string Narrow(const std::wstring& text);

// Our value in the Run key; none when it is missing or no string.
std::optional<std::wstring> ReadRunValue();
void WriteRunValue(const std::wstring& value);
void DeleteRunValue();
// Stored size of the value in bytes, 0 when missing.
DWORD RunValueBytes();

// Starts the stand-in in folder with the given arguments; false when it could not be started.
bool StartStandIn(const std::filesystem::path& folder, const std::wstring& arguments);
// Ends every stand-in and waits until none runs.
void StopStandIns();
bool AnyStandInRuns();
// The lines the stand-ins in folder have written, one per start.
std::vector<std::string> StandInStarts(const std::filesystem::path& folder);
int CountContaining(const std::vector<std::string>& lines, const std::string& text);

std::string ReadFileText(const std::filesystem::path& path);
