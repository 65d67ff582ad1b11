// Clikora.exe: the control program over the system's HID devices.
#include <windows.h>

#include "windows/app/program/ClikoraApp.h"
#include "windows/app/res/ClikoraWindowIds.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    return ClikoraWinMain(instance, commandLine, kClikoraWindowIds);
}
