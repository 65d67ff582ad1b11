// A view's frame moved over a duration on the manual clock: the frames between, the end, and what
// stops or takes over a running animation.
#include <gtest/gtest.h>

#include <memory>

#include "macos/platform/MainLoop.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/View.h"
#include "macos/platform/ViewAnimation.h"

using mk::Rect;
using mk::ViewAnimation;

namespace {

// The manual clock is a member, so it outlives TearDown: work still queued on the main loop runs
// out while the clock exists, and does not reach the next test.
class ViewAnimationTest : public ::testing::Test {
protected:
    void TearDown() override { mk::MainLoop::runUntilIdle(); }
    mk::ManualClock clock_;
};

TEST_F(ViewAnimationTest, FrameMovesLinearlyInStepsAndLandsOnTheTargetAtTheDuration)
{
    // The times below are worked out for 16 ms steps; another step length would make them wrong,
    // so the build stops here first.
    static_assert(ViewAnimation::kStepMs == 16);
    auto view = std::make_shared<mk::View>(Rect(320, 0, 320, 200));
    ViewAnimation::animateFrame(view, Rect(0, 0, 320, 200), 320);
    EXPECT_EQ(view->frame(), Rect(320, 0, 320, 200)) << "nothing moves before the first step";
    EXPECT_TRUE(ViewAnimation::isAnimating(*view));

    // The view travels 320 points in 320 ms, one point per millisecond, so the first step takes x
    // from 320 to 304.
    clock_.advance(16);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 304);
    clock_.advance(144);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 160) << "half way at half the time";
    // At 168 ms the last step was at 160 and the next is due at 176.
    clock_.advance(8);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 160) << "no change between steps";
    EXPECT_EQ(view->frame().size, (mk::Size{320, 200}));
    // At 319 ms the last step was at 304, which leaves 320 - 304 = 16 points to go.
    clock_.advance(151);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 16);
    EXPECT_TRUE(ViewAnimation::isAnimating(*view));
    clock_.advance(1);
    EXPECT_EQ(view->frame(), Rect(0, 0, 320, 200)) << "the last step falls on the duration";
    EXPECT_FALSE(ViewAnimation::isAnimating(*view));

    // The size moves too; a zero duration sets the frame at once.
    ViewAnimation::animateFrame(view, Rect(0, 0, 120, 400), 160);
    // Half of 160 ms: the width is midway from 320 to 120, the height midway from 200 to 400.
    clock_.advance(80);
    EXPECT_EQ(view->frame(), Rect(0, 0, 220, 300));
    ViewAnimation::animateFrame(view, Rect(5, 5, 10, 10), 0);
    EXPECT_EQ(view->frame(), Rect(5, 5, 10, 10));
    clock_.advance(200);
    EXPECT_EQ(view->frame(), Rect(5, 5, 10, 10)) << "the replaced animation does not come back";
}

TEST_F(ViewAnimationTest, ANewerAnimationTakesOverAndADirectFrameStopsIt)
{
    auto view = std::make_shared<mk::View>(Rect(0, 0, 100, 100));
    ViewAnimation::animateFrame(view, Rect(160, 0, 100, 100), 160);
    clock_.advance(48);
    ASSERT_DOUBLE_EQ(view->frame().minX(), 48);
    // Back the other way from where it stands.
    ViewAnimation::animateFrame(view, Rect(0, 0, 100, 100), 160);
    // The second run starts at 48 and has its own full 160 ms, so after 80 ms it has covered half
    // of 48, not half of the first run's 160.
    clock_.advance(80);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 24);
    clock_.advance(80);
    EXPECT_DOUBLE_EQ(view->frame().minX(), 0);

    ViewAnimation::animateFrame(view, Rect(160, 0, 100, 100), 160);
    clock_.advance(32);
    // Set after two steps, with 128 ms left to run; the long advance afterwards would show a step
    // that still fired.
    view->setFrame(Rect(7, 0, 100, 100));
    EXPECT_FALSE(ViewAnimation::isAnimating(*view));
    clock_.advance(200);
    EXPECT_EQ(view->frame(), Rect(7, 0, 100, 100));
}

TEST_F(ViewAnimationTest, AViewThatGoesEndsItsAnimation)
{
    auto view = std::make_shared<mk::View>(Rect(0, 0, 100, 100));
    ViewAnimation::animateFrame(view, Rect(100, 0, 100, 100), 100);
    clock_.advance(20);
    // Drops the test's own reference mid-run, so the steps due in the next advance meet a view
    // that has gone.
    view.reset();
    clock_.advance(200);
    auto other = std::make_shared<mk::View>(Rect(0, 0, 10, 10));
    EXPECT_FALSE(ViewAnimation::isAnimating(*other));
}

}  // namespace

TEST_F(ViewAnimationTest, AlphaFadesOverTheDurationApartFromTheFrame)
{
    auto view = std::make_shared<mk::View>(Rect(0, 0, 100, 100));
    ViewAnimation::animateAlphaValue(view, 0.0, 200);
    ViewAnimation::animateFrame(view, Rect(100, 0, 100, 100), 100);
    EXPECT_TRUE(ViewAnimation::isAnimatingAlphaValue(*view));
    // Six steps of 16 ms make 96 of the fade's 200 ms, so alpha is 1 - 96/200 = 0.52.
    clock_.advance(96);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.52) << "the frame's animation leaves the fade running";
    // 100 is not a multiple of 16, yet the frame lands at 100 ms instead of waiting for a step at
    // 112.
    clock_.advance(4);
    EXPECT_EQ(view->frame(), Rect(100, 0, 100, 100));
    EXPECT_FALSE(ViewAnimation::isAnimating(*view));
    EXPECT_TRUE(ViewAnimation::isAnimatingAlphaValue(*view));
    clock_.advance(100);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.0);
    EXPECT_FALSE(ViewAnimation::isAnimatingAlphaValue(*view));

    // An alpha set directly stops the fade there; a zero duration sets it at once.
    ViewAnimation::animateAlphaValue(view, 1.0, 160);
    clock_.advance(80);
    // The fade stands at 0.5 here, so 0.25 can come from neither the fade nor its target.
    view->setAlphaValue(0.25);
    clock_.advance(200);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.25);
    ViewAnimation::animateAlphaValue(view, 0.75, 0);
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.75);
}
