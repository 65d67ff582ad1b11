#include "windows/app/update/DownloadFile.h"

#include <rapidjson/document.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>
#include <softpub.h>
#include <wininet.h>
#include <wintrust.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/KMBClock.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/ProcessUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr size_t kUrlMax = 512;
constexpr size_t kVersionMax = 64;
constexpr DWORD kReadChunk = 1023;
// The service's answer is a small JSON object: anything longer is not one.
constexpr size_t kAnswerMax = 64 * 1024;
// How much of the answer the log keeps.
constexpr size_t kAnswerLogMax = 512;
constexpr uint32_t kSettleMs = 100;
constexpr uint32_t kThreadJoinStepMs = 1000;
// Connecting to and hearing from the update service: beyond this the check counts as failed.
constexpr DWORD kRequestLimitMs = 15000;
// Far above any real package: an answer that goes on past it is not one, and would fill the disk.
constexpr uint64_t kPackageMax = uint64_t{1} << 30;
constexpr DWORD kPackageChunk = 64 * 1024;

std::atomic<DWORD> g_requestLimitMs{kRequestLimitMs};
std::atomic<uint64_t> g_packageLimit{kPackageMax};

std::atomic<int> g_progress{0};

std::mutex g_trustLock;
DownloadFile::TrustCheck g_trustCheck;

bool FileExistsW(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Windows tells a program or library by its content, never by its name: a signed installer loads a DLL
// beside it (winspool.drv, an .ocx, a file without extension) before one from the system. Anything marked
// "MZ" counts, a damaged header included: what is not ours to judge is not trusted either.
bool IsProgramImage(const std::filesystem::path& path, bool* readable)
{
    std::ifstream file(path, std::ios::binary);
    *readable = static_cast<bool>(file);
    char mark[2] = {};
    file.read(mark, sizeof(mark));
    return file.gcount() == 2 && mark[0] == 'M' && mark[1] == 'Z';
}

// Every file of the folder that the installer could load or start, and those that could not be read.
// False when the folder could not be walked to its end.
bool ProgramFilesIn(const std::wstring& folder, std::vector<std::wstring>* found)
{
    std::error_code error;
    auto it = std::filesystem::recursive_directory_iterator(folder, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error)) continue;
        bool readable = false;
        if (IsProgramImage(it->path(), &readable) || !readable) found->push_back(it->path().wstring());
    }
    return !error;
}

