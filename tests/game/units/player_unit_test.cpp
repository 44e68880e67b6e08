// The hero: slides and turns on their clocks, per-mode set-up, level-ups, the failed-drill
// tint, death per mode and the reset that follows.
#include "game/units/player_unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/board/board.h"
#include "game/units/enemy_pool.h"
#include "game/units/enemy_unit.h"
#include "game/level/level_info.h"
#include "game/presentation/level_panel.h"
#include "game/modes/money/money_game_pool.h"
#include "game/modes/money/stacked_coin.h"
#include "game/game_test_support.h"

namespace {

using Tessellon::Common::GameMode;
using Tessellon::Common::LevelPanel;
using Tessellon::Common::PlayerUnit;
using engine::Vector3;

constexpr float STEP = 1.0f / 60.0f;

// Runs a function once, in the Update pass of the next frame: calls made there see that
// frame's time step, and what they move is drawn in that same frame.
class CallInUpdate : public engine::Behaviour {
 public:
  std::function<void()> call;

 protected:
  void Update() override {
    // The slot is emptied before the function runs, so it runs only once, and a function that
    // stores a new call while running does not have it wiped afterwards. The check matters because
    // invoking an empty std::function throws.
    if (call) std::exchange(call, nullptr)();
  }
};

// Each of the four working triggers leads to the state of the same name, so a test can follow a
// trigger by looking for that state. Idle is added first and stands apart from the loop because it
// takes no part in the other states' set-up.
std::shared_ptr<const engine::AnimatorController> HeroController() {
  auto controller = std::make_shared<engine::AnimatorController>("Hero");
  controller->AddState("Idle", 1.0f, true);
  for (const char* state : {"Attack", "Die", "Win"}) controller->AddState(state, 1.0f, true);
  for (const char* trigger : {"Idle", "Attack", "Die", "Win"}) {
    controller->AddTransition(trigger, trigger);
  }
  // These two triggers are declared without a transition, so setting them is legal but moves the
  // animator to no state.
  controller->AddTrigger("Missing");
  controller->AddTrigger("Charge");
  return controller;
}

// Bodies start fully frozen because the death tests read the constraints: None shows that a part
// was let go, FreezeAll that it was put back.
engine::Rigidbody* FrozenBody(engine::GameObject* object) {
  auto* body = object->AddComponent<engine::Rigidbody>();
  body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  return body;
}

// A hero with every part of its scene wiring, facing +z at the origin.
struct HeroRig {
  // Builds the hierarchy first and hands it to the hero last, through the setters at the end. What
  // the tests later check starts in a state that the hero has to change: trail and collider off,
  // ragdoll hidden, bodies frozen. The pointers kept in the fields refer to objects made through
  // the world, so the rig is of no use once that world is gone.
  explicit HeroRig(engine::World& world) {
    engine::GameObject* root = world.CreateGameObject("Hero");
    hero = root->AddComponent<PlayerUnit>();
    animator = root->AddComponent<engine::Animator>();
    animator->SetController(HeroController());
    trail = world.CreateGameObject("Trail", root->GetTransform())
                ->AddComponent<engine::TrailRenderer>();
    trail->SetEnabled(false);

    engine::GameObject* bodyObject = world.CreateGameObject("Body", root->GetTransform());
    // The small lift gives the body a rest position other than zero. That lets the death test tell
    // a return to this pose from a reset to the origin, and it feeds the panel height expected in
    // the panel test.
    bodyObject->GetTransform()->SetLocalPosition({0.0f, 0.1f, 0.0f});
    body = FrozenBody(bodyObject);
    collider = bodyObject->AddComponent<engine::BoxCollider>();
    collider->SetEnabled(false);
    coinParent = world.CreateGameObject("Coins", root->GetTransform())->GetTransform();
    baseMesh = world.CreateGameObject("BodyMesh", bodyObject->GetTransform())
                   ->AddComponent<engine::MeshRenderer>();

    const auto child = [&](const char* name) {
      return world.CreateGameObject(name, bodyObject->GetTransform());
    };
    sword = child("Sword");
    moneyBag = child("MoneyBag");
    weapon = child("Weapon");
    weaponAnimator = weapon->AddComponent<engine::Animator>();
    // The three objects below are the ones hidden by the Money, Weapon and Mining modes in turn.
    // Each goes into its own list, so hiding the wrong list shows up in the Init table.
    offMoney = child("Cape");
    offWeapon = child("Sheath");
    offMining = child("Hat");
    drill = child("Drill");
    drillAnimator = drill->AddComponent<engine::Animator>();
    ragdoll = child("DrillRagdoll");
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* piece = world.CreateGameObject(i == 0 ? "Frag0" : "Frag1",
                                                         ragdoll->GetTransform());
      // The fragments rest at x 0.2 and 0.4, turned by 0 and 30 degrees. As the poses differ,
      // restoring one fragment with the other's pose would fail the comparison.
      piece->GetTransform()->SetLocalPosition({0.2f * static_cast<float>(i + 1), 0.3f, 0.1f});
      piece->GetTransform()->SetLocalRotation(engine::Euler(0.0f, 30.0f * static_cast<float>(i), 0.0f));
      fragments.push_back(FrozenBody(piece));
    }
    engine::GameObject* headObject = world.CreateGameObject("Head", ragdoll->GetTransform());
    headObject->GetTransform()->SetLocalPosition({0.0f, 0.4f, 0.6f});
    drillHead = FrozenBody(headObject);
    ragdoll->SetActive(false);
    for (int i = 0; i < 2; ++i) {
      redMeshes.push_back(world.CreateGameObject(i == 0 ? "Red0" : "Red1", drill->GetTransform())
                              ->AddComponent<engine::MeshRenderer>());
    }
    // Two different colours are needed here: with equal ones the tests could not tell whether the
    // tint takes its colour from the first mesh, nor whether Release gives each mesh its own
    // colour back.
    redMeshes[0]->SetColor(engine::Color::BLUE);
    redMeshes[1]->SetColor(engine::Color::GREEN);

