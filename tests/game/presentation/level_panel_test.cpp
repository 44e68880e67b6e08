// The level label: count-up frames and bounces, the mining progress display, show and hide.
#include "game/presentation/level_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/game_test_support.h"

namespace {

using Tessellon::Common::GameMode;
using Tessellon::Common::LevelPanel;

// Consumes every "Boing" in the frame after it was fired, so IsTriggerSet after a frame tells
// whether that frame fired one.
std::shared_ptr<const engine::AnimatorController> BoingController() {
  auto controller = std::make_shared<engine::AnimatorController>("Panel");
  controller->AddState("Idle", 1.0f, true);
  controller->AddState("Boing", 0.2f, false);
  engine::AnimatorController::TriggerTransition boing;
  boing.trigger = "Boing";
  boing.to = "Boing";
  // Bounces can come faster than the 0.2 s state ends: a count from 3 to 8 changes its number
  // about every 5 frames, or 0.083 s. Without the self transition a trigger fired during a bounce
  // would stay pending and be counted again in later frames.
  boing.canTransitionToSelf = true;
  controller->AddTransition(boing);
  return controller;
}

// Builds a complete panel by hand: label, plate and mask sit under a canvas, and the canvas sits
// under the root that carries the panel and its animator. Tests drive the panel through its public
// calls, then run frames and read the label, the mask and the pending "Boing" trigger.
class LevelPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject* root = world->CreateGameObject("Panel");
    panel = root->AddComponent<LevelPanel>();
    engine::GameObject* canvas = world->CreateGameObject("Canvas", root->GetTransform());
    label = world->CreateGameObject("Level", canvas->GetTransform())->AddComponent<engine::Label>();
    plate = world->CreateGameObject("Plate", canvas->GetTransform())->AddComponent<engine::Image>();
    mask = world->CreateGameObject("Mask", canvas->GetTransform())->AddComponent<engine::Image>();
    animator = root->AddComponent<engine::Animator>();
    animator->SetController(BoingController());
    panel->SetTMP_Level(label);
    panel->SetIMG_Panel(plate);
    panel->SetTF_Canvas(canvas->GetTransform());
    panel->SetIMG_Mask(mask);
    panel->SetAnimator(animator);
    canvasTransform = canvas->GetTransform();
    world.driver->RunFrame();  // the clocks now step by 1/60 s
  }

  struct Change {
    int frame;
    std::string text;
  };

  // Runs `frames` frames and records each text change with the frame it showed in.
  std::vector<Change> RecordTexts(int frames, int* bounces = nullptr) {
    std::vector<Change> changes;
    std::string last = label->Text();
    for (int frame = 1; frame <= frames; ++frame) {
      world.driver->RunFrame();
      if (label->Text() != last) {
        last = label->Text();
        changes.push_back({frame, last});
      }
      // Read after each frame: a trigger still pending here was fired during this frame, because
      // an older one has been consumed by now.
      if (bounces != nullptr && animator->IsTriggerSet("Boing")) ++*bounces;
    }
    return changes;
  }

  test::LogCapture log;
  test::TestWorld world;
  LevelPanel* panel = nullptr;
  engine::Label* label = nullptr;
  engine::Image* plate = nullptr;
  engine::Image* mask = nullptr;
  engine::Animator* animator = nullptr;
  engine::Transform* canvasTransform = nullptr;
};

// A step of one skips the count-up, so text and bounce are checked before any frame runs. The 30
// frames after it last 0.5 s, longer than a count-up of 0.4 s, and would reveal a routine left
// running. Their bounce count is 0 since the trigger from the call is used up in the first of
// them.
TEST_F(LevelPanelTest, StepOfOneShowsAtOnceWithOneBounce) {
  panel->RefreshLevelText("n=3");
  panel->LevelUpLerp("n={0}", 3, 4);
  EXPECT_EQ(label->Text(), "n=4");
  EXPECT_TRUE(animator->IsTriggerSet("Boing"));
  EXPECT_FALSE(panel->IsCountingUp());
  int bounces = 0;
  EXPECT_TRUE(RecordTexts(30, &bounces).empty());
  EXPECT_EQ(bounces, 0);
}

