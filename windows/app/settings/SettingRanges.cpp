#include "windows/app/settings/SettingRanges.h"

#include <cmath>

namespace {

constexpr double kRatioFloor = 0.3;
constexpr double kRatioCeiling = 1.0;
constexpr double kRoundCeiling = 0.5;
// The factors are written with six decimals; what is read back lies this close.
constexpr float kFactorTolerance = 0.00001f;

}  // namespace

double ClampAspectRatio(double ratio)
{
    if (!(ratio >= kRatioFloor)) return kRatioFloor;
    return ratio > kRatioCeiling ? kRatioCeiling : ratio;
}

double ClampBorderRound(double round)
{
    if (!(round >= 0.0)) return 0.0;
    return round > kRoundCeiling ? kRoundCeiling : round;
}

float UsableZoomFactor(float stored)
{
    for (float factor : kZoomFactors) {
        if (std::fabs(stored - factor) < kFactorTolerance) return factor;
    }
    return kDefaultZoomFactor;
}

int ClampLineSize(int width)
{
    return width < kMinLineSize ? kMinLineSize : width > kMaxLineSize ? kMaxLineSize : width;
}

int ClampAlpha(int alpha, int floor) { return alpha < floor ? floor : alpha > kMaxAlpha ? kMaxAlpha : alpha; }
