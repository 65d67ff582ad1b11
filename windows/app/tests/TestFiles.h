// Whole-file helpers for the app tests, on ANSI paths, beside the shared temporary folder.
#pragma once

#include <windows.h>

#include <string>

#include "testing/TempFolder.h"

bool WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read; see FileExists.
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// A host (Unix) path as Wine sees it: "Z:" and backslashes.
std::string HostPath(const std::string& unixPath);
