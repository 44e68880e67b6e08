// Tests for engine/math.h: the coordinate and rotation conventions, the tolerant equalities,
// and the scalar, vector, colour and rectangle helpers.
#include "engine/math.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::string Describe(Vector3 v) {
  std::ostringstream out;
  out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
  return out.str();
}

std::string Describe(Quaternion q) {
  std::ostringstream out;
  out << "(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ')';
  return out.str();
}

// The tolerance bounds the length of the whole difference, not each component, so errors on
// several axes share one budget. A NaN distance fails the <= test and is reported as a mismatch
// instead of slipping through.
testing::AssertionResult Near(Vector3 expected, Vector3 actual, float tolerance = 1e-5f) {
  if (Distance(expected, actual) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "expected " << Describe(expected) << ", got " << Describe(actual);
}

// Both vectors are lifted to z = 0 so that the Vector3 overload does the comparison and the
// message; a failing 2D check therefore prints a third component of 0.
testing::AssertionResult Near(Vector2 expected, Vector2 actual, float tolerance = 1e-5f) {
  return Near(Vector3(expected, 0.0f), Vector3(actual, 0.0f), tolerance);
}

std::string Describe(Color c) {
  std::ostringstream out;
  out << "(r " << c.r << ", g " << c.g << ", b " << c.b << ", a " << c.a << ')';
  return out.str();
}

// Relies on the tolerant operator== of Color, whose limits are pinned in
// EqualityToleratesRoundingOnly: a channel may be off by 1e-6 but not by 0.001.
testing::AssertionResult SameColor(Color expected, Color actual) {
  if (expected == actual) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "expected " << Describe(expected) << ", got " << Describe(actual);
}

// The comparison ignores the overall sign, since q and -q turn vectors alike. It is also fairly
// coarse: a difference of 0.01° still passes, 1° does not, so tests that need more precision add
// their own checks on angles or rotated vectors.
testing::AssertionResult SameRotation(Quaternion expected, Quaternion actual) {
  if (QuaternionsEqual(expected, actual)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "expected " << Describe(expected) << ", got " << Describe(actual);
}

// Euler angles compared as angles: 359.9999 is as good as 0.
testing::AssertionResult SameAngles(Vector3 expected, Vector3 actual, float tolerance = 2e-3f) {
  // Each axis is compared on its own, so a different triple for the same rotation still fails:
  // (120, 0, 0) and (60, 180, 180) are not the same angles here.
  for (int i = 0; i < 3; ++i) {
    if (std::abs(DeltaAngle(expected[i], actual[i])) > tolerance) {
      return testing::AssertionFailure()
             << "expected angles " << Describe(expected) << ", got " << Describe(actual);
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult InZeroTo360(Vector3 angles) {
  for (int i = 0; i < 3; ++i) {
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, counts
    // as outside. Exactly 360 fails too, because the range is half-open.
    if (!(angles[i] >= 0.0f && angles[i] < 360.0f)) {
      return testing::AssertionFailure() << Describe(angles) << " leaves [0, 360)";
    }
  }
  return testing::AssertionSuccess();
}

// One row of a scalar table. The call under test runs while the table is being built; the
// expression text is only there to name the row when it fails. Note that actual comes before
// expected.
struct ScalarCase {
  const char* expression;
  float actual;
  float expected;
};

// The rows are checked with EXPECT, not ASSERT, so one bad row does not hide the ones after it.
// The tolerance is absolute, which suits the small magnitudes in these tables.
void ExpectAll(std::initializer_list<ScalarCase> cases) {
  for (const ScalarCase& c : cases) {
    EXPECT_NEAR(c.expected, c.actual, 1e-5f) << c.expression;
  }
}

// ----- Scalars --------------------------------------------------------------------------------

TEST(MathScalar, ClampInverseLerpAndSign) {
  // InverseLerp also works on a descending range: (12 - 20) / (10 - 20) = 0.8. Values outside the
  // range clamp, so 25 in 10..20 gives 1 and not 1.5, and an empty range gives 0 instead of
  // dividing 0 by 0. Sign has no zero result: 0 counts as positive.
  ExpectAll({
      {"Clamp(5, 0, 3)", Clamp(5.0f, 0.0f, 3.0f), 3.0f},
      {"Clamp(-5, 0, 3)", Clamp(-5.0f, 0.0f, 3.0f), 0.0f},
      {"Clamp(2, 0, 3)", Clamp(2.0f, 0.0f, 3.0f), 2.0f},
      {"Clamp01(1.5)", Clamp01(1.5f), 1.0f},
      {"Clamp01(-0.5)", Clamp01(-0.5f), 0.0f},
      {"InverseLerp(10, 20, 15)", InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
      {"InverseLerp(10, 20, 25)", InverseLerp(10.0f, 20.0f, 25.0f), 1.0f},
      {"InverseLerp(10, 20, 5)", InverseLerp(10.0f, 20.0f, 5.0f), 0.0f},
      {"InverseLerp(20, 10, 12)", InverseLerp(20.0f, 10.0f, 12.0f), 0.8f},
      {"InverseLerp(5, 5, 5)", InverseLerp(5.0f, 5.0f, 5.0f), 0.0f},
      {"Sign(0)", Sign(0.0f), 1.0f},
      {"Sign(3)", Sign(3.0f), 1.0f},
      {"Sign(-0.001)", Sign(-0.001f), -1.0f},
  });
  // Clamp has to accept integers as well as floats, with a negative lower bound.
  EXPECT_EQ(Clamp(7, -2, 4), 4);
  EXPECT_EQ(Clamp(-7, -2, 4), -2);
}

TEST(MathScalar, MoveTowardsStopsAtTarget) {
  // From 9 the target 10 is nearer than the step of 3, so the result is the target and not 12. A
  // negative step moves away from the target: 5 heading for 10 with -2 ends at 3.
  ExpectAll({
      {"MoveTowards(0, 10, 3)", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
      {"MoveTowards(0, -10, 3)", MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
      {"MoveTowards(9, 10, 3)", MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
      {"MoveTowards(10, 10, 3)", MoveTowards(10.0f, 10.0f, 3.0f), 10.0f},
      {"MoveTowards(5, 10, -2)", MoveTowards(5.0f, 10.0f, -2.0f), 3.0f},
  });
}

TEST(MathScalar, RepeatPingPongAndDeltaAngleWrap) {
  // Repeat rounds the quotient down, not towards zero, so negative input stays in range: -7.5 - 5
  // * (-2) = 2.5, where std::fmod would give -2.5. PingPong has a period of twice the length: 3
  // with length 2 is one past the turn, hence 1. DeltaAngle takes the shorter way, 190 becoming
  // 190 - 360 = -170, while exactly 180 stays positive.
  ExpectAll({
      {"Repeat(7, 3)", Repeat(7.0f, 3.0f), 1.0f},
      {"Repeat(-1, 3)", Repeat(-1.0f, 3.0f), 2.0f},
      {"Repeat(3, 3)", Repeat(3.0f, 3.0f), 0.0f},
      {"Repeat(-7.5, 5)", Repeat(-7.5f, 5.0f), 2.5f},
      {"PingPong(0, 2)", PingPong(0.0f, 2.0f), 0.0f},
      {"PingPong(1.5, 2)", PingPong(1.5f, 2.0f), 1.5f},
      {"PingPong(3, 2)", PingPong(3.0f, 2.0f), 1.0f},
      {"PingPong(4, 2)", PingPong(4.0f, 2.0f), 0.0f},
      {"PingPong(5, 2)", PingPong(5.0f, 2.0f), 1.0f},
      {"PingPong(-1, 2)", PingPong(-1.0f, 2.0f), 1.0f},
      {"DeltaAngle(0, 350)", DeltaAngle(0.0f, 350.0f), -10.0f},
      {"DeltaAngle(350, 10)", DeltaAngle(350.0f, 10.0f), 20.0f},
      {"DeltaAngle(0, 180)", DeltaAngle(0.0f, 180.0f), 180.0f},
      {"DeltaAngle(0, 190)", DeltaAngle(0.0f, 190.0f), -170.0f},
      {"DeltaAngle(1080, 90)", DeltaAngle(1080.0f, 90.0f), 90.0f},
      {"DeltaAngle(-720, -730)", DeltaAngle(-720.0f, -730.0f), -10.0f},
  });
}

TEST(MathScalar, SmoothStepEasesBetweenFromAndTo) {
  // The values follow t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625, scaled by 10 to
  // 1.5625. A t outside 0..1 is clamped first, and the range may descend, as from 4 to 2.
  ExpectAll({
      {"SmoothStep(0, 10, 0.25)", SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
      {"SmoothStep(0, 10, 0.5)", SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
      {"SmoothStep(0, 10, 0.75)", SmoothStep(0.0f, 10.0f, 0.75f), 8.4375f},
      {"SmoothStep(4, 2, 0.5)", SmoothStep(4.0f, 2.0f, 0.5f), 3.0f},
      {"SmoothStep(0, 10, -1)", SmoothStep(0.0f, 10.0f, -1.0f), 0.0f},
      {"SmoothStep(0, 10, 2)", SmoothStep(0.0f, 10.0f, 2.0f), 10.0f},
  });
}

TEST(MathScalar, ApproximatelyIsRelativeWithATinyFloorAtZero) {
  // The smallest positive float, used to count steps away from zero where a relative tolerance has
  // shrunk to nothing.
  const float denormMin = std::numeric_limits<float>::denorm_min();
  struct Case {
    float a;
    float b;
    bool equal;
  };
  // The pairs at 1e6 bracket the relative tolerance: a gap of 0.5 is 5e-7 of the value and passes,
  // a gap of 2 is 2e-6 and fails. At zero the floor lies between 7 and 8 denormal steps.
  const Case cases[] = {
      {1.0f, 1.0f, true},
      {1.0f, 1.0000001f, true},
      {1.0f, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},
      {1e6f, 1e6f + 2.0f, false},
      {-1.0f, 1.0f, false},
      {0.0f, 0.0f, true},
      {0.0f, 7.0f * denormMin, true},
      {0.0f, 8.0f * denormMin, false},
      // No absolute epsilon away from zero: two tiny values of opposite sign differ.
      {-1e-7f, 1e-7f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // The swapped call guards symmetry: the tolerance must not depend on which argument it is
    // scaled by.
    EXPECT_EQ(Approximately(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

// ----- Interpolation --------------------------------------------------------------------------

TEST(MathInterpolation, LerpFamilyClampsT) {
  const Quaternion quarterTurn = AngleAxis(90.0f, VECTOR3_UP);
  // Alpha is 0 here while black has alpha 1, so a lerp that left alpha alone would fail the 1 - f
  // expectation.
  const Color halfOrange{1.0f, 0.5f, 0.0f, 0.0f};
  struct Case {
    float t;
    float clamped;
  };
  // Each t is paired with the value it must clamp to. New rows have to clamp to 0, 0.5 or 1: at
  // 0.25 the normalised lerp of a quarter turn reaches about 21.6° where slerp gives 22.5°, so the
  // shared expectation would no longer hold.
  const Case cases[] = {{-1.0f, 0.0f}, {-0.01f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f},
                        {1.0f, 1.0f},  {1.01f, 1.0f},  {2.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    const float f = c.clamped;
    EXPECT_NEAR(Lerp(2.0f, 6.0f, c.t), 2.0f + 4.0f * f, 1e-6f);
    EXPECT_TRUE(Near(Vector2(4.0f, -2.0f) * f, Lerp(VECTOR2_ZERO, Vector2(4.0f, -2.0f), c.t)));
    EXPECT_TRUE(
        Near(Vector3(4.0f, 8.0f, -4.0f) * f, Lerp(VECTOR3_ZERO, Vector3(4.0f, 8.0f, -4.0f), c.t)));
    EXPECT_TRUE(
        SameColor(Color{f, 0.5f * f, 0.0f, 1.0f - f}, Color::Lerp(Color::BLACK, halfOrange, c.t)));
    // The free function and the static member are separate entry points and must give the same
    // colour.
    EXPECT_TRUE(SameColor(Color{f, 0.5f * f, 0.0f, 1.0f - f}, Lerp(Color::BLACK, halfOrange, c.t)));
    const Quaternion expected = AngleAxis(90.0f * f, VECTOR3_UP);
    EXPECT_TRUE(SameRotation(expected, Slerp(QuaternionIdentity(), quarterTurn, c.t)));
    // At 0, ½ and 1 the normalised lerp meets slerp exactly.
    EXPECT_TRUE(SameRotation(expected, QuaternionLerp(QuaternionIdentity(), quarterTurn, c.t)));
  }
}

TEST(MathInterpolation, UnclampedVariantsExtrapolate) {
  const Quaternion quarterTurn = AngleAxis(90.0f, VECTOR3_UP);
  // With t = 2 the result is 2 + 4 * 2 = 10, and with t = -1 it is 2 - 4 = -2, so neither end may
  // clamp.
  EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 6.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 6.0f, -1.0f), -2.0f);
  EXPECT_TRUE(Near(Vector3(2.0f, -4.0f, 6.0f),
                   LerpUnclamped(VECTOR3_ZERO, Vector3(1.0f, -2.0f, 3.0f), 2.0f)));
  EXPECT_TRUE(Near(Vector2(-1.0f, 2.0f), LerpUnclamped(VECTOR2_ZERO, Vector2(1.0f, -2.0f), -1.0f)));
  // Twice a quarter turn is a half turn, and t = -1 runs the same turn backwards. The sign of the
  // resulting quaternion does not matter to SameRotation.
  EXPECT_TRUE(SameRotation(AngleAxis(180.0f, VECTOR3_UP),
                           SlerpUnclamped(QuaternionIdentity(), quarterTurn, 2.0f)));
  EXPECT_TRUE(SameRotation(AngleAxis(-90.0f, VECTOR3_UP),
                           SlerpUnclamped(QuaternionIdentity(), quarterTurn, -1.0f)));
}

TEST(MathInterpolation, QuaternionInterpolationTakesTheShortWayForNegatedTarget) {
  const Quaternion starts[] = {QuaternionIdentity(), Euler(10.0f, 20.0f, 30.0f)};
  for (const Quaternion& a : starts) {
    // The turn is multiplied on the right, so b lies 90° from a whatever a is, and halfway lies
    // 45° from both.
    const Quaternion b = a * AngleAxis(90.0f, Vector3(1.0f, 2.0f, 3.0f));
    const Quaternion halfway = a * AngleAxis(45.0f, Vector3(1.0f, 2.0f, 3.0f));
    // -b is the same rotation as b but sits on the far side of the 4D sphere. Without a sign flip
    // the interpolation would cover 270° instead of 90°, and its midpoint would be 135° from a in
    // the other direction.
    EXPECT_TRUE(SameRotation(halfway, QuaternionLerp(a, -b, 0.5f)));
    EXPECT_TRUE(SameRotation(halfway, Slerp(a, -b, 0.5f)));
    EXPECT_NEAR(QuaternionAngle(a, QuaternionLerp(a, -b, 0.5f)), 45.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(b, QuaternionLerp(a, -b, 1.0f)));
  }
}

// ----- Vectors --------------------------------------------------------------------------------

TEST(MathVector, NormalizedGivesUnitLengthOrZeroNeverNaN) {
  struct Case {
    Vector3 input;
    Vector3 expected;
  };
  // The cut-off lies between 1e-5, which gives zero, and 2e-5, which is still normalised. For
  // 1e-30 the squares underflow to 0 in float, so dividing by the computed length would produce
  // NaN or infinity.
  const Case cases[] = {
      {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
      {{0.0f, 0.0f, -7.0f}, {0.0f, 0.0f, -1.0f}},
      {{2e-5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      {{1e-5f, 0.0f, 0.0f}, VECTOR3_ZERO},
      {{1e-6f, 0.0f, 0.0f}, VECTOR3_ZERO},
      {{1e-30f, 1e-30f, 1e-30f}, VECTOR3_ZERO},
      {VECTOR3_ZERO, VECTOR3_ZERO},
  };
  for (const Case& c : cases) {
    const Vector3 n3 = Normalized(c.input);
    EXPECT_TRUE(Near(c.expected, n3)) << "input " << Describe(c.input);
    EXPECT_FALSE(std::isnan(n3.x) || std::isnan(n3.y) || std::isnan(n3.z));
    const Vector2 n2 = Normalized(Vector2(c.input.x, c.input.y));
    // Dropping z from (0, 0, -7) leaves a zero vector, so rows with a z component expect zero in
    // 2D. A new row with both z and a sizeable x or y would need a different rule here.
    const Vector2 expected2 = c.input.z == 0.0f ? Vector2(c.expected) : VECTOR2_ZERO;
    EXPECT_TRUE(Near(expected2, n2)) << "input " << Describe(c.input) << " as Vector2";
  }
}

TEST(MathVector, VectorsEqualSwitchesAtSquaredDistanceOneTenBillionth) {
  // Offsets from the origin, where the distance itself carries no rounding.
  const float inside = 0.999e-5f;
  // The two lengths straddle the limit by 0.1 %: squared they are about 0.998e-10 and 1.002e-10.
  const float outside = 1.001e-5f;
  // The diagonal tells a distance test from a per-component one. At the outside length each of its
  // components is only about 0.58e-5, so comparing components against 1e-5 would wrongly accept
  // it.
  const Vector3 directions3[] = {VECTOR3_RIGHT, VECTOR3_BACK,
                                 Normalized(Vector3(1.0f, -1.0f, 1.0f))};
  for (const Vector3& d : directions3) {
    SCOPED_TRACE(Describe(d));
    EXPECT_TRUE(VectorsEqual(VECTOR3_ZERO, d * inside));
    EXPECT_TRUE(VectorsEqual(d * inside, VECTOR3_ZERO));
    EXPECT_FALSE(VectorsEqual(VECTOR3_ZERO, d * outside));
    EXPECT_FALSE(VectorsEqual(d * outside, VECTOR3_ZERO));
  }
  const Vector2 directions2[] = {VECTOR2_UP, VECTOR2_LEFT, Normalized(Vector2(1.0f, -1.0f))};
  for (const Vector2& d : directions2) {
    SCOPED_TRACE(Describe(Vector3(d, 0.0f)));
    EXPECT_TRUE(VectorsEqual(VECTOR2_ZERO, d * inside));
    EXPECT_TRUE(VectorsEqual(d * inside, VECTOR2_ZERO));
    EXPECT_FALSE(VectorsEqual(VECTOR2_ZERO, d * outside));
    EXPECT_FALSE(VectorsEqual(d * outside, VECTOR2_ZERO));
  }
}

TEST(MathVector, AxesAndCrossFollowTheLeftHandedConvention) {
  // Exact equality is fine because these axes contain only 0 and ±1. The three products are the
  // cyclic order right, up, forward; swapping the operands of any of them would flip the sign.
  EXPECT_EQ(Cross(VECTOR3_RIGHT, VECTOR3_UP), VECTOR3_FORWARD);
  EXPECT_EQ(Cross(VECTOR3_UP, VECTOR3_FORWARD), VECTOR3_RIGHT);
  EXPECT_EQ(Cross(VECTOR3_FORWARD, VECTOR3_RIGHT), VECTOR3_UP);
  // Negation turns the zero components into -0, which compares equal to 0 as a float.
  EXPECT_EQ(VECTOR3_LEFT, -VECTOR3_RIGHT);
  EXPECT_EQ(VECTOR3_DOWN, -VECTOR3_UP);
  EXPECT_EQ(VECTOR3_BACK, -VECTOR3_FORWARD);
  EXPECT_EQ(VECTOR2_LEFT, -VECTOR2_RIGHT);
  EXPECT_EQ(VECTOR2_DOWN, -VECTOR2_UP);
}

TEST(MathVector, GeometryHelpers) {
  const Vector3 v(3.0f, 4.0f, -5.0f);
  struct Case {
    const char* expression;
    Vector3 actual;
    Vector3 expected;
  };
  // Project does not need a unit direction: onto (1, 1, 0) it is 7 / 2 = 3.5 along each axis. A
  // zero direction projects to zero, which is why ProjectOnPlane then returns v unchanged.
  // MoveTowards with 2.5 covers half of the length 5 and stops at (1.5, 2, 0), while a step of 6
  // lands on the target.
  const Case cases[] = {
      {"Project(v, 2 * up)", Project(v, Vector3(0.0f, 2.0f, 0.0f)), {0.0f, 4.0f, 0.0f}},
      {"Project(v, (1, 1, 0))", Project(v, Vector3(1.0f, 1.0f, 0.0f)), {3.5f, 3.5f, 0.0f}},
      {"Project(v, zero)", Project(v, VECTOR3_ZERO), VECTOR3_ZERO},
      {"ProjectOnPlane(v, up)", ProjectOnPlane(v, VECTOR3_UP), {3.0f, 0.0f, -5.0f}},
      {"ProjectOnPlane(v, zero)", ProjectOnPlane(v, VECTOR3_ZERO), v},
      {"Reflect((1, -1, 0), up)",
       Reflect(Vector3(1.0f, -1.0f, 0.0f), VECTOR3_UP),
       {1.0f, 1.0f, 0.0f}},
      {"Scale(v, (2, 0, -1))", Scale(v, Vector3(2.0f, 0.0f, -1.0f)), {6.0f, 0.0f, 5.0f}},
      {"Min(v, (0, 9, 0))", Min(v, Vector3(0.0f, 9.0f, 0.0f)), {0.0f, 4.0f, -5.0f}},
      {"Max(v, (0, 9, 0))", Max(v, Vector3(0.0f, 9.0f, 0.0f)), {3.0f, 9.0f, 0.0f}},
      {"ClampMagnitude((0, 10, 0), 2)",
       ClampMagnitude(Vector3(0.0f, 10.0f, 0.0f), 2.0f),
       {0.0f, 2.0f, 0.0f}},
      {"ClampMagnitude((0, 1, 0), 2)",
       ClampMagnitude(Vector3(0.0f, 1.0f, 0.0f), 2.0f),
       {0.0f, 1.0f, 0.0f}},
      {"MoveTowards(0, (0, 0, 10), 4)",
       MoveTowards(VECTOR3_ZERO, Vector3(0.0f, 0.0f, 10.0f), 4.0f),
       {0.0f, 0.0f, 4.0f}},
      {"MoveTowards(0, (3, 4, 0), 6)",
       MoveTowards(VECTOR3_ZERO, Vector3(3.0f, 4.0f, 0.0f), 6.0f),
       {3.0f, 4.0f, 0.0f}},
      {"MoveTowards(0, (3, 4, 0), 2.5)",
       MoveTowards(VECTOR3_ZERO, Vector3(3.0f, 4.0f, 0.0f), 2.5f),
       {1.5f, 2.0f, 0.0f}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(c.expected, c.actual)) << c.expression;

  // The differences are (3, 4, 0) and (-3, -4), so both distances are 5. The Vector2 overloads get
  // their own checks from here on because the table holds only Vector3 results.
  EXPECT_FLOAT_EQ(Distance(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 6.0f, 3.0f)), 5.0f);
  EXPECT_FLOAT_EQ(Distance(Vector2(1.0f, 2.0f), Vector2(-2.0f, -2.0f)), 5.0f);
  EXPECT_TRUE(Near(Vector2(0.6f, 0.8f), ClampMagnitude(Vector2(3.0f, 4.0f), 1.0f)));
  EXPECT_TRUE(
      Near(Vector2(3.0f, 4.0f), MoveTowards(Vector2(3.0f, 0.0f), Vector2(3.0f, 4.0f), 9.0f)));
  EXPECT_TRUE(Near(Vector2(1.0f, 1.0f), Reflect(Vector2(1.0f, -1.0f), VECTOR2_UP)));
}

TEST(MathVector, AnglesAreDegreesAndNeverNaN) {
  struct Case {
    Vector3 from;
    Vector3 to;
    float angle;
  };
  // Lengths must not matter, as in the row with 1000 against 2, and a zero vector gives 0 instead
  // of the NaN a division by its length would bring.
  const Case cases[] = {
      {VECTOR3_FORWARD, VECTOR3_RIGHT, 90.0f},
      {VECTOR3_FORWARD, Vector3(1.0f, 0.0f, 1.0f), 45.0f},
      {Vector3(0.3f, 0.4f, 0.5f), Vector3(0.3f, 0.4f, 0.5f), 0.0f},
      {Vector3(0.3f, 0.4f, 0.5f), Vector3(-0.3f, -0.4f, -0.5f), 180.0f},
      {Vector3(1e3f, 1e3f, 1e3f), Vector3(2.0f, 2.0f, 2.0f), 0.0f},
      {VECTOR3_ZERO, VECTOR3_UP, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.from) + " to " + Describe(c.to));
    // Parallel vectors get a cosine rounded a hair past 1: allow the float noise of acos there.
    EXPECT_NEAR(Angle(c.from, c.to), c.angle, 0.05f);
    // The same rows serve the Vector2 overload with y dropped. That works because each pair keeps
    // its angle in the xz plane; the zero row becomes two zero vectors, still 0. Any row added
    // above must have this property as well.
    EXPECT_NEAR(Angle(Vector2(c.from.x, c.from.z), Vector2(c.to.x, c.to.z)), c.angle, 0.05f);
  }
}

TEST(MathVector, SignedAngleMatchesTheRotationConvention) {
  // +90° about up turns forward into right (see Euler), so the angle from forward to right is
  // positive about up and negative about down.
  EXPECT_NEAR(SignedAngle(VECTOR3_FORWARD, VECTOR3_RIGHT, VECTOR3_UP), 90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(VECTOR3_FORWARD, VECTOR3_RIGHT, VECTOR3_DOWN), -90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(VECTOR3_RIGHT, VECTOR3_UP, VECTOR3_FORWARD), 90.0f, 1e-4f);
  // Builds the angle with AngleAxis and measures it back, which ties the sign of SignedAngle to
  // the direction in which rotations actually turn.
  const Vector3 turned = Rotate(AngleAxis(30.0f, VECTOR3_UP), VECTOR3_FORWARD);
  EXPECT_NEAR(SignedAngle(VECTOR3_FORWARD, turned, VECTOR3_UP), 30.0f, 1e-3f);
  // In 2D there is no axis argument. Counterclockwise is positive, the same sign the 3D version
  // gives for right to up about forward.
  EXPECT_NEAR(SignedAngle(VECTOR2_RIGHT, VECTOR2_UP), 90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(VECTOR2_UP, VECTOR2_RIGHT), -90.0f, 1e-4f);
}

// ----- Rotations ------------------------------------------------------------------------------

TEST(MathRotation, EulerTurnsAxesByTheConvention) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  // Positive pitch tips forward down, positive yaw swings it to the right, and positive roll lifts
  // right towards up. The last two rows combine pitch and yaw, where the order of application
  // decides the result.
  const Case cases[] = {
      {{90.0f, 0.0f, 0.0f}, VECTOR3_FORWARD, {0.0f, -1.0f, 0.0f}},
      {{-90.0f, 0.0f, 0.0f}, VECTOR3_FORWARD, VECTOR3_UP},
      {{0.0f, 90.0f, 0.0f}, VECTOR3_FORWARD, {1.0f, 0.0f, 0.0f}},
      {{0.0f, 180.0f, 0.0f}, VECTOR3_FORWARD, VECTOR3_BACK},
      {{0.0f, 0.0f, 90.0f}, VECTOR3_RIGHT, {0.0f, 1.0f, 0.0f}},
      {{0.0f, 0.0f, 90.0f}, VECTOR3_UP, VECTOR3_LEFT},
      // z, then x, then y: x leaves right alone, y then turns it to back.
      {{90.0f, 90.0f, 0.0f}, VECTOR3_RIGHT, VECTOR3_BACK},
      {{90.0f, 90.0f, 0.0f}, VECTOR3_FORWARD, VECTOR3_DOWN},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(c.expected, Rotate(Euler(c.euler), c.input)))
        << "Euler" << Describe(c.euler) << " applied to " << Describe(c.input);
    // The overload taking three floats must read them in the same x, y, z order as the vector
    // overload.
    EXPECT_TRUE(Near(c.expected, Rotate(Euler(c.euler.x, c.euler.y, c.euler.z), c.input)));
  }
}

TEST(MathRotation, EulerAppliesZThenXThenY) {
  const Quaternion x = AngleAxis(30.0f, VECTOR3_RIGHT);
  const Quaternion y = AngleAxis(45.0f, VECTOR3_UP);
  const Quaternion z = AngleAxis(60.0f, VECTOR3_FORWARD);
  const Quaternion euler = Euler(30.0f, 45.0f, 60.0f);
  // In a quaternion product the rightmost factor acts first, so y * x * z means roll, then pitch,
  // then yaw.
  EXPECT_TRUE(SameRotation(y * x * z, euler));
  // These are the other five orders. All three angles have to be non-zero for this check: with one
  // of them at 0 its factor is the identity, and some of these products would equal the correct
  // one.
  const Quaternion otherOrders[] = {x * y * z, x * z * y, y * z * x, z * x * y, z * y * x};
  for (const Quaternion& other : otherOrders) EXPECT_FALSE(QuaternionsEqual(other, euler));

  // With no roll only the order of pitch and yaw is left to tell apart; the reversed product below
  // must not match.
  EXPECT_TRUE(SameRotation(AngleAxis(90.0f, VECTOR3_UP) * AngleAxis(90.0f, VECTOR3_RIGHT),
                           Euler(90.0f, 90.0f, 0.0f)));
  EXPECT_FALSE(QuaternionsEqual(AngleAxis(90.0f, VECTOR3_RIGHT) * AngleAxis(90.0f, VECTOR3_UP),
                                Euler(90.0f, 90.0f, 0.0f)));
}

// Shared by several tests. The input holds Euler angles in the round-trip and pole tests, but a
// forward direction in LookRotationKnownAngles; expected holds Euler angles in degrees in all of
// them.
struct EulerCase {
  Vector3 input;
  Vector3 expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// EulerCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EulerCase& c, std::ostream* out) {
  *out << Describe(c.input) << " -> " << Describe(c.expected);
}

// Needs no state of its own; it only gives TEST_P access to the current row through GetParam.
class MathEulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(MathEulerRoundTrip, EulerAnglesRecoversTheAnglesInZeroTo360) {
  const EulerCase& c = GetParam();
  const Quaternion q = Euler(c.input);
  const Vector3 angles = EulerAngles(q);
  // The range needs its own check because SameAngles compares modulo 360 and would accept -30 in
  // place of 330.
  EXPECT_TRUE(InZeroTo360(angles));
  EXPECT_TRUE(SameAngles(c.expected, angles));
  // Converting back compares rotations, so it also covers rows where the recovered triple differs
  // from the input, such as a pitch of 120.
  EXPECT_TRUE(SameRotation(q, Euler(angles)));
}

// Inputs outside the range wrap: 370 becomes 10, and -370 + 720 = 350. A pitch of 120 folds to 180
// - 120 = 60 with yaw and roll each moved by 180. The rows at 89 and -89.5 are close to the poles
// but must still keep yaw and roll apart, unlike the exact poles tested below.
const EulerCase EULER_ROUND_TRIPS[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}},
    {{0.0f, 45.0f, 0.0f}, {0.0f, 45.0f, 0.0f}},
    {{0.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 60.0f}},
    {{30.0f, 45.0f, 60.0f}, {30.0f, 45.0f, 60.0f}},
    {{10.0f, 200.0f, 350.0f}, {10.0f, 200.0f, 350.0f}},
    {{-30.0f, 0.0f, 0.0f}, {330.0f, 0.0f, 0.0f}},
    {{0.0f, -90.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},
    {{0.0f, 0.0f, -45.0f}, {0.0f, 0.0f, 315.0f}},
    // −1e-6 + 360 rounds to 360 in float, which must come back as 0.
    {{0.0f, -1e-6f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{-45.0f, -45.0f, -45.0f}, {315.0f, 315.0f, 315.0f}},
    {{45.0f, 370.0f, -370.0f}, {45.0f, 10.0f, 350.0f}},
    // Pitch beyond 90° comes back as the equivalent triple with pitch in [−90°, 90°].
    {{120.0f, 0.0f, 0.0f}, {60.0f, 180.0f, 180.0f}},
    {{89.0f, 10.0f, 20.0f}, {89.0f, 10.0f, 20.0f}},
    {{-89.5f, 200.0f, 100.0f}, {270.5f, 200.0f, 100.0f}},
};
// Makes one test per table row, named by its index, so inserting a row in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Table, MathEulerRoundTrip, testing::ValuesIn(EULER_ROUND_TRIPS));

// At +90 the two turns oppose each other and y receives yaw - roll: 0 - 30 gives 330, and 30 - 30
// gives 0. At -90, or 270, they add up: 45 + 10 gives 55.
TEST(MathRotation, EulerAnglesAtThePolesPutsTheTurnIntoY) {
  // With pitch ±90° yaw and roll turn about the same axis; only their combination counts.
  const EulerCase cases[] = {
      {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},
      {{90.0f, 0.0f, 30.0f}, {90.0f, 330.0f, 0.0f}},
      {{90.0f, 30.0f, 30.0f}, {90.0f, 0.0f, 0.0f}},
      {{-90.0f, 0.0f, 30.0f}, {270.0f, 30.0f, 0.0f}},
      {{270.0f, 45.0f, 10.0f}, {270.0f, 55.0f, 0.0f}},
  };
  const Vector3 probes[] = {VECTOR3_FORWARD, VECTOR3_RIGHT, VECTOR3_UP, Vector3(1.0f, 2.0f, 3.0f)};
  for (const EulerCase& c : cases) {
    SCOPED_TRACE("Euler" + Describe(c.input));
    const Quaternion q = Euler(c.input);
    const Vector3 angles = EulerAngles(q);
    EXPECT_TRUE(SameAngles(c.expected, angles));
    // Exact on purpose: at the pole roll is set to 0, not merely computed to be near it.
    EXPECT_EQ(angles.z, 0.0f);
    const Quaternion back = Euler(angles);
    EXPECT_TRUE(SameRotation(q, back));
    // Stricter than SameRotation, which lets 0.01° pass. A turn that size can move a unit vector
    // by about 1.7e-4, more than the 1e-4 allowed here.
    for (const Vector3& p : probes) EXPECT_TRUE(Near(Rotate(q, p), Rotate(back, p), 1e-4f));
  }
  // Within a hair of the pole the result is still the same rotation.
  for (const Vector3 input : {Vector3(89.99f, 10.0f, 20.0f), Vector3(-89.9f, 10.0f, 20.0f)}) {
    // No triple is expected this close to the pole, because the split between yaw and roll is
    // ill-conditioned there; only the combined rotation is compared.
    const Quaternion q = Euler(input);
    EXPECT_TRUE(SameRotation(q, Euler(EulerAngles(q)))) << Describe(input);
  }
}

TEST(MathRotation, LookRotationKnownAngles) {
  // Inputs are directions and need not have unit length: (-3, 0, 0) is simply left, a yaw of 270.
  // Looking down and ahead at (0, -1, 1) is a pitch of +45, the same sign as in the Euler table.
  const EulerCase cases[] = {
      {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},    {{1.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
      {{0.0f, 0.0f, -1.0f}, {0.0f, 180.0f, 0.0f}}, {{-3.0f, 0.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},
      {{0.0f, -1.0f, 1.0f}, {45.0f, 0.0f, 0.0f}},
  };
  for (const EulerCase& c : cases) {
    EXPECT_TRUE(SameAngles(c.expected, EulerAngles(LookRotation(c.input))))
        << "forward " << Describe(c.input);
  }
}

TEST(MathRotation, LookRotationFacesForwardWithUpKeptUp) {
  struct Case {
    Vector3 forward;
    Vector3 up;
  };
  // Up need not be perpendicular to forward or point along the world's up axis; it only must not
  // be parallel to forward.
  const Case cases[] = {
      {{1.0f, 2.0f, 3.0f}, VECTOR3_UP},
      {{0.0f, 0.0f, -5.0f}, VECTOR3_UP},
      {{1.0f, 0.0f, 0.0f}, Vector3(0.0f, 1.0f, 1.0f)},
      {{0.0f, -1.0f, 2.0f}, VECTOR3_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("forward " + Describe(c.forward) + " up " + Describe(c.up));
    const Quaternion q = LookRotation(c.forward, c.up);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(Normalized(c.forward), Rotate(q, VECTOR3_FORWARD)));
    // Right is up × forward, the cyclic order from the axes test. Its length depends on the angle
    // between the two vectors, hence the normalisation.
    EXPECT_TRUE(Near(Normalized(Cross(c.up, c.forward)), Rotate(q, VECTOR3_RIGHT)));
    // The rotated up is perpendicular to forward and so generally differs from the given one. It
    // only has to lean the same way, which rules out an upside-down result.
    EXPECT_GT(Dot(Rotate(q, VECTOR3_UP), c.up), 0.0f);
  }
}

TEST(MathRotation, LookRotationDegenerateInputs) {
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), LookRotation(VECTOR3_ZERO)));
  // A forward of length 1e-7 is under the limit at which Normalized returns zero, and is treated
  // like no direction at all.
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), LookRotation(Vector3(1e-7f, 0.0f, 0.0f))));
  // Forward parallel to up, or no up at all: still facing forward.
  struct Case {
    Vector3 forward;
    Vector3 up;
  };
  // The rows cover up parallel to forward, opposite to it with other lengths, and zero. In these
  // cases nothing determines the roll, so the loop checks only unit length and the facing
  // direction.
  const Case cases[] = {
      {VECTOR3_UP, VECTOR3_UP},
      {Vector3(0.0f, -4.0f, 0.0f), VECTOR3_UP},
      {Vector3(2.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f)},
      {Vector3(1.0f, 1.0f, 0.0f), VECTOR3_ZERO},
      {VECTOR3_BACK, VECTOR3_ZERO},
  };
  for (const Case& c : cases) {
    const Quaternion q = LookRotation(c.forward, c.up);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(Normalized(c.forward), Rotate(q, VECTOR3_FORWARD)))
        << "forward " << Describe(c.forward) << " up " << Describe(c.up);
  }
}

TEST(MathRotation, FromToRotationIsTheSmallestTurnIncludingOpposites) {
  struct Case {
    Vector3 from;
    Vector3 to;
  };
  // The last four rows are exact opposites. Their cross product is zero and gives no axis, so any
  // axis perpendicular to the input will do; the checks below therefore do not name one.
  const Case cases[] = {
      {VECTOR3_FORWARD, VECTOR3_RIGHT},
      {VECTOR3_UP, Vector3(1.0f, 1.0f, 0.0f)},
      {Vector3(1.0f, 2.0f, 3.0f), Vector3(-3.0f, 0.5f, 2.0f)},
      {Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 2.0f)},
      {VECTOR3_FORWARD, VECTOR3_BACK},
      {VECTOR3_RIGHT, VECTOR3_LEFT},
      {VECTOR3_UP, Vector3(0.0f, -3.0f, 0.0f)},
      {Vector3(1.0f, 2.0f, 3.0f), Vector3(-2.0f, -4.0f, -6.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.from) + " to " + Describe(c.to));
    const Quaternion q = FromToRotation(c.from, c.to);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(Normalized(c.to), Rotate(q, Normalized(c.from))));
    // Landing on the target is not enough, since an extra twist about it would land there too.
    // Comparing the total turn with the angle between the vectors excludes that.
    EXPECT_NEAR(QuaternionAngle(QuaternionIdentity(), q), Angle(c.from, c.to), 1e-2f);
  }
  // Without a direction on either side there is nothing to turn, and the result is the identity in
  // both orders.
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), FromToRotation(VECTOR3_ZERO, VECTOR3_UP)));
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), FromToRotation(VECTOR3_UP, VECTOR3_ZERO)));
}

TEST(MathRotation, AngleAxisInverseAndRotate) {
  // A zero axis yields no turn even though the angle is 45, and the next check shows that the
  // length of a non-zero axis has no effect.
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), AngleAxis(45.0f, VECTOR3_ZERO)));
  EXPECT_TRUE(
      SameRotation(AngleAxis(45.0f, VECTOR3_UP), AngleAxis(45.0f, Vector3(0.0f, 3.0f, 0.0f))));
  const Quaternion q = Euler(20.0f, -130.0f, 75.0f);
  const Vector3 v(1.0f, -2.0f, 0.5f);
  EXPECT_TRUE(Near(v, Rotate(Inverse(q), Rotate(q, v)), 1e-5f));
  EXPECT_TRUE(SameRotation(QuaternionIdentity(), Inverse(q) * q));
  EXPECT_NEAR(Magnitude(Rotate(q, v)), Magnitude(v), 1e-5f);
  // Scaling by 3 keeps the direction in 4D, so normalising must give back the same rotation with
  // unit length.
  EXPECT_TRUE(SameRotation(q, Normalize(q * 3.0f)));
  EXPECT_NEAR(glm::length(Normalize(q * 3.0f)), 1.0f, 1e-6f);
}

