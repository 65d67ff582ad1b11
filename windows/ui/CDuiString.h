#pragma once

#include <windows.h>

#include <string>

namespace DuiLib {

// The kit's text type: a wide string with the few helpers the windows use.
class CDuiString : public std::wstring {
public:
    CDuiString() = default;
    CDuiString(const wchar_t* text);  // NOLINT: converts like the library's string
    CDuiString(const wchar_t* text, size_t length);
    CDuiString(const std::wstring& text);  // NOLINT
    CDuiString(std::wstring&& text);       // NOLINT

    LPCWSTR GetData() const { return c_str(); }
    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    int Format(LPCWSTR format, ...);
};

}  // namespace DuiLib
