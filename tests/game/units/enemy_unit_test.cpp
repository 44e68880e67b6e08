// The enemy unit: boss panel colours, the reserved death, and the death, timing and reset of
// each mode (slice, throw, money bag, mining stone), built from small hand-made enemies.
#include "game/units/enemy_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/world_validation.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "game/units/attack_type.h"
#include "game/units/enemy_pool.h"
#include "game/board/board.h"
#include "game/presentation/exp_panel.h"
#include "game/level/level_info.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"
#include "game/game_settings.h"
#include "game/prefab_swaper.h"
#include "game/templates/coin_template.h"
#include "game/templates/enemy_templates.h"
#include "game/game_test_support.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Transform;
using engine::Vector3;
using Tessellon::Common::AttackType;
using Tessellon::Common::Board;
using Tessellon::Common::CellInfo;
using Tessellon::Common::EnemyUnit;
using Tessellon::Common::ExpPanel;
using Tessellon::Common::GameMode;
using Tessellon::Common::LevelPanel;
using Tessellon::Common::MoneyGamePool;
using Tessellon::Common::PlayerUnit;
using Tessellon::Common::StackedCoin;

// Differs from PASS and from the plain white that the minion's plate is checked against, so a test
// can tell a warned, a passed and an untouched panel apart.
constexpr engine::Color WARN{1.0f, 0.2f, 0.2f, 1.0f};
constexpr engine::Color PASS{0.2f, 1.0f, 0.2f, 1.0f};

