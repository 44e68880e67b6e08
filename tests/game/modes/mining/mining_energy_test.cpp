// The mining energy pickup: rise, hover while locked, homing flight onto a moving hero,
// release mid-flight, restart, and the stone's delayed unlock.
#include "game/modes/mining/mining_energy.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "game/units/enemy_unit.h"
#include "game/level/level_info.h"
#include "game/game_test_support.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// The pickup's place relative to the stone. HOVER is the same point one unit higher, so the two
// must change together.
const Vector3 REST{0.2f, 0.3f, 0.4f};
const Vector3 HOVER{0.2f, 1.3f, 0.4f};

class MiningEnergyTest : public ::testing::Test {
 protected:
  // The stone stands off the origin so that local and world positions differ: checks against REST
  // and HOVER use local ones, checks against the hero use world ones.
  void SetUp() override {
    stone = tw->CreateGameObject("Stone");
    stone->GetTransform()->SetPosition(Vector3(2.5f, 0.0f, 3.5f));
    GameObject* pickup = tw->CreateGameObject("Energy", stone->GetTransform());
    pickup->GetTransform()->SetLocalPosition(REST);
    energy = pickup->AddComponent<MiningEnergy>();
    pickup->SetActive(false);  // hidden in the pool with its stone
    hero = tw->CreateGameObject("Hero")->GetTransform();
    tw.driver->RunFrame();  // the clocks now step by 1/60 s
  }

  // At 1/60 s a frame the 0.8 s rise takes 48 frames and the 0.4 s flight home 24; the frame
  // counts in the tests rest on these two numbers.
  void Run(int frames) { tw.driver->RunFrames(frames); }
  [[nodiscard]] bool Shown() const { return energy->GetGameObject()->ActiveSelf(); }
  [[nodiscard]] Vector3 Local() const { return energy->GetTransform()->LocalPosition(); }

  // Declared before the world, so it is built first, destroyed last and spans the world's whole
  // life.
  test::LogCapture log;
  test::GameTestWorld tw;
  GameObject* stone = nullptr;
  MiningEnergy* energy = nullptr;
  Transform* hero = nullptr;
};

TEST_F(MiningEnergyTest, RisesOneUnitThenHoversUntilUnlocked) {
  energy->Init();
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(energy->MoveLock());
  energy->Move(hero);
  // No frame has run since Move, so Move itself must take the first step: 1/48 of a unit, about
  // 0.02, at an even pace.
  EXPECT_GT(Local().y, REST.y);
  EXPECT_LT(Local().y, REST.y + 0.05f) << "the first step of the 0.8 s rise";

  Run(24);
  EXPECT_NEAR(Local().y, REST.y + 0.5f, 0.03f);
  EXPECT_EQ(Local().x, REST.x);
  // 49 frames have now run, one more than the rise needs. The exact comparison requires the rise
  // to end on HOVER itself, not on a sum of small steps.
  Run(25);
  EXPECT_EQ(Local(), HOVER);
  Run(180);  // locked: it keeps hovering
  EXPECT_EQ(Local(), HOVER);
  EXPECT_TRUE(energy->IsFlying());

  // The hero moves after Move was given its transform, so the flight has to read the position
  // live.
  hero->SetPosition(Vector3(-1.0f, 0.0f, 0.5f));
  energy->UnlockMove();
  Run(1);
  // World height is compared with a local constant, which works because the stone stands at height
  // 0.
  EXPECT_GT(energy->GetTransform()->Position().y, HOVER.y) << "the arc bends upward first";
  Run(25);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(energy->IsFlying());
  EXPECT_TRUE(engine::VectorsEqual(energy->GetTransform()->Position(), hero->Position()));
}

TEST_F(MiningEnergyTest, UnlockBeforeMoveFliesAsSoonAsRisen) {
  energy->Init();
  // Init leaves the pickup locked; an unlock given before Move must survive Move, or the pickup
  // would hover here for good.
  energy->UnlockMove();
  energy->Move(hero);
  Run(48);
  EXPECT_TRUE(Shown());
  Run(28);  // the rest of the rise and the 0.4 s home
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(engine::VectorsEqual(energy->GetTransform()->Position(), hero->Position()));
}

