// Text conversion, decimal parsing and the program folder.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

std::wstring Utf8ToWide(const std::string& text);
std::wstring Utf8ToWide(const char* text);
std::string WideToUtf8(const std::wstring& text);
// CP_ACP both ways.
std::string WideToAnsi(const wchar_t* text);
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const char* text);
// CP_ACP, false (and out untouched) when a character has no exact form in the code page.
bool WideToAnsiExact(const wchar_t* text, std::string* out);
std::wstring AnsiToWide(const std::string& text);

// The folder of the running executable, without the final backslash. False when the
// path does not fit.
bool GetModuleDir(wchar_t* buffer, size_t size = MAX_PATH);
std::wstring GetModuleDir();

// An existing path in the form the narrow (ANSI) file calls take: as it stands when the code page
// holds each of its characters, else its short 8.3 form when that exists and the code page holds it.
// False (and out untouched) when it has neither.
bool PathToAnsi(const std::wstring& path, std::string* out);
// The program folder in that form; empty when it has none.
std::string GetModuleDirAnsi();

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
