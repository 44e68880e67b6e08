// ParRecord: a level's best clear (fewest swipes, then fewest hints) kept in the preferences
// under its own keys, across runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engine/preferences.h"
#include "game/par_record.h"

namespace {

using Tessellon::Common::ParRecord;

// A preferences file made current for the test's life, like one run of the game.
class GameRun {
 public:
  // Registers a pointer to its own member, so the object must stay in place while it is current.
  // Runs must not overlap either, because the destructor sets the current store to none and does
  // not bring back an earlier one.
  explicit GameRun(const std::filesystem::path& file) : _store(file) {
    engine::Preferences::SetCurrent(&_store);
  }
  // Writes pending changes so that a later run on the same file can read them, then unregisters
  // the store. The member itself is destroyed only after this body, so the current pointer never
  // outlives it.
  ~GameRun() {
    _store.FlushIfDirty();
    engine::Preferences::SetCurrent(nullptr);
  }
  engine::PreferenceStore& Store() { return _store; }

 private:
  engine::PreferenceStore _store;
};

// One offered clear with what it should lead to: whether it beats the record, and the record that
// stands afterwards.
struct Clear {
  int swipes;
  int hints;
  bool improved;
  ParRecord::Best bestAfter;
};

struct Sequence {
  const char* name;
  std::vector<Clear> clears;  // in order, on one level
};

class ParRecordSequence : public testing::TestWithParam<Sequence> {};

// Each offer must report as previous the best so far, not the last clear offered. The record
// starts out empty, so the first offer has no previous one.
TEST_P(ParRecordSequence, KeepsTheBestClear) {
  test::TempDir dir;
  GameRun run(dir / "prefs.json");
  std::optional<ParRecord::Best> before;
  for (const Clear& clear : GetParam().clears) {
    const ParRecord::Outcome outcome = ParRecord::Offer(7, clear.swipes, clear.hints);
    EXPECT_EQ(outcome.previous, before) << clear.swipes << " swipes";
    EXPECT_EQ(outcome.improved, clear.improved) << clear.swipes << " swipes";
    EXPECT_EQ(outcome.best, clear.bestAfter) << clear.swipes << " swipes";
    // Reads the record back from the store, so the outcome returned and the value kept cannot
    // drift apart.
    EXPECT_EQ(ParRecord::Load(7), clear.bestAfter);
    before = clear.bestAfter;
  }
  EXPECT_EQ(ParRecord::Load(8), std::nullopt) << "another level has a record of its own";
}

// Swipes are compared first and hints only break ties: 8 swipes without hints lose to 5 with one,
// while 5 swipes with 4 hints beat 6 with none. The names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Clears, ParRecordSequence,
    testing::Values(
        Sequence{"FirstClearAtParIsTheBest", {{5, 0, true, {5, 0}}}},
        Sequence{"AbovePar_ThenAtPar", {{9, 0, true, {9, 0}}, {5, 0, true, {5, 0}}}},
        Sequence{"AWorseClearKeepsTheBest", {{5, 1, true, {5, 1}}, {8, 0, false, {5, 1}}}},
        Sequence{"AsFewSwipesWithFewerHints", {{6, 3, true, {6, 3}}, {6, 1, true, {6, 1}}, {6, 2, false, {6, 1}}}},
        Sequence{"FewerSwipesWinOverFewerHints", {{6, 0, true, {6, 0}}, {5, 4, true, {5, 4}}}}),
    [](const testing::TestParamInfo<Sequence>& param) { return std::string(param.param.name); });

// The inner blocks end each run, and so write its file, before the next one opens it.
TEST(ParRecord, ANewBestIsKeptAcrossRuns) {
  test::TempDir dir;
  const auto file = dir / "prefs.json";
  {
    GameRun first(file);
    EXPECT_TRUE(ParRecord::Offer(3, 12, 2).improved);
  }
  {
    GameRun second(file);
    EXPECT_EQ(ParRecord::Load(3), (ParRecord::Best{12, 2}));
    EXPECT_TRUE(second.Store().HasKey("level3_best_swipes"));
    EXPECT_TRUE(ParRecord::Offer(3, 10, 0).improved);
  }
  GameRun third(file);
  EXPECT_EQ(ParRecord::Load(3), (ParRecord::Best{10, 0}));
}

// Level 0 keeps no record: the offered clear comes back as the best, but it is not an improvement
// and nothing is stored.
TEST(ParRecord, ALevelFileOfItsOwnAndAStoredNonsenseAreNoRecord) {
  test::TempDir dir;
  GameRun run(dir / "prefs.json");
  const ParRecord::Outcome own = ParRecord::Offer(0, 4, 0);
  EXPECT_FALSE(own.improved);
  EXPECT_EQ(own.best, (ParRecord::Best{4, 0}));
  EXPECT_FALSE(run.Store().HasKey("level0_best_swipes"));

  // A negative count and a text value both read as no record. Taken at face value, -3 swipes could
  // never be beaten; instead a clear in 9 becomes the new best.
  run.Store().SetInt("level2_best_swipes", -3);
  run.Store().SetString("level5_best_swipes", "many");
  EXPECT_EQ(ParRecord::Load(2), std::nullopt);
  EXPECT_EQ(ParRecord::Load(5), std::nullopt);
  EXPECT_TRUE(ParRecord::Offer(2, 9, 0).improved);
  EXPECT_EQ(ParRecord::Load(2), (ParRecord::Best{9, 0}));
}

}  // namespace
