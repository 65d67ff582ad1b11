// Whole-file helpers for the app tests, on ANSI paths, beside the shared temporary folder.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/TempFolder.h"

bool WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read; see FileExists.
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// Name and content of each file in a zip archive, in order.
using Entries = std::vector<std::pair<std::string, std::string>>;
// A zip archive of the entries (deflated) written to path.
bool MakeArchive(const std::string& path, const Entries& entries);

// config.ini beside the test program, as it is beside Clikora.
std::string ConfigPath();
// A file beside the test program.
std::string ModuleFilePath(const char* name);
// The factory copy of config.ini ("InitConfig.ini") as the repository holds it.
std::string FactoryConfigText();
// A value as config.ini holds it, "<none>" when it is not there.
std::string RawConfigValue(const char* section, const char* key);

// Saves a screen picture as page_screenshots\<name>.png beside the test program.
class ScreenCapture;
bool SavePageScreenshot(const ScreenCapture& shot, const std::wstring& name);

// A host (Unix) path as Wine sees it: "Z:" and backslashes.
std::string HostPath(const std::string& unixPath);
