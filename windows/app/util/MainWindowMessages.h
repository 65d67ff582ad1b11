// Messages of the main window and the commands of its tray menu.
#pragma once

#include <windows.h>

#include "windows/app/util/WindowUtils.h"

constexpr UINT WM_ON_TRAY_NOTIFY = kTrayCallbackMessage;
constexpr UINT WM_ON_SETTINGS_RESTORED = 2033;
constexpr UINT WM_ON_SHOW_FIRST_PAGE = 2034;
constexpr UINT WM_ON_DEVICE_CONNECTED = 2035;
constexpr UINT WM_ON_PLACE_FLOATING_LAYER = 2036;
constexpr UINT WM_ON_TRAY_DLETE = 2037;
constexpr UINT WM_ON_UPDATE_FLOATING_LAYER = 2038;

// Tray menu entries; the chosen one reaches the main window as WM_COMMAND.
constexpr UINT ID_TRAY_SETTING = 1125;
constexpr UINT ID_TRAY_CLOSE = 1126;

// Main-window timers.
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusTimerMs = 1000;
constexpr UINT_PTR kStartHiddenTimer = 6;
constexpr UINT kStartHiddenTimerMs = 5000;

// Tray icon resource.
constexpr UINT kTrayIconId = 107;
