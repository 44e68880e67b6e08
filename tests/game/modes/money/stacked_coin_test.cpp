// Coins: the shared coin height, the boss burst that homes onto the hero, flights cut short,
// and the arc flight.
#include "game/modes/money/stacked_coin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/template.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using engine::Vector3;

// Builds a coin whose collider and mesh share one height. The root keeps its own scale and only
// the mesh child is stretched, so the renderer handed to the coin has bounds exactly `height`
// tall. The body starts frozen and the collider disabled, which is also the state a coin must be
// back in after Release.
engine::TemplateRef MakeCoinTemplate(float height) {
  return engine::Template::Create("Coin", [height](engine::GameObject& root) {
    auto* rigid = root.AddComponent<engine::Rigidbody>();
    rigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto* collider = root.AddComponent<engine::BoxCollider>();
    collider->SetSize(Vector3{1.0f, height, 1.0f});
    collider->SetEnabled(false);
    engine::GameObject* mesh = root.GetWorld().CreateGameObject("Mesh", root.GetTransform());
    mesh->GetTransform()->SetLocalScale(Vector3{1.0f, height, 1.0f});
    mesh->AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Cube());
    auto* coin = root.AddComponent<StackedCoin>();
    coin->SetMainMeshForBounds(mesh->AddComponent<engine::MeshRenderer>());
    coin->SetRigid(rigid);
    coin->SetCollider(collider);
  });
}

/// A money-mode world with a coin pool and a hero of level 10 (room for 10 coins).
struct StackedCoinTest : ::testing::Test {
  // The coin height and the flying count are static, so they outlive a world and are reset before
  // any coin is made; otherwise a height measured by an earlier test would still apply. The
  // template is a member initialised before this body runs, so the pool can be filled with it
  // here.
  StackedCoinTest() {
    StackedCoin::_bounds = {};
    StackedCoin::_flyingCount = 0;
    MoneyGameLevelSetting::MaxUnitLevel = 20;
    // A fixed seed makes draws from the engine's random source repeat from run to run.
    engine::Random::InitState(7);
    test::MakeGameManager(*world, GameMode::Money);
    pool = world->CreateGameObject("MoneyPool")->AddComponent<MoneyGamePool>();
    // Fewer than the ten coins the burst test takes, so that test also relies on the pool growing
    // on demand.
    pool->SetPoolCount(4);
    pool->SetKeyPrefabs({coinTemplate});
    pool->Init();

    engine::GameObject* heroGO = world->CreateGameObject("Hero");
    heroGO->GetTransform()->SetPosition(Vector3{0.5f, 0.0f, 0.5f});
    engine::GameObject* model = world->CreateGameObject("Model", heroGO->GetTransform());
    model->AddComponent<engine::Rigidbody>()->SetConstraints(
        engine::RigidbodyConstraints::FreezeAll);
    hero = heroGO->AddComponent<PlayerUnit>();
    hero->SetModelRigid(model->GetComponent<engine::Rigidbody>());
    hero->SetCoinParent(world->CreateGameObject("Coins", heroGO->GetTransform())->GetTransform());
    hero->SetCoinKeyPrefab(coinTemplate);
    hero->Init(nullptr);
    // Nine levels on top of the first give level 10, the room the burst test needs for all its ten
    // coins to land.
    hero->LevelUp(9);
    world.driver->RunFrame();  // a first frame, so the frame time is the step
  }

  StackedCoin* TakeCoin() const {
    return pool->GetObject(coinTemplate)->GetComponent<StackedCoin>();
  }

  /// A boss stack of `count` coins at (4.5, 0, 6.5), built as an enemy builds it.
  std::vector<StackedCoin*> BossStack(int count) {
    engine::Transform* parent = world->CreateGameObject("BossCoins")->GetTransform();
    parent->SetPosition(Vector3{4.5f, 0.0f, 6.5f});
    std::vector<StackedCoin*> coins;
    float y = 0.0f;
    for (int i = 0; i < count; ++i) {
      StackedCoin* coin = TakeCoin();
      coin->Init(Vector3{0.0f, y, 0.0f}, parent);
      // Each coin says where the next one begins, so it has to be initialised before it is asked.
      // With coins 0.2 tall the local heights run 0, 0.2, 0.4 and so on.
      y = coin->NextStackedY();
      coins.push_back(coin);
    }
    return coins;
  }

  int HeroCoins() const { return static_cast<int>(hero->StackedCoins().size()); }

