/*
 * Holds the picture names and small text helpers that settings pages share; the functions keep no
 * state and return new strings or set button images directly.
 */
#include "windows/app/pages/PageLooks.h"

#include <cwchar>

#include "windows/app/settings/CLanguageConfig.h"

const wchar_t kSwitchOn[] = L"file='button\\FunctionSet\\on.png'";
const wchar_t kSwitchOff[] = L"file='button\\FunctionSet\\off.png'";
const wchar_t kChoiceMark[] = L"file='button\\Select.png'";
const wchar_t kChoiceNoMark[] = L"file='button\\SelectNot.png'";

std::wstring ToolTipFormat(const char* key) { return CLanguageConfig::GetString("tooltip", key); }

std::wstring FillToolTip(const std::wstring& format, const std::wstring& value)
{
    // Only the first "%s" is replaced, and a format without one comes back unchanged: "Opacity %s"
    // with "50%" gives "Opacity 50%".
    std::wstring text = format;
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

std::wstring NumberText(const wchar_t* format, double value)
{
    wchar_t text[64] = {};
    std::swprintf(text, 64, format, value);
    return text;
}

std::wstring PercentText(int percent) { return std::to_wstring(percent) + L"%"; }

std::string StyleKey(const char* section, const std::wstring& control)
{
    // Each wide character is narrowed to one char, so a name outside ASCII would give a key that
    // matches nothing meaningful.
    return std::string(section) + "_" + std::string(control.begin(), control.end());
}

int ClampInt(int value, int min, int max) { return value < min ? min : value > max ? max : value; }

void MarkChoice(CDuilibButton* buttons, int count, int chosen)
{
    for (int i = 0; i < count; ++i) buttons[i].SetNormalImage(i == chosen ? kChoiceMark : kChoiceNoMark);
}
