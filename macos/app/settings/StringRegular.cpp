#include "macos/app/settings/StringRegular.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHostChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '-'; }
bool IsPathChar(char c)
{
    return IsLetter(c) || IsDigit(c) || (c != '\0' && std::strchr(".-~!@#$%^&*+?:_/=<>", c) != nullptr);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Host, top-level part, port and path after the scheme. The host and its top-level part hold no ':'
// or '/', so the first of those ends them; the top-level part follows the host's last dot.
bool IsAddressRest(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && text[end] != ':' && text[end] != '/') {
        if (!IsHostChar(text[end])) return false;
        ++end;
    }
    const size_t dot = text.rfind('.', end == 0 ? 0 : end - 1);
    if (dot == std::string::npos || dot <= at || dot >= end) return false;
    const size_t tld = end - dot - 1;
    if (tld < 2 || tld > 4) return false;
    for (size_t i = dot + 1; i < end; ++i) {
        if (!IsLetter(text[i])) return false;
    }
    size_t i = end;
    if (i < text.size() && text[i] == ':') {
        const size_t digits = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == digits) return false;
    }
    if (i == text.size()) return true;
    if (text[i] != '/') return false;
    for (++i; i < text.size(); ++i) {
        if (!IsPathChar(text[i])) return false;
    }
    return true;
}

}  // namespace

bool IsNumber(const std::string& text)
{
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool IsUrl(const std::string& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (StartsWith(text, scheme)) return IsAddressRest(text, std::strlen(scheme));
    }
    // "www" and any one character, as the unescaped dot of the pattern allows.
    if (StartsWith(text, "www") && text.size() > 3) {
        size_t next = 4;
        // One character is one UTF-8 sequence.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        return IsAddressRest(text, next);
    }
    return false;
}
