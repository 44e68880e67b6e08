// Tests for engine/random.h: the pinned cross-platform sequence, the range mappings and their
// ends, rough uniformity, and the shared facade.
#include "engine/random.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using State = RandomGenerator::State;

// ----- The sequence itself --------------------------------------------------------------------

TEST(RandomGenerator, CoreMatchesTheReferenceXoshiro128StarStar) {
  // The published reference output for the state (1, 2, 3, 4).
  RandomGenerator generator(0);
  generator.SetState(State{1, 2, 3, 4});
  const std::uint32_t expected[] = {11520, 0, 5927040, 70819200, 2031721883, 1637235492};
  for (const std::uint32_t value : expected) EXPECT_EQ(generator.NextUInt32(), value);
}

TEST(RandomGenerator, SeedsGiveThePinnedSequence) {
  // Seeds name levels and replays in saved data: these values must never change.
  struct Case {
    std::uint64_t seed;
    State state;
    std::array<std::uint32_t, 5> outputs;
  };
  const Case cases[] = {
      {0,
       {0x7B1DCDAF, 0xE220A839, 0xA1B965F4, 0x6E789E6A},
       {0xDEC9045D, 0x9A089D75, 0xAB77D362, 0xC3E16405, 0x5C95A8DA}},
      {12345,
       {0xA9D111A0, 0x22118258, 0xF713F8ED, 0x346EDCE5},
       {0x89F4BEFD, 0x94E95A78, 0x7A8293BC, 0xF0F3CCF8, 0x4B9122D4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    RandomGenerator generator(c.seed);
    EXPECT_EQ(generator.GetState(), c.state);
    for (const std::uint32_t value : c.outputs) EXPECT_EQ(generator.NextUInt32(), value);
  }
}

TEST(RandomGenerator, SeedGivesThePinnedMappedValues) {
  // The mappings are pinned too, bit for bit: a float computed as a separate multiply and add
  // instead of one fused step already differs in the last bit of three of these.
  RandomGenerator generator(2024);
  const float ranges[] = {-0.248204097f, -0.172148705f,   0.0138895912f,
                          -0.287382841f, -0.00479298411f, -0.0116230091f};
  for (const float expected : ranges) EXPECT_EQ(generator.Range(-0.3f, 0.1f), expected);
  EXPECT_EQ(generator.Value(), 0.83510828f);
  EXPECT_EQ(generator.Value(), 0.077579923f);
  EXPECT_EQ(generator.Range(-50, 50), 37);
  EXPECT_EQ(generator.Range(-50, 50), 40);
  EXPECT_EQ(generator.Range(-50, 50), 34);
  EXPECT_EQ(generator.InsideUnitSphere(), Vector3(0.068087697f, 0.543962717f, -0.443568408f));
  EXPECT_EQ(generator.OnUnitSphere(), Vector3(0.804582417f, -0.556399822f, 0.207524315f));
  EXPECT_EQ(generator.InsideUnitCircle(), Vector2(0.749396682f, -0.528290391f));
}

// Draws one of everything, so a stream comparison covers every consumer of raw bits.
std::vector<float> MixedDraws(RandomGenerator& generator, int rounds) {
  std::vector<float> draws;
  for (int i = 0; i < rounds; ++i) {
    draws.push_back(static_cast<float>(generator.NextUInt32() >> 8));
    draws.push_back(generator.Range(-2.0f, 3.0f));
    draws.push_back(static_cast<float>(generator.Range(-50, 50)));
    draws.push_back(generator.Value());
    const Vector3 inside = generator.InsideUnitSphere();
    const Vector3 on = generator.OnUnitSphere();
    const Vector2 circle = generator.InsideUnitCircle();
    draws.insert(draws.end(), {inside.x, inside.y, inside.z, on.x, on.y, on.z, circle.x, circle.y});
  }
  return draws;
}

TEST(RandomGenerator, StreamsRepeatExactlyFromSeedStateOrCopy) {
  RandomGenerator a(42);
  RandomGenerator b(42);
  const std::vector<float> first = MixedDraws(a, 50);
  EXPECT_EQ(first, MixedDraws(b, 50));

  RandomGenerator other(43);
  EXPECT_NE(first, MixedDraws(other, 50));

  // SetSeed restarts the stream mid-way.
  a.SetSeed(42);
  EXPECT_EQ(first, MixedDraws(a, 50));

  // A saved state and a copy both carry on where the original is.
  const State saved = a.GetState();
  RandomGenerator copy = a;
  const std::vector<float> next = MixedDraws(a, 20);
  EXPECT_NE(next, std::vector<float>(first.begin(),
                                     first.begin() + static_cast<std::ptrdiff_t>(next.size())));
  EXPECT_EQ(next, MixedDraws(copy, 20));
  RandomGenerator resumed(7);
  resumed.SetState(saved);
  EXPECT_EQ(next, MixedDraws(resumed, 20));
}

TEST(RandomGenerator, AllZeroStateIsReplacedBySeedZero) {
  RandomGenerator generator(99);
  generator.SetState(State{});
  EXPECT_EQ(generator.GetState(), RandomGenerator(0).GetState());
  EXPECT_NE(generator.NextUInt32() | generator.NextUInt32(), 0u);
}

// ----- Float ranges ---------------------------------------------------------------------------

struct FloatRange {
  float min;
  float max;
};

// Includes pairs where min + (max − min) · 1 rounds away from max, and reversed pairs.
const FloatRange FLOAT_RANGES[] = {
    {0.0f, 1.0f}, {-5.0f, 5.0f},   {-0.3f, 0.1f},       {0.7f, 0.1f},
    {5.0f, 1.0f}, {-1e-3f, 1e-3f}, {1e6f, 1e6f + 1.0f}, {3.0f, 3.0f},
};

TEST(RandomGenerator, RangeFromRawReachesBothEndsExactly) {
  for (const FloatRange& r : FLOAT_RANGES) {
    SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << "]");
    // Only the top 24 bits count: the low 8 never move the result off an end.
    EXPECT_EQ(RandomGenerator::RangeFromRaw(0x00000000u, r.min, r.max), r.min);
    EXPECT_EQ(RandomGenerator::RangeFromRaw(0x000000FFu, r.min, r.max), r.min);
    EXPECT_EQ(RandomGenerator::RangeFromRaw(0xFFFFFF00u, r.min, r.max), r.max);
    EXPECT_EQ(RandomGenerator::RangeFromRaw(0xFFFFFFFFu, r.min, r.max), r.max);
  }
}

TEST(RandomGenerator, RangeFromRawIsMonotonicAndStaysInside) {
  for (const FloatRange& r : FLOAT_RANGES) {
    SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << "]");
    const float lo = std::min(r.min, r.max);
    const float hi = std::max(r.min, r.max);
    const float direction = r.max >= r.min ? 1.0f : -1.0f;
    float previous = r.min;
    // Every step near both ends, and a coarse sweep through the middle.
    std::vector<std::uint32_t> steps;
    for (std::uint32_t s = 0; s < 300; ++s) steps.push_back(s);
    for (std::uint32_t s = 300; s < (1u << 24) - 300; s += 4099) steps.push_back(s);
    for (std::uint32_t s = (1u << 24) - 300; s < (1u << 24); ++s) steps.push_back(s);
    for (const std::uint32_t step : steps) {
      const float value = RandomGenerator::RangeFromRaw(step << 8, r.min, r.max);
      ASSERT_GE(value, lo) << "step " << step;
      ASSERT_LE(value, hi) << "step " << step;
      ASSERT_GE((value - previous) * direction, 0.0f) << "step " << step;
      previous = value;
    }
  }
  // Steps are 1 / (2^24 − 1) apart in [0, 1].
  EXPECT_EQ(RandomGenerator::RangeFromRaw(1u << 8, 0.0f, 1.0f), 1.0f / 16777215.0f);
  EXPECT_EQ(RandomGenerator::RangeFromRaw(0x80000000u, 0.0f, 1.0f), 8388608.0f / 16777215.0f);
}

