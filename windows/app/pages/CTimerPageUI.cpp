#include "windows/app/pages/CTimerPageUI.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "core/KMBClock.h"
#include "windows/app/pages/CDuilibBinder.h"
#include "windows/app/pages/PageLooks.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/DesktopSeams.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBCommandSender.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr int kTimerPage = 2;
constexpr const char* kTimerStyle = "timer_style";
constexpr DWORD kCaptionColor = 0xFFD2D2D2;
constexpr int kShockMax = 2000;
constexpr int kShockLeast = 10;
constexpr uint32_t kTickMs = 1000;
constexpr int kLongestReminderS = 4 * 3600;
constexpr int kDaySeconds = 86400;
constexpr const wchar_t* kMultiSelect = L"file='button\\MultiSelect.png'";
constexpr const wchar_t* kMultiSelectNot = L"file='button\\MultiSelectNot.png'";

constexpr const wchar_t* kDecorationNames[10] = {L"TimerSet_ReminderTime_Hour_Line",
                                                 L"TimerSet_ReminderTime_Min_Line",
                                                 L"TimerSet_CountDown_Line",
                                                 L"TimerSet_SystemTime_Hour_Line",
                                                 L"TimerSet_SystemTime_Min_Line",
                                                 L"TimerSet_SystemTime_Colon",
                                                 L"TimerSet_ReminderTime_Colon",
                                                 L"TimerSet_bk1",
                                                 L"TimerSet_bk2",
                                                 L"TimerSet_CountDown_Round"};

// Reminder and countdown edits are filled once per process; later showings keep what the user typed.
std::atomic<bool> g_timerEditsFilled{false};

std::mutex g_leaveHookLock;
std::function<void(KMBThread&)> g_leaveHook;

// "timer_style_" and the control's name without "TimerSet_".
std::string TimerKey(const wchar_t* control)
{
    std::wstring name = control;
    const std::wstring prefix = L"TimerSet_";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return StyleKey(kTimerStyle, name);
}

std::wstring TimerText(const char* key) { return CLanguageConfig::GetString("timer", key); }

