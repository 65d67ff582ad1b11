#include "windows/app/update/UpdateReminder.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "core/KMBThread.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/update/CUpdateVersionUI.h"
#include "windows/app/update/DownloadFile.h"
#include "windows/app/util/DateUtils.h"
#include "windows/app/util/MainWindow.h"
#include "windows/app/util/MainWindowMessages.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

// Days since the stored reminder date. Nothing stored means no reminder was ever put off: due now.
int DaysSinceUpdateDate()
{
    if (ReadConfigText(ConfigKey::UpdateDate).empty()) return kUpdateRemindDays;
    const std::string stored = WideToAnsi(CPresenterConfig::GetInstance()->GetUpdateDate());
    return DiffDays(stored.c_str(), TodayText().c_str());
}

// The UTC date of now + 7 days + 8 hours.
std::string PostponedDate()
{
    const time_t later = AddDays(GetNowTime(), kUpdateRemindDays);
    struct tm parts {};
    gmtime_s(&parts, &later);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d", &parts);
    return text;
}

}  // namespace

ReminderOutcome IsUpdateReminderDue(DownloadFile& checker)
{
    if (checker.IsLatestVersion()) return ReminderOutcome::Latest;

    const int days = DaysSinceUpdateDate();
    WriteLog(KMB_LOG_INFO, "ThreadCheckUpdateVersion Update Diff Day:%d", days);
    if (days < kUpdateRemindDays) {
        WriteLog(KMB_LOG_INFO, "ThreadCheckUpdateVersion Diff Day:%d", kUpdateRemindDays);
        return ReminderOutcome::NotDue;
    }
    WriteLog(KMB_LOG_INFO, "ThreadCheckUpdateVersion Update Diff Day:%d ToolTip", days);
    return ReminderOutcome::Due;
}

ReminderOutcome RunUpdateReminderPrompt(HWND main, const UpdatePromptRunner& prompt)
{
    // The demonstration layer is the main window's: it handles the request in its turn.
    if (main) PostMessageW(main, WM_ON_PLACE_FLOATING_LAYER, 0, 0);
    const bool postponed = prompt ? prompt(main) : false;
    if (postponed) {
        const std::string date = PostponedDate();
        WriteUpdateDate(date.c_str());
        CPresenterConfig::GetInstance()->SetUpdateDate(AnsiToWide(date));
        WriteLog(KMB_LOG_INFO, "ThreadCheckUpdateVersion Day1:%d Day2:%s", kUpdateRemindDays, date.c_str());
    }
    if (main) PostMessageW(main, WM_ON_UPDATE_FLOATING_LAYER, 0, 0);
    return postponed ? ReminderOutcome::Postponed : ReminderOutcome::Prompted;
}

ReminderOutcome CheckUpdateVersion(DownloadFile& checker, const UpdatePromptRunner& prompt)
{
    const ReminderOutcome due = IsUpdateReminderDue(checker);
    if (due != ReminderOutcome::Due) return due;
    return RunUpdateReminderPrompt(GetMainWindowHandle(), prompt);
}

void StartUpdateReminder(const DuiLib::CWindowLink& mainWindow)
{
    // Runs on with the program: it ends once it has asked, and holds nothing of the window but its link.
    KMBThread reminder;
    const bool started = reminder.Start("UpdateReminder", [mainWindow](KMBThread&) {
        DownloadFile checker;
        if (IsUpdateReminderDue(checker) != ReminderOutcome::Due) return;
        // Made on the main window's thread, once that window shows, the prompt opens in front of it.
        mainWindow.Post([] {
            RunUpdateReminderPrompt(GetMainWindowHandle(),
                                    [](HWND parent) { return RunUpdateVersionPrompt(parent, false); });
        });
    });
    if (started) reminder.LetRun();
}
