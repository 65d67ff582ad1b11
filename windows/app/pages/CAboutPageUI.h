// The about tab: the installed version and the contact text. Its manual update check and the switch of
// the automatic check are built but stay hidden.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "core/KMBThread.h"
#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/IPageUI.h"

class CAboutPageUI : public IPageUI {
public:
    static constexpr int kPageIndex = 3;
    // How long the release waits for a running check once its prompt was told to close.
    static constexpr uint32_t kCheckJoinMs = 5000;

    CAboutPageUI();
    ~CAboutPageUI() override;

    void Release() override;
    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;

    // "V" and the installed version, empty without one.
    static std::wstring VersionText();

    // The prompt a running check has open, and whether the page is ending it.
    struct CheckState;

private:
    void StartManualCheck();
    void EndManualCheck();

    CDuilibLabel m_versionTitle;
    CDuilibLabel m_version;
    CDuilibButton m_updateButton;
    CDuilibLabel m_updateText;
    CDuilibLabel m_autorunText;
    CDuilibButton m_autorunButton;
    CDuilibLabel m_contactText;
    CDuilibButton m_contactButton;

    KMBThread m_check;
    // Shared with the check's thread, which keeps it if it is ever let go.
    std::shared_ptr<CheckState> m_state;
};
