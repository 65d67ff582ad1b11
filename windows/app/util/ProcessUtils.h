// Single instance, process lookup and file versions.
#pragma once

#include <windows.h>

#include <string>

// True when another instance exists (the named mutex reported an error on creation). A start made while
// an instance is ending (its mutex closed, its process not ended yet) waits for that end, boundedly, and
// is refused as a second instance when it does not come.
bool CreateSingleInstanceMutex();
// The first step of shutdown: from here until the process ends a new start waits for that end.
void CloseSingleInstanceMutex();

// An open handle to the first process whose executable file name equals name (case
// folded), or null. The caller closes it.
HANDLE FindProcessByModule(const wchar_t* name);

// The fixed file version as "%d.%d.%d.%d"; false without a version resource.
bool GetFileVersionString(const wchar_t* path, std::wstring* version);

// -1, 0 or 1: dotted fields compared as integers from the left, the rest as decimal
// numbers once either text has no further dot ("2.4.4.9" < "2.4.4.17").
int CompareVersionString(const char* a, const char* b);
int CompareVersionString(const wchar_t* a, const wchar_t* b);