void RemoveFolder(const std::wstring& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

std::wstring ModuleFolder()
{
    std::wstring folder = GetModuleDir();
    if (folder.empty()) return folder;
    return folder + L"\\";
}

// The settings' URL text with its one "%s" replaced; never used as a format.
std::wstring FormRequestUrl(const std::wstring& text, const std::wstring& version)
{
    std::wstring url = text;
    const size_t at = url.find(L"%s");
    if (at != std::wstring::npos) url.replace(at, 2, version);
    return url.size() < kUrlMax ? url : std::wstring();
}

// A GET of url, not written to the cache, sent with limitMs on connecting, sending and each wait for the
// answer: a service that takes the request and never answers must not hold the caller for ever. The limits
// go on the request's own handles, which is where the system reads them. Null on failure (last error set);
// *connection is then closed or null.
HINTERNET SendLimitedRequest(HINTERNET internet, const std::wstring& url, DWORD limitMs,
                             HINTERNET* connection)
{
    *connection = nullptr;
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts) || parts.lpszHostName == nullptr) return nullptr;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target = parts.lpszUrlPath ? std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) : L"";
    if (parts.lpszExtraInfo) target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty()) target = L"/";
    for (DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionW(internet, option, &limitMs, sizeof(limitMs));
    HINTERNET connect =
        InternetConnectW(internet, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connect == nullptr) return nullptr;
    DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    HINTERNET request =
        HttpOpenRequestW(connect, L"GET", target.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (request == nullptr) {
        const DWORD error = GetLastError();
        InternetCloseHandle(connect);
        SetLastError(error);
        return nullptr;
    }
    for (HINTERNET handle : {connect, request}) {
        for (DWORD option :
             {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
            InternetSetOptionW(handle, option, &limitMs, sizeof(limitMs));
    }
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
        const DWORD error = GetLastError();
        InternetCloseHandle(request);
        InternetCloseHandle(connect);
        SetLastError(error);
        return nullptr;
    }
    *connection = connect;
    return request;
}

// The answer's declared length; 0 when it declares none (or none that reads as a number).
uint64_t ContentLength(HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return 0;
    wchar_t* end = nullptr;
    const unsigned long long length = wcstoull(text, &end, 10);
    return end != text && *end == L'\0' ? length : 0;
}

// How far one package transfer came, for the log.
struct PackageTransfer {
    DWORD error = 0;
    DWORD status = 0;
    uint64_t received = 0;
};

// Saves the answer's body as path, at most limit bytes of it, and tells callback the status and the
// progress. None when the whole body was saved; else why not (the caller deletes what was written).
std::optional<DownloadFile::Outcome> SavePackage(HINTERNET request, const std::wstring& path, uint64_t limit,
                                                 CDownLoadFileBindCallback& callback,
                                                 PackageTransfer* transfer)
{
    using Outcome = DownloadFile::Outcome;
    DWORD statusSize = sizeof(transfer->status);
    HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &transfer->status, &statusSize,
                   nullptr);
    callback.OnResponse(transfer->status, nullptr, nullptr, nullptr);
    if (!CDownLoadFileBindCallback::IsSuccessCode(transfer->status)) return Outcome::DownloadFailed;
    // A declared length past the bound is refused before a byte of it is read.
    const uint64_t length = ContentLength(request);
    if (length > limit) return Outcome::TooLarge;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        transfer->error = GetLastError();
        return Outcome::DownloadFailed;
    }
    std::optional<Outcome> failure;
    std::vector<char> chunk(kPackageChunk);
    int shown = -1;
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, chunk.data(), kPackageChunk, &read)) {
            transfer->error = GetLastError();
            failure = Outcome::DownloadFailed;
            break;
        }
        if (read == 0) break;
        transfer->received += read;
        if (transfer->received > limit) {
            failure = Outcome::TooLarge;
            break;
        }
        DWORD written = 0;
        if (!WriteFile(file, chunk.data(), read, &written, nullptr) || written != read) {
            transfer->error = GetLastError();
            failure = Outcome::DownloadFailed;
            break;
        }
        // Once per percent: the callback logs each call.
        const int percent = length ? static_cast<int>(transfer->received * 100 / length) : 0;
        if (percent != shown) {
            shown = percent;
            // Within the bound, which is far below 4 GB.
            callback.OnProgress(static_cast<ULONG>(transfer->received), static_cast<ULONG>(length), 0,
                                nullptr);
        }
    }
    CloseHandle(file);
    // An answer cut short of its declared length is not the package.
    if (!failure && length != 0 && transfer->received != length) failure = Outcome::DownloadFailed;
    return failure;
}

// The last error's text and the server's last answer line, for the log.
std::string LastResponseText()
{
    DWORD error = 0;
    char text[512] = {};
    DWORD length = sizeof(text);
    if (!InternetGetLastResponseInfoA(&error, text, &length)) return std::string();
    return std::string(text, strnlen(text, sizeof(text)));
}

}  // namespace

int GetDownloadProgress() { return g_progress.load(); }
void SetDownloadProgress(int percent) { g_progress.store(percent); }

CDownLoadFileBindCallback::CDownLoadFileBindCallback() { SetDownloadProgress(0); }

STDMETHODIMP CDownLoadFileBindCallback::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *object = static_cast<IBindStatusCallback*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IHttpNegotiate)) {
        *object = static_cast<IHttpNegotiate*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

bool CDownLoadFileBindCallback::IsSuccessCode(DWORD code) { return code >= 200 && code < 300; }

STDMETHODIMP CDownLoadFileBindCallback::OnProgress(ULONG progress, ULONG maximum, ULONG, LPCWSTR)
{
    const DWORD code = m_responseCode.load();
    // The bytes of an error page are no part of a package.
    if (code != 0 && !IsSuccessCode(code)) {
        SetDownloadProgress(kNoPackage);
        return S_OK;
    }
    if (code != 0 && progress != 0 && maximum != 0) {
        const int percent = static_cast<int>(static_cast<unsigned long long>(progress) * 100 / maximum);
        SetDownloadProgress(percent);
        WriteLog(KMB_LOG_INFO, "CDownLoadFileBindCallback::OnProgress :%d", percent);
    } else {
        SetDownloadProgress(0);
    }
    return S_OK;
}

STDMETHODIMP CDownLoadFileBindCallback::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD,
                                                             LPWSTR* additionalHeaders)
{
    if (additionalHeaders) *additionalHeaders = nullptr;
    return S_OK;
}

