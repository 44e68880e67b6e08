// The generator: a fixed seed gives the same files (pinned by their digest), every generated
// level is proven by the solver with LimitCount = par and framed by its camera poses, and each
// difficulty's band holds.
#include <gtest/gtest.h>

#include <string>

#include "core/text_encoding.h"
#include "engine/random.h"
#include "engine/template.h"
#include "game/level/level_file.h"
#include "game/rules/level_framing.h"
#include "game/rules/level_generator.h"
#include "game/rules/level_solver.h"
#include "game/rules/rule_board.h"

namespace {

using namespace Tessellon::Common;

// The enemy and boss prototypes handed to Generate. They are a function-local static, so they are
// built on the first call, once the tests run, and the three batches then share the same pair.
const LevelGenerator::Templates& Kinds() {
  static const LevelGenerator::Templates kinds{engine::Template::Create("Enemy", {}),
                                               engine::Template::Create("Boss", {})};
  return kinds;
}

struct Batch {
  LevelGenerator::Difficulty difficulty;
  int width, height;
  const char* digest;  // MD5 of the three files' text, one after the other
};

class GeneratedLevels : public testing::TestWithParam<Batch> {};

TEST_P(GeneratedLevels, AreTheSameForTheSeedAndProvenInTheirBand) {
  const Batch& batch = GetParam();
  LevelGenerator::Request request;
  request.width = batch.width;
  request.height = batch.height;
  request.difficulty = batch.difficulty;
  // One generator serves all three levels of a batch: level 2 draws on from where level 1 stopped.
  // The levels must therefore be made in this order, and one extra draw for level 1 would change
  // the levels after it and the digest.
  engine::RandomGenerator random(42);
  std::string files;
  for (int n = 1; n <= 3; ++n) {
    request.number = n;
    const std::optional<LevelInfo> level = LevelGenerator::Generate(request, Kinds(), random);
    ASSERT_TRUE(level.has_value()) << "level " << n;
    EXPECT_EQ(LevelFile::Validate(*level), "");
    EXPECT_EQ(LevelFraming::Check(*level), "") << "level " << n;
    // The level is solved afresh here, so LimitCount is compared with a par found outside the
    // generator's own run.
    const LevelSolver::Solution s = LevelSolver::Solve(RuleBoard(*level));
    ASSERT_EQ(s.result, LevelSolver::Result::Solved);
    EXPECT_EQ(level->LimitCount, s.par);
    EXPECT_TRUE(LevelGenerator::InBand(s, LevelGenerator::BandOf(batch.difficulty)))
        << "par " << s.par << ", lines " << s.optimalLines << ", dead ends " << s.deadEnds
        << ", pressure " << s.bossPressure;
    // The digest is taken over the serialized text, so a change in how LevelFile writes a level
    // alters it just as a change in the generated boards does.
    files += LevelFile::Serialize(*level);
  }
  EXPECT_EQ(Corvantis::Core::TextEncoding::Md5Hex(files), batch.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Seed42, GeneratedLevels,
    testing::Values(Batch{LevelGenerator::Difficulty::Easy, 5, 7, "b97e9c6e63309b8bd9d9410976b061e2"},
                    Batch{LevelGenerator::Difficulty::Medium, 6, 9, "fb313ac8f7c3dc565b9f011f945d5b07"},
                    Batch{LevelGenerator::Difficulty::Hard, 8, 12, "9e900cc0521983668a6507cb57df7c6b"}),
    [](const testing::TestParamInfo<Batch>& param) {
      // The difficulty becomes the last part of the test's name, so a failing batch can be told
      // apart and run alone.
      return std::string(param.param.difficulty == LevelGenerator::Difficulty::Easy     ? "Easy"
                         : param.param.difficulty == LevelGenerator::Difficulty::Medium ? "Medium"
                                                                                       : "Hard");
    });

}  // namespace