TEST(MathRotation, QuaternionAngleIsAccurateForSmallAndLargeTurns) {
  const Quaternion bases[] = {QuaternionIdentity(), Euler(10.0f, 20.0f, 30.0f)};
  // The ends of the range are the hard cases. For 0.01° the cosine of the half angle is 1 -
  // 3.8e-9, which is exactly 1 in float, so an acos of the dot product would return 0 and miss the
  // 1e-3 tolerance.
  const float angles[] = {0.0f, 0.01f, 1.0f, 45.0f, 90.0f, 179.0f, 180.0f};
  for (const Quaternion& base : bases) {
    for (const float degrees : angles) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees");
      const Quaternion turned = base * AngleAxis(degrees, Vector3(1.0f, -1.0f, 2.0f));
      EXPECT_NEAR(QuaternionAngle(base, turned), degrees, 1e-3f);
      // The negated quaternion is the same rotation; ignoring that would report 360 minus the
      // angle.
      EXPECT_NEAR(QuaternionAngle(base, -turned), degrees, 1e-3f);
      EXPECT_NEAR(QuaternionAngle(turned, base), degrees, 1e-3f);
    }
  }
}

TEST(MathRotation, QuaternionsEqualTreatsNegationAsTheSameRotation) {
  const Quaternion q = Euler(10.0f, 20.0f, 30.0f);
  struct Case {
    const char* description;
    Quaternion a;
    Quaternion b;
    bool equal;
  };
  // The limit lies somewhere between 0.01° and 1°. The negated 1° row makes sure that accepting -q
  // does not loosen it, and the half turn is the pair furthest apart, with a dot product of 0.
  const Case cases[] = {
      {"q, q", q, q, true},
      {"q, -q", q, -q, true},
      {"q, q turned 0.01°", q, q * AngleAxis(0.01f, VECTOR3_UP), true},
      {"q, q turned 1°", q, q * AngleAxis(1.0f, VECTOR3_UP), false},
      {"q, -(q turned 1°)", q, -(q * AngleAxis(1.0f, VECTOR3_UP)), false},
      {"identity, half turn", QuaternionIdentity(), AngleAxis(180.0f, VECTOR3_UP), false},
  };
  for (const Case& c : cases) EXPECT_EQ(QuaternionsEqual(c.a, c.b), c.equal) << c.description;
}

