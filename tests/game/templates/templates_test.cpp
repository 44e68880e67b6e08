// The templates built in code: the parts each unit finds where it expects them, the animators'
// states and triggers, the coin's stacking height, the purchase block's plate, the wall grid's
// layout, and meshes whose faces all point outwards.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_burst.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/label.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/units/enemy_unit.h"
#include "game/presentation/exp_panel.h"
#include "game/game_settings.h"
#include "game/presentation/level_panel.h"
#include "game/modes/mining/mining_energy.h"
#include "game/modes/money/money_game_manager.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"
#include "game/templates/coin_template.h"
#include "game/templates/enemy_templates.h"
#include "game/templates/hero_template.h"
#include "game/templates/model_kit.h"
#include "game/templates/panel_templates.h"
#include "game/templates/purchase_templates.h"
#include "game/templates/wall_templates.h"

namespace {

namespace tc = Tessellon::Common;
using engine::GameObject;

// Each test gets a fresh fixture, so a test may change settings freely before it builds its
// templates.
class TemplatesTest : public testing::Test {
 protected:
  // Instantiates the prototype in the fixture's world. A null result is recorded as a failure but
  // does not stop the test, so callers that go on to use the object assert on it or on one of its
  // components.
  GameObject* Make(const engine::TemplateRef& prototype) {
    GameObject* object = prototype->InstantiateIn(*world.world);
    EXPECT_NE(object, nullptr) << prototype->Name();
    return object;
  }
  static bool Has(const GameObject* object, const char* path) {
    return object->GetTransform()->Find(path) != nullptr;
  }
  // Gives null when the path leads nowhere. Where a part may be missing, check it with Has first,
  // because a call through the result would crash the run instead of failing one test.
  static GameObject* At(const GameObject* object, const char* path) {
    engine::Transform* found = object->GetTransform()->Find(path);
    return found != nullptr ? found->GetGameObject() : nullptr;
  }

  // Declared before world, so it is constructed first and destroyed last: the capture exists for
  // the whole life of the world.
  test::LogCapture log;
  test::TestWorld world;
  tc::GameSettings settings;
};

// Looks up each name in the controller; an index of 0 or more counts as found, 0 being a valid
// one. States or triggers beyond those listed are not reported.
void ExpectStatesAndTriggers(const engine::AnimatorController& controller,
                             std::initializer_list<const char*> states,
                             std::initializer_list<const char*> triggers) {
  for (const char* state : states) EXPECT_GE(controller.FindState(state), 0) << controller.Name() << " " << state;
  for (const char* trigger : triggers) {
    EXPECT_GE(controller.FindTrigger(trigger), 0) << controller.Name() << " " << trigger;
  }
}

// Units fire triggers by name, so renaming one in a controller must fail here. Trigger and state
// names need not match: enemies have the trigger Die but the state ThrowAway, and the level panel
// has Boing with only Idle expected as a state.
TEST_F(TemplatesTest, AnimatorsHaveTheStatesAndTriggersTheUnitsFire) {
  ExpectStatesAndTriggers(*tc::HeroTemplate::HeroController(),
                          {"Idle", "Attack", "Win", "Die", "Missing", "Charge"},
                          {"Idle", "Attack", "Win", "Die", "Missing", "Charge"});
  ExpectStatesAndTriggers(*tc::HeroTemplate::DrillController(), {"Idle", "Attack"}, {"Idle", "Attack"});
  ExpectStatesAndTriggers(*tc::HeroTemplate::WeaponController(), {"Idle"}, {"Idle"});
  for (const auto& controller : {tc::EnemyTemplates::CreatureController(), tc::EnemyTemplates::StoneController()}) {
    ExpectStatesAndTriggers(*controller, {"Idle", "ThrowAway"}, {"Idle", "Die"});
  }
  ExpectStatesAndTriggers(*tc::PanelTemplates::LevelPanelController(), {"Idle"}, {"Boing"});
  ExpectStatesAndTriggers(*tc::PanelTemplates::ExpPanelController(), {"Idle", "Show"}, {"Show", "Idle"});
}

// Checks the hero as it comes out of the template, before any mode has changed its outfit.
TEST_F(TemplatesTest, TheHeroStartsDressedForTheSwordWithItsBodyFrozen) {
  GameObject* hero = Make(tc::HeroTemplate::Create(settings));
  ASSERT_NE(hero, nullptr);
  auto* unit = hero->GetComponent<tc::PlayerUnit>();
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->GetLevelPanel(), nullptr);
  ASSERT_NE(unit->GetAnimator(), nullptr);
  EXPECT_EQ(unit->GetAnimator()->Controller(), tc::HeroTemplate::HeroController());