    engine::GameObject* panelObject = world.CreateGameObject("HeroPanel");
    panel = panelObject->AddComponent<LevelPanel>();
    canvas = world.CreateGameObject("Canvas", panelObject->GetTransform())->GetTransform();
    label = world.CreateGameObject("Text", canvas)->AddComponent<engine::Label>();
    panel->SetTMP_Level(label);
    panel->SetTF_Canvas(canvas);

    engine::GameObject* cameraObject = world.CreateGameObject("Camera");
    camera = cameraObject->AddComponent<engine::Camera>();
    // The 40 degree pitch is the angle that the panel's canvas is expected to copy.
    cameraObject->GetTransform()->SetRotation(engine::Euler(40.0f, 0.0f, 0.0f));

    hero->SetLevelPanel(panel);
    hero->SetAnimator(animator);
    hero->SetMainCamera(camera);
    hero->SetTrailRenderer(trail);
    hero->SetModelRigid(body);
    hero->SetModelCol(collider);
    hero->SetCoinParent(coinParent);
    hero->SetBaseMesh(baseMesh);
    hero->SetBaseMeshColor(engine::Color::YELLOW);
    hero->SetSabrelGO(sword);
    hero->SetMoneyBagGO(moneyBag);
    hero->SetWeaponModel(weapon);
    hero->SetWeaponAnimator(weaponAnimator);
    hero->SetOffModelsForMoneyGame({offMoney});
    hero->SetOffModelsForWeaponGame({offWeapon});
    hero->SetOffModelsForMiningGame({offMining});
    hero->SetDrillModel(drill);
    hero->SetDrillRagdoll(ragdoll);
    hero->SetFlyAwayFragments({fragments[0], fragments[1]});
    hero->SetDrillHead(drillHead);
    hero->SetDrillAnimator(drillAnimator);
    hero->SetBeingRedMesh({redMeshes[0], redMeshes[1]});
  }

  PlayerUnit* hero = nullptr;
  engine::Animator* animator = nullptr;
  engine::TrailRenderer* trail = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  engine::Transform* coinParent = nullptr;
  engine::MeshRenderer* baseMesh = nullptr;
  engine::GameObject* sword = nullptr;
  engine::GameObject* moneyBag = nullptr;
  engine::GameObject* weapon = nullptr;
  engine::Animator* weaponAnimator = nullptr;
  engine::GameObject* offMoney = nullptr;
  engine::GameObject* offWeapon = nullptr;
  engine::GameObject* offMining = nullptr;
  engine::GameObject* drill = nullptr;
  engine::Animator* drillAnimator = nullptr;
  engine::GameObject* ragdoll = nullptr;
  std::vector<engine::Rigidbody*> fragments;
  engine::Rigidbody* drillHead = nullptr;
  std::vector<engine::MeshRenderer*> redMeshes;
  LevelPanel* panel = nullptr;
  engine::Transform* canvas = nullptr;
  engine::Label* label = nullptr;
  engine::Camera* camera = nullptr;
};