  // Declared first, so it is already capturing while the world is built and is still there when
  // the world is torn down.
  test::LogCapture log;
  test::GameTestWorld world{{}};
  engine::TemplateRef coinTemplate = MakeCoinTemplate(0.2f);
  MoneyGamePool* pool = nullptr;
  PlayerUnit* hero = nullptr;
};

// The height is measured once, by the first coin initialised, and then holds for coins of every
// template. A coin 0.5 tall placed at y = 1.0 therefore puts its successor at 1.2, not at 1.5.
TEST_F(StackedCoinTest, TheFirstCoinInitialisedSetsTheCoinHeightForAll) {
  const auto coins = BossStack(2);
  EXPECT_NEAR(StackedCoin::_bounds.Size().y, 0.2f, 1e-5f);

  const engine::TemplateRef tall = MakeCoinTemplate(0.5f);
  // The pool has to be given the new template and initialised again, because it hands out nothing
  // for a template it does not serve.
  pool->SetKeyPrefabs({tall});
  pool->Init();
  auto* other = pool->GetObject(tall)->GetComponent<StackedCoin>();
  other->Init(Vector3{0.0f, 1.0f, 0.0f}, coins[0]->GetTransform()->Parent());
  EXPECT_NEAR(StackedCoin::_bounds.Size().y, 0.2f, 1e-5f);
  EXPECT_NEAR(other->NextStackedY(), 1.2f, 1e-5f);
  EXPECT_NEAR(coins[1]->GetTransform()->LocalPosition().y, 0.2f, 1e-5f);
  // The parent stands at (4.5, 0, 6.5) and the second coin at local y = 0.2, so the world position
  // is the plain sum of both.
  EXPECT_TRUE(engine::VectorsEqual(coins[1]->GetTransform()->Position(),
                                   Vector3{4.5f, 0.2f, 6.5f}));
}

