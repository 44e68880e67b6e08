// Playing a swipe out: hit-sound pitches, arrival, the level's clear and failure, and the
// finales of the money and mining modes.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "game/board/board_fixture.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector2;
using engine::Vector3;
using tc::GameMode;
using tc::GameState;
using tc::InputEvent;

TEST(BoardPlay, HitPitchesRiseAlongThePath) {
  for (const GameMode mode : {GameMode::Money, GameMode::Mining}) {
    SCOPED_TRACE(tc::GameModeName(mode));
    test::BoardScene scene(mode);
    scene.Build({"# e1 e1 e1 e1 P"});
    scene.Swipe(InputEvent::Swipe_Left);
    const float pitches[] = {0.5f, 0.875f, 1.25f, 1.625f};
    for (int i = 0; i < 4; ++i) {
      // Nearest to the hero first.
      EXPECT_FLOAT_EQ(scene.EnemyAt(0, 4 - i)->EffectSoundPitch(), pitches[i]) << i;
    }
  }
}

TEST(BoardPlay, LastEnemyClearsTheLevel) {
  test::BoardScene scene(GameMode::Sabrel);
  scene.Build({"P e1 . #", "e1 . . ."});

  scene.Swipe(InputEvent::Swipe_Right);
  ASSERT_TRUE(scene.RunUntilState(GameState::InGame));
  EXPECT_EQ(scene.board->CurCellIndex(), (Vector2{0, 2}));
  EXPECT_EQ(scene.player->GetTransform()->Position(), (Vector3{2.5f, 0.0f, 0.5f}));
  EXPECT_EQ(scene.board->RemainEnemyCount(), 1);
  EXPECT_FALSE(scene.clearPanel->ActiveSelf());

  // Back over the claimed enemy: nothing is claimed, the level goes on.
  scene.Swipe(InputEvent::Swipe_Left);
  ASSERT_TRUE(scene.RunUntilState(GameState::InGame));
  EXPECT_EQ(scene.board->CurCellIndex(), (Vector2{0, 0}));
  EXPECT_EQ(scene.player->ExpectedLevel(), 2);

  scene.Swipe(InputEvent::Swipe_Up);
  ASSERT_TRUE(scene.RunUntilState(GameState::EndGame));
  EXPECT_TRUE(scene.clearPanel->ActiveSelf());
  EXPECT_FALSE(scene.failPanel->ActiveSelf());
  EXPECT_EQ(scene.board->RemainEnemyCount(), 0);
  EXPECT_EQ(scene.board->SwipesMoved(), 3);
  EXPECT_EQ(scene.player->ExpectedLevel(), 3);
  // Each death shown raised the shown level by the enemy's level; the last one may show in
  // the frame after the clear.
  scene.tw.driver->RunFrames(2);
  EXPECT_EQ(scene.player->Level(), 3);
}

TEST(BoardPlay, BlockedSwipeLosesTheLevel) {
  test::BoardScene scene(GameMode::Money);
  scene.Build({"P e1 b5 . e1"});
  tc::EnemyUnit* first = scene.EnemyAt(0, 1);
  scene.Swipe(InputEvent::Swipe_Right);
  EXPECT_EQ(scene.State(), GameState::Wait);

  ASSERT_TRUE(scene.RunUntilState(GameState::EndGame));
  // Up to the near edge of the boss's cell.
  EXPECT_EQ(scene.player->GetTransform()->Position(), (Vector3{2.0f, 0.0f, 0.5f}));
  EXPECT_TRUE(scene.failPanel->ActiveSelf());
  EXPECT_FALSE(scene.clearPanel->ActiveSelf());
  EXPECT_EQ(scene.board->RemainEnemyCount(), 2);
  // The bag before the boss still died (a money bag hides itself).
  EXPECT_FALSE(first->GetGameObject()->ActiveSelf());
  EXPECT_GT(scene.player->Level(), 1);
  EXPECT_TRUE(scene.EnemyAt(0, 2)->GetGameObject()->ActiveSelf());
}

TEST(BoardPlay, BlockedMiningSwipeDrillsTheBossBeforeFailing) {
  test::BoardScene scene(GameMode::Mining);
  scene.Build({"P e1 b5 ."});
  scene.Swipe(InputEvent::Swipe_Right);

  // The hero drills the stone, then waits out both failure displays (1.5 s) before it dies.
  const double arrivedBy = 0.5;
  scene.tw.driver->RunSeconds(arrivedBy);
  EXPECT_EQ(scene.State(), GameState::Wait);
  EXPECT_NEAR(scene.player->GetTransform()->Position().x, 2.0f - 0.9f + 0.5f, 1e-4f);
  EXPECT_EQ(scene.player->Level(), 2);  // the stone before the boss broke
  EXPECT_FALSE(scene.failPanel->ActiveSelf());

  ASSERT_TRUE(scene.RunUntilState(GameState::EndGame));
  EXPECT_GE(engine::Time::UnscaledTime(), 1.5f);
  EXPECT_TRUE(scene.failPanel->ActiveSelf());
  EXPECT_FALSE(scene.clearPanel->ActiveSelf());
}