class PlayerUnitTest : public ::testing::Test {
 protected:
  // One frame passes before each test body, so the calls a test makes do not fall on the first
  // frame of the world.
  void SetUp() override {
    caller = world->CreateGameObject("Caller")->AddComponent<CallInUpdate>();
    world.driver->RunFrame();
  }

  Tessellon::Common::GameManager* UseMode(GameMode mode) {
    // The manager is made on the first call and only has its mode changed after that, so one test
    // can walk through several modes. A test that never calls this runs the hero without a manager
    // from this helper.
    if (manager == nullptr) manager = test::MakeGameManager(*world, mode);
    manager->Mode = mode;
    return manager;
  }

  // Runs `call` inside the next frame and that frame itself.
  void RunInFrame(std::function<void()> call) {
    // The frame runs before this method returns, so the function may capture the test's locals by
    // reference. Callbacks it hands to the hero can fire many frames later and need locals that
    // last for the whole test.
    caller->call = std::move(call);
    world.driver->RunFrame();
  }

  // Declaration order matters for these members. The log comes first so that it is already
  // capturing while the world and the rig are built and is destroyed after them; the world
  // precedes the rig because the rig's initialiser uses it.
  test::LogCapture log;
  test::GameTestWorld world;
  HeroRig rig{*world};
  CallInUpdate* caller = nullptr;
  Tessellon::Common::GameManager* manager = nullptr;
};

// --- Slide and turn ---------------------------------------------------------------------------

struct SlideCase {
  GameMode mode;
  std::vector<float> drawn;  // x drawn on each frame from the call on; the last is the snap
};

class PlayerUnitSlideTest : public PlayerUnitTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(PlayerUnitSlideTest, SlidesAtConstantSpeedThenSnapsOntoDest) {
  UseMode(GetParam().mode);
  int arrived = 0;
  const std::vector<float>& drawn = GetParam().drawn;
  // Starting the move inside Update makes the first frame count as a full step, which is why the
  // first expected x is already past zero.
  RunInFrame([&] { rig.hero->MoveAttack({1.2f, 0.0f, 0.0f}, [&arrived] { ++arrived; }); });
  for (std::size_t frame = 0; frame < drawn.size(); ++frame) {
    if (frame > 0) world.driver->RunFrame();
    const Vector3 pos = rig.hero->GetTransform()->Position();
    // The position is compared with a small tolerance because it is the sum of several float
    // steps.
    EXPECT_NEAR(pos.x, drawn[frame], 1e-5f) << "frame " << frame + 1;
    EXPECT_FLOAT_EQ(pos.z, 0.0f);
    // The callback belongs to the snap, not to the frame that first passes the target. At that
    // earlier frame the count must still be 0, even though x is already beyond 1.2.
    EXPECT_EQ(arrived, frame + 1 == drawn.size() ? 1 : 0) << "frame " << frame + 1;
  }
  // Extra frames show that a finished slide neither calls back again nor moves the hero further.
  world.driver->RunFrames(5);
  EXPECT_EQ(arrived, 1);
  EXPECT_FLOAT_EQ(rig.hero->GetTransform()->Position().x, 1.2f);
  // The rig starts with the trail off, so the slide must have switched it on, and arrival leaves
  // it on.
  EXPECT_TRUE(rig.trail->Enabled());
}

// At 60 frames a second, Sabrel covers 0.5 a frame (30 units a second) and Mining 0.25 (15 units a
// second). For a target of 1.2, Sabrel passes it on frame 3 at 1.5 and snaps on frame 4; Mining
// passes it on frame 5 at 1.25 and snaps on frame 6. The overshoot is drawn for one frame, so a
// change of speed means working out the whole list again.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlayerUnitSlideTest,
    ::testing::Values(SlideCase{GameMode::Sabrel, {0.5f, 1.0f, 1.5f, 1.2f}},
                      SlideCase{GameMode::Mining, {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.2f}}));

TEST_F(PlayerUnitTest, AttackTriggerFiresOnlyOutsideTheAttackState) {
  UseMode(GameMode::Sabrel);
  rig.hero->MoveAttack({0.0f, 0.0f, 5.0f}, nullptr);
  EXPECT_TRUE(rig.animator->IsTriggerSet("Attack"));
  // This frame lets the animator consume the trigger and enter Attack. Without it the second move
  // would start from the old state and prove nothing.
  world.driver->RunFrame();
  ASSERT_TRUE(rig.animator->GetCurrentAnimatorStateInfo().IsName("Attack"));
  // The hero is already in Attack, so the new move must leave the trigger unset; otherwise it
  // would stay pending on an animation that is already playing.
  rig.hero->MoveAttack({0.0f, 0.0f, 9.0f}, nullptr);
  EXPECT_FALSE(rig.animator->IsTriggerSet("Attack"));
}

