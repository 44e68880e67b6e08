// Camera directing: board fitting, the point search, zoom and glide moves, shakes.
#include "game/presentation/directing_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/delegate.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/transform.h"

namespace {

using engine::Vector3;
using Tessellon::Common::CornorInfo;
using Tessellon::Common::DirectingManager;
using Tessellon::Common::ShakingOption;

// A 1/64 s step keeps the timers exact in binary.
constexpr double STEP = 1.0 / 64.0;

// A camera at the origin looking along +z with a 90° square view: at distance d in front
// it sees x and y in [-d, d].
class DirectingFixture : public ::testing::Test {
 protected:
  DirectingFixture() {
    camera = tw->CreateGameObject("Camera")->AddComponent<engine::Camera>();
    camera->SetAspect(1.0f);
    camera->SetFieldOfView(90.0f);
    director = tw->CreateGameObject("Director")->AddComponent<DirectingManager>();
    director->SetCamera(camera);
    director->Init(Vector3(0.0f), Vector3(0.0f));
  }

  [[nodiscard]] Vector3 CamPos() const { return camera->GetTransform()->Position(); }

  // A point whose viewport x is exactly 1 at depth 10 (the right edge of the view).
  [[nodiscard]] Vector3 OnRightEdge() const {
    Vector3 p = camera->ViewportToWorldPoint(Vector3(1.0f, 0.5f, 10.0f));
    for (int i = 0; i < 256; ++i) {
      const float x = camera->WorldToViewportPoint(p).x;
      if (x == 1.0f) break;
      p.x = std::nextafter(p.x, x < 1.0f ? std::numeric_limits<float>::infinity()
                                         : -std::numeric_limits<float>::infinity());
    }
    return p;
  }

