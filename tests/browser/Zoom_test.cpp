/*
 * Checks how a zoom step becomes a percentage and how the commands move the step.
 */
#include "browser/Zoom.h"

#include <gtest/gtest.h>

namespace {

struct LabelCase {
    int step;
    const char* caption;
    const char* label;
};

class ZoomLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ZoomLabels, CaptionAndStatusFollowTheStep)
{
    EXPECT_EQ(ZoomMenuCaption(GetParam().step), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(ZoomStatusLabel(GetParam().step), QString::fromUtf8(GetParam().label));
}

// A step is worth 25 points around 100: step 3 gives 100 + 3 * 25 = 175. Step -4 would come to 0
// and shows 10% instead; step 0 leaves the menu caption without a percentage.
INSTANTIATE_TEST_SUITE_P(Steps, ZoomLabels,
    ::testing::Values(LabelCase{0, "页面缩放", "100%"}, LabelCase{1, "页面缩放(125%)", "125%"},
        LabelCase{3, "页面缩放(175%)", "175%"}, LabelCase{-1, "页面缩放(75%)", "75%"},
        LabelCase{-3, "页面缩放(25%)", "25%"}, LabelCase{-4, "页面缩放(10%)", "10%"},
        LabelCase{12, "页面缩放(400%)", "400%"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) {
        // Test names may hold only letters, digits and underscores, so the sign is spelled out: -3
        // gives Minus3.
        const int step = info.param.step;
        return (step < 0 ? "Minus" : "Plus") + std::to_string(step < 0 ? -step : step);
    });

TEST(ZoomSteps, OutStopsAtTheFloorAndInHasNoLimit)
{
    int step = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ZoomCommandApplies(step, ZoomCommand::Out));
        step = ZoomStepAfter(step, ZoomCommand::Out);
    }
    EXPECT_EQ(step, -4);
    // At -4 a further Out is refused, and ZoomStepAfter leaves the step alone even if it is called
    // regardless.
    EXPECT_FALSE(ZoomCommandApplies(step, ZoomCommand::Out));
    EXPECT_EQ(ZoomStepAfter(step, ZoomCommand::Out), -4);
    EXPECT_EQ(ZoomStepAfter(step, ZoomCommand::In), -3);

    step = 0;
    for (int i = 0; i < 20; ++i)
        step = ZoomStepAfter(step, ZoomCommand::In);
    EXPECT_EQ(step, 20);
    EXPECT_TRUE(ZoomCommandApplies(step, ZoomCommand::In));
    EXPECT_EQ(ZoomStepAfter(step, ZoomCommand::Reset), 0);
    EXPECT_EQ(ZoomStepAfter(-4, ZoomCommand::Reset), 0);
}

} // namespace