STDMETHODIMP CDownLoadFileBindCallback::OnResponse(DWORD code, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders)
{
    if (additionalHeaders) *additionalHeaders = nullptr;
    m_responseCode = code;
    if (!IsSuccessCode(code)) SetDownloadProgress(kNoPackage);
    return S_OK;
}

DownloadFile::DownloadFile() { Init(ModuleFolder()); }

DownloadFile::DownloadFile(const std::wstring& programFolder) { Init(programFolder); }

void DownloadFile::Init(const std::wstring& programFolder)
{
    m_folder = programFolder;
    if (!m_folder.empty()) m_packagePath = m_folder + L"Presenter.zip";
    wchar_t version[kVersionMax];
    if (ReadSetupVersion(version, kVersionMax)) {
        m_installedVersion = version;
        m_requestUrl =
            FormRequestUrl(CPresenterConfig::GetInstance()->GetCheckUpdateUrl(), m_installedVersion);
    }
}

DownloadFile::~DownloadFile()
{
    m_stop = 1;
    // The transfer cannot be cut short, but a stopped one installs nothing: its thread ends soon after.
    if (!m_thread.IsCurrentThread()) {
        while (!m_thread.Join(kThreadJoinStepMs)) {
        }
    }
    if (m_installerProcess) CloseHandle(m_installerProcess);
}

bool DownloadFile::ReadSetupVersion(wchar_t* version, size_t size) const
{
    if (version == nullptr || size == 0 || m_folder.empty()) return false;
    std::ifstream file((m_folder + L"SetupVersion.txt").c_str(), std::ios::binary);
    if (!file) return false;
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return false;
    std::wstring wide = AnsiToWide(line);
    if (wide.size() >= size) wide.resize(size - 1);
    wcsncpy(version, wide.c_str(), size);
    version[size - 1] = L'\0';
    return true;
}

std::string DownloadFile::GetUpdateVersionInfo(const std::wstring& url)
{
    HINTERNET internet = InternetOpenW(L"UrlTest", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (internet == nullptr) return std::string();
    HINTERNET connection = nullptr;
    HINTERNET request = SendLimitedRequest(internet, url, g_requestLimitMs.load(), &connection);
    if (request == nullptr) {
        const DWORD error = GetLastError();
        WriteLog(KMB_LOG_ERROR, "DownloadFile::GetUpdateVersionInfo ErrorID:%d, ErrorInof:%s ",
                 static_cast<int>(error), LastResponseText().c_str());
        if (connection) InternetCloseHandle(connection);
        InternetCloseHandle(internet);
        return std::string();
    }
    // An error page is not an answer.
    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize,
                       nullptr) &&
        (status < 200 || status >= 300)) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::GetUpdateVersionInfo HttpStatus:%d", static_cast<int>(status));
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
        InternetCloseHandle(internet);
        return std::string();
    }
    std::string body;
    char chunk[kReadChunk];
    DWORD read = 0;
    while (InternetReadFile(request, chunk, sizeof(chunk), &read) && read > 0) {
        if (body.size() + read > kAnswerMax) {
            WriteLog(KMB_LOG_ERROR, "DownloadFile::GetUpdateVersionInfo answer longer than %u bytes, dropped",
                     static_cast<unsigned>(kAnswerMax));
            body.clear();
            break;
        }
        body.append(chunk, read);
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(internet);
    return body;
}

