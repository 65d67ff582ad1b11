// Text conversion, decimal parsing and the program folder.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// The program folder and ANSI paths live with the launcher's log, which takes them too.
#include "core/KMBAnsiPath.h"

std::wstring Utf8ToWide(const std::string& text);
std::wstring Utf8ToWide(const char* text);
std::string WideToUtf8(const std::wstring& text);
// CP_ACP both ways.
std::string WideToAnsi(const wchar_t* text);
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const char* text);
std::wstring AnsiToWide(const std::string& text);

// text with its first "%s" replaced by value: a language text is never used as a printf format.
std::wstring FillPlaceholder(const std::wstring& text, const std::wstring& value);

// The decimal number at the start of the text (after blanks and an optional sign), as
// atof reads it but without hexadecimal, infinity or NaN forms; 0 when there is none.
double ParseDecimal(const char* text);
// The same, truncated toward zero and kept within the int range.
int ParseDecimalInt(const char* text);
// A number, truncated, within [min, max]: compared before the conversion, which a hand-edited 1e30
// would overflow; not a number gives min.
int TruncateWithin(double value, int min, int max);
