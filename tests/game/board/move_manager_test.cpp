// The mover: turn, run and the mining stops, in the order the board relies on.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/clock.h"
#include "game/board/board_fixture.h"
#include "game/modes/mining/mining_energy.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Quaternion;
using engine::Vector3;
using tc::GameMode;

// Steps the mover one frame at a time through small one-row boards and checks where the hero is,
// how it is turned and which callbacks have run. Most tests sample the hero after each frame, so
// the difference between two neighbouring samples shows what a single step did. The callbacks
// handed to the mover only raise counters, and MoveRecorder copies those into each Frame. The
// mining tests with stones set the board's last swipe first, then fill MoveInfo's enemy and stop
// lists in step, and only then start the move.
struct Frame {
  float time;
  Vector3 pos;
  Quaternion rot;
  int level;
  int moveActions;
  int done;
};

// The callbacks capture this by reference, so it has to stay in scope for as long as frames are
// run.
struct MoveRecorder {
  int moveActions = 0;
  int done = 0;
  std::vector<Frame> frames;

  void Record(const tc::PlayerUnit& player) {
    // The values follow Frame's field order. The counters are stored as copies, so later callbacks
    // leave earlier frames unchanged.
    frames.push_back({engine::Time::UnscaledTime(), player.GetTransform()->Position(),
                      player.GetTransform()->Rotation(), player.Level(), moveActions, done});
  }
};

TEST(MoveManager, PlainMoveTurnsThenRunsThenReports) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P . . . . ."});
  const Vector3 start = scene.player->GetTransform()->Position();
  const Vector3 end = tc::Board::BoardToWorldPos(0, 5);
  const Quaternion facing = engine::LookRotation(end - start);

  MoveRecorder rec;
  scene.mover->MovePlayer(end, [&rec] { ++rec.moveActions; }, [&rec] { ++rec.done; });
  // The mover counts as moving as soon as the call returns, before any frame has run.
  EXPECT_TRUE(scene.mover->IsMoving());
  // The cap of 120 frames turns a move that never reports into a failed assertion below instead of
  // an endless loop.
  for (int i = 0; i < 120 && rec.done == 0; ++i) {
    scene.tw.driver->RunFrame();
    rec.Record(*scene.player);
  }
  // These frames come after the done callback; a per-frame action still firing here would show up
  // as a difference between the last two records.
  scene.tw.driver->RunFrames(5);
  rec.Record(*scene.player);

  ASSERT_EQ(rec.done, 1);
  EXPECT_FALSE(scene.mover->IsMoving());
  bool turned = false;
  for (const Frame& f : rec.frames) {
    // The run starts only once the turn has ended, and the per-frame action starts with it.
    const bool running = f.pos != start;
    if (running) {
      EXPECT_TRUE(engine::QuaternionsEqual(f.rot, facing));
    }
    // Checked in both directions: no action while the hero still stands at the start, and at least
    // one by the time it has moved.
    EXPECT_EQ(running, f.moveActions > 0);
    turned = turned || engine::QuaternionsEqual(f.rot, facing);
  }
  EXPECT_TRUE(turned);
  // Once per frame while running, and never after arrival.
  const Frame& last = rec.frames.back();
  EXPECT_EQ(last.pos, end);
  std::size_t running = 0;
  for (std::size_t i = 1; i < rec.frames.size(); ++i) {
    // The counter only grows, so the difference is the number of actions in that one frame and can
    // be cast to an unsigned type.
    const int calls = rec.frames[i].moveActions - rec.frames[i - 1].moveActions;
    EXPECT_LE(calls, 1) << i;
    running += static_cast<std::size_t>(calls);
  }
  EXPECT_GE(running, 1u);
  EXPECT_EQ(last.moveActions, rec.frames[rec.frames.size() - 2].moveActions);
}