TEST_F(LevelPanelTest, CountUpShowsEachNumberOnceAndEndsOnDestAfterLevelUpTime) {
  panel->RefreshLevelText("n=3");
  panel->LevelUpLerp("n={0}", 3, 8);
  EXPECT_EQ(label->Text(), "n=3") << "the text keeps the old number until the first change";
  int bounces = 0;
  const std::vector<Change> changes = RecordTexts(40, &bounces);
  ASSERT_EQ(changes.size(), 5u);
  // The routine's first step ran in the call (1/60 s); n = trunc(3 + 5 * t / 0.4).
  const int expectedFrames[] = {4, 9, 14, 19};
  // After frame f the timer stands at (f + 1) / 60 s. The number 4 needs t = 0.08 s, which is 4.8
  // steps, so it shows at the fifth step, in frame 4; 5 needs 9.6 steps and shows in frame 9. The
  // last number falls right on the end time, where rounding may shift it by a frame, so it is
  // checked with a tolerance instead.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[i].text, "n=" + std::to_string(4 + i));
    EXPECT_EQ(changes[i].frame, expectedFrames[i]) << changes[i].text;
  }
  EXPECT_EQ(changes[4].text, "n=8");
  const float endTime = static_cast<float>(changes[4].frame + 1) / 60.0f;
  EXPECT_NEAR(endTime, LevelPanel::LEVEL_UP_TIME, 1.5f / 60.0f);
  EXPECT_EQ(bounces, 5) << "a bounce at every new number";
  EXPECT_FALSE(panel->IsCountingUp());
}

TEST_F(LevelPanelTest, NewLevelChangeStopsRunningCountUp) {
  panel->LevelUpLerp("n={0}", 3, 8);
  // Stops in the middle of the count, with 6, 7 and 8 still to come; those are the texts a
  // surviving routine would write over "n=9".
  ASSERT_TRUE(world.driver->RunUntil([&] { return label->Text() == "n=5"; }, 40));
  panel->LevelUpLerp("n={0}", 8, 9);
  EXPECT_EQ(label->Text(), "n=9");
  EXPECT_FALSE(panel->IsCountingUp());
  EXPECT_TRUE(RecordTexts(40).empty()) << "the stopped count-up must not write again";
}

TEST_F(LevelPanelTest, CountUpToSameNumberSetsItAtTheEnd) {
  panel->RefreshLevelText("old");
  // A difference of zero is not a step of one, so it takes the timed path: "old" stays until the
  // end, and no bounce comes because no new number is reached on the way.
  panel->LevelUpLerp("n={0}", 5, 5);
  int bounces = 0;
  const std::vector<Change> changes = RecordTexts(40, &bounces);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, "n=5");
  // Set on the first resumption after the timer reached 0.4 s.
  EXPECT_NEAR(static_cast<float>(changes[0].frame) / 60.0f, LevelPanel::LEVEL_UP_TIME,
              1.5f / 60.0f);
  EXPECT_EQ(bounces, 0);
}

// The expected end is what remains of the enemy after the player's level is taken off: 10 - 6
// leaves "Lv 4" and a fill of 4 / 10 = 0.4. With 12 against 10 the remainder stops at 0 instead of
// going negative.
struct ProgressCase {
  int playerLevel;
  int enemyLevel;
  float destFill;
  const char* destText;
};

class LevelPanelProgressTest : public LevelPanelTest,
                               public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelPanelProgressTest, MaskDrainsAndNumberCountsDownInProgressTime) {
  const ProgressCase& c = GetParam();
  int callbacks = 0;
  panel->DisplayProgress(c.playerLevel, c.enemyLevel, [&callbacks] { ++callbacks; });
  // One step is 1/30 of the way, so 10 has dropped to 9.8 on its way to 4, or to about 9.7 on its
  // way to 0; cut to a whole number, both give 9.
  EXPECT_EQ(label->Text(), "Lv 9") << "first step at 1/60 s of 0.5 s";
  float lastFill = mask->FillAmount();
  EXPECT_LT(lastFill, 1.0f);
  int lastNumber = 10;
  // 0.5 s at 1/60 s: the 30th step reaches the end state, the next resumption calls back.
  for (int frame = 1; frame < 29; ++frame) {
    world.driver->RunFrame();
    EXPECT_LE(mask->FillAmount(), lastFill);
    // Skips the three characters of "Lv " to read the number alone.
    const int number = std::stoi(label->Text().substr(3));
    EXPECT_LE(number, lastNumber);
    lastFill = mask->FillAmount();
    lastNumber = number;
  }
  EXPECT_EQ(callbacks, 0);
  // The first step ran in the call and the loop ran 28 more, so 29 are done. These three frames
  // cover the 30th step, the resumption that calls back, and one spare for rounding.
  world.driver->RunFrames(3);
  EXPECT_EQ(callbacks, 1);
  EXPECT_NEAR(mask->FillAmount(), c.destFill, 1e-5f);
  EXPECT_EQ(label->Text(), c.destText);
  // Runs on past the end to show that the callback is not repeated.
  world.driver->RunFrames(10);
  EXPECT_EQ(callbacks, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelPanelProgressTest,
                         ::testing::Values(ProgressCase{6, 10, 0.4f, "Lv 4"},
                                           ProgressCase{12, 10, 0.0f, "Lv 0"}));

TEST_F(LevelPanelTest, InitShowsModeFormatAndReleaseHidesWithFullMask) {
  struct Case {
    bool withManager;
    GameMode mode;
    const char* text;
  };
  // The row without a manager has to come first: the manager is created at the second row and
  // stays for the rest, which only change its mode. With a manager, mode None gives an empty text,
  // while having no manager gives the "Lv" form.
  const Case cases[] = {{false, GameMode::None, "Lv 25"},
                        {true, GameMode::None, ""},
                        {true, GameMode::Money, "25"},
                        {true, GameMode::Mining, "Lv 25"},
                        {true, GameMode::Sabrel, "Lv 25"}};
  Tessellon::Common::GameManager* manager = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    if (c.withManager && manager == nullptr) manager = test::MakeGameManager(*world, c.mode);
    if (manager != nullptr) manager->Mode = c.mode;
    // A partly drained mask, as a progress display leaves it, so that the full mask after Release
    // is seen to be restored and not just left over.
    mask->SetFillAmount(0.3f);
    panel->Init(30.0f, 25);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(label->Text(), c.text);
    EXPECT_TRUE(engine::QuaternionsEqual(canvasTransform->Rotation(),
                                         engine::AngleAxis(30.0f, engine::VECTOR3_RIGHT)));
    panel->Release();
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(mask->FillAmount(), 1.0f);
    EXPECT_TRUE(engine::QuaternionsEqual(canvasTransform->Rotation(), engine::QuaternionIdentity()));
  }
}