// Launches ten coins with staggered delays and checks when each joins the hero's stack. A flight
// takes 0.6 s after its delay, so the first coin is due at 0.65 s and the tenth, with a delay of
// 0.185 s, at 0.785 s.
TEST_F(StackedCoinTest, ABurstBossStackFliesCoinByCoinOntoTheHero) {
  const auto coins = BossStack(10);
  std::vector<double> expected;
  for (int i = 0; i < 10; ++i) {
    const float delay = 0.05f + 0.015f * static_cast<float>(i);
    coins[static_cast<std::size_t>(i)]->FarAway(Vector3{1.0f, 4.0f, 0.0f}, delay, hero);
    expected.push_back(0.6 + static_cast<double>(delay));
  }
  // No frame has run since the launch, so this shows that FarAway counts, detaches and unfreezes a
  // coin at once and does not wait for the delay to pass.
  EXPECT_EQ(StackedCoin::_flyingCount, 10);
  EXPECT_EQ(coins[0]->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(coins[0]->GetComponent<engine::Rigidbody>()->Constraints(),
            engine::RigidbodyConstraints::None);
  EXPECT_TRUE(coins[0]->GetComponent<engine::BoxCollider>()->Enabled());

  // landedAt[k]: when the hero's stack reached k + 1 coins.
  const double step = world.driver->Step();
  std::vector<double> landedAt;
  std::vector<int> flyingWhileLanding;
  for (int frame = 1; frame <= 120; ++frame) {
    world.driver->RunFrame();
    // A loop and not a single check, because coins start only 0.015 s apart and several can land
    // within one longer frame; each still gets its own entry.
    while (static_cast<int>(landedAt.size()) < HeroCoins()) {
      landedAt.push_back(frame * step);
      flyingWhileLanding.push_back(StackedCoin::_flyingCount);
    }
  }

  // Has to stop the test on a mismatch, since the loop below indexes both lists by the expected
  // size.
  ASSERT_EQ(landedAt.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // Landings are only seen at whole frames, so each may be one step early or two steps late. The
    // small extra term absorbs rounding in the sums.
    EXPECT_GE(landedAt[k], expected[k] - step - 1e-6) << "coin " << k;
    EXPECT_LE(landedAt[k], expected[k] + 2.0 * step + 1e-6) << "coin " << k;
  }
  // The count stays up until the last coin has landed, and the landed coins hide.
  EXPECT_GT(flyingWhileLanding.front(), 0);
  EXPECT_EQ(StackedCoin::_flyingCount, 0);
  for (const StackedCoin* coin : coins) EXPECT_FALSE(coin->GetGameObject()->ActiveSelf());
}

// A homing flight can end early by release, by hiding or by destruction, and each must take the
// coin off the count exactly once without handing it to the hero.
TEST_F(StackedCoinTest, AFlightCutShortNoLongerCounts) {
  struct Case {
    const char* name;
    // Plain function pointers are enough because the lambdas capture nothing; the world is passed
    // in for the case that destroys the object.
    void (*cut)(engine::World&, StackedCoin&);
  };
  const Case cases[] = {
      {"released", [](engine::World&, StackedCoin& c) { c.Release(); }},
      {"hidden", [](engine::World&, StackedCoin& c) { c.GetGameObject()->SetActive(false); }},
      {"destroyed", [](engine::World& w, StackedCoin& c) { w.DestroyImmediate(c.GetGameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StackedCoin* homing = BossStack(1)[0];
    homing->FarAway(Vector3{0.0f, 3.0f, 0.0f}, 0.0f, hero);
    StackedCoin* falling = BossStack(1)[0];
    falling->FarAway(Vector3{0.0f, 3.0f, 0.0f});  // a plain burst never counts
    world.driver->RunFrames(10);
    // Two coins are in the air but only the one with a target counts. Stopping here if the number
    // is off ensures that the cut below really happens in mid-flight.
    ASSERT_EQ(StackedCoin::_flyingCount, 1);

    // Read anew for each case, since all three share one hero.
    const int before = HeroCoins();
    // After the destroyed case this pointer is dangling, so the coin must not be touched from here
    // on.
    c.cut(*world, *homing);
    EXPECT_EQ(StackedCoin::_flyingCount, 0);
    // One second is longer than the 0.6 s flight, so a landing left running would show up as a
    // second decrement or an extra coin on the hero.
    world.driver->RunSeconds(1.0);
    EXPECT_EQ(StackedCoin::_flyingCount, 0);
    EXPECT_EQ(HeroCoins(), before);
  }
}

TEST_F(StackedCoinTest, ReleaseResetsTheCoinOnceAndWarnsTheSecondTime) {
  StackedCoin* coin = BossStack(1)[0];
  coin->FarAway(Vector3{2.0f, 3.0f, 0.0f}, 0.0f, hero);
  world.driver->RunFrames(5);
  coin->Release();

  engine::Transform* transform = coin->GetTransform();
  // Release puts the coin back at the origin, frozen and with its collider off, but leaves it
  // active.
  EXPECT_TRUE(coin->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(engine::VectorsEqual(transform->Position(), Vector3{0.0f}));
  EXPECT_EQ(coin->GetComponent<engine::Rigidbody>()->Constraints(),
            engine::RigidbodyConstraints::FreezeAll);
  EXPECT_FALSE(coin->GetComponent<engine::BoxCollider>()->Enabled());

  // Drops what was logged so far, so the single warning counted below belongs to the second
  // Release.
  log.Clear();
  // Moves the coin off the origin so that a repeated reset would be visible; the second call must
  // leave it at (1, 2, 3).
  transform->SetPosition(Vector3{1.0f, 2.0f, 3.0f});
  coin->Release();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[StackedCoin - Release]"), 1);
  EXPECT_TRUE(engine::VectorsEqual(transform->Position(), Vector3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(StackedCoin::_flyingCount, 0);
}

TEST_F(StackedCoinTest, TheArcFollowsTheBezierCurveAndCallsBackOnce) {
  world.driver->SetStep(0.05);
  // The frame time follows the new step only once a frame has run, so one is spent before the
  // flight starts.
  world.driver->RunFrame();
  StackedCoin* coin = TakeCoin();
  const Vector3 start{0.0f, 0.0f, 0.0f};
  const Vector3 top{0.0f, 10.0f, 5.0f};
  const Vector3 end{2.0f, 0.0f, 10.0f};
  int calls = 0;
  coin->FarAwayBezier(start, top, end, [&calls] { ++calls; });
  world.driver->RunFrames(2);  // 0.15 s of 0.3: halfway along the curve
  // A quadratic Bezier curve at t = 0.5 weighs its points 1/4, 1/2 and 1/4, which gives (0.5, 5,
  // 5) here. The curve passes below the control point `top`, not through it.
  const Vector3 half = (start + top * 2.0f + end) * 0.25f;
  EXPECT_NEAR(glm::distance(coin->GetTransform()->Position(), half), 0.0f, 1e-3f);
  EXPECT_EQ(calls, 0);

  // Ten more frames add 0.5 s, far past the end of the flight, so a callback fired on every later
  // frame would be caught.
  world.driver->RunFrames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(engine::VectorsEqual(coin->GetTransform()->Position(), end));
}

}  // namespace
