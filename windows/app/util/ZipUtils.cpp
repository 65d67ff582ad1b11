/*
 * Unpacks an archive entry by entry, checking each name twice before anything is written: once as
 * text, once as the full path it resolves to. A damaged entry does not stop the run; it is
 * remembered and turns the final result into -1. Refused names are skipped without affecting that
 * result. Files land only in folders that exist by then, so a folder's entry has to come before
 * its files.
 */
#include "windows/app/util/ZipUtils.h"

#include <minizip/unzip.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 16384;

// Resolves "." and ".." steps against the file system's rules. Empty on failure, or when the path
// does not fit: the call then returns the size it needs, which is at least the buffer's.
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    if (length == 0 || length >= sizeof(full)) return std::string();
    return full;
}

bool IsInsideFolder(const std::string& folder, const std::string& target)
{
    std::string base = FullPath(folder);
    std::string full = FullPath(target);
    if (base.empty() || full.empty()) return false;
    // Without the closing backslash, "C:\out" would also accept "C:\outside\a.txt" as a match.
    if (base.back() != '\\') base += '\\';
    // Strictly longer, so the folder itself is no valid target. Case is ignored, as in Windows
    // paths.
    return full.size() > base.size() && _strnicmp(full.c_str(), base.c_str(), base.size()) == 0;
}

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// False when a file was made but the entry did not reach it whole: damaged data, a checksum that does
// not match, a failed write. A file that cannot be made (its folder is not in the archive) is passed over.
bool ExtractCurrentFile(unzFile zip, const std::string& target)
{
    // CREATE_ALWAYS empties an existing file at once, so a failure further down leaves it empty or
    // partial, not with its old content.
    HANDLE file =
        CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    bool whole = false;
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
        std::vector<char> buffer(kChunk);
        int read;
        whole = true;
        while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            DWORD written = 0;
            if (!WriteFile(file, buffer.data(), static_cast<DWORD>(read), &written, nullptr) ||
                written != static_cast<DWORD>(read)) {
                whole = false;
                break;
            }
        }
        // Zero is the normal end of an entry, a negative count a read or decompression error.
        if (read < 0) whole = false;
        // Reports a checksum that does not match once the whole entry was read.
        if (unzCloseCurrentFile(zip) != UNZ_OK) whole = false;
    }
    // The close stands first so that it runs even when whole is already false.
    return CloseHandle(file) && whole;
}

}  // namespace

bool IsSafeZipEntryName(const char* name)
{
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (strchr(name, ':')) return false;
    const char* part = name;
    // Compares whole steps between either kind of slash: "a/../b" is refused, while "a..b" and
    // "..." pass.
    while (true) {
        size_t length = strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (part[length] == '\0') break;
        part += length + 1;
    }
    return true;
}

int UnzipToFolder(const char* archivePath, const char* folder)
{
    if (!archivePath || !folder) return -1;
    if (!PathExists(folder)) CreateDirectoryA(folder, nullptr);

    unzFile zip = unzOpen64(archivePath);
    if (!zip) return -1;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return -1;
    }

    bool whole = true;
    int status = unzGoToFirstFile(zip);
    ZPOS64_T i = 0;
    for (; i < global.number_entry && status == UNZ_OK; ++i, status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[MAX_PATH * 2];
        // size_filename is the length stored in the archive, not the part copied, so a name too
        // long for the buffer is recognised here and counted as a failure.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name)) {
            whole = false;
            continue;
        }
        name[info.size_filename] = '\0';

        std::string target = std::string(folder) + "\\" + name;
        if (!IsSafeZipEntryName(name) || !IsInsideFolder(folder, target)) continue;

        size_t length = strlen(name);
        // The name cannot be empty here, since the check above refuses that. The slash is cut from
        // the target before the folder is made.
        if (name[length - 1] == '/') {
            target.pop_back();
            if (!PathExists(target)) CreateDirectoryA(target.c_str(), nullptr);
            continue;
        }
        if (!ExtractCurrentFile(zip, target)) whole = false;
    }
    // An entry the directory lists but the archive no longer reaches.
    if (i < global.number_entry) whole = false;
    const int closed = unzClose(zip);
    return whole ? closed : -1;
}
