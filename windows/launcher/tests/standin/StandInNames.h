// Names shared by the control program's stand-in and the tests that drive it.
#pragma once

// Beside the stand-in: one line per start, its command line.
constexpr wchar_t kStandInStartsFile[] = L"ClikoraStarts.txt";
// Set by a test to end every running stand-in.
constexpr wchar_t kStandInQuitEvent[] = L"NelvaLauncherTestStandInQuit";
// Life time in milliseconds when no quit event comes.
constexpr wchar_t kStandInLifeVariable[] = L"CLIKORA_STANDIN_LIFE_MS";
