// What the launcher's tests share: temporary program folders, the Run key, the control program's
// stand-in and a few waits.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a final backslash.
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// Folder of the running test executable, with a final backslash; NelvaServer.exe is built there
// and the stand-in in its "standin" subfolder.
std::wstring TestBinaryFolder();
bool CopyInto(const std::wstring& source, const std::wstring& folder, const wchar_t* name);
// Puts the stand-in into folder as "Clikora.exe".
bool CopyStandIn(const std::wstring& folder);
std::string Narrow(const std::wstring& text);

// Our value in the Run key; none when it is missing or no string.
std::optional<std::wstring> ReadRunValue();
void WriteRunValue(const std::wstring& value);
void DeleteRunValue();
// Stored size of the value in bytes, 0 when missing.
DWORD RunValueBytes();

// Starts the stand-in in folder with the given arguments; false when it could not be started.
bool StartStandIn(const std::wstring& folder, const std::wstring& arguments);
// Ends every stand-in and waits until none runs.
void StopStandIns();
bool AnyStandInRuns();
// The lines the stand-ins in folder have written, one per start.
std::vector<std::string> StandInStarts(const std::wstring& folder);
int CountContaining(const std::vector<std::string>& lines, const std::string& text);

std::string ReadFileText(const std::wstring& path);
// Polls every 20 ms in real time.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);
