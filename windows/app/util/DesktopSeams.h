// What the settings windows ask of the desktop itself: the shell's file browser, the system's sound
// player and its message boxes. Tests answer in their place; the program never replaces them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The shell's folder browser, files included, titled title: the chosen path, or false when the user
// picked nothing (or something without a file-system path).
using FileBrowser = std::function<bool(HWND owner, const std::wstring& title, std::wstring* path)>;
bool BrowseForFile(HWND owner, const std::wstring& title, std::wstring* path);
// Null gives the shell's browser back.
void SetFileBrowser(FileBrowser browser);

// Starts the WAV file and returns at once. Any thread.
using SoundPlayer = std::function<bool(const std::wstring& path)>;
bool PlaySoundFileAsync(const std::wstring& path);
void SetSoundPlayer(SoundPlayer player);

// The system's message box, modal to owner: what MessageBoxW returns.
using MessageBoxShower =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);