std::string DownloadFile::GetJsonString(const std::string& text, const char* member)
{
    rapidjson::Document document;
    // The answer comes from the network: nesting, however deep, is kept on the heap, not the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return std::string();
    auto found = document.FindMember(member);
    if (found == document.MemberEnd() || !found->value.IsString()) return std::string();
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

bool DownloadFile::IsLatestVersion()
{
    const std::string requestUrl = WideToAnsi(m_requestUrl);
    // Without an installed version there is nothing to ask about.
    const std::string answer = m_requestUrl.empty() ? std::string() : GetUpdateVersionInfo(m_requestUrl);
    if (answer.empty()) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::IsLatestVersion GetVersion Error:%s", requestUrl.c_str());
        return true;
    }
    m_newestVersion = GetJsonString(answer, "app_version");
    m_downloadUrl = Utf8ToWide(GetJsonString(answer, "app_download_url"));
    WriteLog(KMB_LOG_INFO, "DownloadFile::IsLatestVersion() DownloadUrl:%s szUrlJson:%s", requestUrl.c_str(),
             answer.substr(0, kAnswerLogMax).c_str());
    if (m_newestVersion.empty()) return true;
    return CompareVersionString(WideToAnsi(m_installedVersion).c_str(), m_newestVersion.c_str()) != -1;
}

void DownloadFile::BeginDownload()
{
    m_stop = 0;
    m_failed = false;
    m_ended = false;
    SetDownloadProgress(0);
}

bool DownloadFile::StartDownload()
{
    BeginDownload();
    return m_thread.Start("DownloadThread", [this](KMBThread&) {
        const Outcome outcome = RunDownload();
        m_outcome = outcome;
        if (outcome == Outcome::DownloadFailed || outcome == Outcome::TooLarge) m_failed = true;
        m_ended = true;
        m_stop = 1;
    });
}

bool DownloadFile::Cancel()
{
    m_stop = 1;
    return true;
}

std::optional<DownloadFile::Outcome> DownloadFile::FetchPackage(CDownLoadFileBindCallback& callback)
{
    const uint64_t limit = g_packageLimit.load();
    PackageTransfer transfer;
    std::optional<Outcome> failure = Outcome::DownloadFailed;
    HINTERNET internet = InternetOpenW(L"UrlTest", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = nullptr;
    // Not written to the cache: the package is kept once, in its own file, and only until it is unpacked.
    HINTERNET request =
        internet ? SendLimitedRequest(internet, m_downloadUrl, g_requestLimitMs.load(), &connection)
                 : nullptr;
    if (request) {
        failure = SavePackage(request, m_packagePath, limit, callback, &transfer);
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
    } else {
        transfer.error = GetLastError();
    }
    if (internet) InternetCloseHandle(internet);
    if (!failure) return failure;
    if (*failure == Outcome::TooLarge) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::DownloadThread the package is longer than %llu bytes, dropped",
                 static_cast<unsigned long long>(limit));
    } else {
        WriteLog(KMB_LOG_ERROR,
                 "DownloadFile::DownloadThread transfer failed Error:%d Status:%d Received:%llu",
                 static_cast<int>(transfer.error), static_cast<int>(transfer.status),
                 static_cast<unsigned long long>(transfer.received));
    }
    DeleteFileW(m_packagePath.c_str());
    return failure;
}

DownloadFile::Outcome DownloadFile::RunDownload()
{
    DeleteFileW(m_packagePath.c_str());
    // What an earlier version of the program left there.
    DeleteUrlCacheEntryW(m_downloadUrl.c_str());

    CDownLoadFileBindCallback callback;
    if (const std::optional<Outcome> failure = FetchPackage(callback)) {
        SetDownloadProgress(0);
        return *failure;
    }
    // The transfer has ended: without a content length no percentage ever came.
    SetDownloadProgress(100);
    KMBSleepMs(kSettleMs);
    return Setup();
}

bool DownloadFile::MakeFreshFolder(std::wstring* folder) const
{
    const std::wstring parent = m_folder + L"Update";
    CreateDirectoryW(parent.c_str(), nullptr);
    // Earlier updates' folders: their installers have ended or hold on to what they still use.
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(parent, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        RemoveFolder(it->path().wstring());
    }
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"\\%lu_%u\\", GetTickCount(), attempt);
        const std::wstring candidate = parent + name;
        // Fails when it exists: only a folder made here and now is used.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            *folder = candidate;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

