// MathUtil: percentages between bounds.
#include "util/math_util.h"

namespace Corvantis::Util {

// Turns a value's place between two bounds into a fraction; the bounds may be reversed, as a = 10,
// b = 0, factor = 2.5 gives -7.5 / -10 = 0.75.
float MathUtil::Calc_Percent_Between_A_and_B(float a, float b, float factor) {
  if (engine::Approximately(a, b)) return factor < a ? 0.0f : 1.0f;
  return engine::Clamp01((factor - a) / (b - a));
}

float MathUtil::Lerp_Percent_Between_A_and_B(float a, float b, float factor, float aValue,
                                             float bValue) {
  // The fraction is already clamped, so the unclamped lerp cannot overshoot aValue or bValue.
  return engine::LerpUnclamped(aValue, bValue, Calc_Percent_Between_A_and_B(a, b, factor));
}

float MathUtil::SqrDistance(engine::Vector3 x, engine::Vector3 y) {
  return engine::SqrMagnitude(x - y);
}

}  // namespace Corvantis::Util