// Exact float comparison works because the tests expect the panel to hold the very colour it was
// handed; a tinted or blended colour counts as different.
bool SameColor(engine::Color a, engine::Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// True for a body with all axes locked. A body with just some axes locked counts as moving, so a
// partial freeze after a release fails the test.
bool IsFrozen(const Rigidbody* body) {
  return body->Constraints() == RigidbodyConstraints::FreezeAll;
}

/// A hand-made enemy: only the parts a test asks for are wired.
struct Enemy {
  // Plain pointers into objects of the fixture's world, valid while that world lives. A part whose
  // Add method was not called stays null, so a test must wire a part before it reads it.
  EnemyUnit* unit = nullptr;
  GameObject* model = nullptr;
  GameObject* ragdoll = nullptr;
  GameObject* effect = nullptr;  // the slice / shatter hit effect
  // Home of the hit effects. A death detaches an effect to the scene root, and the tests check
  // that Release brings it back under this transform.
  Transform* effectParent = nullptr;
  ExpPanel* exp = nullptr;
  LevelPanel* panel = nullptr;
  engine::Image* plate = nullptr;
  std::vector<Rigidbody*> movable;
  std::vector<Rigidbody*> fixed;
  // The pose of movable[i] before any death, held at the same index i. The release checks compare
  // against these two lists, so the three must grow together.
  std::vector<Vector3> restPos;
  std::vector<engine::Quaternion> restRot;
  // Throw / money parts.
  Rigidbody* throwBody = nullptr;
  // The object that carries the throw collider. The collider is switched by activating this
  // object, so the tests look at its active state.
  GameObject* throwColObject = nullptr;
  engine::MeshRenderer* mesh = nullptr;
  std::shared_ptr<engine::Material> throwMat;
  GameObject* throwEffect = nullptr;
  // Mining parts.
  GameObject* miningEffect = nullptr;
  // Null unless AddMiningParts was asked for energy.
  MiningEnergy* energy = nullptr;
  std::vector<Transform*> breakParts;
};

// Builds the game around hand-made enemies. The order matters: StartGame creates the board and
// camera, MakeEnemy creates the unit, the Add methods wire further parts, and InitEnemy then reads
// all of it. After that a test calls ShowDeath, runs frames and may end with Release, after which
// the same enemy can be initialised again.
class EnemyUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.driver->RunFrame();  // the clocks now step by 1/60 s
  }

  engine::World& World() { return *tw.world; }
  void Run(int frames) { tw.driver->RunFrames(frames); }

  /// The game manager in `mode`, a board and its hero at `heroLevel`.
  void StartGame(GameMode mode, int heroLevel, AttackType attack = AttackType::None) {
    // The manager goes first, so the mode is already set when the board, hero and pools below are
    // created.
    test::MakeGameManager(World(), mode);
    board = World().CreateGameObject("Board")->AddComponent<Board>();
    GameObject* heroObject = World().CreateGameObject("Hero");
    hero = heroObject->AddComponent<PlayerUnit>();
    board->SetPlayer(hero);
    // Board and hero refer to each other, so both must exist before either link is made.
    hero->SetBoard(board);
    hero->SetAttackType(attack);
    if (mode == GameMode::Money) {
      coinTemplate = engine::Template::Create("Coin", [](GameObject& root) {
        root.AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Cube());
        auto* coinMesh = root.AddComponent<engine::MeshRenderer>();
        root.GetTransform()->SetLocalScale(Vector3(0.5f, 0.1f, 0.5f));
        auto* body = root.AddComponent<Rigidbody>();
        // At rest a coin is frozen and its collider is off, so a stack of them keeps the heights
        // the tests measure.
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
        auto* col = root.AddComponent<engine::BoxCollider>();
        col->SetEnabled(false);
        auto* coin = root.AddComponent<StackedCoin>();
        // The boss bag tests compute stack heights from StackedCoin::_bounds, and one asserts
        // first that its height is above zero. Without a mesh to measure, those height checks
        // would have nothing to stand on.
        coin->SetMainMeshForBounds(coinMesh);
        coin->SetRigid(body);
        coin->SetCollider(col);
      });
      GameObject* poolObject = World().CreateGameObject("MoneyGamePool");
      pool = poolObject->AddComponent<MoneyGamePool>();
      // The boss with ten coins asks for more than this count, so that test also relies on the
      // pool handing out further coins.
      pool->SetPoolCount(4);
      pool->SetKeyPrefabs({coinTemplate});
      // Runs after the count and the key prefabs are set, as both are its input.
      pool->Init();
      hero->SetCoinKeyPrefab(coinTemplate);
      hero->SetCoinParent(World().CreateGameObject("HeroCoins", heroObject->GetTransform())->GetTransform());
      // A static that outlives the test. Setting it at each money start keeps a value left by an
      // earlier test from changing the coin counts.
      MoneyGameLevelSetting::MaxUnitLevel = 20;  // below 25: a level of n is n coins
    }
    hero->Init(nullptr);
    // A hero begins at level 1, so the call adds the difference: for heroLevel 9 it adds 8. Level
    // 1 needs no call.
    if (heroLevel > 1) hero->LevelUp(heroLevel - 1);
    GameObject* cameraObject = World().CreateGameObject("Camera");
    cameraObject->GetTransform()->SetRotation(engine::Euler(50.0f, 0.0f, 0.0f));
    camera = cameraObject->AddComponent<engine::Camera>();
  }

  /// An enemy standing at `position` with `movable` ragdoll pieces and `fixed` pieces.
  Enemy MakeEnemy(const std::string& name, Vector3 position, int movable = 0, int fixed = 0) {
    Enemy e;
    GameObject* root = World().CreateGameObject(name);
    root->GetTransform()->SetPosition(position);
    e.unit = root->AddComponent<EnemyUnit>();
    e.unit->SetWarnColor(WARN);
    e.unit->SetPassColor(PASS);
    e.model = World().CreateGameObject("Model", root->GetTransform());
    // The offset lets the boss bag tests tell two poses apart: y = 0.1 after a release, and y = 0
    // for a model standing at the foot of an empty stack.
    e.model->GetTransform()->SetLocalPosition(Vector3(0.0f, 0.1f, 0.0f));
    e.unit->SetModel(e.model);
    e.ragdoll = World().CreateGameObject("Ragdoll", root->GetTransform());
    std::vector<engine::Ref<Rigidbody>> movableRefs;
    for (int i = 0; i < movable; ++i) {
      GameObject* piece = World().CreateGameObject("Piece", e.ragdoll->GetTransform());
      const auto f = static_cast<float>(i);
      // Each piece gets its own pose, so a restore that mixed up two pieces would show. Piece 3
      // sits at (0.3, 0.35, -0.3) and is turned by (30, 15, 0) degrees, while piece 0 has no
      // rotation at all.
      piece->GetTransform()->SetLocalPosition(Vector3(0.1f * f, 0.2f + 0.05f * f, -0.1f * f));
      piece->GetTransform()->SetLocalRotation(engine::Euler(10.0f * f, 5.0f * f, 0.0f));
      auto* body = piece->AddComponent<Rigidbody>();
      // Frozen is the resting state. The tests detect the fling by the moment this constraint goes
      // away.
      body->SetConstraints(RigidbodyConstraints::FreezeAll);
      e.movable.push_back(body);
      // Read back from the transform instead of reusing the numbers above, so later comparisons
      // are against what the engine really stored.
      e.restPos.push_back(piece->GetTransform()->LocalPosition());
      e.restRot.push_back(piece->GetTransform()->LocalRotation());
      movableRefs.emplace_back(body);
    }
    std::vector<engine::Ref<Rigidbody>> fixedRefs;
    for (int i = 0; i < fixed; ++i) {
      // Fixed pieces all stay at the ragdoll's origin. The tests look at their scale and
      // constraints, not at their pose, so no rest pose is recorded.
      GameObject* piece = World().CreateGameObject("Fixed", e.ragdoll->GetTransform());
      auto* body = piece->AddComponent<Rigidbody>();
      body->SetConstraints(RigidbodyConstraints::FreezeAll);
      e.fixed.push_back(body);
      fixedRefs.emplace_back(body);
    }
    // The ragdoll starts hidden and swaps with the model at death; Release must swap them back.
    e.ragdoll->SetActive(false);
    e.unit->SetRagdoll(e.ragdoll);
    // The unit takes over the reference list. The fixture keeps its own pointers to the same
    // bodies in e.movable, so the tests can still inspect them.
    e.unit->SetMovableFragments(std::move(movableRefs));
    e.unit->SetFixedFragments(std::move(fixedRefs));

    GameObject* effectParent = World().CreateGameObject("Effects", root->GetTransform());
    e.effectParent = effectParent->GetTransform();
    e.effect = World().CreateGameObject("SliceHit", e.effectParent);
    // A non-zero local offset, so putting the effect back under its parent without restoring its
    // position would be noticed.
    e.effect->GetTransform()->SetLocalPosition(Vector3(0.0f, 0.4f, 0.0f));
    e.effect->SetActive(false);
    e.unit->SetParticleSlice(e.effect);
    e.unit->SetEffectParent(e.effectParent);

    GameObject* expObject = World().CreateGameObject("Exp", root->GetTransform());
    e.exp = expObject->AddComponent<ExpPanel>();
    e.unit->SetExpPanel(e.exp);
    return e;
  }

  // Must be called before InitEnemy, because Init decides whether the panel is shown and gives a
  // boss panel its first colour.
  void AddLevelPanel(Enemy& e) {
    GameObject* panelObject = World().CreateGameObject("LevelPanel", e.unit->GetTransform());
    e.panel = panelObject->AddComponent<LevelPanel>();
    GameObject* canvas = World().CreateGameObject("Canvas", panelObject->GetTransform());
    e.plate = World().CreateGameObject("Plate", canvas->GetTransform())->AddComponent<engine::Image>();
    e.panel->SetIMG_Panel(e.plate);
    e.panel->SetTF_Canvas(canvas->GetTransform());
    panelObject->SetActive(false);  // templates keep the panel hidden
    e.unit->SetLevelPanel(e.panel);
  }

  void AddThrowParts(Enemy& e, float bodyHeight) {
    GameObject* bodyObject = World().CreateGameObject("ThrowBody", e.unit->GetTransform());
    bodyObject->GetTransform()->SetLocalPosition(Vector3(0.0f, bodyHeight, 0.0f));
    // A scale other than 1 proves that Release restores the body's own scale; a reset to one would
    // fail the checks for 2.
    bodyObject->GetTransform()->SetLocalScale(Vector3(2.0f));
    e.throwBody = bodyObject->AddComponent<Rigidbody>();
    e.throwBody->SetConstraints(RigidbodyConstraints::FreezeAll);
    // The collider sits on a child object of the body and starts inactive. The throw is expected
    // to activate it and Release to hide it again.
    e.throwColObject = World().CreateGameObject("ThrowCol", bodyObject->GetTransform());
    auto* col = e.throwColObject->AddComponent<engine::BoxCollider>();
    e.throwColObject->SetActive(false);
    GameObject* meshObject = World().CreateGameObject("Mesh", e.model->GetTransform());
    meshObject->AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Cube());
    e.mesh = meshObject->AddComponent<engine::MeshRenderer>();
    // The tests compare materials by pointer, so white here and red below must be two separate
    // Material objects; the colours themselves are not checked.
    e.mesh->SetSharedMaterial(std::make_shared<engine::Material>(engine::Color::WHITE));
    e.throwMat = std::make_shared<engine::Material>(engine::Color::RED);
    e.throwEffect = World().CreateGameObject("ThrowHit", e.effectParent);
    e.throwEffect->SetActive(false);
    e.unit->SetThrowRigid(e.throwBody);
    e.unit->SetThrowCol(col);
    e.unit->SetThrowChangedMesh(e.mesh);
    e.unit->SetThrowMat(e.throwMat);
    e.unit->SetParticleThrow(e.throwEffect);
  }

  // Wires the stone's parts. With withEnergy false the unit has no energy object, and with
  // breakParts 0 it gets an empty list of cracks.
  void AddMiningParts(Enemy& e, int breakParts, bool withEnergy) {
    e.miningEffect = World().CreateGameObject("Drilling", e.unit->GetTransform());
    e.miningEffect->SetActive(false);
    e.unit->SetMiningEffect(e.miningEffect);
    std::vector<engine::Ref<Transform>> refs;
    for (int i = 0; i < breakParts; ++i) {
      // Cracks hang below the model, not below the ragdoll, so they vanish with the model when the
      // stone shatters.
      Transform* part = World().CreateGameObject("Crack", e.model->GetTransform())->GetTransform();
      e.breakParts.push_back(part);
      refs.emplace_back(part);
    }
    e.unit->SetBreakFragments(std::move(refs));
    if (withEnergy) {
      GameObject* energyObject = World().CreateGameObject("Energy", e.unit->GetTransform());
      energyObject->GetTransform()->SetLocalPosition(Vector3(0.0f, 0.3f, 0.0f));
      e.energy = energyObject->AddComponent<MiningEnergy>();
      // Hidden until Init, which is expected to show it: the energy test asserts that it is active
      // before each death.
      energyObject->SetActive(false);
      e.unit->SetEnergy(e.energy);
    }
  }

  // Needs StartGame first, because it passes on the fixture's board and camera. It can be called
  // again on a released enemy to start another life.
  void InitEnemy(const Enemy& e, int level, bool isBoss) {
    CellInfo info;
    info.Level = level;
    info.IsBoss = isBoss;
    e.unit->Init(info, nullptr, board, camera);
  }

  // Declared before the world, so it is constructed first and destroyed last and also spans the
  // world's set-up and teardown.
  test::LogCapture log;
  test::GameTestWorld tw;
  Board* board = nullptr;
  PlayerUnit* hero = nullptr;
  engine::Camera* camera = nullptr;
  MoneyGamePool* pool = nullptr;
  engine::TemplateRef coinTemplate;
};

// --- Panels ---------------------------------------------------------------------------------