// The target equals the current position, so there is no distance to cover and no direction to
// derive. A caller waiting for the callback must still get it, and exactly once.
TEST_F(PlayerUnitTest, ZeroLengthMoveStillCallsBack) {
  int arrived = 0;
  rig.hero->MoveAttack(rig.hero->GetTransform()->Position(), [&arrived] { ++arrived; });
  world.driver->RunFrames(2);
  EXPECT_EQ(arrived, 1);
}

// At time scale 0 the slide stands still while the turn and the failed-drill tint, which run
// on unscaled time, play out; the tint drives every mesh from the first mesh's colour.
TEST_F(PlayerUnitTest, TimeScaleZeroStopsSlideButNotTurnOrFailTint) {
  UseMode(GameMode::Mining);
  rig.hero->Init(nullptr);  // captures each red mesh's own colour
  engine::Time::SetTimeScale(0.0f);
  const engine::Quaternion facing = engine::Euler(0.0f, 90.0f, 0.0f);
  int arrived = 0;
  int turned = 0;
  int failed = 0;
  // All three actions begin in the same frame, so the frame counts below apply to each of them.
  RunInFrame([&] {
    rig.hero->MoveAttack({0.0f, 0.0f, 3.0f}, [&arrived] { ++arrived; });
    rig.hero->Turn(facing, [&turned] { ++turned; });
    rig.hero->MiningFailDirecting([&failed] { ++failed; });
  });
  // Frame 1 already shows part of the turn.
  EXPECT_FALSE(engine::QuaternionsEqual(rig.hero->GetTransform()->Rotation(), facing));
  EXPECT_FALSE(engine::QuaternionsEqual(rig.hero->GetTransform()->Rotation(),
                                        engine::QuaternionIdentity()));
  // With the starting frame this makes 8 frames, about 0.13 s of unscaled time, by which the 90
  // degree turn must be complete.
  world.driver->RunFrames(7);
  EXPECT_EQ(turned, 1);
  EXPECT_TRUE(engine::QuaternionsEqual(rig.hero->GetTransform()->Rotation(), facing));

  world.driver->RunFrames(45 - 8);  // frame 45: 0.75 s of 1.5 s
  const engine::Color half{0.5f, 0.0f, 0.5f, 1.0f};  // blue halfway to red
  // The second mesh is green by itself, so a green part near 0 shows that it is blended from the
  // first mesh's blue and not from its own colour.
  for (engine::MeshRenderer* mesh : rig.redMeshes) {
    const engine::Color c = mesh->Material()->Color();
    EXPECT_NEAR(c.r, half.r, 1e-3f);
    EXPECT_NEAR(c.g, half.g, 1e-3f);
    EXPECT_NEAR(c.b, half.b, 1e-3f);
  }
  // This brings the total to 95 frames, about 1.58 s, just past the 1.5 s the tint lasts.
  world.driver->RunFrames(50);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(rig.redMeshes[0]->Material()->Color(), engine::Color::BLUE);
  EXPECT_EQ(rig.redMeshes[1]->Material()->Color(), engine::Color::BLUE)
      << "every mesh ends on the first mesh's colour";
  // The slide runs on scaled time, so after all these frames it has covered no distance and its
  // callback is still waiting.
  EXPECT_EQ(arrived, 0);
  EXPECT_TRUE(engine::VectorsEqual(rig.hero->GetTransform()->Position(), engine::VECTOR3_ZERO));

  // Release goes back to the colours captured by Init, mesh by mesh. The green one is the telling
  // check, since the tint had left it blue.
  rig.hero->Release();
  EXPECT_EQ(rig.redMeshes[0]->Material()->Color(), engine::Color::BLUE);
  EXPECT_EQ(rig.redMeshes[1]->Material()->Color(), engine::Color::GREEN);
}

// --- Init and the panel -----------------------------------------------------------------------

struct InitCase {
  // False runs Init with no game manager, where the hero must still reset its levels and leave
  // every object shown.
  bool withManager;
  GameMode mode;
  const char* text;
  // Expected active flags after Init; every object starts shown.
  bool sword, bag, weapon, drill, offMoney, offWeapon, offMining;
};

