// Asking the screen-casting program to mirror the screen over "\\.\pipe\CommandPipe", or starting it.
#pragma once

#include <windows.h>

// The program's minimum version.
constexpr char kLumavexionMinVersion[] = "2.4.4.17";

void MirrorScreen();
// One pipe connection within 100 ms and the command "1" with its NUL written to it.
bool SendMirrorScreenCommand();
// The server end: first instance only, local clients only, open to the current user alone. Null on
// failure.
HANDLE CreateCommandPipe();
// The executable's version is lower than the minimum, or cannot be read.
bool IsLumavexionVersionLower(const wchar_t* path);