TEST_F(EnemyUnitTest, BossPanelTurnsFromWarnToPassAtItsLevel) {
  StartGame(GameMode::Sabrel, 1);
  Enemy boss = MakeEnemy("Boss", Vector3(0.5f, 0.0f, 3.5f));
  AddLevelPanel(boss);
  InitEnemy(boss, 5, true);
  // AddLevelPanel left the panel hidden, so an active panel here must come from Init.
  EXPECT_TRUE(boss.panel->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(SameColor(boss.plate->Color(), WARN));

  struct Case {
    int playerLevel;
    engine::Color expected;
  };
  // Level 5 is the boundary: a hero equal to the boss already passes. The last case goes back from
  // 9 to 1, so the colour must also return from pass to warn.
  for (const Case& c : {Case{4, WARN}, Case{5, PASS}, Case{9, PASS}, Case{1, WARN}}) {
    boss.unit->RefreshPanelColor(c.playerLevel);
    EXPECT_TRUE(SameColor(boss.plate->Color(), c.expected)) << "player level " << c.playerLevel;
  }

  // Every boss panel starts in the warn colour, even one the hero can beat already.
  Enemy weak = MakeEnemy("WeakBoss", Vector3(1.5f, 0.0f, 3.5f));
  AddLevelPanel(weak);
  // Uses the short Init, which takes no cell, board or camera; the panel set-up must work there
  // too.
  weak.unit->Init(true, 1);
  EXPECT_EQ(weak.unit->Level(), 1);
  EXPECT_TRUE(SameColor(weak.plate->Color(), WARN));

  // An ordinary enemy's panel is never set up nor recoloured.
  Enemy minion = MakeEnemy("Minion", Vector3(2.5f, 0.0f, 3.5f));
  AddLevelPanel(minion);
  InitEnemy(minion, 3, false);
  // Level 10 beats level 3, so a boss panel would turn to the pass colour here. The minion's plate
  // has to stay white.
  minion.unit->RefreshPanelColor(10);
  EXPECT_FALSE(minion.panel->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(SameColor(minion.plate->Color(), engine::Color::WHITE));
}

// --- Reserved death -------------------------------------------------------------------------

TEST_F(EnemyUnitTest, ReservedDeathShowsTheFrameAfterTheHeroPassed) {
  StartGame(GameMode::Sabrel, 1, AttackType::None);
  // x = 2.25 lies between two hero steps, 2.0 at frame 4 and 2.5 at frame 5, so the hero never
  // stands exactly on the enemy and the passing frame is clear.
  Enemy e = MakeEnemy("Enemy", Vector3(2.25f, 0.0f, 0.5f));
  InitEnemy(e, 2, false);
  hero->GetTransform()->SetPosition(Vector3(0.0f, 0.0f, 0.5f));
  // Only stores the death and its pitch for now; the hero's level must not change until he has
  // gone past. The value 0.875 is exact in binary.
  e.unit->ReserveDeath(0.875f);
  EXPECT_FLOAT_EQ(e.unit->EffectSoundPitch(), 0.875f);

  // The hero stands at 0.5 × frame; it is past the enemy from frame 5 (x = 2.5).
  int deathFrame = -1;
  for (int frame = 1; frame <= 8 && deathFrame < 0; ++frame) {
    // The hero is moved before the frame runs, so frame n is updated with him at 0.5 × n.
    hero->GetTransform()->SetPosition(Vector3(0.5f * static_cast<float>(frame), 0.0f, 0.5f));
    Run(1);
    if (hero->Level() != 1) deathFrame = frame;
  }
  // At frame 5 the hero is first seen past the enemy, at 2.5 against 2.25, and the death follows
  // one frame later. His level then goes from 1 to 1 + 2 = 3.
  EXPECT_EQ(deathFrame, 6);
  EXPECT_EQ(hero->Level(), 3);
  EXPECT_TRUE(e.exp->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(e.model->ActiveSelf()) << "AttackType None leaves the enemy standing";
}

TEST_F(EnemyUnitTest, ReservedDeathInMiningOnlyStoresThePitch) {
  StartGame(GameMode::Mining, 1);
  Enemy e = MakeEnemy("Stone", Vector3(2.5f, 0.0f, 0.5f), 2);
  InitEnemy(e, 1, false);
  e.unit->ReserveDeath(1.25f);
  // Puts the hero well past the stone, 5.0 against 2.5, which in the sword mode would set off the
  // reserved death. Ten frames later nothing may have happened.
  hero->GetTransform()->SetPosition(Vector3(5.0f, 0.0f, 0.5f));
  Run(10);
  EXPECT_FLOAT_EQ(e.unit->EffectSoundPitch(), 1.25f);
  EXPECT_EQ(hero->Level(), 1);
  EXPECT_TRUE(e.model->ActiveSelf());
}

// --- Sword and weapon modes -----------------------------------------------------------------

TEST_F(EnemyUnitTest, SliceFlingsAtQuarterSecondAndShrinksAwayByOneAndAHalf) {
  StartGame(GameMode::Sabrel, 2, AttackType::Slice);
  Enemy e = MakeEnemy("Enemy", Vector3(0.5f, 0.0f, 2.5f), 2, 1);
  AddLevelPanel(e);
  InitEnemy(e, 3, false);
  // The level gain, the swap to the ragdoll and the detached effect are all checked before a frame
  // runs, so ShowDeath must do them at once. The hero goes from 2 to 2 + 3 = 5.
  e.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);

  EXPECT_EQ(hero->Level(), 5);
  EXPECT_FALSE(e.model->ActiveSelf());
  EXPECT_TRUE(e.ragdoll->ActiveSelf());
  EXPECT_TRUE(e.effect->ActiveSelf());
  EXPECT_EQ(e.effect->GetTransform()->Parent(), nullptr) << "the hit effect is taken out";

  // Minus one means not seen yet. The loop records the first frame of each event and stops once
  // the pieces are gone; if an event never comes, the range checks below fail on -1.
  int flingFrame = -1;
  int goneFrame = -1;
  for (int frame = 1; frame <= 120 && goneFrame < 0; ++frame) {
    Run(1);
    if (flingFrame < 0 && !IsFrozen(e.movable[0])) {
      flingFrame = frame;
      EXPECT_FALSE(IsFrozen(e.movable[1]));
      EXPECT_TRUE(IsFrozen(e.fixed[0])) << "fixed pieces only shrink";
    }
    // The shrink must end at exactly zero, not near it, and the fixed piece must reach zero in the
    // same frame.
    if (e.movable[0]->GetTransform()->LocalScale().x == 0.0f) {
      goneFrame = frame;
      EXPECT_EQ(e.fixed[0]->GetTransform()->LocalScale(), Vector3(0.0f));
    }
  }
  // 0.25 s × 60 is 15 frames; one more is allowed for the frame in which the wait is noticed.
  EXPECT_GE(flingFrame, 15);  // 0.25 s
  EXPECT_LE(flingFrame, 16);
  // The three phases add up to 1.55 s, which is 93 frames, with one frame of slack on either side.
  EXPECT_GE(goneFrame, 92);  // 0.25 + 0.8 + 0.5 s
  EXPECT_LE(goneFrame, 94);

  // Release has to undo the whole death: model and ragdoll swapped back, pieces frozen, full size
  // and at their rest pose, effect hidden under its parent, and level and pitch at their idle
  // values of 0 and 1.
  e.unit->Release();
  EXPECT_TRUE(e.model->ActiveSelf());
  EXPECT_FALSE(e.ragdoll->ActiveSelf());
  for (std::size_t i = 0; i < e.movable.size(); ++i) {
    EXPECT_TRUE(IsFrozen(e.movable[i]));
    EXPECT_EQ(e.movable[i]->GetTransform()->LocalScale(), Vector3(1.0f));
    // Compared with a tolerance, while the scales above are compared exactly: the pose went
    // through the simulation and is written back.
    EXPECT_TRUE(engine::VectorsEqual(e.movable[i]->GetTransform()->LocalPosition(), e.restPos[i]));
  }
  EXPECT_EQ(e.fixed[0]->GetTransform()->LocalScale(), Vector3(1.0f));
  EXPECT_EQ(e.effect->GetTransform()->Parent(), e.effectParent);
  EXPECT_EQ(e.effect->GetTransform()->LocalPosition(), Vector3(0.0f, 0.4f, 0.0f));
  EXPECT_FALSE(e.effect->ActiveSelf());
  EXPECT_EQ(e.unit->Level(), 0);
  EXPECT_FLOAT_EQ(e.unit->EffectSoundPitch(), 1.0f);
}

TEST_F(EnemyUnitTest, ThrownEnemyShrinksOnlyOnceBelowHalfAUnit) {
  StartGame(GameMode::Weapon, 1, AttackType::Throw);
  Enemy e = MakeEnemy("Enemy", Vector3(0.5f, 0.0f, 2.5f));
  AddThrowParts(e, 0.3f);
  // Taken before the death replaces it, so that the end of the test can check that the very same
  // material object comes back.
  const std::shared_ptr<engine::Material> original = e.mesh->SharedMaterial();
  InitEnemy(e, 1, false);
  e.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);

  EXPECT_EQ(hero->Level(), 2);
  EXPECT_TRUE(e.throwColObject->ActiveSelf());
  EXPECT_FALSE(IsFrozen(e.throwBody));
  EXPECT_EQ(e.mesh->SharedMaterial(), e.throwMat);
  EXPECT_EQ(e.throwEffect->GetTransform()->Parent(), nullptr);

  // Hold the body high in the air (frozen bodies follow their transform).
  Transform* bodyTf = e.throwBody->GetTransform();
  // Freezing again stops gravity, so the test decides the height itself and can hold the body
  // above the half-unit limit as long as it likes.
  e.throwBody->SetConstraints(RigidbodyConstraints::FreezeAll);
  bodyTf->SetPosition(Vector3(0.5f, 2.0f, 2.5f));
  // 90 frames are 1.5 s. The wait is long over, but at y = 2.0 the body is above the limit, so it
  // must keep its full scale of 2.
  Run(90);  // well past the 0.7 s wait
  EXPECT_EQ(bodyTf->LocalScale(), Vector3(2.0f));

  // At 0.4 the body is below half a unit, so the shrink may start now.
  bodyTf->SetPosition(Vector3(0.5f, 0.4f, 2.5f));
  // Halfway through, a scale of 2 should be near 1. One frame takes off 2 / 42, about 0.05, so the
  // range from 0.7 to 1.3 forgives roughly six frames.
  Run(21);  // 0.35 s of the 0.7 s shrink, give or take the frame of the check
  const float half = bodyTf->LocalScale().x;
  EXPECT_GT(half, 0.7f);
  EXPECT_LT(half, 1.3f);
  // Together with the 21 frames above this makes 45, three more than the 42 frames of a 0.7 s
  // shrink.
  Run(24);
  EXPECT_EQ(bodyTf->LocalScale(), Vector3(0.0f));

  e.unit->Release();
  EXPECT_EQ(bodyTf->LocalScale(), Vector3(2.0f));
  EXPECT_TRUE(IsFrozen(e.throwBody));
  EXPECT_FALSE(e.throwColObject->ActiveSelf());
  EXPECT_EQ(e.mesh->SharedMaterial(), original);
  EXPECT_EQ(e.throwEffect->GetTransform()->Parent(), e.effectParent);
}

// --- Money mode -----------------------------------------------------------------------------

TEST_F(EnemyUnitTest, OrdinaryBagAddsItsLevelPlusOneAndOneCoin) {
  StartGame(GameMode::Money, 3);
  ASSERT_TRUE(hero->StackedCoins().empty());
  Enemy bag = MakeEnemy("Bag", Vector3(0.5f, 0.0f, 2.5f));
  InitEnemy(bag, 1, false);
  bag.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);
  // The hero has 3, the bag is worth its level 1 and one more on top: 3 + 1 + 1 = 5. Just one coin
  // joins his stack, whatever the gain in levels.
  EXPECT_EQ(hero->Level(), 5);
  EXPECT_EQ(hero->StackedCoins().size(), 1u);
  // An ordinary bag hides its whole object, not just its model, and Release must still work on the
  // inactive object.
  EXPECT_FALSE(bag.unit->GetGameObject()->ActiveSelf());

  bag.unit->Release();  // a vanished bag is still released by the board
  EXPECT_EQ(bag.unit->Level(), 0);
}