  test::TestWorld tw{STEP};
  engine::Camera* camera = nullptr;
  DirectingManager* director = nullptr;
};

// Corners at depth 10 of the default pose, all in view unless a case moves one out.
CornorInfo InViewCorners() {
  return CornorInfo{Vector3(-5.0f, -5.0f, 10.0f), Vector3(-5.0f, 5.0f, 10.0f),
                    Vector3(5.0f, -5.0f, 10.0f), Vector3(5.0f, 5.0f, 10.0f)};
}

struct FitCase {
  const char* name;
  CornorInfo corners;
  float expectedBack;  // how far the fitted camera stands behind the start pose
};

TEST_F(DirectingFixture, FittingBacksOffOneStepPastTheFirstInViewPose) {
  CornorInfo rightTopOut = InViewCorners();
  rightTopOut.RightTop.x = 15.0f;  // in view from 6 back on (depth 16)
  CornorInfo leftBottomBelow = InViewCorners();
  leftBottomBelow.LeftBottom.y = -15.0f;
  CornorInfo leftTopFarRight = InViewCorners();
  leftTopFarRight.LeftTop.x = 15.0f;  // beyond the right edge, which LeftTop does not test
  CornorInfo twoOut = InViewCorners();
  twoOut.LeftTop.x = -25.0f;  // in view from 16 back on; RightTop then follows from there
  twoOut.RightTop.x = 15.0f;

  const FitCase cases[] = {
      {"all in view", InViewCorners(), 0.0f},
      {"right top out", rightTopOut, 8.0f},
      {"left bottom out", leftBottomBelow, 8.0f},
      {"left top past an edge it does not test", leftTopFarRight, 0.0f},
      {"two corners out, fitted in turn", twoOut, 18.0f},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    director->Init(Vector3(0.0f), Vector3(0.0f));
    director->Init_Resolution(c.corners);
    test::ExpectNear(CamPos(), Vector3(0.0f, 0.0f, -c.expectedBack));
    EXPECT_TRUE(engine::QuaternionsEqual(camera->GetTransform()->Rotation(),
                                         engine::QuaternionIdentity()));
  }
}

TEST_F(DirectingFixture, FittingCountsACornerOnTheViewEdgeAsInView) {
  CornorInfo corners = InViewCorners();
  corners.RightTop = OnRightEdge();
  ASSERT_EQ(camera->WorldToViewportPoint(corners.RightTop).x, 1.0f);
  director->Init_Resolution(corners);
  EXPECT_TRUE(engine::VectorsEqual(CamPos(), Vector3(0.0f)));
}

TEST_F(DirectingFixture, ThreeArgumentFittingLeavesTheCameraUntouched) {
  // A tilted pose over a board on the floor, as in the game.
  const Vector3 startPos(3.0f, 9.0f, -6.0f);
  const Vector3 startRot(50.0f, 0.0f, 0.0f);
  const CornorInfo board{Vector3(0.5f, 0.0f, 0.5f), Vector3(0.5f, 0.0f, 11.5f),
                         Vector3(5.5f, 0.0f, 0.5f), Vector3(5.5f, 0.0f, 11.5f)};
  camera->SetAspect(0.5f);
  camera->SetFieldOfView(40.0f);  // too narrow for the far corners at the start pose
  const Vector3 camPos(-4.0f, 2.0f, 1.0f);
  const engine::Quaternion camRot = engine::Euler(10.0f, 20.0f, 0.0f);
  camera->GetTransform()->SetPositionAndRotation(camPos, camRot);

  const auto [fittedPos, fittedRot] = director->Init_Resolution(board, startPos, startRot);

  EXPECT_EQ(CamPos(), camPos);
  EXPECT_EQ(camera->GetTransform()->Rotation(), camRot);
  // Only moved straight back along the view direction, by whole steps, rotation kept.
  const engine::Quaternion rot = engine::Euler(startRot);
  EXPECT_TRUE(engine::QuaternionsEqual(engine::Euler(fittedRot), rot));
  const Vector3 back = startPos - fittedPos;
  const float distance = engine::Dot(back, engine::Rotate(rot, engine::VECTOR3_FORWARD));
  EXPECT_GT(distance, 0.0f);
  EXPECT_NEAR(distance / 2.0f, std::round(distance / 2.0f), 1e-3f);
  test::ExpectNear(back, engine::Rotate(rot, engine::VECTOR3_FORWARD) * distance, 1e-3f);

  // The one-argument form from the same pose lands on that result.
  camera->GetTransform()->SetPositionAndRotation(startPos, rot);
  director->Init_Resolution(board);
  test::ExpectNear(CamPos(), fittedPos, 1e-3f);
}

TEST_F(DirectingFixture, SearchForAPointAlreadyInsideMovesNothing) {
  director->PutPosInCamera(Vector3(3.0f, -2.0f, 10.0f));
  tw.driver->RunSeconds(1.0);
  EXPECT_EQ(CamPos(), Vector3(0.0f));
  EXPECT_FALSE(director->IsZoom());
  EXPECT_FALSE(director->IsSearching());
}

TEST_F(DirectingFixture, SearchCountsAPointOnTheViewEdgeAsOutside) {
  const Vector3 edge = OnRightEdge();
  ASSERT_EQ(camera->WorldToViewportPoint(edge).x, 1.0f);
  director->PutPosInCamera(edge);
  tw.driver->RunSeconds(1.0);
  test::ExpectNear(CamPos(), Vector3(0.0f, 0.0f, -10.0f));
  EXPECT_TRUE(director->IsZoom());
}

TEST_F(DirectingFixture, SearchTrialsAreNeverDrawnAndTheCameraGlidesToTheResult) {
  std::vector<float> drawnZ;
  drawnZ.reserve(256);
  tw->render.Add(engine::Delegate<void()>::FromCallable(
      [this, &drawnZ] { drawnZ.push_back(CamPos().z); }));

  director->PutPosInCamera(Vector3(35.0f, 0.0f, 10.0f));  // inside only from 25 back on
  EXPECT_EQ(CamPos(), Vector3(0.0f));  // the first trial is already undone
  tw.driver->RunSeconds(1.5);

  test::ExpectNear(CamPos(), Vector3(0.0f, 0.0f, -30.0f));
  ASSERT_FALSE(drawnZ.empty());
  EXPECT_EQ(drawnZ.front(), 0.0f);
  bool sawGlide = false;
  for (std::size_t i = 1; i < drawnZ.size(); ++i) {
    EXPECT_LE(drawnZ[i], drawnZ[i - 1]) << "frame " << i;
    sawGlide = sawGlide || (drawnZ[i] < -0.5f && drawnZ[i] > -29.5f);
  }
  EXPECT_TRUE(sawGlide);
}

TEST_F(DirectingFixture, IsZoomTurnsOnWithTheFirstMoveAndOffAtInit) {
  EXPECT_FALSE(director->IsZoom());
  // The coin stack's label leaves the view: the camera is pulled back during the level...
  director->PutPosInCamera(Vector3(15.0f, 0.0f, 10.0f));
  tw.driver->RunSeconds(1.0);
  EXPECT_TRUE(director->IsZoom());
  const Vector3 pulledBack = CamPos();
  // ...which is what the money level end reads to skip its own zoom-out.
  tw.driver->RunSeconds(1.0);
  EXPECT_TRUE(director->IsZoom());
  EXPECT_EQ(CamPos(), pulledBack);

  director->Init(Vector3(0.0f), Vector3(0.0f));
  EXPECT_FALSE(director->IsZoom());
  director->ZoomOutOneUnit(nullptr);
  EXPECT_TRUE(director->IsZoom());  // set by the move's first step, before any frame
}

TEST_F(DirectingFixture, ZoomOutMovesBackTenUnitsAlongAClampedCurveAndCallsBackOnce) {
  // Overshoots to 2 on the way: the clamp keeps the camera from passing the target.
  director->SetZoomOutCurve(engine::AnimationCurve(
      std::vector<engine::Keyframe>{{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 0.0f, 0.0f},
                                    {1.0f, 1.0f, 0.0f, 0.0f}}));
  camera->GetTransform()->SetRotation(engine::Euler(90.0f, 0.0f, 0.0f));  // looking down
  camera->GetTransform()->SetPosition(Vector3(1.0f, 20.0f, 2.0f));
  int calls = 0;
  director->ZoomOutOneUnit([&calls] { ++calls; });

  float highest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    tw.driver->RunFrame();
    highest = std::max(highest, CamPos().y);
    // The callback comes in the first frame that finds 0.6 s elapsed.
    const double elapsed = static_cast<double>(frame + 1) * STEP;
    EXPECT_EQ(calls, elapsed > 0.6 + STEP ? 1 : 0) << "frame " << frame;
  }
  test::ExpectNear(CamPos(), Vector3(1.0f, 30.0f, 2.0f));
  EXPECT_LE(highest, 30.0f);
  EXPECT_FALSE(director->IsMoving());
}

