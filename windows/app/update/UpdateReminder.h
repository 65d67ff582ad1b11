// The update reminder at start-up: asks the update service on its own thread and, when a newer version
// exists and the reminder is due, shows the update prompt.
#pragma once

#include <windows.h>

#include <functional>

#include "windows/ui/UIlib.h"

class DownloadFile;

// Days between two reminders.
constexpr int kUpdateRemindDays = 7;

enum class ReminderOutcome { Latest, NotDue, Due, Prompted, Postponed };

// Runs the prompt modally over parent; true when the user chose "later".
using UpdatePromptRunner = std::function<bool(HWND parent)>;

// The reminder's question, on the calling thread (never the window's: it asks the service): Latest,
// NotDue or Due.
ReminderOutcome IsUpdateReminderDue(DownloadFile& checker);
// The prompt of a due reminder and what "later" stores, on the main window's thread.
ReminderOutcome RunUpdateReminderPrompt(HWND main, const UpdatePromptRunner& prompt);
// Both, on the calling thread.
ReminderOutcome CheckUpdateVersion(DownloadFile& checker, const UpdatePromptRunner& prompt);
// Starts the reminder thread, which asks the service and, when the reminder is due, hands the prompt to
// the main window's thread (through mainWindow), so that it opens owned by and in front of that window.
void StartUpdateReminder(const DuiLib::CWindowLink& mainWindow);