class PlayerUnitInitTest : public PlayerUnitTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(PlayerUnitInitTest, StartsAtLevelOneInTheModesDress) {
  const InitCase& c = GetParam();
  if (c.withManager) UseMode(c.mode);
  // A level of 7 and a leftover label text are planted first, so the checks below pass only if
  // Init really overwrites both.
  rig.hero->SetExpectedLevel(7);
  rig.label->SetText("stale");
  rig.hero->Init(nullptr);
  EXPECT_EQ(rig.hero->Level(), 1);
  EXPECT_EQ(rig.hero->ExpectedLevel(), 1);
  EXPECT_EQ(rig.label->Text(), c.text);
  EXPECT_EQ(rig.sword->ActiveSelf(), c.sword);
  EXPECT_EQ(rig.moneyBag->ActiveSelf(), c.bag);
  EXPECT_EQ(rig.weapon->ActiveSelf(), c.weapon);
  EXPECT_EQ(rig.drill->ActiveSelf(), c.drill);
  EXPECT_EQ(rig.offMoney->ActiveSelf(), c.offMoney);
  EXPECT_EQ(rig.offWeapon->ActiveSelf(), c.offWeapon);
  EXPECT_EQ(rig.offMining->ActiveSelf(), c.offMining);
  if (c.mode == GameMode::Money) {
    EXPECT_EQ(rig.baseMesh->Material()->Color(), engine::Color::YELLOW);
  }
}

// A false flag marks an object that the mode hides. Sabrel hides the bag and the weapon, Money the
// sword and its own off model, while Weapon and Mining hide just their off models. The label
// differs too: Money shows the bare number, and Mining puts the word inside the size tag, ahead of
// the number.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlayerUnitInitTest,
    ::testing::Values(
        InitCase{false, GameMode::None, "", true, true, true, true, true, true, true},
        InitCase{true, GameMode::None, "", true, true, true, true, true, true, true},
        InitCase{true, GameMode::Sabrel, "<size=70>1</size> 等级", true, false, false, true, true,
                 true, true},
        InitCase{true, GameMode::Money, "<size=70>1</size>", false, true, true, true, false, true,
                 true},
        InitCase{true, GameMode::Weapon, "<size=70>1</size> 等级", true, true, true, true, true,
                 false, true},
        InitCase{true, GameMode::Mining, "<size=70>等级 1</size>", true, true, true, true, true,
                 true, false}));

TEST_F(PlayerUnitTest, PanelFollowsModelBodyTiltedLikeTheCamera) {
  rig.hero->GetTransform()->SetPosition({2.0f, 0.0f, 3.0f});
  world.driver->RunFrame();
  // The body sits at (2, 0.1, 3): the hero's position plus the body's lift of 0.1. The panel
  // stands 0.56 above that and 0.5 further along z, giving (2, 0.66, 3.5).
  test::ExpectNear(rig.panel->GetTransform()->Position(), {2.0f, 0.66f, 3.5f});
  EXPECT_TRUE(engine::QuaternionsEqual(rig.canvas->Rotation(),
                                       engine::AngleAxis(40.0f, engine::VECTOR3_RIGHT)));
  // The panel tracks the body, not the hero's root (the body is flung at death).
  rig.body->GetTransform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
  world.driver->RunFrame();
  // With the body raised to 1.0 and the hero unmoved, the same 0.56 offset gives 1.56.
  test::ExpectNear(rig.panel->GetTransform()->Position(), {2.0f, 1.56f, 3.5f});
}

// --- Levels -----------------------------------------------------------------------------------

TEST_F(PlayerUnitTest, LevelUpOfZeroCountsAsOne) {
  UseMode(GameMode::Money);
  rig.hero->Init(nullptr);
  // A gain of 0 is raised to 1, taking the hero from level 1 to 2. No frame runs before the label
  // is read, so a single level must skip the count-up.
  rig.hero->LevelUp(0);
  EXPECT_EQ(rig.hero->Level(), 2);
  EXPECT_EQ(rig.label->Text(), "<size=70>2</size>") << "one level shows at once";
}

