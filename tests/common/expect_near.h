// Component-wise comparison of vectors within a tolerance, for results of float arithmetic.
#pragma once

#include <gtest/gtest.h>

#include "engine/math.h"

namespace test {

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace test