TEST_F(MiningEnergyTest, SecondMoveRestartsFromItsPlace) {
  energy->Init();
  energy->Move(hero);
  Run(60);
  ASSERT_EQ(Local(), HOVER);
  energy->Move(hero);
  EXPECT_LT(Local().y, REST.y + 0.05f) << "back at its place, rising again";
  Run(30);
  EXPECT_LT(Local().y, HOVER.y);
  Run(20);
  EXPECT_EQ(Local(), HOVER);
}

struct ReleaseCase {
  const char* name;
  int unlockAfter;  // frames after Move; -1: stays locked
  int releaseAfter;
};

class MiningEnergyReleaseTest : public MiningEnergyTest,
                                public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(MiningEnergyReleaseTest, ReleaseStopsAndPutsItBackHidden) {
  const ReleaseCase& c = GetParam();
  energy->Init();
  energy->Move(hero);
  // Counting starts at 1, so an unlockAfter of -1 matches no frame. The unlock comes before its
  // frame is run.
  for (int frame = 1; frame <= c.releaseAfter; ++frame) {
    if (frame == c.unlockAfter) energy->UnlockMove();
    Run(1);
  }
  ASSERT_TRUE(energy->IsFlying());
  ASSERT_FALSE(engine::VectorsEqual(Local(), REST));
  energy->Release();
  EXPECT_FALSE(energy->IsFlying());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Local(), REST);

  // The next level's Init finds it at its place.
  energy->Init();
  EXPECT_EQ(energy->OriginalLocalPos(), REST);
  Run(60);
  EXPECT_EQ(Local(), REST) << "no flight survives the release";
}

// Of the 48 rising frames 10 are done in the first case, and 70 is well past them in the second.
// In the third, frames 60 to 70 cover at most 11 of the 24 homing frames, so the pickup is still
// in the air.
INSTANTIATE_TEST_SUITE_P(Phases, MiningEnergyReleaseTest,
                         ::testing::Values(ReleaseCase{"WhileRising", -1, 10},
                                           ReleaseCase{"WhileHovering", -1, 70},
                                           ReleaseCase{"WhileHoming", 60, 70}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MiningEnergyTest, MoveWithoutPlayerIsRefused) {
  energy->Init();
  energy->Move(nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "[MiningEnergy - Move] player transform is null"), 1);
  EXPECT_FALSE(energy->IsFlying());
  Run(10);
  EXPECT_EQ(Local(), REST);
}

// The stone lets its hovering pickup go 0.6 s after the hero's move has ended; the pickup then
// homes in 0.4 s and lands exactly on the hero, who is still moving.
TEST_F(MiningEnergyTest, StoneUnlocksSixTenthsAfterMiningDoneAndLandsOnMovingHero) {
  test::MakeGameManager(*tw, Tessellon::Common::GameMode::Mining);
  auto* unit = stone->AddComponent<Tessellon::Common::EnemyUnit>();
  unit->SetEnergy(energy);
  Tessellon::Common::CellInfo info;
  info.Level = 1;
  unit->Init(info, nullptr, nullptr, nullptr);
  ASSERT_TRUE(Shown());
  energy->Move(hero);  // as the shatter does
  Run(60);
  ASSERT_EQ(Local(), HOVER);

  unit->Mining_Done();
  int hiddenAt = -1;
  for (int frame = 1; frame <= 90 && hiddenAt < 0; ++frame) {
    // The hero steps before the frame runs, and the loop ends in the frame that hides the pickup,
    // so the last check compares both at the same moment.
    hero->SetPosition(Vector3(0.1f * static_cast<float>(frame), 0.0f, 0.5f));
    Run(1);
    if (frame <= 35) {
      EXPECT_EQ(Local(), HOVER) << "still waiting at frame " << frame;
    }
    if (!Shown()) hiddenAt = frame;
  }
  EXPECT_GE(hiddenAt, 36 + 24);  // 0.6 s wait + 0.4 s flight
  EXPECT_LE(hiddenAt, 36 + 24 + 2);
  EXPECT_TRUE(engine::VectorsEqual(energy->GetTransform()->Position(), hero->Position()));
}

}  // namespace