TEST_F(EnemyUnitTest, BossBagStandsOnItsCoinsAndSendsThemWithRisingDelays) {
  StartGame(GameMode::Money, 1);
  Enemy boss = MakeEnemy("BossBag", Vector3(0.5f, 0.0f, 2.5f));
  // A boss bag is thrown when it dies, so it needs the throw parts besides its coins.
  AddThrowParts(boss, 0.3f);
  boss.unit->SetStackedCoinKeyPrefab(coinTemplate);
  boss.unit->SetCoinParent(World().CreateGameObject("Coins", boss.unit->GetTransform())->GetTransform());
  InitEnemy(boss, 10, true);

  // A reference, not a copy: the unit keeps its coins listed while they fly, and the loops below
  // read them through this list.
  const auto& coins = boss.unit->StackedCoins();
  ASSERT_EQ(coins.size(), 10u);
  const float height = StackedCoin::_bounds.Size().y;
  ASSERT_GT(height, 0.0f);
  for (std::size_t i = 0; i < coins.size(); ++i) {
    // Coin 0 lies at the foot of the stack and coin i rests i coin heights above it. The model
    // then stands on the tenth coin, at 10 heights.
    EXPECT_NEAR(coins[i]->GetTransform()->LocalPosition().y, height * static_cast<float>(i), 1e-5f);
  }
  EXPECT_NEAR(boss.model->GetTransform()->LocalPosition().y, 10.0f * height, 1e-5f);

  // The counter is static and shared by all coins, so the test measures the change against this
  // value and does not assume zero.
  const int flyingBefore = StackedCoin::_flyingCount;
  boss.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);
  // A boss bag gives exactly its level, 1 + 10 = 11, without the extra one of an ordinary bag.
  EXPECT_EQ(hero->Level(), 11);
  EXPECT_EQ(StackedCoin::_flyingCount, flyingBefore + 10);
  EXPECT_FALSE(IsFrozen(boss.throwBody));

  // Coin i homes after 0.05 + 0.15 × i / 10 s plus the 0.3 s burst, lands 0.3 s later and
  // hides a frame after that.
  std::vector<int> hidden(coins.size(), -1);
  // The last coin is due at (0.185 + 0.6) × 60 + 1, about frame 48, so 80 frames leave ample room
  // for late ones.
  for (int frame = 1; frame <= 80; ++frame) {
    Run(1);
    for (std::size_t i = 0; i < coins.size(); ++i) {
      if (hidden[i] < 0 && !coins[i]->GetGameObject()->ActiveSelf()) hidden[i] = frame;
    }
  }
  for (std::size_t i = 0; i < coins.size(); ++i) {
    const float delay = 0.05f + 0.15f * static_cast<float>(i) / 10.0f;
    // For coin 0 this is 0.65 × 60 + 1 = 40, and for coin 9 about 48.1. The tolerance of 1.6
    // frames covers rounding each wait up to whole frames.
    const float expected = (delay + 0.6f) * 60.0f + 1.0f;
    EXPECT_NEAR(static_cast<float>(hidden[i]), expected, 1.6f) << "coin " << i;
  }
  EXPECT_GE(hidden.back() - hidden.front(), 8) << "the last coin leaves 0.135 s after the first";
  EXPECT_EQ(StackedCoin::_flyingCount, flyingBefore);
  EXPECT_EQ(hero->StackedCoins().size(), 10u);
}