TEST(RandomGenerator, FloatDrawsStayInRangeAndHitBothEndsOfATinyRange) {
  RandomGenerator generator(1);
  for (const FloatRange& r : FLOAT_RANGES) {
    const float lo = std::min(r.min, r.max);
    const float hi = std::max(r.min, r.max);
    for (int i = 0; i < 20000; ++i) {
      const float value = generator.Range(r.min, r.max);
      ASSERT_TRUE(value >= lo && value <= hi)
          << value << " outside [" << r.min << ", " << r.max << "]";
    }
  }
  // One float step wide: both representable values must come up.
  const float low = 1.0f;
  const float high = std::nextafter(1.0f, 2.0f);
  bool sawLow = false;
  bool sawHigh = false;
  for (int i = 0; i < 1000; ++i) {
    const float value = generator.Range(low, high);
    ASSERT_TRUE(value == low || value == high);
    sawLow = sawLow || value == low;
    sawHigh = sawHigh || value == high;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
}

TEST(RandomGenerator, ValueIsSpreadOverZeroToOne) {
  RandomGenerator generator(2);
  int buckets[4] = {};
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    const float value = generator.Value();
    ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    ++buckets[std::min(3, static_cast<int>(value * 4.0f))];
  }
  for (const int count : buckets) EXPECT_NEAR(count, draws / 4, draws / 40);
}

