// The hidden main window's resources of Clikora.exe and ClikoraSim.exe, which carry the same resource
// script.
#pragma once

#include "windows/app/res/resource.h"
#include "windows/app/util/HiddenWindow.h"

inline constexpr HiddenWindowIds kClikoraWindowIds{IDS_APP_TITLE, IDC_CLIKORA,  IDI_CLIKORA, IDI_SMALL,
                                                   IDC_CLIKORA,   IDD_ABOUTBOX, IDM_ABOUT,   IDM_EXIT};
