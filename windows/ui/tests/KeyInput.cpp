#include "windows/ui/tests/KeyInput.h"

bool SendKeyStrokes(const std::vector<KeyStroke>& strokes)
{
    std::vector<INPUT> inputs;
    for (const KeyStroke& s : strokes) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = s.vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(s.vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = s.up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}
