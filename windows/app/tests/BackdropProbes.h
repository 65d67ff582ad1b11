// Points of a screen picture over a white backdrop that a window must let through (white) or darken.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "windows/ui/tests/ScreenCapture.h"

struct BackdropProbe {
    int x;
    int y;
    bool clear;
};

inline bool IsDark(DWORD c)
{
    return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
}

// Each failure names its point.
inline void ExpectProbes(const ScreenCapture& shot, const std::vector<BackdropProbe>& probes)
{
    for (const BackdropProbe& p : probes) {
        const DWORD c = shot.At(p.x, p.y);
        if (p.clear) {
            EXPECT_EQ(0xFFFFFFu, c) << p.x << "," << p.y;
        } else {
            EXPECT_TRUE(IsDark(c)) << p.x << "," << p.y << " " << std::hex << c;
        }
    }
}
