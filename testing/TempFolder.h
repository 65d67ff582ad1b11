// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
public:
    // Throws std::filesystem::filesystem_error when no folder can be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // name may hold folders of its own ("skin\\blue.png"); nothing is created.
    std::filesystem::path child(const std::filesystem::path& name) const { return path_ / name; }

    // Without a final separator. The narrow forms are in the encoding the narrow file calls take
    // (the ANSI code page on Windows).
    std::string string() const;
    std::string string(const std::filesystem::path& name) const;
    std::wstring wstring() const { return path_.wstring(); }
    std::wstring wstring(const std::filesystem::path& name) const { return child(name).wstring(); }

private:
    std::filesystem::path path_;
};
