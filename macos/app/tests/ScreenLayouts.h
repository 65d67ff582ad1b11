// The screen layouts the controller tests set: the main screen alone, a second screen to its right, and
// three screens with one on each side of the main one.
#pragma once

#include <vector>

#include "macos/platform/Geometry.h"

inline const std::vector<mk::Rect> kOneScreen = {mk::Rect(0, 0, 1920, 1080)};
inline const std::vector<mk::Rect> kTwoScreens = {mk::Rect(0, 0, 1920, 1080), mk::Rect(1920, 0, 1280, 1024)};
// Screen 1 left of the main screen, screen 2 right of it and lower.
inline const std::vector<mk::Rect> kThreeScreens = {mk::Rect(0, 0, 1440, 900), mk::Rect(-1920, 0, 1920, 1080),
                                                    mk::Rect(1440, -200, 1024, 768)};
