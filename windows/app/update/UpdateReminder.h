// The update reminder at start-up: asks the update service on its own thread and, when a newer version
// exists and the reminder is due, shows the update prompt.
#pragma once

#include <windows.h>

#include <functional>

class DownloadFile;

// Days between two reminders.
constexpr int kUpdateRemindDays = 7;

enum class ReminderOutcome { Latest, NotDue, Prompted, Postponed };

// Runs the prompt modally over parent; true when the user chose "later".
using UpdatePromptRunner = std::function<bool(HWND parent)>;

// One reminder, on the calling thread, with checker asking the service.
ReminderOutcome CheckUpdateVersion(DownloadFile& checker, const UpdatePromptRunner& prompt);
// The reminder thread's body: its own DownloadFile, the program's prompt.
void ThreadCheckUpdateVersion();
// Starts the reminder thread; it runs on with the program.
void StartUpdateReminder();