TEST(MoveManager, MiningMoveDrillsEachStoneInPathOrder) {
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"P . e1 . e2 . e4 . ."});
  tc::Board& board = *scene.board;
  // CalculateMiningPos picks the side of the stone from the last swipe, so this must be set before
  // the stops are computed. For the stone in column 2 a right swipe gives column 1.1, which is 0.9
  // of a cell before it.
  tc::BoardTestAccess::SetLastEvent(board, tc::InputEvent::Swipe_Right);

  // Each stone carries an energy pickup: it is unlocked 0.6 s after Mining_Done.
  std::vector<tc::EnemyUnit*> stones = {scene.EnemyAt(0, 2), scene.EnemyAt(0, 4),
                                        scene.EnemyAt(0, 6)};
  std::vector<MiningEnergy*> energies;
  for (tc::EnemyUnit* stone : stones) {
    engine::GameObject* pickup = scene.tw.world->CreateGameObject("Energy", stone->GetTransform());
    MiningEnergy* energy = pickup->AddComponent<MiningEnergy>();
    energy->Init();
    stone->SetEnergy(energy);
    energies.push_back(energy);
    // Both lists grow in the same pass, so index s means the same stone and stop in all the checks
    // below.
    scene.mover->MoveInfo.Enemys.emplace_back(stone);
    scene.mover->MoveInfo.StopPos.push_back(board.CalculateMiningPos(stone));
  }
  const Vector3 end = tc::Board::BoardToWorldPos(0, 8);

  MoveRecorder rec;
  float doneTime = -1.0f;
  // A negative time means the pickup has not been seen unlocked yet; the loop below then stores
  // only the first frame in which it is.
  std::vector<float> unlockTime(3, -1.0f);
  scene.mover->MovePlayer_Mining(end, [&rec] { ++rec.moveActions; }, [&] {
    ++rec.done;
    doneTime = engine::Time::UnscaledTime();
    // All three pickups must still be locked when the move reports, including that of the stone
    // broken first.
    for (const MiningEnergy* energy : energies) EXPECT_TRUE(energy->MoveLock());
  });
  // Runs a fixed number of frames rather than stopping at done, because the unlocking is expected
  // only after that callback.
  for (int i = 0; i < 400; ++i) {
    scene.tw.driver->RunFrame();
    rec.Record(*scene.player);
    for (std::size_t s = 0; s < 3; ++s) {
      if (unlockTime[s] < 0.0f && !energies[s]->MoveLock()) {
        unlockTime[s] = engine::Time::UnscaledTime();
      }
    }
  }
  ASSERT_EQ(rec.done, 1);

  // Four runs: the hero rests at each stop in turn, then ends at the end point.
  std::vector<std::size_t> restAt;
  for (std::size_t s = 0; s < 3; ++s) {
    const Vector3 stop = scene.mover->MoveInfo.StopPos[s];
    // The frame count stands for "not found", which the assertion after the search catches.
    std::size_t first = rec.frames.size();
    for (std::size_t i = 0; i < rec.frames.size(); ++i) {
      if (engine::VectorsEqual(rec.frames[i].pos, stop)) {
        first = i;
        break;
      }
    }
    ASSERT_LT(first, rec.frames.size()) << "never stopped at stop " << s;
    if (!restAt.empty()) {
      // Strictly rising arrival frames prove that the stops are visited in list order.
      EXPECT_GT(first, restAt.back());
    }
    restAt.push_back(first);
    // Drilling takes at least MINING_DELAY_TIME before the stone breaks.
    EXPECT_TRUE(engine::VectorsEqual(rec.frames[first + 1].pos, stop)) << s;
  }
  EXPECT_EQ(rec.frames.back().pos, end);

  // Each stone broke (raising the hero by its level) while the hero stood at its stop.
  const int levels[] = {1, 2, 4};
  // Starting at level 1, the hero reaches the three stops with levels 1, 2 and 4 and ends at 8,
  // since each stone adds its own level only after the hero has arrived.
  int expected = 1;
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(rec.frames[restAt[s]].level, expected) << s;
    expected += levels[s];
    // The last stone has no following stop, so its gain is read from the final recorded frame.
    const std::size_t next = s + 1 < 3 ? restAt[s + 1] : rec.frames.size() - 1;
    EXPECT_EQ(rec.frames[next].level, expected) << s;
  }

  // Mining_Done on every stone only after the done callback.
  ASSERT_GT(doneTime, 0.0f);
  for (std::size_t s = 0; s < 3; ++s) {
    ASSERT_GT(unlockTime[s], 0.0f) << s;
    EXPECT_GE(unlockTime[s], doneTime + tc::EnemyUnit::MINING_ENERGY_MOVE_DELAY - 1e-4f) << s;
  }
}