TEST(BoardPlay, MiningFinaleRaisesTheWaterAfterTheCameraGlide) {
  test::BoardScene scene(GameMode::Mining);
  scene.floorWater->SetLocalPosition(Vector3{3.0f, 0.25f, 4.0f});
  scene.floorWater->GetGameObject()->SetActive(false);
  scene.Build({"P . e1 ."});
  const Vector3 playPose = scene.camera->GetTransform()->Position();
  const Vector3 normalPose = scene.board->CamPos_Normal();
  ASSERT_NE(playPose, normalPose);

  struct Sample {
    float time;
    bool shown;
    float waterY;
    Vector3 cam;
    GameState state;
  };
  std::vector<Sample> samples;
  scene.Swipe(InputEvent::Swipe_Right);
  for (int frame = 0; frame < 400 && scene.State() != GameState::EndGame; ++frame) {
    scene.tw.driver->RunFrame();
    const engine::Transform* water = scene.floorWater;
    samples.push_back({engine::Time::UnscaledTime(), water->GetGameObject()->ActiveSelf(),
                       water->LocalPosition().y, scene.camera->GetTransform()->Position(),
                       scene.State()});
  }
  ASSERT_EQ(scene.State(), GameState::EndGame);

  std::size_t shown = 0;
  while (shown < samples.size() && !samples[shown].shown) ++shown;
  ASSERT_LT(shown, samples.size());
  std::size_t camStart = shown;
  while (camStart < samples.size() && samples[camStart].cam == playPose) ++camStart;
  std::size_t camEnd = camStart;
  while (camEnd < samples.size() && samples[camEnd].cam != normalPose) ++camEnd;
  ASSERT_LT(camEnd, samples.size());

  // Water at its low mark, keeping its x and z, through the pause and the whole glide.
  for (std::size_t i = shown; i < camEnd; ++i) EXPECT_EQ(samples[i].waterY, -0.5f) << i;
  EXPECT_EQ(scene.floorWater->LocalPosition().x, 3.0f);
  EXPECT_EQ(scene.floorWater->LocalPosition().z, 4.0f);
  EXPECT_GE(samples[camStart].time - samples[shown].time, 0.3f - 1e-4f);
  EXPECT_GE(samples[camEnd].time - samples[camStart].time, 1.0f - 2.0f / 60.0f);

  // The rise starts in the frame the glide routine ends (one frame after its last
  // interpolation step put the camera on the pose) and is linear over 1.5 s.
  std::size_t riseStart = camEnd;
  while (riseStart < samples.size() && samples[riseStart].waterY == -0.5f) ++riseStart;
  ASSERT_LT(riseStart, samples.size());
  EXPECT_LE(riseStart, camEnd + 1);
  for (std::size_t i = camEnd; i < samples.size(); ++i) EXPECT_EQ(samples[i].cam, normalPose);
  std::size_t risen = riseStart;
  while (risen < samples.size() && samples[risen].waterY < 0.7f) {
    const float t = (samples[risen].time - samples[riseStart].time + 1.0f / 60.0f) / 1.5f;
    EXPECT_NEAR(samples[risen].waterY, -0.5f + 1.2f * std::min(t, 1.0f), 1e-3f) << risen;
    EXPECT_NE(samples[risen].state, GameState::EndGame);
    ++risen;
  }
  ASSERT_LT(risen, samples.size());
  EXPECT_NEAR(samples[risen].time - samples[riseStart].time, 1.5f, 1.5f / 60.0f);
  EXPECT_FLOAT_EQ(scene.floorWater->LocalPosition().y, 0.7f);
  EXPECT_TRUE(scene.clearPanel->ActiveSelf());
}

TEST(BoardPlay, MoneyFinaleZoomsOutUnlessAlreadyZoomed) {
  for (const bool zoomedBefore : {false, true}) {
    SCOPED_TRACE(zoomedBefore ? "zoomed out during the level" : "not zoomed");
    test::BoardScene scene(GameMode::Money);
    scene.confetti->SetActive(true);
    scene.Build({"P e1 ."});
    EXPECT_FALSE(scene.confetti->ActiveSelf());
    if (zoomedBefore) {
      scene.director->ZoomOutOneUnit({});
      scene.tw.driver->RunSeconds(1.0);
      ASSERT_TRUE(scene.director->IsZoom());
    }
    const engine::Transform* cam = scene.camera->GetTransform();
    const Vector3 before = cam->Position();

    scene.Swipe(InputEvent::Swipe_Right);
    ASSERT_TRUE(scene.RunUntilState(GameState::EndGame));

    const Vector3 expected = zoomedBefore ? before
                                          : before - cam->Forward() *
                                                tc::DirectingManager::CAM_ZOOM_UNIT;
    EXPECT_NEAR(cam->Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(cam->Position().y, expected.y, 1e-3f);
    EXPECT_NEAR(cam->Position().z, expected.z, 1e-3f);
    EXPECT_TRUE(scene.confetti->ActiveSelf());
    EXPECT_TRUE(scene.clearPanel->ActiveSelf());
  }
}

TEST(BoardPlay, ReleaseStopsAPlayUnderWay) {
  test::BoardScene scene(GameMode::Sabrel);
  scene.Build({"P . . . . . . . e1 ."});
  scene.Swipe(InputEvent::Swipe_Right);
  scene.tw.driver->RunFrames(2);
  scene.board->Release();
  scene.tw.driver->RunSeconds(2.0);
  EXPECT_EQ(scene.State(), GameState::Wait);
  EXPECT_FALSE(scene.clearPanel->ActiveSelf());
}

}  // namespace
