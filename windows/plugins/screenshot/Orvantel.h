// Orvantel.dll: the screenshot library. The program loads it at run time from its own folder and
// looks the exports up by name.
#pragma once

// Events given to the callback.
constexpr int KMB_SCREEN_SHOT_INI = 0;
constexpr int KMB_SCREEN_SHOT_COMPLETE = 3;
constexpr int KMB_SCREEN_SHOT_SAVE_BEGIN = 4;
constexpr int KMB_SCREEN_SHOT_SAVE_END = 5;

using OrvantelCallback = int (*)(int event);
using SetCallBackFunctionProc = int (*)(OrvantelCallback callback);
// Freezes the screen, lets the user pick a region and saves it as a PNG in the Pictures folder;
// returns when saved (1) or cancelled (0), or -1 when another capture runs or none could start.
using SnapshotProc = int (*)();
// Bring a running capture to the front / end it; nothing without one.
using ShowSnapshotProc = int (*)();
using CancelSnapshotProc = int (*)();

// The capture window's class, for finding it on the desktop.
#define ORVANTEL_WINDOW_CLASS L"OrvantelSnapshotWnd"