TEST(MoveManager, DrillKeepsWorkingOnlyThroughABossStonesBreak) {
  test::BoardScene scene(GameMode::Mining);
  // An ordinary stone right in front of the hero, a boss stone far down the row.
  scene.Build({"P e1 . . . . . b2 ."});
  tc::Board& board = *scene.board;
  tc::BoardTestAccess::SetLastEvent(board, tc::InputEvent::Swipe_Right);

  // Triggers without transitions stay set: they show the drill's last requested state.
  auto controller = std::make_shared<engine::AnimatorController>("Drill");
  controller->AddState("Rest", 1.0f, true);
  controller->AddTrigger("Idle");
  controller->AddTrigger("Attack");
  auto* drill = scene.tw.world->CreateGameObject("Drill", scene.player->GetTransform())
                    ->AddComponent<engine::Animator>();
  drill->SetController(controller);
  scene.player->SetDrillAnimator(drill);

  tc::EnemyUnit* stones[] = {scene.EnemyAt(0, 1), scene.EnemyAt(0, 7)};
  for (tc::EnemyUnit* stone : stones) {
    // Stops here if the row did not put a stone where the test expects one, before the pointer is
    // used.
    ASSERT_NE(stone, nullptr);
    scene.mover->MoveInfo.Enemys.emplace_back(stone);
    scene.mover->MoveInfo.StopPos.push_back(board.CalculateMiningPos(stone));
  }

  struct Sample {
    float time;
    Vector3 pos;
    bool working;
    bool resting;
  };
  std::vector<Sample> samples;
  int done = 0;
  // The per-frame action may be null; only the done callback is needed here.
  scene.mover->MovePlayer_Mining(tc::Board::BoardToWorldPos(0, 8), nullptr, [&done] { ++done; });
  for (int i = 0; i < 300 && done == 0; ++i) {
    scene.tw.driver->RunFrame();
    samples.push_back({engine::Time::UnscaledTime(), scene.player->GetTransform()->Position(),
                       drill->IsTriggerSet("Attack"), drill->IsTriggerSet("Idle")});
  }
  ASSERT_EQ(done, 1);

  // Well after the drilling pause (and before a boss's break ends): resting after the
  // ordinary stone, still working on the boss.
  const bool bossAt[] = {false, true};
  // The first check is only meaningful if its sample falls before the drill starts on the boss,
  // hence the long gap between the two stones.
  for (std::size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const Vector3 stop = scene.mover->MoveInfo.StopPos[s];
    std::size_t arrived = 0;
    while (arrived < samples.size() && !engine::VectorsEqual(samples[arrived].pos, stop)) ++arrived;
    ASSERT_LT(arrived, samples.size());
    std::size_t later = arrived;
    while (later < samples.size() &&
           samples[later].time < samples[arrived].time + 2.5f * tc::MoveManager::MINING_DELAY_TIME) {
      ++later;
    }
    // Sampling ends with the done callback, so this also fails if the move finishes before 2.5
    // delays have passed at the stop.
    ASSERT_LT(later, samples.size());
    // The two triggers must be opposites: Idle set and Attack clear after the ordinary stone, the
    // reverse on the boss.
    EXPECT_EQ(samples[later].working, bossAt[s]);
    EXPECT_EQ(samples[later].resting, !bossAt[s]);
  }
}

TEST(MoveManager, MiningMoveWithoutStonesIsAPlainRun) {
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"P . . . ."});
  const Vector3 end = tc::Board::BoardToWorldPos(0, 4);
  MoveRecorder rec;
  scene.mover->MovePlayer_Mining(end, nullptr, [&rec] { ++rec.done; });
  // Running on past the arrival lets a second done report be noticed.
  for (int i = 0; i < 120; ++i) {
    scene.tw.driver->RunFrame();
    rec.Record(*scene.player);
  }
  ASSERT_EQ(rec.done, 1);
  EXPECT_EQ(rec.frames.back().pos, end);
  // No stop on the way: x never stands still between leaving and arriving.
  for (std::size_t i = 1; i < rec.frames.size(); ++i) {
    const float a = rec.frames[i - 1].pos.x;
    const float b = rec.frames[i].pos.x;
    // Leaves out the frames spent turning at the start and those after arrival, where x rightly
    // stays the same.
    if (a > rec.frames.front().pos.x && a < end.x) {
      EXPECT_GT(b, a) << i;
    }
  }
}

TEST(MoveManager, FirstInitRegistersAndReleaseKeepsTheMove) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P . . ."});
  ASSERT_EQ(tc::MoveManager::Instance(), scene.mover);
  auto* other = scene.tw.world->CreateGameObject("OtherMover")->AddComponent<tc::MoveManager>();
  // A second mover's Init must not take over the registered instance.
  other->Init(scene.player);
  EXPECT_EQ(tc::MoveManager::Instance(), scene.mover);

  int done = 0;
  scene.mover->MoveInfo.StopPos.push_back(Vector3{1.0f, 0.0f, 0.0f});
  scene.mover->MovePlayer(tc::Board::BoardToWorldPos(0, 3), nullptr, [&done] { ++done; });
  // Called with the move under way: the stop list is emptied, yet the running move still has to
  // reach its done callback.
  scene.mover->Release();
  EXPECT_TRUE(scene.mover->MoveInfo.StopPos.empty());
  scene.tw.driver->RunSeconds(1.0);
  EXPECT_EQ(done, 1);
}

TEST(MoveManager, MissingHeroStillReportsTheMove) {
  test::BoardScene scene(GameMode::Money);
  // Replaces the hero with null, so the move has nothing to carry but must still report once, or a
  // caller waiting for done would wait forever.
  scene.mover->Init(nullptr);
  int done = 0;
  scene.mover->MovePlayer(Vector3{3.0f, 0.0f, 0.0f}, nullptr, [&done] { ++done; });
  scene.tw.driver->RunFrames(3);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(scene.log.Contains("[MoveManager - MovePlayer] player is null"));
}

}  // namespace
