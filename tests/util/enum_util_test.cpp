// EnumUtil: the declared values are found (gaps and negatives included) and drawn uniformly;
// ignored values are avoided; an enumeration without values is an error.
#include <gtest/gtest.h>

#include <map>

#include "common/log_capture.h"
#include "engine/random.h"
#include "util/enum_util.h"
#include "util/select_icon_util.h"

namespace {

using Corvantis::Util::ENUM_VALUES;
using Corvantis::Util::EnumUtil;

// Checks the list of declared enumerators and the random draws made from it. The enumerations are
// picked for their edge cases: a negative value with gaps, one value alone, and none. Draws are
// counted from a seeded generator, and draws that cannot succeed are checked through the captured
// log.
enum class Sparse { Low = -5, Zero = 0, Three = 3, Big = 200 };
// The one value is 7, so the fallback Single{} (0) cannot be mistaken for a real draw.
enum class Single : unsigned char { Only = 7 };
enum class Empty {};

TEST(EnumUtil, FindsExactlyTheDeclaredValues) {
  EXPECT_EQ(ENUM_VALUES<Sparse>.size(), 4u);
  EXPECT_EQ(ENUM_VALUES<Sparse>[0], Sparse::Low);
  EXPECT_EQ(ENUM_VALUES<Sparse>[3], Sparse::Big);
  EXPECT_EQ(ENUM_VALUES<Corvantis::Util::SelectIconUtil::Icon>.size(), 16u);
  EXPECT_TRUE(ENUM_VALUES<Empty>.empty());
}

TEST(EnumUtil, DrawsEveryValueAndAvoidsTheIgnoredOnes) {
  // A fixed seed keeps the counts below the same from run to run.
  engine::Random::InitState(12345);
  std::map<Sparse, int> seen;
  for (int i = 0; i < 400; ++i) ++seen[EnumUtil::GetRandomValue<Sparse>()];
  ASSERT_EQ(seen.size(), 4u);
  // 400 draws over four values average 100 each; the limit of 60 leaves room for chance.
  for (const auto& [value, count] : seen) EXPECT_GT(count, 60) << static_cast<int>(value);

  for (int i = 0; i < 100; ++i) {
    EXPECT_NE(EnumUtil::GetRandomValueWithIgnoreValue(Sparse::Three), Sparse::Three);
    const Sparse other = EnumUtil::GetRandomValueWithIgnoreValues({Sparse::Low, Sparse::Big});
    EXPECT_TRUE(other == Sparse::Zero || other == Sparse::Three);
  }
}

TEST(EnumUtil, NoValueToDrawIsAnErrorAndTheDefault) {
  test::LogCapture log;
  EXPECT_EQ(EnumUtil::GetRandomValue<Empty>(), Empty{});
  // Ignoring the only value leaves nothing to draw, which ends in the same error as an empty
  // enumeration.
  EXPECT_EQ(EnumUtil::GetRandomValueWithIgnoreValue(Single::Only), Single{});
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "[EnumUtil.GetRandomValue] 해당 enum 은 값이 하나도 없습니다. enum: Empty"),
            1);
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "[EnumUtil.GetRandomValue] 해당 enum 은 값이 하나도 없습니다. enum: Single"),
            1);
}

}  // namespace
