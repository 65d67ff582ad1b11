// Real keyboard input for the tests, as the keyboard would give it: through the system's input queue,
// so hooks and the focused window see it.
#pragma once

#include <windows.h>

#include <vector>

struct KeyStroke {
    WORD vk;
    bool up;
};

// Injects the strokes in order; false when not all of them went in.
bool SendKeyStrokes(const std::vector<KeyStroke>& strokes);