  engine::Transform* body = unit->ModelBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Parent(), hero->GetTransform());  // stacking and falling move it alone
  // The body must follow its transform from the start, with its collider off, so that physics does
  // not move it while the game places it.
  auto* rigid = body->GetGameObject()->GetComponent<engine::Rigidbody>();
  ASSERT_NE(rigid, nullptr);
  EXPECT_TRUE(rigid->FollowsTransform());
  EXPECT_FALSE(body->GetGameObject()->GetComponent<engine::BoxCollider>()->Enabled());

  // The sword is checked through the hierarchy, since an inactive hand or rig above it would hide
  // it too. The hidden parts are checked by their own flag, so none of them passes merely because
  // a parent is off.
  EXPECT_TRUE(At(hero, "ModelBody/Rig/SwordHand/Sword")->ActiveInHierarchy());
  for (const char* hidden : {"ModelBody/Rig/MoneyBag", "ModelBody/Rig/WeaponModel", "Drill", "DrillRagdoll"}) {
    EXPECT_FALSE(At(hero, hidden)->ActiveSelf()) << hidden;
  }
  // The true argument lets the search reach inactive children. The same holds for the drill pieces
  // below, whose root was just found inactive.
  EXPECT_FALSE(hero->GetComponentInChildren<engine::TrailRenderer>(true)->Enabled());
  EXPECT_TRUE(unit->GetLevelPanel()->GetGameObject()->ActiveSelf());
  // Every drill piece is a frozen body ready to be flung.
  std::vector<engine::Rigidbody*> pieces;
  At(hero, "DrillRagdoll")->GetComponentsInChildren(pieces, true);
  EXPECT_EQ(pieces.size(), 7u);
  for (engine::Rigidbody* piece : pieces) EXPECT_TRUE(piece->FollowsTransform());
  // A warning or error logged while the hero is built fails the test even when the parts are in
  // place.
  EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0);
}

// The three flags decide which parts the test expects. A plain enemy has money and mining both
// false, and no case sets both.
struct EnemyCase {
  const char* name;
  bool boss;
  bool money;
  bool mining;
};

// GoogleTest finds this overload when it prints a parameter, so reports show the template's name
// instead of the raw bytes of the struct.
void PrintTo(const EnemyCase& c, std::ostream* out) { *out << c.name; }

// TemplatesTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EnemyTemplatesTest : public TemplatesTest, public testing::WithParamInterface<EnemyCase> {};

TEST_P(EnemyTemplatesTest, CarriesThePartsOfItsMode) {
  const EnemyCase c = GetParam();
  const tc::EnemyTemplates::Set set = tc::EnemyTemplates::Create(settings, tc::CoinTemplate::Create(settings));
  // The six templates are searched by their own Name, so the case's name must match it exactly. A
  // renamed template leaves prototype null and stops at the assertion after the loop.
  const engine::TemplateRef templates[] = {set.enemy, set.boss, set.enemyMoney,
                                           set.bossMoney, set.enemyMining, set.bossMining};
  engine::TemplateRef prototype;
  for (const auto& t : templates) {
    if (t->Name() == c.name) prototype = t;
  }
  ASSERT_NE(prototype, nullptr) << c.name;
  GameObject* enemy = Make(prototype);
  ASSERT_NE(enemy, nullptr);
  auto* unit = enemy->GetComponent<tc::EnemyUnit>();
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->GetAnimator(), nullptr);
  EXPECT_TRUE(Has(enemy, "Body/Model/Rig"));
  EXPECT_TRUE(Has(enemy, "CoinParent"));
  EXPECT_TRUE(Has(enemy, "Effects/SliceEffect"));
  EXPECT_TRUE(Has(enemy, "Effects/ThrowEffect"));
  // Comparing presence with a flag checks both directions: a money enemy must not have a Ragdoll,
  // and the others must have one. The same pattern covers the throw collider, which only mining
  // enemies lack, as well as the mining energy and the crown.
  EXPECT_EQ(Has(enemy, "Ragdoll"), !c.money);
  EXPECT_EQ(Has(enemy, "Body/ThrowCollider"), !c.mining);
  // Every enemy carries the drilling sparks, hidden until a stone is drilled.
  ASSERT_TRUE(Has(enemy, "MiningEffect"));
  EXPECT_FALSE(At(enemy, "MiningEffect")->ActiveSelf());
  EXPECT_EQ(enemy->GetComponentInChildren<MiningEnergy>(true) != nullptr, c.mining);
  EXPECT_EQ(enemy->GetTransform()->FindDeep("Crown") != nullptr, c.boss);
  // Only x is read; an ordinary enemy's rig keeps scale 1, a boss's takes bossScale.
  const float scale = At(enemy, "Body/Model/Rig")->GetTransform()->LocalScale().x;
  EXPECT_FLOAT_EQ(scale, c.boss ? settings.enemies.bossScale : 1.0f);

  // The experience label returns to the enemy's own object; the level panel starts hidden, on
  // the bag's model for money (it rides the coin stack), with the progress mask on boss stones.
  auto* exp = enemy->GetComponentInChildren<tc::ExpPanel>(true);
  ASSERT_NE(exp, nullptr);
  EXPECT_EQ(exp->GetTransform()->Parent(), enemy->GetTransform());
  tc::LevelPanel* panel = unit->GetLevelPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
  // For the money templates the panel's parent must be the model; for the others it must be
  // something else.
  EXPECT_EQ(panel->GetTransform()->Parent() == At(enemy, "Body/Model")->GetTransform(), c.money);
  EXPECT_EQ(panel->GetTransform()->Find("Canvas/Pop/Mask") != nullptr, c.mining && c.boss);
  EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0);
}