TEST_F(DirectingFixture, ZoomReadsItsCurveOnlyOverTheUnitSpan) {
  // A curve that repeats after 1: read past its end it would drop back towards 0.
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  curve.SetPostWrapMode(engine::WrapMode::Loop);
  director->SetZoomOutCurve(curve);
  director->ZoomOutOneUnit(nullptr);
  float previousZ = CamPos().z;
  for (int frame = 0; frame < 45; ++frame) {
    tw.driver->RunFrame();
    EXPECT_LE(CamPos().z, previousZ) << "frame " << frame;
    previousZ = CamPos().z;
  }
  EXPECT_EQ(CamPos(), Vector3(0.0f, 0.0f, -10.0f));
}

class Host : public engine::Behaviour {};

engine::Routine AwaitGlide(DirectingManager* director, Vector3 pos, Vector3 rot, int* done) {
  co_await director->MoveCamera(pos, rot);
  ++*done;
}

TEST_F(DirectingFixture, MoveCameraGlidesForOneSecondAndResumesTheCaller) {
  tw.driver->RunFrame();  // from here on every step adds 1/64 s
  auto* caller = tw->CreateGameObject("Board")->AddComponent<Host>();
  const Vector3 pos(4.0f, 8.0f, -12.0f);
  const Vector3 rot(30.0f, 90.0f, 0.0f);
  int done = 0;
  caller->StartCoroutine(AwaitGlide(director, pos, rot, &done));

  tw.driver->RunFrames(31);  // timer = 32 / 64
  test::ExpectNear(CamPos(), pos * 0.5f);
  EXPECT_TRUE(engine::QuaternionsEqual(
      camera->GetTransform()->Rotation(),
      engine::Slerp(engine::QuaternionIdentity(), engine::Euler(rot), 0.5f)));
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(director->IsZoom());  // a glide occupies no slot and is no zoom

  tw.driver->RunFrames(32);  // timer = 1: the end state comes with the next resumption
  EXPECT_EQ(done, 0);
  tw.driver->RunFrame();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(CamPos(), pos);
  EXPECT_TRUE(engine::QuaternionsEqual(camera->GetTransform()->Rotation(), engine::Euler(rot)));
}

struct ShakeCase {
  ShakingOption option;
  float halfPower;
};

TEST_F(DirectingFixture, ShakeStaysWithinItsPowerAndEndsOnThePivot) {
  const Vector3 pivot(2.0f, 3.0f, 4.0f);
  for (const ShakeCase c :
       {ShakeCase{ShakingOption::Min, 0.05f}, ShakeCase{ShakingOption::Max, 0.15f}}) {
    SCOPED_TRACE(static_cast<int>(c.option));
    camera->GetTransform()->SetPosition(pivot);
    director->ShakeCamera(c.option);
    bool moved = false;
    for (int frame = 0; frame < 9; ++frame) {  // 0.15 s is 9.6 frames
      tw.driver->RunFrame();
      const Vector3 offset = CamPos() - pivot;
      EXPECT_LE(std::abs(offset.x), c.halfPower + 1e-5f);
      EXPECT_LE(std::abs(offset.y), c.halfPower + 1e-5f);
      EXPECT_EQ(offset.z, 0.0f);
      moved = moved || offset.x != 0.0f || offset.y != 0.0f;
    }
    EXPECT_TRUE(moved);
    tw.driver->RunFrames(2);
    EXPECT_FALSE(director->IsShaking());
    EXPECT_EQ(CamPos(), pivot);
  }
}

