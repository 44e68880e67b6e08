// Particle bursts: one play on becoming active, flight under gravity, expiry, clearing when
// hidden, emission shapes and the colour set.
#include "engine/render/particle_burst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/test_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "recording_device.h"

namespace {

using engine::Vector3;

struct BurstTest : ::testing::Test {
  void SetUp() override {
    object = w->CreateGameObject("hit");
    object->GetTransform()->SetPosition({1, 2, 3});
    burst = object->AddComponent<engine::ParticleBurst>();
    burst->SetSeed(7);
  }
  test::TestWorld w{1.0 / 50.0};
  engine::GameObject* object = nullptr;
  engine::ParticleBurst* burst = nullptr;
};

TEST_F(BurstTest, PlaysOnceWhenShownWithTheSettingsOfThatFrame) {
  burst->SetCount(12);  // set after the burst was enabled, before its first update
  burst->SetLifetime(0.5f);
  EXPECT_TRUE(burst->IsPlaying());
  EXPECT_EQ(burst->AliveCount(), 0);
  w.driver->RunFrame();
  ASSERT_EQ(burst->AliveCount(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(engine::VectorsEqual(burst->ParticlePosition(i), {1, 2, 3}));
  }
  w.driver->RunFrames(10);
  EXPECT_EQ(burst->AliveCount(), 12);
  w.driver->RunFrames(20);  // past the lifetime
  EXPECT_EQ(burst->AliveCount(), 0);
  EXPECT_FALSE(burst->IsPlaying());
  w.driver->RunFrames(5);  // played once only
  EXPECT_FALSE(burst->IsPlaying());

  // Showing the object again plays again; hiding stops and clears at once.
  object->SetActive(false);
  object->SetActive(true);
  w.driver->RunFrame();
  EXPECT_EQ(burst->AliveCount(), 12);
  object->SetActive(false);
  EXPECT_EQ(burst->AliveCount(), 0);
  EXPECT_FALSE(burst->IsPlaying());

  // Play restarts a running burst; Stop ends it; neither works while hidden.
  burst->Play();
  EXPECT_EQ(burst->AliveCount(), 0);
  object->SetActive(true);
  burst->SetPlayOnEnable(false);
  w.driver->RunFrame();
  burst->Play();
  EXPECT_EQ(burst->AliveCount(), 12);
  burst->Stop();
  EXPECT_EQ(burst->AliveCount(), 0);
}

TEST_F(BurstTest, ParticlesFallUnderGravityAndFlyWithinTheCone) {
  burst->SetCount(200);
  burst->SetLifetime(10.0f);
  burst->SetSpeed(0.0f, 0.0f);
  burst->SetGravityModifier(1.0f);
  w.driver->RunFrame();
  w.driver->RunFrames(50);  // one second of fall
  // Stepped gravity lands close to ½·g·t² below the start.
  EXPECT_NEAR(burst->ParticlePosition(0).y, 2.0f - 0.5f * 9.81f, 0.15f);

  burst->SetGravityModifier(0.0f);
  burst->SetSpeed(1.0f, 2.0f);
  burst->SetConeAngle(30.0f);
  object->GetTransform()->SetRotation(engine::Euler(0, 0, -90));  // local up is world +x
  burst->Play();
  w.driver->RunFrame();
  for (int i = 0; i < burst->AliveCount(); ++i) {
    const Vector3 flight = burst->ParticlePosition(i) - Vector3(1, 2, 3);
    EXPECT_LE(engine::Angle(flight, {1, 0, 0}), 30.0f + 1e-3f);
    EXPECT_GE(engine::Magnitude(flight), 1.0f / 50.0f - 1e-5f);
    EXPECT_LE(engine::Magnitude(flight), 2.0f / 50.0f + 1e-5f);
  }

  // A sphere sends them every way.
  burst->SetShape(engine::ParticleShape::Sphere);
  burst->Play();
  w.driver->RunFrame();
  int backwards = 0;
  for (int i = 0; i < burst->AliveCount(); ++i) {
    if (burst->ParticlePosition(i).x < 1.0f) ++backwards;
  }
  EXPECT_GT(backwards, 50);
}

TEST_F(BurstTest, DrawsOneCameraFacingSquarePerParticleInTheSetColours) {
  test::RecordingDevice device;
  engine::RenderSystem::Of(*w).SetDevice(&device);
  engine::GameObject* eye = w->CreateGameObject("eye");
  eye->GetTransform()->SetPosition({1, 2, -10});
  eye->AddComponent<engine::Camera>();
  const std::vector<engine::Color> confetti{engine::Color::RED, engine::Color::GREEN,
                                            engine::Color::BLUE};
  burst->SetRandomColors(confetti);
  burst->SetFadeOut(false);
  burst->SetCount(30);
  burst->SetSize(0.5f);
  burst->SetGravityModifier(0.0f);
  w.driver->RunFrame();
  ASSERT_EQ(device.draws.size(), 1u);
  const auto& squares = device.draws.front();
  ASSERT_EQ(squares.vertices.size(), 120u);
  bool seen[3] = {false, false, false};
  for (std::size_t q = 0; q < 30; ++q) {
    const Vector3* corner = &squares.vertices[q * 4];
    // Square, 0.5 on a side, in a plane facing the camera (constant z here).
    EXPECT_NEAR(engine::Distance(corner[0], corner[1]), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::Distance(corner[1], corner[2]), 0.5f, 1e-4f);
    EXPECT_NEAR(corner[0].z, corner[2].z, 1e-5f);
    const engine::Color32 c = squares.colors[q * 4];
    const auto it = std::find_if(confetti.begin(), confetti.end(),
                                 [c](engine::Color k) { return engine::ToColor32(k) == c; });
    ASSERT_NE(it, confetti.end());
    seen[it - confetti.begin()] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

}  // namespace
