// Top page 2: the presentation timer. A reminder at a clock time within the next four hours (mode 1) or
// a countdown of whole minutes (mode 2); a worker counts the seconds on the clock seam, shows what is
// left on the running mode's button and, at the end, vibrates the remote and may play a sound. The page
// belongs to the main window's thread; the worker hands its control changes there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/KMBThread.h"
#include "windows/app/pages/CDuilibButton.h"
#include "windows/app/pages/CDuilibEdit.h"
#include "windows/app/pages/CDuilibLabel.h"
#include "windows/app/pages/CDuilibSlider.h"
#include "windows/app/pages/IPageUI.h"

class CTimerPageUI : public IPageUI {
public:
    static constexpr int kReminderMode = 1;
    static constexpr int kCountdownMode = 2;
    // How long the page's end waits for a countdown to leave; it is let go after that.
    static constexpr uint32_t kStopBoundMs = 2000;

    CTimerPageUI();
    // Stops the countdown and waits for it (bounded): nothing may reach the remote once the page is gone.
    ~CTimerPageUI() override;

    void Show(bool show) override;
    void OnClick(DuiLib::TNotifyUI& msg) override;
    void ReloadSettings() override;
    void SwitchVersion() override;

    // As the page shows it: from a start until the page has taken the countdown's end.
    bool IsCounting() const { return m_counting; }
    int GetMode() const { return m_mode; }
    // "TimerSound.wav" in the program folder's resources.
    static std::wstring SoundFile();
    // Runs on the countdown as its last act, once its end is handed to the page (tests hold it there).
    static void SetLeaveHook(std::function<void(KMBThread&)> hook);

private:
    // What the page and its worker share; the worker holds it too, so a worker let go never reaches a
    // freed page.
    struct CountdownState {
        std::atomic<bool> running{false};
        std::mutex textLock;
        std::wstring lastText;
    };
    struct CountdownPlan {
        int mode = 0;
        int hour = 0;
        int minute = 0;
        int minutes = 0;
        std::wstring stopTitle;
    };

    void BindControls(bool show);
    void FillTimeEdits();
    void SetTexts();
    void ShowStartStopTexts();
    void OnButtonClick(const std::wstring& name);
    void OnSliderValue();
    void SetShockToolTip(int value);
    // The start/stop button of a mode: stop when running, else check and start.
    void OnStartStop(int mode);
    // Checks the edits for the mode and starts the worker; false with the reason shown when refused.
    bool ValidateAndStart();
    void StopCountdown();
    // The worker's whole run. It reaches the page only through work posted to the main window's thread,
    // which runs while life does.
    static void RunCountdown(KMBThread& self, const std::shared_ptr<CountdownState>& state,
                             const DuiLib::CWindowLink& link, const std::weak_ptr<int>& life,
                             CTimerPageUI* page, const CountdownPlan& plan);
    void OnCountdownEnded(int mode);
    void SetEditsReadOnly(bool readOnly);
    void ShowError(const char* key);

    CDuilibButton& ModeButton(int mode)
    {
        return mode == kReminderMode ? m_reminderButton : m_countdownButton;
    }

    CDuilibLabel m_reminderTitle;
    CDuilibLabel m_systemTimeCaption;
    CDuilibLabel m_reminderTimeCaption;
    CDuilibEdit m_systemHour;
    CDuilibEdit m_systemMinute;
    CDuilibEdit m_reminderHour;
    CDuilibEdit m_reminderMinute;
    CDuilibEdit m_countdownValue;
    CDuilibLabel m_countdownUnit;
    CDuilibLabel m_countdownTitle;
    CDuilibButton m_countdownTip;
    CDuilibButton m_reminderButton;
    CDuilibButton m_countdownButton;
    CDuilibLabel m_error;
    CDuilibLabel m_vibrationCaption;
    CDuilibSlider m_slider;
    CDuilibButton m_audioButton;
    CDuilibLabel m_audioLabel;
    CDuilibLabel m_decorations[10];

    int m_mode = kReminderMode;
    // The page's own view of the countdown, on its thread: start and stop are told apart by it, never by
    // the worker's flags, which change while a click is handled.
    bool m_counting = false;
    std::shared_ptr<CountdownState> m_state = std::make_shared<CountdownState>();
    // Posted work runs only while this lives (the page's own thread checks it, so no lock is needed).
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    std::wstring m_shockFormat;
    KMBThread m_thread;
};