// The decimal number the text starts with; 0 when it starts with none.
int LeadingNumber(const std::wstring& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::wstring TwoDigits(int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

int SecondsOfDay(int hour, int minute) { return hour * 3600 + minute * 60; }

}  // namespace

CTimerPageUI::CTimerPageUI() = default;

CTimerPageUI::~CTimerPageUI()
{
    StopCountdown();
    m_life.reset();
}

std::wstring CTimerPageUI::SoundFile() { return GetModuleDir() + L"\\ImgRes\\Audio\\TimerSound.wav"; }

void CTimerPageUI::SetLeaveHook(std::function<void(KMBThread&)> hook)
{
    std::lock_guard<std::mutex> guard(g_leaveHookLock);
    g_leaveHook = std::move(hook);
}

void CTimerPageUI::StopCountdown()
{
    m_state->running.store(false);
    m_thread.RequestStop();
    if (!m_thread.Join(kStopBoundMs)) {
        WriteLog(KMB_LOG_ERROR, "CTimerPageUI countdown did not stop within %u ms", kStopBoundMs);
        m_thread.Detach();
    }
}

void CTimerPageUI::BindControls(bool show)
{
    // Every control is styled by its own list, named after it.
    auto bind = [show](auto& binder, const wchar_t* name) {
        binder.Init(name, kTimerStyle, TimerKey(name).c_str(), show);
    };
    bind(m_reminderTitle, L"TimerSet_Customer_Time_Title");
    bind(m_systemTimeCaption, L"TimerSet_SystemTime");
    bind(m_reminderTimeCaption, L"TimerSet_ReminderTime");
    bind(m_systemHour, L"TimerSet_SystemTime_Hour");
    bind(m_systemMinute, L"TimerSet_SystemTime_Min");
    bind(m_reminderHour, L"TimerSet_ReminderTime_Hour");
    bind(m_reminderMinute, L"TimerSet_ReminderTime_Min");
    bind(m_countdownValue, L"TimerSet_CountDown_Value");
    bind(m_countdownUnit, L"TimerSet_CountDown_Value_Min");
    bind(m_countdownTitle, L"TimerSet_CountDown_Title");
    bind(m_countdownTip, L"TimerSet_CountDown_Tip");
    bind(m_reminderButton, L"TimerSet_Customer_Time_Button");
    bind(m_countdownButton, L"TimerSet_CountDown_Button");
    bind(m_error, L"TimerSet_ToolTip");
    bind(m_vibrationCaption, L"TimerSet_Vibration_Time");
    bind(m_slider, L"TimerSet_ProgressBar1");
    m_slider.InitFill(L"TimerSet_ProgressBar2", kTimerStyle, TimerKey(L"TimerSet_ProgressBar2").c_str(),
                      show);
    m_slider.InitSlider(L"TimerSet_Slider", kTimerStyle, TimerKey(L"TimerSet_Slider").c_str(), show);
    bind(m_audioButton, L"TimerSet_AudioToolTip_Button");
    bind(m_audioLabel, L"TimerSet_AudioToolTip_Label");
    for (int i = 0; i < 10; ++i) bind(m_decorations[i], kDecorationNames[i]);
}

void CTimerPageUI::Show(bool show)
{
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    if (show) config->SetCurrentPage(kTimerPage);
    BindControls(show);
    if (!show) return;
    FillTimeEdits();
    SetTexts();
    ShowStartStopTexts();
    SwitchVersion();
    m_audioButton.SetNormalImage(config->GetIsPlayAudio() ? kMultiSelect : kMultiSelectNot);
}

void CTimerPageUI::FillTimeEdits()
{
    const KMBLocalTime now = KMBLocalNow();
    m_systemHour.SetTextDirect(std::to_wstring(now.hour));
    m_systemMinute.SetTextDirect(std::to_wstring(now.minute));
    if (!g_timerEditsFilled.exchange(true)) {
        m_reminderHour.SetTextDirect(L"0");
        m_reminderMinute.SetTextDirect(L"0");
        m_countdownValue.SetTextDirect(std::to_wstring(CPresenterConfig::GetInstance()->GetCountdown()));
    }
    m_error.SetTextDirect(L"");
}

void CTimerPageUI::SetTexts()
{
    m_reminderTitle.SetText("timer", "timer_remind_title");
    m_systemTimeCaption.SetText("timer", "timer_absolute_system_title");
    m_reminderTimeCaption.SetText("timer", "timer_absolute_remind_title");
    m_countdownUnit.SetText("timer", "timer_relative_minute_unit_title");
    m_countdownTitle.SetText("timer", "timer_countdown_title");
    m_countdownTip.SetText("timer", "timer_countdown_tip");
    m_vibrationCaption.SetText("timer", "timer_shake_time_title");
    m_audioLabel.SetText("timer", "timer_timeinterval_audio_tooltip");
}

void CTimerPageUI::ShowStartStopTexts()
{
    const std::wstring start = TimerText("timer_start_button_title");
    std::wstring running;
    {
        std::lock_guard<std::mutex> guard(m_state->textLock);
        running = m_state->lastText;
    }
    m_reminderButton.SetTextDirect(m_counting && m_mode == kReminderMode ? running : start);
    m_countdownButton.SetTextDirect(m_counting && m_mode == kCountdownMode ? running : start);
}

void CTimerPageUI::SwitchVersion()
{
    if (CPresenterConfig::GetInstance()->GetCurrentPage() != kTimerPage) return;
    m_vibrationCaption.SetTextColor(kCaptionColor);
    m_slider.SetVisible(true);
    m_slider.SetMinValue(0);
    m_slider.SetMaxValue(kShockMax);
    const int value = CPresenterConfig::GetInstance()->GetTimerShockIntensity();
    m_slider.SetValue(value);
    m_shockFormat = ToolTipFormat("time_set_shock_intensity");
    SetShockToolTip(value);
}

void CTimerPageUI::ReloadSettings()
{
    // A running countdown ends at its next tick.
    m_state->running.store(false);
    m_reminderHour.SetTextDirect(L"0");
    m_reminderMinute.SetTextDirect(L"0");
    CPresenterConfig* config = CPresenterConfig::GetInstance();
    m_countdownValue.SetTextDirect(std::to_wstring(config->GetCountdown()));
    m_slider.SetValue(config->GetTimerShockIntensity());
}

void CTimerPageUI::OnClick(DuiLib::TNotifyUI& msg)
{
    if (msg.sType == L"click") {
        if (msg.pSender) OnButtonClick(msg.pSender->GetName().c_str());
    } else if (msg.sType == L"valuechanged" || msg.sType == L"movevaluechanged") {
        if (msg.pSender && m_slider.IsBound() && msg.pSender->GetName() == L"TimerSet_Slider")
            OnSliderValue();
    }
}

void CTimerPageUI::OnButtonClick(const std::wstring& name)
{
    if (name == L"TimerSet_Customer_Time_Button") {
        OnStartStop(kReminderMode);
    } else if (name == L"TimerSet_CountDown_Button") {
        const bool starting = !m_counting;
        OnStartStop(kCountdownMode);
        if (starting) m_error.SetTextDirect(L"");
    } else if (name == L"TimerSet_AudioToolTip_Button") {
        CPresenterConfig* config = CPresenterConfig::GetInstance();
        const bool on = !config->GetIsPlayAudio();
        config->SetIsPlayAudio(on ? 1 : 0, true);
        m_audioButton.SetNormalImage(on ? kMultiSelect : kMultiSelectNot);
    }
}

void CTimerPageUI::OnStartStop(int mode)
{
    if (m_counting) {
        // Stop, whichever mode runs: the button stays disabled until the page has taken the end.
        SetEditsReadOnly(false);
        m_state->running.store(false);
        m_thread.RequestStop();
        ModeButton(mode).SetEnabled(false);
        return;
    }
    m_mode = mode;
    if (ValidateAndStart()) {
        SetEditsReadOnly(true);
        ModeButton(mode == kReminderMode ? kCountdownMode : kReminderMode).SetEnabled(false);
    }
}

void CTimerPageUI::OnSliderValue()
{
    const int value = m_slider.GetValue();
    m_slider.SetValue(value);
    CPresenterConfig::GetInstance()->SetTimerShockIntensity(value, true);
    SetShockToolTip(value);
}

void CTimerPageUI::SetShockToolTip(int value)
{
    m_slider.SetToolTip(FillToolTip(m_shockFormat, NumberText(L"%.2f", value / 1000.0)));
}

void CTimerPageUI::SetEditsReadOnly(bool readOnly)
{
    m_reminderHour.SetReadOnly(readOnly);
    m_reminderMinute.SetReadOnly(readOnly);
    m_countdownValue.SetReadOnly(readOnly);
}

void CTimerPageUI::ShowError(const char* key) { m_error.SetTextDirect(TimerText(key)); }

bool CTimerPageUI::ValidateAndStart()
{
    if (m_counting) return true;
    // The last countdown has handed its end over and is only leaving.
    if (m_thread.Running()) StopCountdown();
    const KMBLocalTime now = KMBLocalNow();
    m_systemHour.SetTextDirect(std::to_wstring(now.hour));
    m_systemMinute.SetTextDirect(std::to_wstring(now.minute));
    CountdownPlan plan;
    plan.mode = m_mode;
    plan.hour = LeadingNumber(m_reminderHour.GetText());
    plan.minute = LeadingNumber(m_reminderMinute.GetText());
    plan.minutes = LeadingNumber(m_countdownValue.GetText());
    if (m_mode == kReminderMode) {
        const int ahead = SecondsOfDay(plan.hour, plan.minute) - SecondsOfDay(now.hour, now.minute);
        const char* refusal = nullptr;
        if (plan.hour == 0 && plan.minute == 0)
            refusal = "timer_timeinterval_error";
        else if (plan.hour > 23)
            refusal = "timer_timeinterval_error2";
        else if (plan.minute > 59)
            refusal = "timer_timeinterval_error3";
        else if (plan.hour == now.hour && plan.minute == now.minute)
            refusal = "timer_timeinterval_error4";
        else if (plan.hour == 0 || ahead < 0)
            refusal = "timer_timeinterval_error5";
        else if (ahead > kLongestReminderS)
            refusal = "timer_timeinterval_larger_then_4hour_error";
        if (refusal) {
            ShowError(refusal);
            return false;
        }
    } else if (plan.minutes < 1) {
        return false;
    }
    plan.stopTitle = TimerText("timer_stop_button_title");

    m_state->running.store(true);
    DuiLib::CWindowLink link;
    if (DuiLib::CPaintManagerUI* pm = GetMainPaintManager()) link = pm->GetLink();
    const std::weak_ptr<int> life = m_life;
    std::shared_ptr<CountdownState> state = m_state;
    const bool started =
        m_thread.Start("TimerCountdown", [state, link, life, page = this, plan](KMBThread& self) {
            RunCountdown(self, state, link, life, page, plan);
        });
    if (!started) {
        m_state->running.store(false);
        WriteLog(KMB_LOG_ERROR, "CTimerPageUI could not start the countdown");
        return false;
    }
    m_counting = true;
    m_error.SetTextDirect(L"");
    return true;
}

void CTimerPageUI::RunCountdown(KMBThread& self, const std::shared_ptr<CountdownState>& state,
                                const DuiLib::CWindowLink& link, const std::weak_ptr<int>& life,
                                CTimerPageUI* page, const CountdownPlan& plan)
{
    auto post = [&link, &life, page](std::function<void(CTimerPageUI&)> fn) {
        link.Post([life, page, fn = std::move(fn)] {
            if (life.lock()) fn(*page);
        });
    };
    const int mode = plan.mode;
    post([mode, title = plan.stopTitle](CTimerPageUI& p) { p.ModeButton(mode).SetTextDirect(title); });

    int minutesLeft = 0;
    int seconds = 60;
    if (mode == kReminderMode) {
        const KMBLocalTime now = KMBLocalNow();
        int ahead = SecondsOfDay(plan.hour, plan.minute) - SecondsOfDay(now.hour, now.minute);
        if (ahead < 0) ahead = kDaySeconds + ahead;
        minutesLeft = (ahead - 1) / 60;
        seconds = 60 - now.second;
    } else {
        minutesLeft = plan.minutes - 1;
    }

    // Each tick waits for its own deadline from the start, so slow steps never add up to drift.
    const uint64_t start = KMBNowMs();
    uint64_t ticks = 0;
    while (state->running.load()) {
        --seconds;
        if (minutesLeft == 0 && seconds == 0) {
            CPresenterConfig* config = CPresenterConfig::GetInstance();
            const int length = std::max(kShockLeast, config->GetTimerShockIntensity());
            SendMotorCmdFunc(length, config->GetShockIntensity());
            WriteLog(KMB_LOG_INFO, "CTimerPageUI time is up, vibration %d ms", length);
            if (config->GetIsPlayAudio()) PlaySoundFileAsync(SoundFile());
            break;
        }
        const int hours = minutesLeft / 60;
        const std::wstring text =
            hours > 0 ? plan.stopTitle + L" " + TwoDigits(hours) + L":" +
                            TwoDigits(minutesLeft - hours * 60) + L":" + TwoDigits(seconds)
                      : plan.stopTitle + L" " + TwoDigits(minutesLeft) + L":" + TwoDigits(seconds);
        {
            std::lock_guard<std::mutex> guard(state->textLock);
            state->lastText = text;
        }
        post([mode, text](CTimerPageUI& p) { p.ModeButton(mode).SetTextDirect(text); });
        if (seconds == 0) {
            seconds = 60;
            if (minutesLeft > 0) --minutesLeft;
        }
        ++ticks;
        const uint64_t deadline = start + ticks * kTickMs;
        const uint64_t now = KMBNowMs();
        if (now < deadline && self.WaitStopFor(static_cast<uint32_t>(deadline - now))) break;
    }
    // Shutdown ends the countdown before the link it sends to: the log shows the two in order.
    WriteLog(KMB_LOG_INFO, "CTimerPageUI countdown ended");
    state->running.store(false);
    post([mode](CTimerPageUI& p) { p.OnCountdownEnded(mode); });
    std::function<void(KMBThread&)> hook;
    {
        std::lock_guard<std::mutex> guard(g_leaveHookLock);
        hook = g_leaveHook;
    }
    if (hook) hook(self);
}

void CTimerPageUI::OnCountdownEnded(int mode)
{
    m_counting = false;
    ModeButton(mode).SetTextDirect(TimerText("timer_start_button_title"));
    SetEditsReadOnly(false);
    m_reminderButton.SetEnabled(true);
    m_countdownButton.SetEnabled(true);
}
