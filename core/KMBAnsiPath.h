// Windows only: the program's own folder, and paths in the form the narrow (ANSI) file calls take.
// Clikora, the launcher and the launcher's log all reach their folder this way, whatever its name.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// CP_ACP, false (and out untouched) when a character has no exact form in the code page.
bool WideToAnsiExact(const wchar_t* text, std::string* out);

// The folder of the running executable, without the final backslash. False when the
// path does not fit.
bool GetModuleDir(wchar_t* buffer, size_t size = MAX_PATH);
std::wstring GetModuleDir();

// An existing path in the form the narrow (ANSI) file calls take: as it stands when the code page
// holds each of its characters, else its short 8.3 form when that exists and the code page holds it.
// False (and out untouched) when it has neither.
bool PathToAnsi(const std::wstring& path, std::string* out);
// The program folder in that form; empty when it has none.
std::string GetModuleDirAnsi();