// Each name serves twice, as the key the test looks the template up by and as the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    SixTemplates, EnemyTemplatesTest,
    testing::Values(EnemyCase{"Enemy", false, false, false}, EnemyCase{"Boss", true, false, false},
                    EnemyCase{"Enemy_Money", false, true, false}, EnemyCase{"Boss_Money", true, true, false},
                    EnemyCase{"Enemy_Mining", false, false, true}, EnemyCase{"Boss_Mining", true, false, true}),
    [](const testing::TestParamInfo<EnemyCase>& param) { return std::string(param.param.name); });

// Each burst is emitted as its settings group says: tunings that no default has, distinct per
// group, reach the built bursts with the counts of their owners.
TEST_F(TemplatesTest, BurstsAreTunedByTheirSettingsGroups) {
  using Burst = tc::GameSettings::BurstSettings;
  // Fills a group with multiples of k, so no number is the same in two groups and a burst built
  // from the wrong group shows up. For k = 2 the numbers after the shape are 20, 0.02, 2, 4, 0.2,
  // 0.6, -0.2, 0.04 and 0.02.
  const auto tuned = [](float k, engine::ParticleShape shape) {
    return Burst{shape, 10.0f * k, 0.01f * k, k, 2.0f * k, 0.1f * k, 0.3f * k, -0.1f * k, 0.02f * k, 0.01f * k};
  };
  // The tunings are set before the templates are created below, because Create takes its values
  // from settings.
  settings.sliceEffect = tuned(1.0f, engine::ParticleShape::Sphere);
  settings.throwEffect = tuned(2.0f, engine::ParticleShape::Cone);
  settings.miningEffect = tuned(3.0f, engine::ParticleShape::Sphere);
  settings.appearEffect = tuned(4.0f, engine::ParticleShape::Sphere);
  // Two different counts show which owner a burst takes its count from: 5 for the enemy's three
  // bursts, 9 for the purchase block's.
  settings.enemies.effectParticles = 5;
  settings.board.confettiCount = 9;
  const tc::EnemyTemplates::Set set = tc::EnemyTemplates::Create(settings, tc::CoinTemplate::Create(settings));
  GameObject* enemy = Make(set.enemy);
  GameObject* block = Make(tc::PurchaseTemplates::CreateBlock(settings));

  // Tuning is a reference into the fixture's settings, so the expected values are read from the
  // same object the templates were built from.
  struct Case {
    const GameObject* root;
    const char* path;
    const Burst& tuning;
    int count;
  };
  for (const Case& c : {Case{enemy, "Effects/SliceEffect", settings.sliceEffect, 5},
                        Case{enemy, "Effects/ThrowEffect", settings.throwEffect, 5},
                        Case{enemy, "MiningEffect", settings.miningEffect, 5},
                        Case{block, "Stand/AppearEffect", settings.appearEffect, 9}}) {
    // Fatal, because At would return null for a missing path and the next line calls through it.
    ASSERT_TRUE(Has(c.root, c.path)) << c.path;
    const auto* burst = At(c.root, c.path)->GetComponent<engine::ParticleBurst>();
    ASSERT_NE(burst, nullptr) << c.path;
    EXPECT_EQ(burst->Count(), c.count) << c.path;
    EXPECT_EQ(burst->Shape(), c.tuning.shape) << c.path;
    EXPECT_FLOAT_EQ(burst->ConeAngle(), c.tuning.coneAngle) << c.path;
    EXPECT_FLOAT_EQ(burst->Radius(), c.tuning.radius) << c.path;
    EXPECT_FLOAT_EQ(burst->SpeedMin(), c.tuning.speedMin) << c.path;
    EXPECT_FLOAT_EQ(burst->SpeedMax(), c.tuning.speedMax) << c.path;
    EXPECT_FLOAT_EQ(burst->LifetimeMin(), c.tuning.lifetimeMin) << c.path;
    EXPECT_FLOAT_EQ(burst->LifetimeMax(), c.tuning.lifetimeMax) << c.path;
    EXPECT_FLOAT_EQ(burst->GravityModifier(), c.tuning.gravity) << c.path;
    EXPECT_FLOAT_EQ(burst->StartSize(), c.tuning.startSize) << c.path;
    EXPECT_FLOAT_EQ(burst->EndSize(), c.tuning.endSize) << c.path;
  }
}

