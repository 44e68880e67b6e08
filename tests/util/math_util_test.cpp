// MathUtil: the percentage between two bounds, equal bounds included.
#include <gtest/gtest.h>

#include "util/math_util.h"

namespace {

using Corvantis::Util::MathUtil;

// Runs the percentage function over a table of bounds and factors, then checks interpolation by
// that percentage and the squared distance. Equal bounds act as a step: a factor below them gives
// 0, one at or above them gives 1.
struct PercentCase {
  float a, b, factor, expected;
};

class PercentBetween : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentBetween, IsClampedAndNeverDividesByAnEmptyRange) {
  const PercentCase c = GetParam();
  EXPECT_FLOAT_EQ(MathUtil::Calc_Percent_Between_A_and_B(c.a, c.b, c.factor), c.expected);
}

// Bounds may be reversed: from 10 down to 0, a factor of 2.5 has covered 7.5 of 10, hence 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentBetween,
    ::testing::Values(PercentCase{2, 2, 1, 0}, PercentCase{2, 2, 2, 1}, PercentCase{2, 2, 3, 1},
                      PercentCase{0, 10, 2.5f, 0.25f}, PercentCase{0, 10, -5, 0},
                      PercentCase{0, 10, 15, 1}, PercentCase{10, 0, 2.5f, 0.75f}));

TEST(MathUtil, LerpFollowsThePercentageAndSqrDistanceSquares) {
  EXPECT_FLOAT_EQ(MathUtil::Lerp_Percent_Between_A_and_B(0, 10, 2.5f, 100, 200), 125.0f);
  // 5 lies above the equal bounds, so the percentage is 1 and the result is the upper end.
  EXPECT_FLOAT_EQ(MathUtil::Lerp_Percent_Between_A_and_B(4, 4, 5, 100, 200), 200.0f);
  EXPECT_FLOAT_EQ(MathUtil::SqrDistance({1, 2, 3}, {4, 6, 3}), 25.0f);
}

}  // namespace