// The board recolours its boss panels against the expected level as soon as the level
// changes, before the hero's own panel has counted anything.
TEST_F(PlayerUnitTest, LevelUpRecoloursBossPanelsThenCountsUp) {
  UseMode(GameMode::Sabrel);
  // The template holds only what the recolouring touches: an enemy with a panel, the image behind
  // that panel, and the two colours it switches between.
  const engine::TemplateRef bossTemplate = engine::Template::Create("Boss", [](engine::GameObject& root) {
    auto* enemy = root.AddComponent<Tessellon::Common::EnemyUnit>();
    engine::GameObject* panelObject = root.GetWorld().CreateGameObject("BossPanel", root.GetTransform());
    auto* bossPanel = panelObject->AddComponent<LevelPanel>();
    bossPanel->SetIMG_Panel(panelObject->AddComponent<engine::Image>());
    enemy->SetLevelPanel(bossPanel);
    enemy->SetWarnColor(engine::Color::RED);
    enemy->SetPassColor(engine::Color::GREEN);
  });
  auto* pool = world->CreateGameObject("EnemyPool")->AddComponent<Tessellon::Common::EnemyPool>();
  pool->SetKeyPrefabs({bossTemplate});
  pool->SetPoolCount(1);
  // The pool needs its templates and count before Init, and must be ready before the board is
  // initialised, as the board's enemy is keyed by the same template.
  pool->Init();
  auto* board = world->CreateGameObject("Board")->AddComponent<Tessellon::Common::Board>();
  board->SetPlayer(rig.hero);
  Tessellon::Common::LevelInfo level;
  level.Level = 1;
  level.Width = 2;
  level.Height = 1;
  level.CellCount = 2;
  level.CellInfos.resize(2);
  level.CellInfos[0].Init({0.0f, 0.0f}, Tessellon::Common::TileKeyType::Player, nullptr);
  level.CellInfos[1].Init({0.0f, 1.0f}, Tessellon::Common::TileKeyType::Enemy, bossTemplate);
  // The boss gets 5, which lies between the hero's two later levels, 3 and 8, so the plate has to
  // change from red to green during the test.
  level.CellInfos[1].SetUnitInfo(true, 5);
  board->Init(level, 1);
  // These assertions stop the test before the panel lookup below would dereference an enemy that
  // was not placed.
  ASSERT_EQ(board->EnemyPawns().size(), 1u);
  ASSERT_NE(board->EnemyPawns()[0].Get(), nullptr);
  engine::Image* plate =
      board->EnemyPawns()[0]->GetLevelPanel()->GetGameObject()->GetComponent<engine::Image>();
  EXPECT_EQ(rig.hero->Level(), 1) << "the board initialised the hero";
  rig.hero->SetBoard(board);  // the scene's wiring

  // Level 1 plus 2 gives 3, still below the boss's 5, so the plate turns red. Thirty frames, half
  // a second, are enough for the count-up to finish.
  rig.hero->LevelUp(2);
  world.driver->RunFrames(30);
  ASSERT_EQ(rig.label->Text(), "<size=70>3</size> 等级");
  EXPECT_EQ(plate->Color(), engine::Color::RED);

  rig.hero->SetExpectedLevel(8);  // as the board does when a slide starts
  // Level 3 plus 5 gives 8, which beats the boss's 5. No frame runs before the next checks, so a
  // green plate beside a label still reading 3 proves the order: board first, then the hero's own
  // panel.
  rig.hero->LevelUp(5);
  EXPECT_EQ(rig.hero->Level(), 8);
  EXPECT_EQ(plate->Color(), engine::Color::GREEN);
  EXPECT_EQ(rig.label->Text(), "<size=70>3</size> 等级") << "the count-up has not moved yet";
  // After 10 frames the label must have left 3, and after 30 in all it must read 8. The exact
  // number in between is left open.
  world.driver->RunFrames(10);
  EXPECT_NE(rig.label->Text(), "<size=70>3</size> 等级");
  world.driver->RunFrames(20);
  EXPECT_EQ(rig.label->Text(), "<size=70>8</size> 等级");
}

// --- Death and release ------------------------------------------------------------------------

