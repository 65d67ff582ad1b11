// The modal window that offers a newer version (or says the installed one is the newest), downloads
// it on consent with a progress bar while the download thread fetches, checks and starts the installer,
// and closes itself once the installer runs; a package that is refused leaves it open, saying so.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/KMBThread.h"
#include "windows/ui/UIlib.h"

class DownloadFile;

class CUpdateVersionUI : public DuiLib::WindowImplBase {
public:
    // Message of a menu click, read and ignored.
    static constexpr UINT kMenuClickMessage = 1145;
    // What "DownloadProgress" shows of a percentage; nothing below 0.
    static std::wstring ProgressText(int percent);
    // Prompts' work not yet ended: open prompts', and closed ones' whose thread still waits for a request
    // or a transfer to end.
    static int LiveWork();

    // programFolder (ending in a backslash) is where the package goes; empty: the program's own.
    explicit CUpdateVersionUI(LPCWSTR skinFile, std::wstring programFolder = std::wstring());
    ~CUpdateVersionUI() override;

    // Before Create: true shows the notice that the installed version is the newest.
    void SetLatest(bool latest) { m_bLatest = latest; }
    // After the window closed: the user chose "later".
    bool IsPostponed() const { return m_bPostponed; }

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L"skin\\"; }
    DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
    LPCWSTR GetWindowClassName() const override { return L"UpdataVersion_UI"; }
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    // What the prompt shares with its work thread. The thread keeps it as long as it runs, so the window
    // may close while a request or a transfer still holds the thread.
    struct Work;

    void StartUpdate();
    void CancelAndClose();
    // The work thread: asks the service, starts the download and follows it, posting each step to the
    // window's thread (dropped once the window is gone).
    static void RunWork(KMBThread& self, const std::shared_ptr<Work>& work, const DuiLib::CWindowLink& link,
                        CUpdateVersionUI* prompt);
    // Window's thread: what one step shows.
    void ShowProgress(int percent);
    void ShowFailed();
    void ShowOutcome(int outcome);

    DuiLib::CDuiString m_skinFile;
    std::wstring m_programFolder;
    bool m_bLatest = false;
    bool m_bPostponed = false;
    DuiLib::CWindowLink m_link;
    std::shared_ptr<Work> m_work;
    KMBThread m_worker;

    DuiLib::CControlUI* m_pBackground = nullptr;
    DuiLib::CButtonUI* m_pNoBnt = nullptr;
    DuiLib::CButtonUI* m_pYesBnt = nullptr;
    DuiLib::CLabelUI* m_pCaption = nullptr;
    DuiLib::CLabelUI* m_pUpdateText = nullptr;
    DuiLib::CControlUI* m_pCutOffRule1 = nullptr;
    DuiLib::CControlUI* m_pCutOffRule2 = nullptr;
    DuiLib::CProgressUI* m_pProgressBar = nullptr;
    DuiLib::CLabelUI* m_pDownloadProgress = nullptr;
};

// Creates the prompt over parent with the dialog style, centres it, runs it modally on the calling
// thread and deletes it: the caller is the parent's own thread. While it is open, *open holds its window.
// True when closed with "later".
bool RunUpdateVersionPrompt(HWND parent, bool latest, std::atomic<HWND>* open = nullptr,
                            const std::wstring& programFolder = std::wstring());
