// One conversation with the update service: is there a newer version, and on consent fetch the
// installer package, check it and start it.
#pragma once

#include <windows.h>
// after windows.h
#include <urlmon.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/KMBThread.h"

// Progress of the running download in percent (one per process); kNoPackage while the server answers
// with an error page.
constexpr int kNoPackage = -1;
int GetDownloadProgress();
void SetDownloadProgress(int percent);

// Receives the download's progress. Also answers the HTTP status, so that an error page is
// never taken for the package.
class CDownLoadFileBindCallback final : public IBindStatusCallback, public IHttpNegotiate {
public:
    CDownLoadFileBindCallback();

    // The status line's code of the answer; 0 until one came.
    DWORD GetResponseCode() const { return m_responseCode; }
    // Only such an answer brings a package: progress is counted for nothing else.
    static bool IsSuccessCode(DWORD code);

    // IUnknown: lives on the download thread's stack, so no counting.
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 0; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }

    // IBindStatusCallback
    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnProgress(ULONG progress, ULONG maximum, ULONG statusCode, LPCWSTR statusText) override;
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    // IHttpNegotiate
    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    STDMETHODIMP OnResponse(DWORD code, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders) override;

private:
    std::atomic<DWORD> m_responseCode{0};
};

class DownloadFile {
public:
    // How the download and install ended.
    enum class Outcome {
        DownloadFailed,
        // The answer went on past the package bound: no package, and nothing of it kept.
        TooLarge,
        Cancelled,
        UnpackFailed,
        NoInstaller,
        Untrusted,
        StartFailed,
        Started
    };

    // Decides whether the installer may run: the real one asks WinVerifyTrust.
    using TrustCheck = std::function<bool(const std::wstring& path)>;

    // The program folder from the module path.
    DownloadFile();
    // Another program folder (ending in a backslash), for tests.
    explicit DownloadFile(const std::wstring& programFolder);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    bool ReadSetupVersion(wchar_t* version, size_t size) const;
    // The service's answer, empty on any failure (also an HTTP error status).
    std::string GetUpdateVersionInfo(const std::wstring& url);
    // True when the installed version is the newest or the check failed.
    bool IsLatestVersion();
    // The member's string when text is a JSON object holding it as a string, else empty.
    static std::string GetJsonString(const std::string& text, const char* member);

    // Starts the download thread. The caller stays the owner: deleting the object waits for the thread,
    // and the installer's process handle lives as long as the object.
    bool StartDownload();
    bool Cancel();
    int GetProgress() const { return GetDownloadProgress(); }
    bool IsStopped() const { return m_stop.load() != 0; }
    // The last started download's transfer failed (no package came).
    bool HasFailed() const { return m_failed.load(); }
    // The last started download's thread has done its work: fetched, checked and started, or not.
    bool HasEnded() const { return m_ended.load(); }
    // How it ended, once HasEnded.
    Outcome GetOutcome() const { return m_outcome.load(); }
    // Waits up to limitMs for the download thread to end, without stopping it: true once it has.
    bool WaitForDownload(uint32_t limitMs) { return m_thread.Join(limitMs); }

    // Clears the stop flag and the progress: what StartDownload does before its thread starts, for a
    // caller that runs RunDownload itself.
    void BeginDownload();
    // The download thread's work, on the calling thread: fetch, then Setup.
    Outcome RunDownload();
    // Unpacks the package into a fresh folder, checks the signature of the installer and of every other
    // program image beside it, and starts it; once it runs, asks the main window to remove the tray icon
    // and for the program's normal shutdown.
    Outcome Setup();

    const std::wstring& GetRequestUrl() const { return m_requestUrl; }
    const std::wstring& GetInstalledVersion() const { return m_installedVersion; }
    const std::string& GetNewestVersion() const { return m_newestVersion; }
    const std::wstring& GetDownloadUrl() const { return m_downloadUrl; }
    const std::wstring& GetPackagePath() const { return m_packagePath; }
    // The folder the last Setup unpacked into (ending in a backslash), empty before.
    const std::wstring& GetUnpackFolder() const { return m_unpackFolder; }
    // The started installer's process (kept open until this object goes); null before.
    HANDLE GetInstallerProcess() const { return m_installerProcess; }

    // How long the version check waits to connect, send or hear an answer (process-wide; 0: the
    // program's own limit).
    static void SetRequestTimeLimit(uint32_t limitMs);
    // The most a package may hold (process-wide; 0: the program's own bound).
    static void SetPackageLimit(uint64_t bytes);
    // Process-wide; null restores WinVerifyTrust.
    static void SetTrustCheck(TrustCheck check);
    static bool VerifyAuthenticode(const std::wstring& path);

private:
    void Init(const std::wstring& programFolder);
    // Fetches the download address into the package path, outside the internet cache. None when the
    // package came whole; else why not, and no package file is left.
    std::optional<Outcome> FetchPackage(CDownLoadFileBindCallback& callback);
    bool MakeFreshFolder(std::wstring* folder) const;

    std::atomic<int> m_stop{1};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_ended{false};
    std::atomic<Outcome> m_outcome{Outcome::DownloadFailed};
    std::wstring m_requestUrl;
    std::wstring m_installedVersion;
    std::wstring m_packagePath;
    std::wstring m_folder;
    std::string m_newestVersion;
    std::wstring m_downloadUrl;
    std::wstring m_unpackFolder;
    HANDLE m_installerProcess = nullptr;
    KMBThread m_thread;
};
