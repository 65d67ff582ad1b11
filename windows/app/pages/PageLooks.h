// What several settings pages show the same way: on/off switch pictures, the choice marks, tool-tip
// texts with a value, and slider values kept within their range.
#pragma once

#include <string>

#include "windows/app/pages/CDuilibButton.h"

extern const wchar_t kSwitchOn[];
extern const wchar_t kSwitchOff[];
extern const wchar_t kChoiceMark[];
extern const wchar_t kChoiceNoMark[];

inline const wchar_t* SwitchImage(bool on) { return on ? kSwitchOn : kSwitchOff; }

// The language text of ("tooltip", key), read when a page shows: a slider move only fills it in.
std::wstring ToolTipFormat(const char* key);
// The format with its "%s" replaced by value. The text is never used as a printf format: a language
// file cannot make it read arguments that are not there.
std::wstring FillToolTip(const std::wstring& format, const std::wstring& value);
// printf-style number text.
std::wstring NumberText(const wchar_t* format, double value);
std::wstring PercentText(int percent);

int ClampInt(int value, int min, int max);

// The key of a control's attribute list: the section's name, "_", the control's name (ASCII).
std::string StyleKey(const char* section, const std::wstring& control);

// Marks the button of `chosen` (an index into buttons) and clears the others; none for -1.
void MarkChoice(CDuilibButton* buttons, int count, int chosen);
