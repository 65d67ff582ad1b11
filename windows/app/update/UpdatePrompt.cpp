#include "windows/app/update/UpdatePrompt.h"

bool RunUpdatePrompt(HWND) { return false; }