TEST_F(TemplatesTest, CoinsStackOneCoinHeightApart) {
  // Set before the template is created, to a height chosen here, so the spacing measured below has
  // to come from the settings.
  settings.coin.height = 0.25f;
  const engine::TemplateRef coinTemplate = tc::CoinTemplate::Create(settings);
  GameObject* parent = world->CreateGameObject("Stack");
  GameObject* first = Make(coinTemplate);
  auto* coin = first->GetComponent<tc::StackedCoin>();
  ASSERT_NE(coin, nullptr);
  // The bounds are static and outlive this test. They are cleared before Init so that an earlier
  // test cannot affect the result, and again at the end so that nothing leaks into later tests.
  tc::StackedCoin::_bounds = {};
  // The coin is placed at the origin of its stack, so the next one belongs one height up: 0 + 0.25
  // = 0.25.
  coin->Init(engine::VECTOR3_ZERO, parent->GetTransform());
  EXPECT_NEAR(coin->NextStackedY(), 0.25f, 1e-5f);
  // Once stacked, the coin must follow its transform with its collider off, so that it rides with
  // the stack instead of being pushed by physics.
  EXPECT_TRUE(first->GetComponent<engine::Rigidbody>()->FollowsTransform());
  EXPECT_FALSE(first->GetComponent<engine::BoxCollider>()->Enabled());
  tc::StackedCoin::_bounds = {};
}

TEST_F(TemplatesTest, ThePurchaseBlockSellsTheLevelsObjectAndShowsThePrice) {
  const std::vector<engine::TemplateRef> purchased = tc::PurchaseTemplates::CreatePurchased(settings);
  ASSERT_GE(purchased.size(), 3u);
  std::set<std::string> names;
  // A set drops duplicates, so equal sizes prove that no two purchasable objects share a name.
  for (const auto& t : purchased) names.insert(t->Name());
  EXPECT_EQ(names.size(), purchased.size());

  // The purchasable templates are handed over only here, to the manager, so it must hold them and
  // be initialised before the block's Init picks one.
  auto* manager = world->CreateGameObject("Money")->AddComponent<MoneyGameManager>();
  manager->SetPurchasedPrefabs(purchased);
  manager->Init();
  GameObject* blockObject = Make(tc::PurchaseTemplates::CreateBlock(settings));
  auto* block = blockObject->GetComponent<tc::AcadeIdleBlock>();
  ASSERT_NE(block, nullptr);

  // Level 2 with a price of 10. Levels count from 1 while the list counts from 0, so the block
  // must offer purchased[1].
  block->Init(2, 10);
  ASSERT_NE(block->CurPurchase(), nullptr);
  EXPECT_EQ(block->CurPurchase()->SourceTemplate(), purchased[1]);
  // The object for sale already exists at this point but stays hidden until AppearPurchase.
  EXPECT_FALSE(block->CurPurchase()->ActiveInHierarchy());
  auto* progress = At(blockObject, "Stand/Plate/Progress")->GetComponent<engine::Label>();
  EXPECT_EQ(progress->Text(), "0/10");
  // Progress is a fraction of the price, shown as an amount: 0.5 of 10 reads 5/10.
  block->ChangeProgress(0.5f);
  EXPECT_EQ(progress->Text(), "5/10");
  // Shows the object itself and also switches on the effect on the stand.
  block->AppearPurchase();
  EXPECT_TRUE(block->CurPurchase()->ActiveInHierarchy());
  EXPECT_TRUE(At(blockObject, "Stand/AppearEffect")->ActiveSelf());
  EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0);
}

