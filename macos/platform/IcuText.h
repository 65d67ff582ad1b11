// UTF-8 to and from the UTF-16 text that ICU takes; for the kit's own sources.
#pragma once

#include <unicode/ustring.h>

#include <string>

namespace mk::detail {

inline std::u16string ToUtf16(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::u16string out(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), length, nullptr, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) ? out : std::u16string();
}

inline std::string ToUtf8(const UChar* text, int32_t length)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    std::string out(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, nullptr, text, length, &status);
    return U_SUCCESS(status) ? out : std::string();
}

// The text with each invalid UTF-8 sequence shown as U+FFFD, as the system shows such bytes; cairo
// refuses the whole text otherwise.
inline std::string ValidUtf8(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    int32_t substitutions = 0;
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                         &substitutions, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string();
    if (substitutions == 0) return text;
    std::u16string wide(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), length, nullptr, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string();
    return ToUtf8(reinterpret_cast<const UChar*>(wide.data()), length);
}

inline const UChar* U(const std::u16string& s) { return reinterpret_cast<const UChar*>(s.data()); }

}  // namespace mk::detail