// ----- Integer ranges -------------------------------------------------------------------------

TEST(RandomGenerator, IntRangeExcludesMaxAndCoversEveryValue) {
  RandomGenerator generator(3);
  struct Case {
    int min;
    int max;
  };
  const Case cases[] = {{0, 1}, {0, 2}, {-3, 4}, {10, 17}, {-20, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
    std::vector<int> seen(static_cast<std::size_t>(c.max - c.min), 0);
    for (int i = 0; i < 2000; ++i) {
      const int value = generator.Range(c.min, c.max);
      ASSERT_GE(value, c.min);
      ASSERT_LT(value, c.max);
      ++seen[static_cast<std::size_t>(value - c.min)];
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_GT(seen[i], 0) << "never drew " << c.min + static_cast<int>(i);
  }
}

TEST(RandomGenerator, IntRangeEmptyOrReversedGivesMin) {
  RandomGenerator generator(4);
  const State before = generator.GetState();
  EXPECT_EQ(generator.Range(5, 5), 5);
  EXPECT_EQ(generator.Range(5, 4), 5);
  EXPECT_EQ(generator.Range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(generator.GetState(), before) << "an empty range should not consume a draw";
}

TEST(RandomGenerator, IntRangeHandlesTheWholeIntRange) {
  RandomGenerator generator(5);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 10000; ++i) {
    const int value = generator.Range(INT_MIN, INT_MAX);
    ASSERT_LT(value, INT_MAX);
    sawNegative = sawNegative || value < 0;
    sawPositive = sawPositive || value > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  EXPECT_EQ(generator.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
  EXPECT_EQ(generator.Range(INT_MIN, INT_MIN + 1), INT_MIN);
}

TEST(RandomGenerator, IntRangeIsRoughlyUniform) {
  RandomGenerator generator(6);
  const int draws = 100000;
  int buckets[10] = {};
  for (int i = 0; i < draws; ++i) ++buckets[generator.Range(0, 10)];
  // Expected 10 000 each, standard deviation about 95: a ±5% margin only trips on real bias.
  for (const int count : buckets) EXPECT_NEAR(count, draws / 10, draws / 200);
}

TEST(RandomGenerator, IntRangeIsUnbiasedOnAHugeSpan) {
  // Span 3 · 2^30, where shortcuts show: raw % span lands in the first third half of the
  // time, and multiply-shift without rejection gives multiples of 3 half of the time.
  RandomGenerator generator(7);
  const std::int64_t third = std::int64_t{1} << 30;
  const int max = static_cast<int>(std::int64_t{INT_MIN} + 3 * third);
  const int draws = 30000;
  int thirds[3] = {};
  int residues[3] = {};
  for (int i = 0; i < draws; ++i) {
    const std::int64_t offset = std::int64_t{generator.Range(INT_MIN, max)} - INT_MIN;
    ++thirds[offset / third];
    ++residues[offset % 3];
  }
  for (const int count : thirds) EXPECT_NEAR(count, draws / 3, draws / 30);
  for (const int count : residues) EXPECT_NEAR(count, draws / 3, draws / 30);
}

// ----- Shapes ---------------------------------------------------------------------------------

TEST(RandomGenerator, InsideUnitSphereFillsTheBallUniformly) {
  RandomGenerator generator(8);
  const int draws = 20000;
  int innerHalf = 0;
  Vector3 sum(0.0f);
  for (int i = 0; i < draws; ++i) {
    const Vector3 p = generator.InsideUnitSphere();
    ASSERT_LE(Magnitude(p), 1.0f);
    if (Magnitude(p) < 0.5f) ++innerHalf;
    sum += p;
  }
  // The inner ball of radius ½ holds 1/8 of the volume; a radius drawn uniformly would put
  // half of the points there.
  EXPECT_NEAR(innerHalf, draws / 8, draws / 80);
  EXPECT_TRUE(Magnitude(sum / static_cast<float>(draws)) < 0.02f);
}

TEST(RandomGenerator, OnUnitSphereGivesUnitDirectionsSpreadEvenly) {
  RandomGenerator generator(9);
  const int draws = 20000;
  int capAbove = 0;
  Vector3 sum(0.0f);
  for (int i = 0; i < draws; ++i) {
    const Vector3 d = generator.OnUnitSphere();
    ASSERT_NEAR(Magnitude(d), 1.0f, 1e-6f);
    if (d.y > 0.5f) ++capAbove;
    sum += d;
  }
  // The cap above y = ½ covers a quarter of the sphere's area.
  EXPECT_NEAR(capAbove, draws / 4, draws / 40);
  EXPECT_TRUE(Magnitude(sum / static_cast<float>(draws)) < 0.03f);
}

TEST(RandomGenerator, InsideUnitCircleFillsTheDiscUniformly) {
  RandomGenerator generator(10);
  const int draws = 20000;
  int innerHalf = 0;
  Vector2 sum(0.0f);
  for (int i = 0; i < draws; ++i) {
    const Vector2 p = generator.InsideUnitCircle();
    ASSERT_LE(Magnitude(p), 1.0f);
    if (Magnitude(p) < 0.5f) ++innerHalf;
    sum += p;
  }
  EXPECT_NEAR(innerHalf, draws / 4, draws / 40);
  EXPECT_TRUE(Magnitude(sum / static_cast<float>(draws)) < 0.02f);
}

// ----- The shared facade ----------------------------------------------------------------------

TEST(RandomFacade, InitStateSeedsTheSharedGenerator) {
  EXPECT_EQ(&Random::Generator(), &Random::Generator());
  Random::InitState(1234);
  RandomGenerator reference(1234);
  EXPECT_EQ(Random::Generator().GetState(), reference.GetState());
  EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
  EXPECT_EQ(Random::Range(-1.0f, 1.0f), reference.Range(-1.0f, 1.0f));
  EXPECT_EQ(Random::Value(), reference.Value());
  EXPECT_EQ(Random::InsideUnitSphere(), reference.InsideUnitSphere());
  EXPECT_EQ(Random::OnUnitSphere(), reference.OnUnitSphere());
  EXPECT_EQ(Random::InsideUnitCircle(), reference.InsideUnitCircle());
  EXPECT_EQ(Random::Generator().GetState(), reference.GetState());
}

}  // namespace
}  // namespace engine