TEST_F(EnemyUnitTest, BossBagReleaseReturnsItsCoinsMidFlight) {
  StartGame(GameMode::Money, 1);
  Enemy boss = MakeEnemy("BossBag", Vector3(0.5f, 0.0f, 2.5f));
  AddThrowParts(boss, 0.3f);
  boss.unit->SetStackedCoinKeyPrefab(coinTemplate);
  boss.unit->SetCoinParent(World().CreateGameObject("Coins", boss.unit->GetTransform())->GetTransform());
  const Vector3 modelPos = boss.model->GetTransform()->LocalPosition();
  InitEnemy(boss, 4, true);
  // A copy is needed here, because Release empties the unit's list and the coins are still
  // inspected afterwards.
  std::vector<engine::Ref<StackedCoin>> coins = boss.unit->StackedCoins();
  ASSERT_EQ(coins.size(), 4u);

  const int flyingBefore = StackedCoin::_flyingCount;
  boss.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);
  // Ten frames are 0.17 s. Even the first coin needs 0.65 s to land, so the release catches all
  // four in flight.
  Run(10);
  boss.unit->Release();

  EXPECT_TRUE(boss.unit->StackedCoins().empty());
  // Coins stopped in the air must leave the flying count as well; otherwise the count would stay
  // four too high for whoever reads it next.
  EXPECT_EQ(StackedCoin::_flyingCount, flyingBefore);
  for (const auto& coin : coins) {
    ASSERT_TRUE(coin);
    EXPECT_FALSE(coin->GetGameObject()->ActiveSelf());
    // The coins go back below the pool and not below the boss, so the next life of the boss starts
    // without old children.
    EXPECT_EQ(coin->GetTransform()->Parent(), pool->GetTransform());
  }
  EXPECT_EQ(pool->IdleCount(coinTemplate), 4u);
  EXPECT_TRUE(engine::VectorsEqual(boss.model->GetTransform()->LocalPosition(), modelPos));
  EXPECT_TRUE(IsFrozen(boss.throwBody));
  EXPECT_EQ(boss.throwBody->GetTransform()->LocalScale(), Vector3(2.0f));
  // A coin's flight lasts under 0.8 s, or 48 frames, even with the longest delay. After 10 + 60
  // frames, a coin whose flight had not been stopped would have reached the hero.
  Run(60);
  EXPECT_TRUE(hero->StackedCoins().empty()) << "stopped coins never land";
}

TEST_F(EnemyUnitTest, BossBagModelStandsOnTopOfHoweverManyCoinsItGets) {
  StartGame(GameMode::Money, 1);
  // The loop changes a static, so the old value is kept and put back at the end. The body uses
  // EXPECT and no ASSERT, so a failed check does not return before the value is restored.
  const int savedMaxLevel = MoneyGameLevelSetting::MaxUnitLevel;
  struct Case {
    int maxUnitLevel;
    int level;
    std::size_t coins;
  };
  // With a strong level the stack is scaled down; a weak boss may get no coin at all and then
  // stands at the foot of its (empty) stack, not at its template height.
  for (const Case& c : {Case{20, 4, 4}, Case{50, 13, 6}, Case{50, 1, 0}}) {
    MoneyGameLevelSetting::MaxUnitLevel = c.maxUnitLevel;
    Enemy boss = MakeEnemy("BossBag", Vector3(0.5f, 0.0f, 2.5f));
    AddThrowParts(boss, 0.3f);
    boss.unit->SetStackedCoinKeyPrefab(coinTemplate);
    boss.unit->SetCoinParent(World().CreateGameObject("Coins", boss.unit->GetTransform())->GetTransform());
    const Vector3 templatePos = boss.model->GetTransform()->LocalPosition();
    InitEnemy(boss, c.level, true);
    EXPECT_EQ(boss.unit->StackedCoins().size(), c.coins) << "level " << c.level;
    // With no coins this is 0, which differs from the template height of 0.1, so a model that was
    // simply left alone would fail.
    const float top = StackedCoin::_bounds.Size().y * static_cast<float>(c.coins);
    EXPECT_TRUE(engine::VectorsEqual(boss.model->GetTransform()->LocalPosition(), Vector3(0.0f, top, 0.0f)))
        << "level " << c.level << " of max " << c.maxUnitLevel;
    boss.unit->Release();
    EXPECT_TRUE(engine::VectorsEqual(boss.model->GetTransform()->LocalPosition(), templatePos));
  }
  MoneyGameLevelSetting::MaxUnitLevel = savedMaxLevel;
}

// --- Mining mode ----------------------------------------------------------------------------

TEST_F(EnemyUnitTest, StoneFlingsOnePiecePerFrameThenCallsBack) {
  StartGame(GameMode::Mining, 2);
  Enemy stone = MakeEnemy("Stone", Vector3(0.5f, 0.0f, 2.5f), 6);
  AddMiningParts(stone, 0, false);
  InitEnemy(stone, 3, false);
  stone.unit->SetActivateMiningEffect(true);

  int frame = 0;  // frames run since the death started
  int calledAt = -1;
  // The callback stores the current value of frame, so the test learns in which frame it was
  // called and not just that it was.
  stone.unit->ShowDeath(Vector3(0.0f), [&] { calledAt = frame; }, nullptr);
  EXPECT_EQ(hero->Level(), 5);
  EXPECT_FALSE(stone.model->ActiveSelf());
  while (frame < 6) {
    for (std::size_t i = 0; i < 6; ++i) {
      // ShowDeath itself flings piece 0, so at frame 0 one piece is loose and at frame k the
      // pieces 0 to k are. A flung piece also drops to half size at once.
      const bool flung = static_cast<int>(i) <= frame;
      EXPECT_EQ(!IsFrozen(stone.movable[i]), flung) << "piece " << i << " frame " << frame;
      EXPECT_EQ(stone.movable[i]->GetTransform()->LocalScale().x, flung ? 0.5f : 1.0f);
    }
    EXPECT_EQ(calledAt, -1);
    EXPECT_TRUE(stone.miningEffect->ActiveSelf());
    // Counted up before the frame runs, so a callback inside the sixth frame records 6.
    ++frame;
    Run(1);
  }
  EXPECT_EQ(calledAt, 6);
  EXPECT_FALSE(stone.miningEffect->ActiveSelf());

  // The pieces rest 0.7 s, then shrink away in 0.4 s.
  Run(40);
  EXPECT_EQ(stone.movable[0]->GetTransform()->LocalScale().x, 0.5f);
  // 40 + 28 = 68 frames, just over the 66 that the 0.7 s rest and the 0.4 s shrink take together.
  Run(28);
  EXPECT_EQ(stone.movable[5]->GetTransform()->LocalScale(), Vector3(0.0f));
}

TEST_F(EnemyUnitTest, OrdinaryStoneReleasesItsEnergyOnTheDraw) {
  StartGame(GameMode::Mining, 1);
  Enemy stone = MakeEnemy("Stone", Vector3(0.5f, 0.0f, 2.5f));
  AddMiningParts(stone, 0, true);
  int flew = 0;
  int stayed = 0;
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    // The same stone is used for all sixteen seeds, so each round also shows that Release left it
    // fit for another Init.
    InitEnemy(stone, 1, false);
    ASSERT_TRUE(stone.energy->GetGameObject()->ActiveSelf());
    // Seeded after Init and right before the death, so nothing drawn during set-up can shift the
    // value the death will get.
    engine::Random::InitState(seed);
    // The preview is a generator of its own, started from the shared one's state. Drawing from it
    // predicts the next value without using it up.
    engine::RandomGenerator preview = engine::Random::Generator();
    const bool expectFly = preview.Value() < 0.6f;  // the stone has no pieces: the only draw
    stone.unit->ShowDeath(Vector3(0.0f), nullptr, nullptr);
    EXPECT_EQ(stone.energy->IsFlying(), expectFly) << "seed " << seed;
    // Energy that does not fly is hidden at once, so being active and flying must agree.
    EXPECT_EQ(stone.energy->GetGameObject()->ActiveSelf(), expectFly) << "seed " << seed;
    (expectFly ? flew : stayed) += 1;
    stone.unit->Release();
    EXPECT_FALSE(stone.energy->GetGameObject()->ActiveSelf());
  }
  // Both outcomes have to turn up among the seeds, or the loop would have tested one branch only.
  EXPECT_GT(flew, 0);
  EXPECT_GT(stayed, 0);
}

// The state of the boss's level panel during the break: not wired at all, running its progress
// display to the end, or hidden at frame 5 while the display is still going.
enum class PanelMode { None, Running, StoppedMidway };

// One way the progress display can behave, and whether the boss stone is expected to shatter then.
struct BossBreakCase {
  const char* name;
  PanelMode panel;
  bool shatters;
};

// Adds a parameter to the common fixture, so each case gets a fresh world and can use the same
// building helpers.
class BossBreakTest : public EnemyUnitTest, public ::testing::WithParamInterface<BossBreakCase> {};

