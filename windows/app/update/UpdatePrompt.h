// The update prompt that the update check opens. Does nothing until the prompt lands; the prompt then
// takes the name over and the stub goes.
#pragma once

#include <windows.h>

// Runs the prompt modally over parent; true when closed with "later".
bool RunUpdatePrompt(HWND parent);
