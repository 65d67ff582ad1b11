/*
 * Lets a null pointer stand for empty text and formats into a separate buffer that grows until the
 * result fits.
 */
#include "windows/ui/CDuiString.h"

#include <cstdarg>
#include <cwchar>

namespace DuiLib {

CDuiString::CDuiString(const wchar_t* text) : std::wstring(text ? text : L"") {}

CDuiString::CDuiString(const wchar_t* text, size_t length)
    : std::wstring(text ? text : L"", text ? length : 0)
{
}

CDuiString::CDuiString(const std::wstring& text) : std::wstring(text) {}

CDuiString::CDuiString(std::wstring&& text) : std::wstring(std::move(text)) {}

int CDuiString::Format(LPCWSTR format, ...)
{
    std::wstring buffer(256, L'\0');
    for (;;) {
        // Formatting uses up the argument list, so each try starts it anew.
        va_list args;
        va_start(args, format);
        int n = _vsnwprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        // The terminator needs room too: 300 characters fail at 256 and fit at 512.
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(n);
            break;
        }
        // Formatting errors also end here, with empty text.
        if (buffer.size() > (1u << 20)) {
            buffer.clear();
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    assign(buffer);
    return GetLength();
}

}  // namespace DuiLib