TEST(MathRotation, RotateTowardsStepsAndLandsExactly) {
  const Quaternion from = Euler(0.0f, 30.0f, 0.0f);
  const Quaternion to = Euler(0.0f, 120.0f, 0.0f);
  struct Case {
    float maxDegrees;
    float expectedYaw;
  };
  // Start and target are 90° apart, so 30 is a partial step to 60, 90 arrives exactly and 500
  // stops at the target. A negative step turns away from it: 30 - 30 = 0.
  const Case cases[] = {
      {0.0f, 30.0f}, {30.0f, 60.0f}, {90.0f, 120.0f}, {500.0f, 120.0f}, {-30.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxDegrees);
    const Quaternion result = RotateTowards(from, to, c.maxDegrees);
    EXPECT_TRUE(SameRotation(Euler(0.0f, c.expectedYaw, 0.0f), result));
  }
  // Past the target the result is the target itself, not a slerp that rounds near it.
  EXPECT_TRUE(RotateTowards(from, to, 100.0f) == to);
}

// ----- Matrices -------------------------------------------------------------------------------

TEST(MathMatrix, TrsScalesThenRotatesThenTranslates) {
  struct Case {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  // Negative scale is allowed and mirrors an axis. No row may have a zero scale component, because
  // the matrix would then have no inverse for the round trip below.
  const Case cases[] = {
      {VECTOR3_ZERO, QuaternionIdentity(), VECTOR3_ONE},
      {Vector3(1.0f, 2.0f, 3.0f), Euler(0.0f, 90.0f, 0.0f), Vector3(2.0f, 1.0f, 1.0f)},
      {Vector3(-4.0f, 0.5f, 10.0f), Euler(30.0f, -45.0f, 120.0f), Vector3(0.5f, 3.0f, -2.0f)},
  };
  const Vector3 points[] = {VECTOR3_ZERO, VECTOR3_RIGHT, Vector3(1.0f, -2.0f, 3.0f)};
  for (const Case& c : cases) {
    const Matrix4x4 m = TRS(c.position, c.rotation, c.scale);
    const Matrix4x4 inverse = InverseMatrix(m);
    for (const Vector3& p : points) {
      SCOPED_TRACE("TRS " + Describe(c.position) + " point " + Describe(p));
      // Rebuilds the expected result from the separate helpers in the required order; the
      // translation is added last and is neither scaled nor rotated.
      const Vector3 scaledAndRotated = Rotate(c.rotation, Scale(c.scale, p));
      EXPECT_TRUE(Near(c.position + scaledAndRotated, MultiplyPoint(m, p), 1e-5f));
      // Directions ignore the position, so the expectation is the same value without it.
      EXPECT_TRUE(Near(scaledAndRotated, MultiplyVector(m, p), 1e-5f));
      EXPECT_TRUE(Near(p, MultiplyPoint(inverse, MultiplyPoint(m, p)), 1e-5f));
    }
  }
  // The concrete case: x scaled by 2, then turned from right to back by +90° about up.
  EXPECT_TRUE(Near(Vector3(1.0f, 2.0f, 1.0f),
                   MultiplyPoint(TRS(Vector3(1.0f, 2.0f, 3.0f), Euler(0.0f, 90.0f, 0.0f),
                                     Vector3(2.0f, 1.0f, 1.0f)),
                                 VECTOR3_RIGHT)));
}

TEST(MathMatrix, MultiplyPointDividesByW) {
  Matrix4x4 m(1.0f);
  // Makes the transformed point's w equal to 2, so (2, 4, 6) has to come out halved.
  // MultiplyVector ignores that element and returns its input.
  m[3][3] = 2.0f;
  EXPECT_TRUE(Near(Vector3(1.0f, 2.0f, 3.0f), MultiplyPoint(m, Vector3(2.0f, 4.0f, 6.0f))));
  EXPECT_TRUE(Near(Vector3(2.0f, 4.0f, 6.0f), MultiplyVector(m, Vector3(2.0f, 4.0f, 6.0f))));
}

// ----- Colours --------------------------------------------------------------------------------

TEST(MathColor, FromHexParsesBothLengthsInEitherCase) {
  struct Case {
    const char* text;
    Color32 expected;
  };
  // Six digits leave alpha at 255, while eight digits give it in the last pair: 80 in hex is 128.
  const Case cases[] = {
      {"#FF0000", {255, 0, 0, 255}},        {"#00ff0080", {0, 255, 0, 128}},
      {"#336699", {0x33, 0x66, 0x99, 255}}, {"#aBcDeF01", {0xAB, 0xCD, 0xEF, 0x01}},
      {"#00000000", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::optional<Color> parsed = ColorFromHex(c.text);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(ToColor32(*parsed), c.expected) << c.text;
    EXPECT_TRUE(SameColor(ToColor(c.expected), *parsed)) << c.text;
  }
  // Falling back to black turns a failed parse into an ordinary mismatch with white.
  EXPECT_TRUE(SameColor(Color::WHITE, ColorFromHex("#FFFFFF").value_or(Color::BLACK)));
}

TEST(MathColor, FromHexRejectsEverythingElse) {
  // Several rows have a valid length and fail only on content: a blank, a minus sign, or a 0 in
  // place of the #. The blank and the sign matter because general number parsers such as strtol
  // skip or accept them.
  const char* const cases[] = {
      "",        "#",       "FF0000",   "FF0000FF", "#FF00",   "#FF00000", "#FF0000F", "#FF0000FF0",
      "#GG0000", "#FF 000", " #FF0000", "#FF0000 ", "#-F0000", "0xFF0000", "0FF0000",  "0FF0000FF",
  };
  for (const char* text : cases) EXPECT_FALSE(ColorFromHex(text).has_value()) << '"' << text << '"';
}

TEST(MathColor, ToHexRoundsClampsAndReadsBack) {
  struct Case {
    Color color;
    bool withAlpha;
    const char* expected;
  };
  // Channels are clamped, then rounded to the nearest byte: 0.5 * 255 = 127.5 becomes 128, written
  // 80, while 2 becomes FF and -1 becomes 00.
  const Case cases[] = {
      {Color::RED, false, "#FF0000"},
      {Color::RED, true, "#FF0000FF"},
      {Color::CLEAR, true, "#00000000"},
      {Color{0.2f, 0.4f, 0.6f, 0.5f}, true, "#33669980"},
      {Color{2.0f, -1.0f, 0.5f, 7.0f}, true, "#FF0080FF"},
  };
  for (const Case& c : cases) {
    const std::string hex = ColorToHex(c.color, c.withAlpha);
    EXPECT_EQ(hex, c.expected);
    const std::optional<Color> back = ColorFromHex(hex);
    ASSERT_TRUE(back.has_value()) << hex;
    // Compared as bytes, because a channel of 2 reads back as 1 and the floats would differ. When
    // alpha is not written the text reads back as opaque, so the expected colour is rebuilt from
    // r, g and b alone.
    EXPECT_EQ(ToColor32(*back),
              ToColor32(c.withAlpha ? c.color : Color{c.color.r, c.color.g, c.color.b}));
  }
}

TEST(MathColor, Color32ConversionsRoundTripEveryByte) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int value = 0; value <= 255; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    // Green runs the opposite way and never equals the other channels, as 255 is odd, so a mix-up
    // involving green shows at every value.
    const Color32 original{byte, static_cast<std::uint8_t>(255 - value), byte, byte};
    ASSERT_EQ(ToColor32(ToColor(original)), original) << "byte " << value;
  }
  // Rounding is to nearest, not down: 0.999 * 255 is about 254.7 and gives 255, while 0.001 * 255
  // is about 0.26 and gives 0.
  EXPECT_EQ(ToColor32(Color{1.0f, 0.5f, 0.0f, 0.0f}), (Color32{255, 128, 0, 0}));
  EXPECT_EQ(ToColor32(Color{1.5f, -0.5f, 0.999f, 0.001f}), (Color32{255, 0, 255, 0}));
  EXPECT_TRUE(SameColor(Color{1.0f, 0.0f, 0.2f, 1.0f}, ToColor(Color32{255, 0, 51, 255})));
}