// Reduced motion: each shake lasts its full time and takes the same random draws (so nothing
// that waits on it, and no later random number, changes); only the camera moves less: a light
// shake not at all, a strong one for its first tuning.shakeTime seconds at tuning.shakeScale.
struct ReducedShakeCase {
  ShakingOption option;
  bool tuned;       // the director has the reduced-motion tuning
  bool chosen;      // the player's choice is on
  float movingTime; // seconds during which the camera may leave the pivot
  float halfPower;  // largest offset either way
};

TEST_F(DirectingFixture, ReducedMotionShakesLessForAsLongWithTheSameDraws) {
  const Tessellon::Common::ReducedMotionTuning tuning{.shakeTime = 0.05f, .shakeScale = 0.5f};
  const Vector3 pivot(2.0f, 3.0f, 4.0f);
  // A shake's first step runs inside ShakeCamera with the last frame's time step: one frame
  // first, so that every shake below starts alike.
  tw.driver->RunFrame();
  // Runs one shake to its end: the frames it lasted, the generator's state after it, and
  // whether the camera left the pivot after `movingTime` or beyond `halfPower`.
  struct Outcome {
    int frames = 0;
    engine::RandomGenerator::State state{};
    bool moved = false;
    bool strayed = false;
  };
  auto shake = [&](ShakingOption option, float movingTime, float halfPower) {
    Outcome outcome;
    camera->GetTransform()->SetPosition(pivot);
    director->ShakeCamera(option);
    while (director->IsShaking() && outcome.frames < 40) {
      tw.driver->RunFrame();
      ++outcome.frames;
      const Vector3 offset = CamPos() - pivot;
      const bool off = offset != Vector3(0.0f);
      outcome.moved = outcome.moved || off;
      const bool late = static_cast<float>(outcome.frames * STEP) > movingTime + 1e-6f &&
                        director->IsShaking();
      outcome.strayed = outcome.strayed || (late && off) ||
                        std::abs(offset.x) > halfPower + 1e-5f ||
                        std::abs(offset.y) > halfPower + 1e-5f;
    }
    EXPECT_EQ(CamPos(), pivot);
    outcome.state = engine::Random::Generator().GetState();
    return outcome;
  };
  for (const ReducedShakeCase c : {
           ReducedShakeCase{ShakingOption::Min, true, true, 0.0f, 0.0f},
           ReducedShakeCase{ShakingOption::Max, true, true, 0.05f, 0.075f},
           ReducedShakeCase{ShakingOption::Max, true, false, 1.0f, 0.15f},
           ReducedShakeCase{ShakingOption::Min, false, true, 1.0f, 0.05f},
       }) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.option) << " tuned " << c.tuned
                                    << " chosen " << c.chosen);
    const engine::RandomGenerator::State before = engine::Random::Generator().GetState();
    Tessellon::Common::ReducedMotion::SetOn(false);
    director->SetReducedMotion(std::nullopt);
    const Outcome full = shake(c.option, 1.0f, 1.0f);

    engine::Random::Generator().SetState(before);
    Tessellon::Common::ReducedMotion::SetOn(c.chosen);
    director->SetReducedMotion(c.tuned ? std::optional(tuning) : std::nullopt);
    const Outcome reduced = shake(c.option, c.movingTime, c.halfPower);
    EXPECT_EQ(reduced.frames, full.frames);
    EXPECT_EQ(reduced.state, full.state);
    EXPECT_FALSE(reduced.strayed);
    EXPECT_EQ(reduced.moved, c.halfPower > 0.0f);
  }
}

TEST_F(DirectingFixture, RepeatedShakesKeepTheFirstPivot) {
  const Vector3 pivot(1.0f, 1.0f, 1.0f);
  camera->GetTransform()->SetPosition(pivot);
  for (int i = 0; i < 20; ++i) {
    director->ShakeCamera(ShakingOption::Max);
    EXPECT_EQ(director->OriginCamPos(), pivot);
    tw.driver->RunFrame();
  }
  tw.driver->RunSeconds(0.5);
  EXPECT_EQ(CamPos(), pivot);
}