class PlayerUnitDeathTest : public PlayerUnitTest, public ::testing::WithParamInterface<GameMode> {
 protected:
  // A money pool serving the coin template, and three coins stacked under the hero.
  void StackCoins() {
    coinTemplate = engine::Template::Create("Coin", [](engine::GameObject& root) {
      auto* coin = root.AddComponent<Tessellon::Common::StackedCoin>();
      auto* coinBody = root.AddComponent<engine::Rigidbody>();
      coinBody->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
      // The coins start frozen with their colliders off, like the hero's body, so they hold still
      // on the stack until death bursts them off.
      auto* coinCollider = root.AddComponent<engine::BoxCollider>();
      coinCollider->SetEnabled(false);
      coin->SetRigid(coinBody);
      coin->SetCollider(coinCollider);
      coin->SetMainMeshForBounds(root.AddComponent<engine::MeshRenderer>());
    });
    coinPool = world->CreateGameObject("MoneyPool")->AddComponent<Tessellon::Common::MoneyGamePool>();
    coinPool->SetKeyPrefabs({coinTemplate});
    // The pool is sized to the three coins stacked below, so an idle count of 3 after Release
    // accounts for all of them.
    coinPool->SetPoolCount(3);
    coinPool->Init();
    // The hero must ask for coins by the very template the pool was keyed with, and it has to know
    // that template before it stacks.
    rig.hero->SetCoinKeyPrefab(coinTemplate);
    rig.hero->StackCoin(3);
  }

  engine::TemplateRef coinTemplate;
  // Stays null except in the Money case, the one case that calls StackCoins.
  Tessellon::Common::MoneyGamePool* coinPool = nullptr;
};

