// Percentage arithmetic between two bounds and a squared distance.
#pragma once

#include "engine/math.h"

namespace Corvantis::Util {

class MathUtil {
 public:
  MathUtil() = delete;

  /// Where `factor` lies between a and b, clamped to [0, 1]. With a and b approximately equal
  /// there is no range to divide by: 0 below a, 1 from a on.
  [[nodiscard]] static float Calc_Percent_Between_A_and_B(float a, float b, float factor);
  /// From aValue to bValue by that percentage.
  [[nodiscard]] static float Lerp_Percent_Between_A_and_B(float a, float b, float factor,
                                                          float aValue, float bValue);
  [[nodiscard]] static float SqrDistance(engine::Vector3 x, engine::Vector3 y);
};

}  // namespace Corvantis::Util