TEST_F(DirectingFixture, TripleStopsAShakeOnItsPivotAndOtherwiseDoesNothing) {
  const Vector3 pivot(0.0f, 5.0f, 0.0f);
  camera->GetTransform()->SetPosition(pivot);
  director->ShakeCamera(ShakingOption::Triple);
  EXPECT_FALSE(director->IsShaking());
  tw.driver->RunFrames(3);
  EXPECT_EQ(CamPos(), pivot);

  director->ShakeCamera(ShakingOption::Max);
  tw.driver->RunFrames(3);
  director->ShakeCamera(ShakingOption::Triple);
  EXPECT_EQ(CamPos(), pivot);
  EXPECT_FALSE(director->IsShaking());
  tw.driver->RunFrames(10);
  EXPECT_EQ(CamPos(), pivot);
}

TEST_F(DirectingFixture, ShakeDuringAZoomWaitsAndTakesTheZoomTargetAsPivot) {
  director->ZoomOutOneUnit(nullptr);
  director->ShakeCamera(ShakingOption::Max);
  tw.driver->RunFrames(10);
  EXPECT_EQ(CamPos().x, 0.0f);  // no shake offset while the camera moves
  EXPECT_EQ(CamPos().y, 0.0f);
  tw.driver->RunSeconds(1.0);
  EXPECT_EQ(director->OriginCamPos(), Vector3(0.0f, 0.0f, -10.0f));
  EXPECT_EQ(CamPos(), Vector3(0.0f, 0.0f, -10.0f));
}

TEST_F(DirectingFixture, AZoomMeetingARunningShakeLandsTenUnitsBehindThePivot) {
  const Vector3 pivot(1.0f, 2.0f, 3.0f);
  camera->GetTransform()->SetPosition(pivot);
  director->ShakeCamera(ShakingOption::Max);
  tw.driver->RunFrames(2);
  ASSERT_TRUE(director->IsShaking());
  ASSERT_NE(CamPos(), pivot) << "the shake holds the camera off its pivot";

  // The zoom starts from a shaken pose and waits for the shake; a second shake comes while it
  // waits, puts the camera back on the pivot and waits for the zoom in turn.
  int calls = 0;
  director->ZoomOutOneUnit([&calls] { ++calls; });
  tw.driver->RunFrame();
  ASSERT_TRUE(director->IsMoving());
  director->ShakeCamera(ShakingOption::Max);
  tw.driver->RunSeconds(2.0);

  const Vector3 target = pivot - camera->GetTransform()->Forward() * DirectingManager::CAM_ZOOM_UNIT;
  EXPECT_EQ(CamPos(), target);
  EXPECT_EQ(director->OriginCamPos(), target);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(director->IsMoving());
  EXPECT_FALSE(director->IsShaking());
}

TEST_F(DirectingFixture, ReleaseStopsEveryRoutineWhereItStands) {
  int calls = 0;
  director->ZoomOutOneUnit([&calls] { ++calls; });
  director->PutPosInCamera(Vector3(100.0f, 0.0f, 10.0f));
  tw.driver->RunFrames(10);
  director->Release();
  const Vector3 stopped = CamPos();
  tw.driver->RunSeconds(2.0);
  EXPECT_EQ(CamPos(), stopped);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(director->IsMoving());
  EXPECT_FALSE(director->IsSearching());
}

TEST(DirectingManager, FirstInitRegistersTheInstanceAndAMissingCameraIsReported) {
  test::LogCapture log;
  test::TestWorld tw;
  auto* first = tw->CreateGameObject("A")->AddComponent<DirectingManager>();
  auto* second = tw->CreateGameObject("B")->AddComponent<DirectingManager>();
  first->Init(Vector3(0.0f), Vector3(0.0f));  // no camera: logged, no crash
  second->Init(Vector3(0.0f), Vector3(0.0f));
  EXPECT_EQ(DirectingManager::Instance(), first);
  int calls = 0;
  first->ZoomOutOneUnit([&calls] { ++calls; });
  EXPECT_EQ(calls, 1);  // the level end must not wait forever
  first->ShakeCamera(ShakingOption::Max);
  first->PutPosInCamera(Vector3(0.0f));
  EXPECT_FALSE(first->IsShaking());
  EXPECT_FALSE(first->IsSearching());
  EXPECT_GE(log.Count(engine::LogType::Error, "[DirectingManager - Init] Main camera is null"), 1);
}

}  // namespace