TEST(MathColor, EqualityToleratesRoundingOnly) {
  // Leaving out the fourth value means full opacity, which is what makes this equal to red.
  EXPECT_TRUE((Color{1.0f, 0.0f, 0.0f} == Color::RED));
  EXPECT_TRUE((Color{1.0f - 1e-6f, 1e-6f, 0.0f, 1.0f} == Color::RED));
  EXPECT_FALSE((Color{1.0f, 0.0f, 0.0f, 0.999f} == Color::RED));
  EXPECT_TRUE((Color{1.0f, 0.0f, 0.0f, 0.999f} != Color::RED));
  // Black and clear differ only in alpha, so equality has to look at it.
  EXPECT_FALSE(Color::BLACK == Color::CLEAR);
  EXPECT_TRUE(SameColor(Color::YELLOW, ToColor(ToVector4(Color::YELLOW))));
  EXPECT_EQ(ToVector4(Color{0.1f, 0.2f, 0.3f, 0.4f}), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
}

// ----- Rectangles -----------------------------------------------------------------------------

TEST(MathRect, Accessors) {
  // The fields are x, y, width and height, so XMax is 1 + 3 and the centre is (1 + 1.5, 2 + 2).
  // MinMax instead takes both minimum edges followed by both maximum edges.
  const Rect r{1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_EQ(r.XMin(), 1.0f);
  EXPECT_EQ(r.XMax(), 4.0f);
  EXPECT_EQ(r.YMin(), 2.0f);
  EXPECT_EQ(r.YMax(), 6.0f);
  EXPECT_EQ(r.Center(), Vector2(2.5f, 4.0f));
  EXPECT_EQ(r.Size(), Vector2(3.0f, 4.0f));
  EXPECT_EQ(r.Position(), Vector2(1.0f, 2.0f));
  EXPECT_EQ(Rect::MinMax(1.0f, 2.0f, 4.0f, 6.0f), r);
}

TEST(MathRect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
  const Rect r{0.0f, 0.0f, 2.0f, 1.0f};
  struct Case {
    Vector2 point;
    bool inside;
  };
  // With half-open edges, rectangles laid side by side never both contain a point on their common
  // border: x = 2 is outside this one and would be the first column of the next.
  const Case cases[] = {
      {{0.0f, 0.0f}, true},     {{1.0f, 0.5f}, true},     {{1.999f, 0.999f}, true},
      {{2.0f, 0.5f}, false},    {{1.0f, 1.0f}, false},    {{2.0f, 1.0f}, false},
      {{-0.001f, 0.5f}, false}, {{1.0f, -0.001f}, false}, {{0.0f, 0.999f}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
  }
}

TEST(MathRect, OverlapsNeedsSharedInterior) {
  const Rect r{0.0f, 0.0f, 2.0f, 2.0f};
  struct Case {
    Rect other;
    bool overlaps;
  };
  // Sharing only an edge is not overlap, as for the one starting at x = 2. Full containment counts
  // in both directions, and in the last row the x ranges overlap but the y ranges do not, which
  // must be enough to reject it.
  const Case cases[] = {
      {{1.0f, 1.0f, 2.0f, 2.0f}, true},   {{0.5f, 0.5f, 1.0f, 1.0f}, true},
      {{-1.0f, -1.0f, 4.0f, 4.0f}, true}, {{2.0f, 0.0f, 1.0f, 2.0f}, false},
      {{0.0f, 2.0f, 2.0f, 1.0f}, false},  {{-1.0f, 0.0f, 1.0f, 2.0f}, false},
      {{3.0f, 3.0f, 1.0f, 1.0f}, false},  {{1.0f, 5.0f, 0.5f, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "other at " << c.other.x << ", " << c.other.y);
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps);
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps);
  }
}

}  // namespace
}  // namespace engine
