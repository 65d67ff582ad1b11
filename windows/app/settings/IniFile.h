// Line-oriented INI reader and writer over bytes (the caller picks the encoding).
// Every call opens, reads and closes the file; nothing is cached.
#pragma once

#include <cstddef>

// 0 and the value in out when the key was found, else -1 and the default in out. Lines are
// read whole, however long; the value is cut to fit outSize bytes with its terminator.
int IniGetString(const char* section, const char* key, const char* path, char* out, size_t outSize,
                 const char* def);
int IniGetInt(const char* section, const char* key, const char* path, int def);
float IniGetFloat(const char* section, const char* key, const char* path, float def);

// 0 on success, -1 when the value holds a CR or LF (logged, file untouched), when the file or
// its temporary copy cannot be opened, or when the copy cannot replace the file. New and
// replaced lines end the way the file's lines do (LF for a new file).
int IniSetString(const char* section, const char* key, const char* value, const char* path);
int IniSetInt(const char* section, const char* key, int value, const char* path);
int IniSetFloat(const char* section, const char* key, float value, const char* path);

// True when a write could replace the file as IniSetString does: its temporary copy can be made beside
// it, and the file is missing or open to writing (neither read-only nor held by another program).
bool IniCanWrite(const char* path);