TEST_F(TemplatesTest, TheWallGridIsRowMajorAndStartsHidden) {
  GameObject* parent = world->CreateGameObject("Walls");
  // Both looks must follow the same layout, because a cell's index has to mean the same place in
  // either grid.
  for (bool mining : {false, true}) {
    const auto grid = tc::WallTemplates::BuildInnerGrid(parent->GetTransform(), settings, mining);
    ASSERT_EQ(grid.size(), 400u);
    for (int row = 0; row < 20; ++row) {
      for (int col = 0; col < 20; ++col) {
        // The index is row * 20 + col, with columns along x and rows along z. Index 43 is row 2,
        // column 3, so its block is centred at (3.5, 0.5, 2.5): a unit cell whose corner lies at
        // (3, 0, 2).
        GameObject* block = grid[static_cast<std::size_t>(row * 20 + col)].Get();
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(block->ActiveSelf());
        const engine::Vector3 center = block->GetTransform()->Position();
        // Fatal, so a shifted layout is reported once, at its first wrong cell, and not up to 400
        // times.
        ASSERT_TRUE(engine::VectorsEqual(center, engine::Vector3(static_cast<float>(col) + 0.5f, 0.5f,
                                                                 static_cast<float>(row) + 0.5f)))
            << row << "," << col;
      }
    }
  }
  // The outer walls have no fixed count to check; each list must hold at least one wall, and all
  // of its walls must start hidden.
  for (const auto& list : {tc::WallTemplates::BuildOuterNormal(parent->GetTransform(), settings),
                           tc::WallTemplates::BuildOuterMining(parent->GetTransform(), settings)}) {
    EXPECT_FALSE(list.empty());
    for (const auto& wall : list) EXPECT_FALSE(wall->ActiveSelf());
  }
}

// Convex meshes: every triangle's front (clockwise, the engine's winding) faces away from the
// centre, so back-face culling never hides a visible face.
TEST(ModelKit, FacetedMeshesFaceOutwards) {
  // Rock and Prism are tried with two arguments each, as are the Block variants, because the
  // argument can change the faces that are built.
  const std::shared_ptr<engine::Mesh> meshes[] = {
      tc::ModelKit::Gem(),      tc::ModelKit::Rock(0), tc::ModelKit::Rock(3),  tc::ModelKit::Block(1),
      tc::ModelKit::Block(2),   tc::ModelKit::Wedge(), tc::ModelKit::Prism(3), tc::ModelKit::Prism(12)};
  for (const auto& mesh : meshes) {
    ASSERT_TRUE(mesh->IsDrawable()) << mesh->name;
    const auto vertices = mesh->Vertices();
    const auto triangles = mesh->Triangles();
    const engine::Vector3 center = mesh->Bounds().center;
    // Three indices make one triangle; the bound i + 2 keeps the reads inside the list even if its
    // length is not a multiple of three.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const engine::Vector3 a = vertices[triangles[i]];
      const engine::Vector3 b = vertices[triangles[i + 1]];
      const engine::Vector3 c = vertices[triangles[i + 2]];
      const engine::Vector3 normal = engine::Cross(b - a, c - a);
      // With the centre at the origin, a = (0, 0.5, 0), b = (0, 0.5, 1) and c = (1, 0.5, 0) give
      // the normal (0, 1, 0) and a product of 0.5, so the face points outwards. Swapping b and c
      // gives -0.5. A triangle without area gives 0 and fails as well.
      EXPECT_GT(engine::Dot(normal, (a + b + c) / 3.0f - center), 0.0f) << mesh->name << " triangle " << i / 3;
    }
    // The models are at most one unit wide along x; the small excess allows for float rounding.
    EXPECT_LE(mesh->Bounds().Size().x, 1.0001f) << mesh->name;
  }
}

// Lit returns the same material for an equal colour, so a change made to it would show on
// everything that uses it. Own gives a new material on each call, even for the same colour and
// name, which suits a part that changes its material alone.
TEST(ModelKit, EqualColoursShareOneMaterial) {
  const engine::Color red{0.9f, 0.1f, 0.1f, 1.0f};
  EXPECT_EQ(tc::ModelKit::Lit(red), tc::ModelKit::Lit(red));
  EXPECT_NE(tc::ModelKit::Lit(red), tc::ModelKit::Glow(red));
  EXPECT_NE(tc::ModelKit::Own(red, "a"), tc::ModelKit::Own(red, "a"));
}

}  // namespace
