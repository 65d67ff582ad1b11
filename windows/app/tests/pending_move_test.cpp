#include <gtest/gtest.h>

#include <climits>

#include "windows/app/util/PendingMove.h"

namespace {

// Monitors left of or above the first one have negative coordinates: both halves keep their sign.
TEST(PendingMove, PointsSurviveTheWordWhole)
{
    const POINT points[] = {{0, 0},
                            {700, 400},
                            {-1, -1},
                            {-1920, 1080},
                            {3840, -2160},
                            {LONG_MIN, LONG_MAX},
                            {LONG_MAX, LONG_MIN}};
    for (const POINT& p : points) {
        const POINT back = UnpackPoint(PackPoint(p));
        EXPECT_EQ(p.x, back.x) << p.x << "," << p.y;
        EXPECT_EQ(p.y, back.y) << p.x << "," << p.y;
    }
    EXPECT_NE(PackPoint({1, 2}), PackPoint({2, 1}));
}

}  // namespace
