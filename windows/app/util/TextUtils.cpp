/*
 * Converts text between UTF-16 and UTF-8 or the ANSI code page, fills a placeholder and reads
 * decimal numbers. Each conversion calls the system twice: once to count the units needed, once to
 * write into a string of just that size. Failure is not reported apart from empty input, as both
 * give an empty string. ParseDecimalInt passes the result of ParseDecimal through TruncateWithin,
 * so the range is checked before the cast to int.
 */
#include "windows/app/util/TextUtils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The length is passed explicitly, so the count includes no terminator and zero characters inside
// the text survive.
std::wstring ToWide(UINT codePage, const char* text, int length)
{
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (!text || length == 0) return std::wstring();
    int count = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text, length, out.data(), count);
    return out;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    return ToWide(CP_UTF8, text.data(), static_cast<int>(text.size()));
}

std::wstring Utf8ToWide(const char* text)
{
    return text ? ToWide(CP_UTF8, text, static_cast<int>(strlen(text))) : std::wstring();
}

std::string WideToUtf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), count, nullptr, nullptr);
    return out;
}

std::wstring AnsiToWide(const char* text)
{
    return text ? ToWide(CP_ACP, text, static_cast<int>(strlen(text))) : std::wstring();
}

std::wstring AnsiToWide(const std::string& text)
{
    return ToWide(CP_ACP, text.data(), static_cast<int>(text.size()));
}

std::string WideToAnsi(const std::wstring& text)
{
    if (text.empty()) return std::string();
    int length = static_cast<int>(text.size());
    int count = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), count, nullptr, nullptr);
    return out;
}

std::string WideToAnsi(const wchar_t* text) { return text ? WideToAnsi(std::wstring(text)) : std::string(); }

// Only the first mark is replaced and value is not searched again: "%s of %s" with "3" gives "3 of
// %s".
std::wstring FillPlaceholder(const std::wstring& text, const std::wstring& value)
{
    std::wstring filled = text;
    const size_t at = filled.find(L"%s");
    if (at != std::wstring::npos) filled.replace(at, 2, value);
    return filled;
}

double ParseDecimal(const char* text)
{
    if (!text) return 0.0;
    // from_chars skips no blanks and takes no plus sign, so both are consumed by hand. After one
    // sign a second one fails the digit test below, and "--5" gives 0.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Only digits or a dot start a decimal number; this keeps out "inf", "nan" and the
    // like, and from_chars never reads a "0x" prefix.
    if (!((*text >= '0' && *text <= '9') || *text == '.')) return 0.0;
    double value = 0.0;
    const char* end = text + strlen(text);
    // Reads with a dot whatever the locale and stops at the first character that does not fit:
    // "12abc" gives 12.
    auto result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow of a plain decimal text: strtod saturates it.
        value = strtod(text, nullptr);
    } else if (result.ec != std::errc()) {
        // A dot without digits ends here.
        return 0.0;
    }
    return negative ? -value : value;
}

int ParseDecimalInt(const char* text) { return TruncateWithin(ParseDecimal(text), INT_MIN, INT_MAX); }

int TruncateWithin(double value, int min, int max)
{
    // Written as a negation because every comparison with NaN is false, which sends NaN to min.
    if (!(value >= min)) return min;
    if (value >= max) return max;
    // Both bounds hold by now, so the cast cannot overflow; it drops the fraction, 3.9 to 3 and
    // -3.9 to -3.
    return static_cast<int>(value);
}
