#include "windows/app/functions/MirrorScreen.h"

#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "windows/app/notices/CMessageBoxUI.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\CommandPipe";
constexpr DWORD kPipeBufferSize = 1024;
constexpr DWORD kConnectWaitMs = 100;
constexpr int kMessageMs = 1000;
constexpr wchar_t kLumavexionExe[] = L"LumavexionSoftware.exe";

void ShowTip(const char* key)
{
    const std::wstring text = CLanguageConfig::GetString("tooltip", key);
    CMessageBoxUI::ShowShared(text.c_str(), kMessageMs);
}

// A DACL with one entry: the current user, full access.
struct UserOnlySecurity {
    std::vector<BYTE> tokenUser;
    std::vector<BYTE> acl;
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};

    bool Build()
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        tokenUser.resize(size);
        const bool haveUser =
            size > 0 && GetTokenInformation(token, TokenUser, tokenUser.data(), size, &size) != 0;
        CloseHandle(token);
        if (!haveUser) return false;
        PSID sid = reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
        acl.resize(aclSize);
        PACL dacl = reinterpret_cast<PACL>(acl.data());
        if (!InitializeAcl(dacl, aclSize, ACL_REVISION) ||
            !AddAccessAllowedAce(dacl, ACL_REVISION, GENERIC_ALL, sid) ||
            !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE)) {
            return false;
        }
        attributes.nLength = sizeof(attributes);
        attributes.lpSecurityDescriptor = &descriptor;
        attributes.bInheritHandle = FALSE;
        return true;
    }
};

// Ends a pending overlapped operation before its record and event go away.
void CancelPending(HANDLE pipe, OVERLAPPED* overlapped)
{
    DWORD bytes = 0;
    CancelIoEx(pipe, overlapped);
    GetOverlappedResult(pipe, overlapped, &bytes, TRUE);
}

bool WriteCommand(HANDLE pipe, HANDLE event)
{
    char command[8] = {};
    snprintf(command, sizeof(command), "%d", 1);
    OVERLAPPED overlapped{};
    ResetEvent(event);
    overlapped.hEvent = event;
    DWORD written = 0;
    if (!WriteFile(pipe, command, 2, &written, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) return false;
        // Two bytes always fit the pipe's buffer: the write completes without the reader.
        if (!GetOverlappedResult(pipe, &overlapped, &written, TRUE)) return false;
    } else if (!GetOverlappedResult(pipe, &overlapped, &written, FALSE)) {
        return false;
    }
    return written == 2;
}

bool LumavexionPath(std::wstring* path)
{
    wchar_t appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) {
        WriteLog(KMB_LOG_ERROR, "MirrorScreen SHGetSpecialFolderPath Failed");
        return false;
    }
    wchar_t full[MAX_PATH * 2] = {};
    swprintf(full, sizeof(full) / sizeof(full[0]), L"%ls\\Lumavexion\\Software\\LumavexionSoftware.exe",
             appData);
    *path = full;
    return true;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

HANDLE CreateCommandPipe()
{
    UserOnlySecurity security;
    if (!security.Build()) return nullptr;
    HANDLE pipe =
        CreateNamedPipeW(kPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                         kPipeBufferSize, kPipeBufferSize, 0, &security.attributes);
    return pipe == INVALID_HANDLE_VALUE ? nullptr : pipe;
}

bool SendMirrorScreenCommand()
{
    HANDLE pipe = CreateCommandPipe();
    if (pipe == nullptr) {
        WriteLog(KMB_LOG_ERROR, "SendMirrorScreenCommand Send Failed");
        return false;
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        WriteLog(KMB_LOG_ERROR, "SendMirrorScreenCommand CreateEvent Error");
        CloseHandle(pipe);
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    bool connected = false;
    if (ConnectNamedPipe(pipe, &overlapped)) {
        connected = true;
    } else {
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED) {
            // The client came between creating the pipe and this call.
            connected = true;
        } else if (error == ERROR_IO_PENDING) {
            const DWORD wait = WaitForSingleObject(event, kConnectWaitMs);
            if (wait == WAIT_FAILED) {
                WriteLog(KMB_LOG_ERROR, "SendMirrorScreenCommand WaitForSingleObject Error :%d",
                         static_cast<int>(GetLastError()));
                CancelPending(pipe, &overlapped);
                CloseHandle(pipe);
                CloseHandle(event);
                return false;
            }
            if (wait == WAIT_OBJECT_0) {
                DWORD bytes = 0;
                connected = GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) != 0;
            } else {
                CancelPending(pipe, &overlapped);
            }
        } else {
            WriteLog(KMB_LOG_ERROR, "SendMirrorScreenCommand ConnectNamedPipe Error :%d",
                     static_cast<int>(error));
            DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
            CloseHandle(event);
            return false;
        }
    }
    const bool sent = connected && WriteCommand(pipe, event);
    CloseHandle(event);
    CloseHandle(pipe);
    WriteLog(sent ? KMB_LOG_INFO : KMB_LOG_ERROR,
             sent ? "SendMirrorScreenCommand Send Sucessful" : "SendMirrorScreenCommand Send Failed");
    return sent;
}

bool IsLumavexionVersionLower(const wchar_t* path)
{
    std::wstring version;
    // A version that cannot be read counts as too old: the command would go to an unknown program.
    if (!GetFileVersionString(path, &version)) return true;
    return CompareVersionString(WideToAnsi(version).c_str(), kLumavexionMinVersion) < 0;
}

void MirrorScreen()
{
    WriteLog(KMB_LOG_INFO, "MirrorScreen Begin");
    if (SendMirrorScreenCommand()) {
        WriteLog(KMB_LOG_INFO, "MirrorScreen SendMirrorScreenCommand Successful");
        return;
    }
    std::wstring path;
    // Without the application-data folder there is no program to start or to check.
    const bool havePath = LumavexionPath(&path);
    HANDLE process = havePath ? FindProcessByModule(kLumavexionExe) : nullptr;
    const bool running = process != nullptr;
    if (process) CloseHandle(process);
    const bool exists = havePath && FileExists(path);

    if (!havePath || (!running && !exists)) {
        WriteLog(KMB_LOG_INFO, "MirrorScreen Not Find Lumavexon");
        ShowTip("no_lumavexion");
    } else if (IsLumavexionVersionLower(path.c_str())) {
        WriteLog(KMB_LOG_INFO, "MirrorScreen Lumavexon Is Less Than 2.4.4.17");
        ShowTip("lumavexion_version_lower");
        return;
    } else if (!running) {
        WriteLog(KMB_LOG_INFO, "MirrorScreen Start Lumavexon");
        ShowTip("start_lumavexion");
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else {
        WriteLog(KMB_LOG_INFO, "MirrorScreen Lumavexon Is Exist");
        SendMirrorScreenCommand();
    }
    WriteLog(KMB_LOG_INFO, "MirrorScreen End");
}
