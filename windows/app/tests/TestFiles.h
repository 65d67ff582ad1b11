// Temporary folders and whole-file helpers for the app tests.
#pragma once

#include <windows.h>

#include <string>

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // ANSI path without a final backslash.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

bool WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read; see FileExists.
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void RemoveTree(const std::string& path);

// A host (Unix) path as Wine sees it: "Z:" and backslashes.
std::string HostPath(const std::string& unixPath);