DownloadFile::Outcome DownloadFile::Setup()
{
    if (m_stop.load() != 0) {
        WriteLog(KMB_LOG_INFO, "DownloadFile::Setup() 更新失败");
        DeleteFileW(m_packagePath.c_str());
        return Outcome::Cancelled;
    }
    std::wstring folder;
    if (!MakeFreshFolder(&folder)) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() no folder to unpack into");
        DeleteFileW(m_packagePath.c_str());
        return Outcome::UnpackFailed;
    }
    m_unpackFolder = folder;
    std::string packageAnsi;
    std::string folderAnsi;
    const int unzipped = PathToAnsi(m_packagePath, &packageAnsi) && PathToAnsi(folder, &folderAnsi)
                             ? UnzipToFolder(packageAnsi.c_str(), folderAnsi.c_str())
                             : -1;
    DeleteFileW(m_packagePath.c_str());
    if (unzipped != 0) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() unpacking failed:%d", unzipped);
        RemoveFolder(folder);
        return Outcome::UnpackFailed;
    }
    const std::wstring installer = folder + L"Presenter.exe";
    if (!FileExistsW(installer)) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() the package holds no Presenter.exe");
        RemoveFolder(folder);
        return Outcome::NoInstaller;
    }

    TrustCheck check;
    {
        std::lock_guard<std::mutex> guard(g_trustLock);
        check = g_trustCheck;
    }
    auto trusted = [&check](const std::wstring& path) {
        return check ? check(path) : VerifyAuthenticode(path);
    };
    if (!trusted(installer)) {
        WriteLog(KMB_LOG_ERROR,
                 "DownloadFile::Setup() the installer's signature does not verify, not started");
        RemoveFolder(folder);
        return Outcome::Untrusted;
    }
    std::vector<std::wstring> programs;
    if (!ProgramFilesIn(folder, &programs)) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() the package's folder could not be read, not started");
        RemoveFolder(folder);
        return Outcome::Untrusted;
    }
    for (const std::wstring& file : programs) {
        if (file == installer || trusted(file)) continue;
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() %s of the package does not verify, not started",
                 WideToAnsi(file.substr(folder.size())).c_str());
        RemoveFolder(folder);
        return Outcome::Untrusted;
    }

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = installer.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr) {
        if (info.hProcess) CloseHandle(info.hProcess);
        WriteLog(KMB_LOG_ERROR, "DownloadFile::Setup() starting the installer failed:%d",
                 static_cast<int>(GetLastError()));
        RemoveFolder(folder);
        return Outcome::StartFailed;
    }
    if (m_installerProcess) CloseHandle(m_installerProcess);
    m_installerProcess = info.hProcess;
    // The installer replaces this program: its icon goes now that it runs, and the program leaves through
    // the ordinary shutdown of the tray's exit. Both belong to the main window's thread.
    if (HWND main = GetMainWindowHandle()) {
        PostMessageW(main, WM_ON_TRAY_DLETE, 0, 0);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_CLOSE, 0), 0);
    }
    WriteLog(KMB_LOG_INFO, "DownloadFile::Setup() 更新成功");
    return Outcome::Started;
}

void DownloadFile::SetRequestTimeLimit(uint32_t limitMs)
{
    g_requestLimitMs = limitMs == 0 ? kRequestLimitMs : static_cast<DWORD>(limitMs);
}

void DownloadFile::SetPackageLimit(uint64_t bytes) { g_packageLimit = bytes == 0 ? kPackageMax : bytes; }

void DownloadFile::SetTrustCheck(TrustCheck check)
{
    std::lock_guard<std::mutex> guard(g_trustLock);
    g_trustCheck = std::move(check);
}

bool DownloadFile::VerifyAuthenticode(const std::wstring& path)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status != ERROR_SUCCESS) {
        WriteLog(KMB_LOG_ERROR, "DownloadFile::VerifyAuthenticode status:0x%08lx",
                 static_cast<unsigned long>(status));
    }
    return status == ERROR_SUCCESS;
}
