/*
 * Finds the running program's folder and turns wide Windows paths into narrow ones without losing
 * characters. PathToAnsi tries the path itself through WideToAnsiExact, then its short form;
 * GetModuleDirAnsi applies that to the module's folder. Failure comes back as false or as an empty
 * string.
 */
#include "core/KMBAnsiPath.h"

#include <cwchar>

bool WideToAnsiExact(const wchar_t* text, std::string* out)
{
    if (!text || !*text) {
        out->clear();
        return true;
    }
    const int length = static_cast<int>(wcslen(text));
    BOOL usedDefault = FALSE;
    // This call only measures. WC_NO_BEST_FIT_CHARS stops lookalike characters from being put in
    // silently, so usedDefault reports whatever the code page lacks.
    const int count =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &usedDefault);
    if (count <= 0 || usedDefault) return false;
    std::string ansi(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, ansi.data(), count, nullptr,
                        &usedDefault);
    if (usedDefault) return false;
    *out = std::move(ansi);
    return true;
}

bool GetModuleDir(wchar_t* buffer, size_t size)
{
    if (!buffer || size == 0) return false;
    buffer[0] = L'\0';
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that was cut to fit gives MAX_PATH, so that length counts as a failure too.
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash) *slash = L'\0';
    if (wcslen(path) + 1 > size) return false;
    wcscpy(buffer, path);
    return true;
}

std::wstring GetModuleDir()
{
    wchar_t dir[MAX_PATH];
    return GetModuleDir(dir, MAX_PATH) ? std::wstring(dir) : std::wstring();
}

bool PathToAnsi(const std::wstring& path, std::string* out)
{
    if (path.empty()) return false;
    if (WideToAnsiExact(path.c_str(), out)) return true;
    // A name the code page cannot hold ("?" in its place) names no file at all.
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return false;
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
    // The size from the first call includes the zero, this length does not; a result of size or
    // more means the path no longer fits.
    if (length == 0 || length >= size) return false;
    shortPath.resize(length);
    return WideToAnsiExact(shortPath.c_str(), out);
}

std::string GetModuleDirAnsi()
{
    std::string folder;
    return PathToAnsi(GetModuleDir(), &folder) ? folder : std::string();
}