TEST_F(LevelPanelTest, UpdatePlayerPanelMovesPanelAndTurnsCanvas) {
  const engine::Quaternion tilt = engine::AngleAxis(50.0f, engine::VECTOR3_RIGHT);
  // The position goes to the panel's root and the tilt to the canvas below it, so each is read
  // from its own transform.
  panel->UpdatePlayerPanel({1.0f, 2.0f, 3.0f}, tilt);
  EXPECT_TRUE(engine::VectorsEqual(panel->GetTransform()->Position(), {1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(engine::QuaternionsEqual(canvasTransform->Rotation(), tilt));
  panel->RefreshPanelColor(engine::Color::GREEN);
  EXPECT_EQ(plate->Color(), engine::Color::GREEN);
}

// No frame is run here: on an inactive panel the end text and the callback must both arrive within
// the call, or a caller waiting for the progress display would be stuck.
TEST_F(LevelPanelTest, HiddenPanelShowsEndStateAndStillCallsBack) {
  panel->GetGameObject()->SetActive(false);
  panel->LevelUpLerp("n={0}", 3, 8);
  EXPECT_EQ(label->Text(), "n=8");
  int callbacks = 0;
  panel->DisplayProgress(3, 5, [&callbacks] { ++callbacks; });
  EXPECT_EQ(callbacks, 1);
}

// A malformed format must not throw out of a level-up (in the call or in the routine): it is
// reported once, the text stays, and the count-up still ends.
TEST_F(LevelPanelTest, MalformedFormatIsReportedOnceAndLeavesTheText) {
  panel->RefreshLevelText("n=3");
  log.Clear();
  // "{1}" asks for a second value where only one number is given, and this step of one formats
  // within the call. The next line has an unclosed brace and a longer count, so it also reaches
  // the formatting inside the routine.
  EXPECT_NO_THROW(panel->LevelUpLerp("n={1}", 3, 4));
  EXPECT_NO_THROW(panel->LevelUpLerp("n={", 3, 8));
  world.driver->RunFrames(30);
  EXPECT_EQ(label->Text(), "n=3");
  EXPECT_FALSE(panel->IsCountingUp());
  // One report covers both bad formats and each number of the count-up.
  EXPECT_EQ(log.Count(engine::LogType::Error, "[LevelPanel - SetLevelText]"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Exception, ""), 0);
  // An earlier report must not block later texts: a good format works again on the same panel.
  panel->LevelUpLerp("n={0}", 8, 9);
  EXPECT_EQ(label->Text(), "n=9");
}

TEST_F(LevelPanelTest, MissingPartsAreReportedOnceWithoutCrashing) {
  engine::GameObject* bare = world->CreateGameObject("BarePanel");
  auto* empty = bare->AddComponent<LevelPanel>();
  log.Clear();
  // Three rounds on a panel with nothing wired would give three warnings for each part if they
  // were not held to one.
  for (int i = 0; i < 3; ++i) {
    empty->RefreshLevelText("x");
    empty->LevelUpLerp("{0}", 1, 2);
  }
  EXPECT_EQ(log.Count(engine::LogType::Warning, "TMP_Level is not set on 'BarePanel'"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_animator is not set on 'BarePanel'"), 1);
  int callbacks = 0;
  empty->DisplayProgress(1, 2, [&callbacks] { ++callbacks; });
  // 40 frames are about 0.67 s, longer than the 0.5 s of a progress display, so the callback has
  // to have come by then even with no mask or label to animate.
  world.driver->RunFrames(40);
  EXPECT_EQ(callbacks, 1);
}

}  // namespace
