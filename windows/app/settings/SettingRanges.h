// What the settings pages can store for the spotlight's and the magnifier's shape and darkness, the
// magnifier's factor and the annotation pen's width. A hand-edited or damaged config.ini may hold anything:
// the pages show it and the functions draw it within these, so a value the pages can store is taken as it is.
#pragma once

inline constexpr float kZoomFactors[3] = {1.5f, 2.0f, 2.5f};
inline constexpr float kDefaultZoomFactor = 2.0f;
inline constexpr int kMinLineSize = 4;
inline constexpr int kMaxLineSize = 10;
// The darkness sliders store 255 at their top and, at their lowest position, 51 for the spotlight (20 %)
// and 0 for the magnifier.
inline constexpr int kMaxAlpha = 255;
inline constexpr int kMinSearchlightAlpha = 51;
inline constexpr int kMinZoomAlpha = 0;

// The aspect-ratio slider's span, 0.3 to 1; not a number gives 0.3.
double ClampAspectRatio(double ratio);
// The corner slider's span, 0 (square) to 0.5 (an ellipse); not a number gives 0.
double ClampBorderRound(double round);
// One of the page's three factors, else the default.
float UsableZoomFactor(float stored);
// The pen-width slider's span, kMinLineSize to kMaxLineSize pixels.
int ClampLineSize(int width);
// floor to kMaxAlpha: a window's alpha is a byte, and a stored 256 would wrap to clear.
int ClampAlpha(int alpha, int floor);
