// Stands in for the control program in the launcher's tests: notes each start in
// "ClikoraStarts.txt" beside itself (one line, its command line), then stays alive until the
// test sets the quit event or its life time (CLIKORA_STANDIN_LIFE_MS, default 120 s) runs out.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "windows/launcher/tests/standin/StandInNames.h"

namespace {

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L'\\') + 1);
}

void NoteStart()
{
    const wchar_t* command = GetCommandLineW();
    int bytes = WideCharToMultiByte(CP_UTF8, 0, command, -1, nullptr, 0, nullptr, nullptr);
    std::string line(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) {
        WideCharToMultiByte(CP_UTF8, 0, command, -1, line.data(), bytes, nullptr, nullptr);
    }
    line += "\r\n";
    std::wstring file = OwnFolder() + kStandInStartsFile;
    // Append whole lines even when two copies start at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(handle);
            return;
        }
        Sleep(20);
    }
}

DWORD LifeMs()
{
    wchar_t text[32] = {};
    if (GetEnvironmentVariableW(kStandInLifeVariable, text, 32) > 0) {
        return static_cast<DWORD>(wcstoul(text, nullptr, 10));
    }
    return 120000;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    NoteStart();
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, kStandInQuitEvent);
    WaitForSingleObject(quit, LifeMs());
    if (quit != nullptr) {
        CloseHandle(quit);
    }
    return 0;
}
