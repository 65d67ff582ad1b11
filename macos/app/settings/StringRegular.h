// The text checks of the settings pages (NSString(Regular)). Matched by hand, in one pass without
// recursion, so a pasted megabyte cannot exhaust the stack as a backtracking expression engine would.
#pragma once

#include <string>

// The whole text is made of the digits 0-9; the empty text counts.
bool IsNumber(const std::string& text);
// The whole text is a web address: "http://", "https://" or "ftp://", or "www" and any one
// character, then a host of letters, digits, dots and hyphens ending in a dot and 2 to 4 letters, an
// optional port of digits and an optional path of letters, digits and . - ~ ! @ # $ % ^ & * + ? : _ / = < >.
bool IsUrl(const std::string& text);