// The shatter waits for two things: the pause after the second crack and the end of the progress
// display. Without a panel the second wait falls away; with a display that never ends the stone
// must stay cracked.
TEST_P(BossBreakTest, CracksTwiceThenShattersAfterBothWaits) {
  const BossBreakCase& c = GetParam();
  StartGame(GameMode::Mining, 4);
  Enemy boss = MakeEnemy("BossStone", Vector3(0.5f, 0.0f, 2.5f), 2);
  AddMiningParts(boss, 2, true);
  if (c.panel != PanelMode::None) AddLevelPanel(boss);
  InitEnemy(boss, 6, true);

  int frame = 0;
  int steps = 0;
  int doneAt = -1;
  // The first crack and the first step callback happen inside ShowDeath. The level gain is held
  // back until the shatter, when the hero goes from 4 to 4 + 6 = 10.
  boss.unit->ShowDeath(Vector3(0.0f), [&] { doneAt = frame; }, [&] { ++steps; });
  EXPECT_EQ(boss.breakParts[0]->LocalScale(), Vector3(0.85f));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(hero->Level(), 4) << "the level rises at the shatter";

  int secondCrack = -1;
  int shatter = -1;
  // Uses the outer variable, which the callback captured, so doneAt gets the number of the frame
  // being run. The loop ends as soon as the callback has come.
  for (frame = 1; frame <= 120 && doneAt < 0; ++frame) {
    // A panel hidden mid-display never finishes it: the break must keep waiting.
    if (frame == 5 && c.panel == PanelMode::StoppedMidway) boss.panel->GetGameObject()->SetActive(false);
    Run(1);
    if (secondCrack < 0 && boss.breakParts[1]->LocalScale().x == 0.75f) {
      secondCrack = frame;
      EXPECT_EQ(steps, 2);
    }
    if (shatter < 0 && !IsFrozen(boss.movable[0])) {
      shatter = frame;
      EXPECT_EQ(hero->Level(), 10);
    }
  }
  EXPECT_GE(secondCrack, 15);  // at least 0.25 s after the first crack
  EXPECT_LE(secondCrack, 17);
  EXPECT_EQ(steps, 2);
  // The second crack does not depend on the panel, so it is checked for this case too. After 120
  // frames there must be neither a shatter nor a callback.
  if (!c.shatters) {
    EXPECT_EQ(shatter, -1);
    EXPECT_EQ(doneAt, -1);
    return;
  }
  // 15 frames after the second crack, which itself came no sooner than frame 15, so the shatter
  // cannot come before frame 30 in either case.
  EXPECT_GE(shatter, secondCrack + 15);  // the second 0.25 s
  EXPECT_GE(shatter, 30);                // the 0.5 s progress display
  EXPECT_LE(shatter, 34);
  EXPECT_EQ(doneAt, shatter + 2) << "one frame per piece";
  EXPECT_TRUE(boss.energy->IsFlying()) << "a boss stone always releases its energy";
}

