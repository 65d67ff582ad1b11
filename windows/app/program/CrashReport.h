// The crash reporter's set-up: what the program hands to "CrashRpt1403.dll" at start and at exit.
#pragma once

#include <string>

#include "windows/plugins/crashrpt/CrashRpt.h"

// The first line of "SetupVersion.txt" in the program folder; empty when the file is missing.
std::wstring GetSetupVersion();

// The record the program installs with. The strings it points to live until the process ends.
void FillCrashReportRecord(CR_INSTALL_INFOW* info);
// Installs with the record; on failure writes the reporter's message to the standard output.
// 0 installed (with "log.txt" and a screen picture attached), 1 failed.
int InstallCrashReport(CR_INSTALL_INFOW* info);
int InstallCrashReport();
void UninstallCrashReport();
