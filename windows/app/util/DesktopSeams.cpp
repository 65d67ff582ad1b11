#include "windows/app/util/DesktopSeams.h"

#include <mmsystem.h>
#include <shlobj.h>

#include <mutex>
#include <utility>

namespace {

std::mutex g_seamLock;
FileBrowser g_fileBrowser;
SoundPlayer g_soundPlayer;
MessageBoxShower g_messageBoxShower;

template <typename Fn>
Fn InstalledSeam(const Fn& seam)
{
    std::lock_guard<std::mutex> guard(g_seamLock);
    return seam;
}

template <typename Fn>
void InstallSeam(Fn* seam, Fn fn)
{
    std::lock_guard<std::mutex> guard(g_seamLock);
    *seam = std::move(fn);
}

bool ShellBrowseForFile(HWND owner, const std::wstring& title, std::wstring* path)
{
    wchar_t chosen[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = chosen;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_BROWSEINCLUDEFILES;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (item == nullptr) return false;
    const bool named = SHGetPathFromIDListW(item, chosen) != FALSE;
    CoTaskMemFree(item);
    if (!named) return false;
    *path = chosen;
    return true;
}

}  // namespace

bool BrowseForFile(HWND owner, const std::wstring& title, std::wstring* path)
{
    if (path == nullptr) return false;
    if (FileBrowser browser = InstalledSeam(g_fileBrowser)) return browser(owner, title, path);
    return ShellBrowseForFile(owner, title, path);
}

void SetFileBrowser(FileBrowser browser) { InstallSeam(&g_fileBrowser, std::move(browser)); }

bool PlaySoundFileAsync(const std::wstring& path)
{
    if (SoundPlayer player = InstalledSeam(g_soundPlayer)) return player(path);
    return PlaySoundW(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT) != FALSE;
}

void SetSoundPlayer(SoundPlayer player) { InstallSeam(&g_soundPlayer, std::move(player)); }

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    if (MessageBoxShower shower = InstalledSeam(g_messageBoxShower))
        return shower(owner, text, caption, type);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void SetMessageBoxShower(MessageBoxShower shower) { InstallSeam(&g_messageBoxShower, std::move(shower)); }