INSTANTIATE_TEST_SUITE_P(Waits, BossBreakTest,
                         ::testing::Values(BossBreakCase{"WithProgressDisplay", PanelMode::Running, true},
                                           BossBreakCase{"WithoutPanel", PanelMode::None, true},
                                           BossBreakCase{"DisplayNeverEnds", PanelMode::StoppedMidway, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A point in a stone's death at which it is released; the case names say which routine is then
// running.
struct MidReleaseCase {
  const char* name;
  bool isBoss;
  int framesBeforeRelease;
};

class MidReleaseTest : public EnemyUnitTest, public ::testing::WithParamInterface<MidReleaseCase> {};

// Interrupts the death, checks that every part is back in place, then lets time pass and checks
// the same again. The second check catches a routine that outlived the release and would move or
// hide parts later.
TEST_P(MidReleaseTest, ReleaseStopsTheRoutinesAndRestoresEveryPiece) {
  const MidReleaseCase& c = GetParam();
  StartGame(GameMode::Mining, 9);
  Enemy stone = MakeEnemy("Stone", Vector3(0.5f, 0.0f, 2.5f), 6);
  AddMiningParts(stone, 2, true);
  AddLevelPanel(stone);
  InitEnemy(stone, 3, c.isBoss);
  const Vector3 energyPos = stone.energy->GetTransform()->LocalPosition();

  int calls = 0;
  stone.unit->ShowDeath(Vector3(0.0f), [&] { ++calls; }, nullptr);
  Run(c.framesBeforeRelease);
  // Depends on the case: after 50 frames the callback has come, after 3 of six pieces or 10 frames
  // of cracking it has not. The test just demands that the number does not grow afterwards.
  const int callsAtRelease = calls;
  stone.unit->Release();

  auto expectRestored = [&] {
    for (std::size_t i = 0; i < stone.movable.size(); ++i) {
      const Transform* tf = stone.movable[i]->GetTransform();
      EXPECT_TRUE(IsFrozen(stone.movable[i])) << "piece " << i;
      EXPECT_EQ(tf->LocalScale(), Vector3(1.0f)) << "piece " << i;
      EXPECT_TRUE(engine::VectorsEqual(tf->LocalPosition(), stone.restPos[i])) << "piece " << i;
      EXPECT_TRUE(engine::QuaternionsEqual(tf->LocalRotation(), stone.restRot[i])) << "piece " << i;
    }
    EXPECT_TRUE(stone.model->ActiveSelf());
    EXPECT_FALSE(stone.ragdoll->ActiveSelf());
    EXPECT_FALSE(stone.miningEffect->ActiveSelf());
    EXPECT_FALSE(stone.panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(stone.effect->GetTransform()->Parent(), stone.effectParent);
    EXPECT_EQ(stone.effect->GetTransform()->LocalPosition(), Vector3(0.0f, 0.4f, 0.0f));
    EXPECT_FALSE(stone.effect->ActiveSelf());
    EXPECT_FALSE(stone.energy->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(engine::VectorsEqual(stone.energy->GetTransform()->LocalPosition(), energyPos));
  };
  expectRestored();
  // The boss flag must be cleared too, or a pooled stone would carry it into its next life.
  EXPECT_FALSE(stone.unit->IsBoss());
  Run(120);  // nothing runs on after the release
  expectRestored();
  EXPECT_EQ(calls, callsAtRelease);
}

// Six pieces are flung by frame 6, so frame 3 is in the middle. The shrink starts 0.7 s later,
// near frame 48, and lasts 24 frames, so 50 falls early in it. Frame 10 lies between the first
// crack and the second, which needs at least 15.
INSTANTIATE_TEST_SUITE_P(Stones, MidReleaseTest,
                         ::testing::Values(MidReleaseCase{"WhileFlinging", false, 3},
                                           MidReleaseCase{"WhileShrinking", false, 50},
                                           MidReleaseCase{"WhileCracking", true, 10}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Missing parts --------------------------------------------------------------------------

class MissingPartsTest : public EnemyUnitTest, public ::testing::WithParamInterface<GameMode> {};

// The unit has no part wired at all. Its deaths must still run through, with one warning for each
// part checked and no errors.
TEST_P(MissingPartsTest, BareEnemyLogsEachMissingPartOnceAndStillCallsBack) {
  StartGame(GetParam(), 1, AttackType::Slice);
  GameObject* root = World().CreateGameObject("Bare");
  auto* unit = root->AddComponent<EnemyUnit>();
  int calls = 0;
  // Two full lives on the same unit. A count of 1 after both shows that the warning is remembered
  // across Release and not repeated in each life.
  for (int round = 0; round < 2; ++round) {
    CellInfo info;
    info.Level = 2;
    info.IsBoss = true;
    unit->Init(info, nullptr, board, camera);
    unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), [&] { ++calls; }, nullptr);
    Run(60);
    unit->Release();
  }
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Bare has no _expPanel"), 1);
  // The callback is checked for mining alone: it must come once in each round, even without a
  // model, pieces or panel to wait for.
  if (GetParam() == GameMode::Mining) {
    EXPECT_EQ(calls, 2) << "the mover must not wait forever";
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Bare has no _model"), 1);
  } else {
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Bare has no _throwChangedMesh"), 1);
  }
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingPartsTest,
                         ::testing::Values(GameMode::Sabrel, GameMode::Money, GameMode::Mining),
                         [](const auto& param) {
                           return std::string(Tessellon::Common::GameModeName(param.param));
                         });

// A hit effect, the flying material or the animator missing from a template is named once, with
// the method that needed it; the death goes on and the mesh keeps the material it has.
struct MissingEffectCase {
  const char* name;
  GameMode mode;
  AttackType attack;
  bool isBoss;
  // Must match the name in the warning text letter for letter, as the test searches the log for
  // it. It also selects which part is taken away.
  const char* field;
  // The method name expected in the brackets at the front of the warning.
  const char* method;
};

class MissingEffectTest : public EnemyUnitTest, public ::testing::WithParamInterface<MissingEffectCase> {};

TEST_P(MissingEffectTest, IsNamedOnceAndTheDeathGoesOn) {
  const MissingEffectCase& c = GetParam();
  StartGame(c.mode, 1, c.attack);
  Enemy e = MakeEnemy("Enemy", Vector3(0.5f, 0.0f, 2.5f), 1);
  AddLevelPanel(e);
  // The throw parts are wired in every mode, so that the part under test is the one whose warning
  // is counted.
  AddThrowParts(e, 0.3f);
  if (c.mode == GameMode::Mining) AddMiningParts(e, 1, false);
  if (c.mode == GameMode::Money) {
    e.unit->SetStackedCoinKeyPrefab(coinTemplate);
    e.unit->SetCoinParent(World().CreateGameObject("Coins", e.unit->GetTransform())->GetTransform());
  }
  const std::string field = c.field;
  // No line handles _animator, because the helpers never wire one; those cases start without it
  // already.
  if (field == "_particle_Slice") e.unit->SetParticleSlice(nullptr);
  if (field == "_particle_Throw") e.unit->SetParticleThrow(nullptr);
  if (field == "_throwMat") e.unit->SetThrowMat(nullptr);
  const std::shared_ptr<engine::Material> original = e.mesh->SharedMaterial();

  for (int round = 0; round < 2; ++round) {
    InitEnemy(e, 1, c.isBoss);
    e.unit->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), nullptr, nullptr);
    if (field == "_throwMat") {
      EXPECT_EQ(e.mesh->SharedMaterial(), original);
    }
    // One second is enough for a boss stone as well: its level gain comes at the shatter, around
    // frame 30, and the next line depends on it.
    Run(60);
    // Each life adds the enemy's level of 1 to a hero who began at 1, so he has 2 after the first
    // round and 3 after the second.
    EXPECT_EQ(hero->Level(), 2 + round) << "the hero still gains the enemy's level";
    e.unit->Release();
  }
  // This counts the warning from whichever method, the next check counts it with the expected
  // method. Both being 1 means that the expected method gave the sole warning.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "has no " + field), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning,
                      std::string("[EnemyUnit - ") + c.method + "] Enemy has no " + field),
            1);
  // Collects the texts so that a failure prints them. Errors that do not start with the unit's own
  // tag are left out of this check.
  std::string errors;
  for (const auto& entry : log.Entries()) {
    if (entry.type == engine::LogType::Error && entry.condition.starts_with("[EnemyUnit")) {
      errors += entry.condition + "\n";
    }
  }
  EXPECT_TRUE(errors.empty()) << errors;
}

// The expected method follows the mode and, for mining, whether the stone is a boss. In money mode
// the boss bag is thrown with attack type None, so its warnings name Attacked_Money and not
// Attack_Throw.
INSTANTIATE_TEST_SUITE_P(
    Parts, MissingEffectTest,
    ::testing::Values(
        MissingEffectCase{"SliceHit", GameMode::Sabrel, AttackType::Slice, false, "_particle_Slice",
                          "Co_Attacked_Slice"},
        MissingEffectCase{"ThrowHit", GameMode::Weapon, AttackType::Throw, false, "_particle_Throw",
                          "Attack_Throw"},
        MissingEffectCase{"ThrowMaterial", GameMode::Weapon, AttackType::Throw, false, "_throwMat",
                          "Attack_Throw"},
        MissingEffectCase{"ThrowAnimator", GameMode::Weapon, AttackType::Throw, false, "_animator",
                          "Attack_Throw"},
        MissingEffectCase{"BossBagHit", GameMode::Money, AttackType::None, true, "_particle_Throw",
                          "Attacked_Money"},
        MissingEffectCase{"BossBagMaterial", GameMode::Money, AttackType::None, true, "_throwMat",
                          "Attacked_Money"},
        MissingEffectCase{"BossBagAnimator", GameMode::Money, AttackType::None, true, "_animator",
                          "Attacked_Money"},
        MissingEffectCase{"StoneHit", GameMode::Mining, AttackType::None, false, "_particle_Slice",
                          "Co_Attacked_Mining"},
        MissingEffectCase{"BossStoneHit", GameMode::Mining, AttackType::None, true, "_particle_Slice",
                          "Co_Attacked_Mining_Boss"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Released mid-death, then reused from the pool ------------------------------------------

// The real templates in their mode's pool, taken the way the board takes them. One enemy dies,
// is released while its death still runs and comes back from the pool beside a twin that never
// died; from then on the two must be alike in every part and nothing of the old death may act.
struct ReuseCase {
  const char* name;
  GameMode mode;
  AttackType attack;
  bool isBoss;
  int framesBeforeRelease;
};

// Uses the game's own templates, pools and swapper where the other fixture builds enemies by hand,
// so it also covers the parts those templates wire.
class EnemyReuseTest : public ::testing::TestWithParam<ReuseCase> {
 protected:
  void SetUp() override {
    const ReuseCase& c = GetParam();
    engine::World& world = *tw.world;
    tw.driver->RunFrame();  // the clocks now step by 1/60 s
    test::MakeGameManager(world, c.mode);
    const Tessellon::Common::GameSettings settings;
    coin = Tessellon::Common::CoinTemplate::Create(settings);
    const auto templates = Tessellon::Common::EnemyTemplates::Create(settings, coin);
    // Cells name the sword-mode template whatever the mode. Money and mining swap it for their own
    // template when the enemy is taken from the pool.
    sabrelKey = c.isBoss ? templates.boss : templates.enemy;

    auto* swaper = world.CreateGameObject("Swaper")->AddComponent<Tessellon::Common::PrefabSwaper>();
    // The three lists hold the ordinary enemy first and the boss second, in the same order for
    // each mode.
    swaper->SetSabrelGamePrefabs({templates.enemy, templates.boss});
    swaper->SetMoneyGamePrefabs({templates.enemyMoney, templates.bossMoney});
    swaper->SetMiningGamePrefabs({templates.enemyMining, templates.bossMining});
    swaper->Init();
    GameObject* poolObject = world.CreateGameObject("Pool");
    switch (c.mode) {
      case GameMode::Money: {
        auto* money = poolObject->AddComponent<MoneyGamePool>();
        // The money pool serves the coins too, since a boss bag takes its stack from there.
        money->SetKeyPrefabs({templates.enemyMoney, templates.bossMoney, coin});
        pool = money;
        break;
      }
      case GameMode::Mining: {
        auto* mining = poolObject->AddComponent<Tessellon::Common::MiningGamePool>();
        mining->SetKeyPrefabs({templates.enemyMining, templates.bossMining});
        pool = mining;
        break;
      }
      // Sword and weapon mode share the plain enemy pool and need no swapping.
      default: {
        auto* enemies = poolObject->AddComponent<Tessellon::Common::EnemyPool>();
        enemies->SetKeyPrefabs({templates.enemy, templates.boss});
        pool = enemies;
        break;
      }
    }
    // Two instances of each template: one dies, the other becomes the untouched twin. The reuse
    // test relies on this number to get the released enemy back on its third Take.
    pool->SetPoolCount(2);
    pool->Init();

    board = world.CreateGameObject("Board")->AddComponent<Board>();
    GameObject* heroObject = world.CreateGameObject("Hero");
    hero = heroObject->AddComponent<PlayerUnit>();
    board->SetPlayer(hero);
    hero->SetBoard(board);
    hero->SetAttackType(c.attack);
    hero->SetCoinKeyPrefab(coin);
    hero->SetCoinParent(world.CreateGameObject("HeroCoins", heroObject->GetTransform())->GetTransform());
    hero->Init(nullptr);
    GameObject* cameraObject = world.CreateGameObject("Camera");
    cameraObject->GetTransform()->SetRotation(engine::Euler(50.0f, 0.0f, 0.0f));
    camera = cameraObject->AddComponent<engine::Camera>();
    enemyParent = world.CreateGameObject("Enemies")->GetTransform();
  }

  // Takes an enemy from the pool and sets it up on a cell, as the board does.
  EnemyUnit* Take(int row, int col) {
    const bool swapped = GetParam().mode == GameMode::Money || GetParam().mode == GameMode::Mining;
    GameObject* object = swapped
                             ? Tessellon::Common::PrefabSwaper::Instance()->GetSwapObjectFromPool(sabrelKey)
                             : pool->GetObject(sabrelKey);
    // The test asserts on the result, so an empty pool ends it with a clear failure.
    if (object == nullptr) return nullptr;
    object->GetTransform()->SetPosition(Board::BoardToWorldPos(row, col));
    object->GetTransform()->SetParent(enemyParent, true);
    auto* unit = object->GetComponent<EnemyUnit>();
    CellInfo info;
    info.KeyPrefab = sabrelKey;
    info.Level = 4;
    info.IsBoss = GetParam().isBoss;
    unit->Init(info, nullptr, board, camera);
    return unit;
  }

  // Releases an enemy and hands it back, as the board does.
  void Give(EnemyUnit* unit) {
    // The key is read before Release, which resets the unit's state for its next life.
    const engine::TemplateRef key = unit->KeyPrefab();
    unit->Release();
    pool->ReturnObject(key, unit->GetGameObject());
  }

  test::LogCapture log;
  test::GameTestWorld tw;
  engine::TemplateRef coin;
  engine::TemplateRef sabrelKey;
  ::ObjectPoolBase* pool = nullptr;
  Board* board = nullptr;
  PlayerUnit* hero = nullptr;
  engine::Camera* camera = nullptr;
  Transform* enemyParent = nullptr;
};

// Walks two instances of one template side by side below their roots: the same objects shown,
// the same local poses, bodies frozen alike, the same materials. The transforms the animators
// own (the rig, the panels' pop-ups) are re-posed by them on every update, so they are compared
// only where shown and once the animators have run; the rig's scale never, as the idle
// animation breathes it, each animator in its own phase.
void ExpectAlike(const Transform* used, const Transform* fresh, const std::string& path, bool animated) {
  const GameObject* a = used->GetGameObject();
  const GameObject* b = fresh->GetGameObject();
  EXPECT_EQ(a->ActiveSelf(), b->ActiveSelf()) << path;
  const bool animatorOwned = a->Name() == "Rig" || a->Name() == "Pop";
  // The empty path is the root. Its pose is skipped because the two enemies stand on different
  // cells, but its active state, body and materials are still compared.
  if (!path.empty() && (!animatorOwned || (animated && a->ActiveInHierarchy()))) {
    EXPECT_TRUE(engine::VectorsEqual(used->LocalPosition(), fresh->LocalPosition())) << path;
    EXPECT_TRUE(engine::QuaternionsEqual(used->LocalRotation(), fresh->LocalRotation())) << path;
    if (a->Name() != "Rig") {
      EXPECT_TRUE(engine::VectorsEqual(used->LocalScale(), fresh->LocalScale())) << path;
    }
  }
  const auto* bodyA = a->GetComponent<Rigidbody>();
  const auto* bodyB = b->GetComponent<Rigidbody>();
  // A failed ASSERT leaves this call only, so the rest of this subtree is skipped while the caller
  // goes on with its next child. It also guards the next lines, which read both bodies.
  ASSERT_EQ(bodyA == nullptr, bodyB == nullptr) << path;
  if (bodyA != nullptr) {
    EXPECT_EQ(bodyA->Constraints(), bodyB->Constraints()) << path;
  }
  const auto* meshA = a->GetComponent<engine::Renderer>();
  const auto* meshB = b->GetComponent<engine::Renderer>();
  ASSERT_EQ(meshA == nullptr, meshB == nullptr) << path;
  if (meshA != nullptr) {
    // Compared by pointer, so an enemy still wearing its flying material is caught even if the two
    // materials look the same.
    EXPECT_EQ(meshA->SharedMaterial(), meshB->SharedMaterial()) << path;
  }

  // An effect that was not put back or a coin left behind changes the count. It must match before
  // the loop, which reads both sides by one index.
  ASSERT_EQ(used->ChildCount(), fresh->ChildCount()) << path;
  for (std::size_t i = 0; i < used->ChildCount(); ++i) {
    const Transform* child = used->GetChild(i);
    ExpectAlike(child, fresh->GetChild(i), path + "/" + child->GetGameObject()->Name(), animated);
  }
}

TEST_P(EnemyReuseTest, AnEnemyReleasedMidDeathComesBackFromThePoolLikeAFreshOne) {
  const ReuseCase& c = GetParam();
  EnemyUnit* victim = Take(0, 0);
  ASSERT_NE(victim, nullptr);
  int calls = 0;
  // Both callbacks raise the same counter, so one comparison later shows whether either of them
  // came too late.
  victim->ShowDeath(Vector3(0.0f, 0.0f, 1.0f), [&calls] { ++calls; }, [&calls] { ++calls; });
  test::RunValidatedFrames(tw, c.framesBeforeRelease);
  Give(victim);
  // One frame in the pool gives a leftover routine the chance to act on the returned enemy before
  // it is taken again.
  test::RunValidatedFrames(tw, 1);

  // The pool hands out its other instance first, then the released one.
  EnemyUnit* twin = Take(0, 1);
  EnemyUnit* reused = Take(0, 2);
  ASSERT_NE(twin, nullptr);
  // The comparison means something only if this is the enemy that died; two unused instances would
  // be alike anyway.
  ASSERT_EQ(reused, victim);
  ASSERT_NE(twin, victim);
  // Taken after the release, since the death may already have raised the hero before it was cut
  // short.
  const int heroLevel = hero->Level();
  const int callsAtRelease = calls;

  // Compares at 0, 1 and 2 seconds. At 0 the animators have not run since the two were set up, so
  // the transforms they own are left out of that first pass.
  for (int second = 0; second < 3; ++second) {
    SCOPED_TRACE(testing::Message() << "after " << second << " s");
    EXPECT_EQ(reused->Level(), twin->Level());
    EXPECT_EQ(reused->IsBoss(), twin->IsBoss());
    EXPECT_EQ(reused->StackedCoins().size(), twin->StackedCoins().size());
    ExpectAlike(reused->GetTransform(), twin->GetTransform(), "", second > 0);
    EXPECT_EQ(hero->Level(), heroLevel) << "the old death raised the hero again";
    EXPECT_EQ(calls, callsAtRelease) << "the old death called back";
    test::RunValidatedFrames(tw, 60);
  }
  // The templates are wired in full: the enemy never lacks a part, in either life.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[EnemyUnit"), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

// The frame counts pick the phase. Sliced pieces fly from about frame 15 and shrink from about 63
// to 93, so 30 and 75 fall in one phase each. At frame 20 a thrown body is still inside its 0.7 s
// wait and no coin has landed, and at frame 10 a boss stone has its first crack only.
INSTANTIATE_TEST_SUITE_P(
    Deaths, EnemyReuseTest,
    ::testing::Values(ReuseCase{"SlicedPiecesInTheAir", GameMode::Sabrel, AttackType::Slice, false, 30},
                      ReuseCase{"SlicedPiecesShrinking", GameMode::Sabrel, AttackType::Slice, false, 75},
                      ReuseCase{"ThrownInTheAir", GameMode::Weapon, AttackType::Throw, false, 20},
                      ReuseCase{"ThrownBossInTheAir", GameMode::Weapon, AttackType::Throw, true, 20},
                      ReuseCase{"MoneyBossThrownWithItsCoinsFlying", GameMode::Money, AttackType::None, true, 20},
                      ReuseCase{"StoneWhileFlinging", GameMode::Mining, AttackType::None, false, 3},
                      ReuseCase{"StoneWithItsEnergyFlying", GameMode::Mining, AttackType::None, false, 20},
                      ReuseCase{"BossStoneWhileCracking", GameMode::Mining, AttackType::None, true, 10}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
