// Display names of virtual keys, for the custom key combination: what the capture shows and what the
// advanced page shows of a stored combination.
#pragma once

#include <cstddef>

// Longest name with its terminator, rounded up.
constexpr size_t kKeyNameSize = 32;

// Writes the name of the virtual key into buffer (size wide characters, terminator included) and
// returns true; a key without a name leaves an empty text there and returns false.
bool GetKeyName(int vk, wchar_t* buffer, size_t size);