TEST_P(PlayerUnitDeathTest, DeathFlingsTheModesPartsAndReleasePutsThemBack) {
  const GameMode mode = GetParam();
  UseMode(mode);
  rig.hero->Init(nullptr);
  if (mode == GameMode::Money) {
    StackCoins();
    ASSERT_EQ(rig.hero->StackedCoins().size(), 3u);
  }
  // The rest poses are read before Death, while every part is still in place; the same values
  // serve to prove the fling and later the return.
  const Vector3 bodyRest = rig.body->GetTransform()->LocalPosition();
  std::vector<Vector3> fragmentRest;
  for (engine::Rigidbody* fragment : rig.fragments) {
    fragmentRest.push_back(fragment->GetTransform()->LocalPosition());
  }
  const Vector3 headRest = rig.drillHead->GetTransform()->LocalPosition();

  rig.hero->Death();
  // The trigger is checked before any frame runs, because the animator would consume it.
  EXPECT_TRUE(rig.animator->IsTriggerSet("Die"));
  EXPECT_TRUE(rig.collider->Enabled());
  EXPECT_EQ(rig.body->Constraints(), engine::RigidbodyConstraints::None);
  world.driver->RunFrames(10);
  // The hero faces +z, so a knock backwards shows as a negative z velocity.
  EXPECT_LT(rig.body->Velocity().z, -1.0f) << "knocked backwards";

  const bool mining = mode == GameMode::Mining;
  EXPECT_EQ(rig.ragdoll->ActiveSelf(), mining);
  for (std::size_t i = 0; i < rig.fragments.size(); ++i) {
    // The comparison is expected to be false in Mining, where the fragments fly, and true
    // elsewhere, where the ragdoll stays hidden and its parts must not move.
    EXPECT_EQ(engine::VectorsEqual(rig.fragments[i]->GetTransform()->LocalPosition(), fragmentRest[i]),
              !mining)
        << "fragment " << i;
  }
  EXPECT_EQ(engine::VectorsEqual(rig.drillHead->GetTransform()->LocalPosition(), headRest), !mining);
  if (mining) {
    EXPECT_FALSE(rig.drill->ActiveSelf());
  }
  // Only a death in Weapon mode stops the weapon's animator.
  EXPECT_EQ(rig.weaponAnimator->Enabled(), mode != GameMode::Weapon);
  // Outside Money mode the stack is empty and this loop checks nothing.
  for (const auto& coin : rig.hero->StackedCoins()) {
    ASSERT_NE(coin.Get(), nullptr);
    EXPECT_EQ(coin->GetTransform()->Parent(), nullptr) << "burst off the stack";
    EXPECT_FALSE(coin->GetTransform()->IsChildOf(rig.coinParent));
  }

  rig.hero->Release();
  world.driver->RunFrames(2);
  EXPECT_FALSE(rig.collider->Enabled());
  EXPECT_EQ(rig.body->Constraints(), engine::RigidbodyConstraints::FreezeAll);
  EXPECT_FALSE(rig.trail->Enabled());
  // Money is the exception: its Release puts the body at the local origin, while the other modes
  // return it to its rest position at height 0.1.
  test::ExpectNear(rig.body->GetTransform()->LocalPosition(),
                   mode == GameMode::Money ? engine::VECTOR3_ZERO : bodyRest);
  EXPECT_TRUE(rig.weaponAnimator->Enabled());
  if (mining) {
    EXPECT_FALSE(rig.ragdoll->ActiveSelf());
    // Release hides the ragdoll but does not show the drill again; the mode's off model does come
    // back.
    EXPECT_FALSE(rig.drill->ActiveSelf());
    EXPECT_TRUE(rig.offMining->ActiveSelf());
    for (std::size_t i = 0; i < rig.fragments.size(); ++i) {
      test::ExpectNear(rig.fragments[i]->GetTransform()->LocalPosition(), fragmentRest[i]);
      EXPECT_EQ(rig.fragments[i]->Constraints(), engine::RigidbodyConstraints::FreezeAll);
    }
    test::ExpectNear(rig.drillHead->GetTransform()->LocalPosition(), headRest);
  }
  if (mode == GameMode::Money) {
    EXPECT_TRUE(rig.hero->StackedCoins().empty());
    EXPECT_EQ(coinPool->IdleCount(coinTemplate), 3u) << "every coin back in the pool";
    // The Money dress is undone: the sword and the off model return and the bag is hidden.
    EXPECT_TRUE(rig.sword->ActiveSelf());
    EXPECT_FALSE(rig.moneyBag->ActiveSelf());
    EXPECT_TRUE(rig.offMoney->ActiveSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayerUnitDeathTest,
                         ::testing::Values(GameMode::Sabrel, GameMode::Weapon, GameMode::Money,
                                           GameMode::Mining),
                         [](const ::testing::TestParamInfo<GameMode>& param) {
                           // Names each case after its mode, so a failure reads as a mode and not
                           // as an index. GoogleTest needs these names to be unique and made of
                           // letters, digits or underscores.
                           return std::string(Tessellon::Common::GameModeName(param.param));
                         });

TEST_F(PlayerUnitTest, DrillRestPosesComeFromTheFirstMiningInit) {
  UseMode(GameMode::Mining);
  engine::Transform* fragment = rig.fragments[0]->GetTransform();
  engine::Transform* head = rig.drillHead->GetTransform();
  const Vector3 fragmentRest = fragment->LocalPosition();
  const engine::Quaternion fragmentRot = fragment->LocalRotation();
  const Vector3 headRest = head->LocalPosition();
  rig.hero->Init(nullptr);
  rig.hero->Release();

  // Parts displaced between levels are not taken as the new rest pose.
  fragment->SetLocalPosition({5.0f, 5.0f, 5.0f});
  fragment->SetLocalRotation(engine::Euler(10.0f, 20.0f, 30.0f));
  head->SetLocalPosition({-4.0f, 0.0f, 0.0f});
  // The second Init sees the displaced parts. If it recorded poses again, Release would put them
  // back at the displaced spots and the checks below would fail.
  rig.hero->Init(nullptr);
  rig.hero->Release();
  test::ExpectNear(fragment->LocalPosition(), fragmentRest);
  EXPECT_TRUE(engine::QuaternionsEqual(fragment->LocalRotation(), fragmentRot));
  test::ExpectNear(head->LocalPosition(), headRest);
}

TEST_F(PlayerUnitTest, BareHeroReportsEachMissingPartOnceAndStillCallsBack) {
  engine::GameObject* object = world->CreateGameObject("BareHero");
  auto* bare = object->AddComponent<PlayerUnit>();
  int arrived = 0;
  int failed = 0;
  int turned = 0;
  // One hero goes through all four modes, so a part missing in every round must still be reported
  // just once overall, while each callback counts once a round and ends at 4.
  for (GameMode mode : {GameMode::Sabrel, GameMode::Money, GameMode::Weapon, GameMode::Mining}) {
    UseMode(mode);
    bare->Init(nullptr);
    bare->LevelUp(3);
    bare->MoveAttack({0.0f, 0.0f, 1.0f}, [&arrived] { ++arrived; });
    bare->Turn(engine::QuaternionIdentity(), [&turned] { ++turned; });
    bare->MiningFailDirecting([&failed] { ++failed; });
    bare->Death();
    bare->Ani_Win();
    bare->Ani_DrillVibrate();
    // Release follows in the same frame as the calls above, so their callbacks must either have
    // fired by now or survive it.
    bare->Release();
    // A hundred frames are about 1.67 s, longer than the 1.5 s tint, so nothing started in one
    // mode is still due when the next begins.
    world.driver->RunFrames(100);
  }
  EXPECT_EQ(arrived, 4);
  EXPECT_EQ(turned, 4);
  EXPECT_EQ(failed, 4);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_animator is not set on 'BareHero'"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_modelRigid is not set on 'BareHero'"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "_levelPanel is not set on 'BareHero'"), 1);
}

}  // namespace
