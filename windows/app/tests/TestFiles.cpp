#include "windows/app/tests/TestFiles.h"

#include <minizip/zip.h>

#include <cstdio>

#include "windows/app/settings/IniFile.h"
#include "windows/app/util/TextUtils.h"
#include "windows/ui/tests/ScreenCapture.h"

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

std::string ReadBytes(const std::string& path)
{
    std::string data;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return data;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0) data.append(buffer, count);
    fclose(file);
    return data;
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeArchive(const std::string& path, const Entries& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            return false;
        if (!data.empty() &&
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK)
            return false;
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

std::string HostPath(const std::string& unixPath)
{
    std::string path = unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

std::string ConfigPath()
{
    return WideToAnsi(GetModuleDir()) + "\\config.ini";
}

std::string ModuleFilePath(const char* name) { return WideToAnsi(GetModuleDir()) + "\\" + name; }

std::string FactoryConfigText()
{
    return ReadBytes(std::string(CLIKORA_SOURCE_DIR) + "/windows/app/res/InitConfig.ini");
}

std::string RawConfigValue(const char* section, const char* key)
{
    char value[256];
    if (IniGetString(section, key, ConfigPath().c_str(), value, sizeof(value), "<none>") != 0)
        return "<none>";
    return value;
}

bool SavePageScreenshot(const ScreenCapture& shot, const std::wstring& name)
{
    const std::wstring folder = GetModuleDir() + L"\\page_screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return shot.SavePng(folder + L"\\" + name + L".png");
}
