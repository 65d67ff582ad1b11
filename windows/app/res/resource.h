// Resource ids of Clikora.
#pragma once

#define IDS_APP_TITLE 103
// Shares 103 with IDS_APP_TITLE: strings and dialogs are numbered separately, so they don't clash.
#define IDD_ABOUTBOX 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDI_TRAY 107
#define IDI_SMALL 108
#define IDI_CLIKORA 109
#define IDC_CLIKORA 109
#define IDC_ABOUT_TEXT 1000
#define IDC_STATIC -1
