// Object pools: FIFO hand-out, growth on demand, parking of returned instances.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/template.h"
#include "engine/transform.h"
#include "game/units/enemy_pool.h"
#include "game/modes/mining/mining_game_pool.h"
#include "game/modes/money/money_game_pool.h"
#include "game/board/wall_pool.h"

namespace {

using engine::GameObject;
using engine::TemplateRef;
using engine::Vector3;
using namespace Tessellon::Common;

// Remembers where its object stood when it was hidden, to tell "hide, then move" from
// "move, then hide".
class DisableProbe : public engine::Behaviour {
 public:
  Vector3 positionAtDisable{-1.0f};

 protected:
  void OnDisable() override { positionAtDisable = GetTransform()->Position(); }
};

TemplateRef MakeProbeTemplate(const char* name) {
  return engine::Template::Create(name,
                                  [](GameObject& root) { root.AddComponent<DisableProbe>(); });
}

template <class Pool>
Pool* MakePool(engine::World& world, int poolCount, std::vector<TemplateRef> keys) {
  auto* pool = world.CreateGameObject("Pool")->AddComponent<Pool>();
  pool->SetPoolCount(poolCount);
  pool->SetKeyPrefabs(std::move(keys));
  pool->Init();
  // The instances Init asks for are made at the first use: these tests look at them at once.
  for (const TemplateRef& key : pool->KeyPrefabs()) (void)pool->IdleCount(key);
  return pool;
}

// The instances Init asks for are made, in the order of the templates, by whichever use comes
// first; until then the pool costs nothing.
TEST(ObjectPool, InitMakesItsInstancesAtTheFirstUse) {
  struct Use {
    const char* name;
    std::function<void(ObjectPoolBase&, TemplateRef, GameObject*)> use;
  };
  const Use uses[] = {
      {"GetObject", [](ObjectPoolBase& p, TemplateRef key, GameObject*) { (void)p.GetObject(key); }},
      {"ReturnObject",
       [](ObjectPoolBase& p, TemplateRef key, GameObject* stray) { p.ReturnObject(key, stray); }},
      {"IdleCount", [](ObjectPoolBase& p, TemplateRef key, GameObject*) { (void)p.IdleCount(key); }},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.name);
    test::TestWorld tw;
    const TemplateRef a = MakeProbeTemplate("A");
    const TemplateRef b = MakeProbeTemplate("B");
    auto* pool = tw->CreateGameObject("Pool")->AddComponent<MoneyGamePool>();
    pool->SetPoolCount(2);
    pool->SetKeyPrefabs({a, b, a});
    pool->Init();
    pool->Init();  // asks for as many again
    engine::Transform* poolTf = pool->GetTransform();
    EXPECT_EQ(poolTf->ChildCount(), 0u);
    GameObject* stray = b->InstantiateIn(*tw, nullptr);

    u.use(*pool, b, stray);

    // Two calls of Init, each two of every listed template (A twice), made before the stray
    // instance is taken in.
    const std::vector<TemplateRef> order = {a, a, b, b, a, a};
    ASSERT_GE(poolTf->ChildCount(), 2 * order.size());
    for (std::size_t i = 0; i < 2 * order.size(); ++i) {
      EXPECT_EQ(poolTf->GetChild(i)->GetGameObject()->SourceTemplate(), order[i % order.size()])
          << "instance " << i;
    }
    // Made once: later uses hand out and take back what is there.
    const std::size_t made = poolTf->ChildCount();
    (void)pool->IdleCount(a);
    EXPECT_EQ(poolTf->ChildCount(), made);
  }
}

TEST(ObjectPool, HandsOutFirstInFirstOutAndGrowsOnDemand) {
  test::TestWorld tw;
  const TemplateRef enemy = MakeProbeTemplate("Enemy");
  auto* pool = MakePool<EnemyPool>(*tw, 3, {enemy});
  engine::Transform* poolTf = pool->GetTransform();
  ASSERT_EQ(poolTf->ChildCount(), 3u);
  EXPECT_EQ(pool->IdleCount(enemy), 3u);
  std::vector<GameObject*> made;
  for (std::size_t i = 0; i < 3; ++i) {
    made.push_back(poolTf->GetChild(i)->GetGameObject());
    EXPECT_FALSE(made.back()->ActiveSelf());
    EXPECT_EQ(made.back()->SourceTemplate(), enemy);
  }

  // Five out of three idle: the queue in creation order, then two made on the spot.
  std::vector<GameObject*> out;
  for (int i = 0; i < 5; ++i) out.push_back(pool->GetObject(enemy));
  EXPECT_EQ(out[0], made[0]);
  EXPECT_EQ(out[1], made[1]);
  EXPECT_EQ(out[2], made[2]);
  for (GameObject* go : out) {
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->ActiveSelf());
  }
  EXPECT_EQ(pool->IdleCount(enemy), 0u);

  // Returned in another order, handed out in that order.
  for (int i : {3, 0, 4, 1, 2}) pool->ReturnObject(enemy, out[static_cast<std::size_t>(i)]);
  EXPECT_EQ(pool->IdleCount(enemy), 5u);
  EXPECT_EQ(poolTf->ChildCount(), 5u);
  for (int i : {3, 0, 4, 1, 2}) EXPECT_EQ(pool->GetObject(enemy), out[static_cast<std::size_t>(i)]);
  EXPECT_EQ(poolTf->ChildCount(), 5u);  // nothing new was made
}

TEST(ObjectPool, SteadyCyclesWrapTheQueueWithoutLosingOrder) {
  test::TestWorld tw;
  const TemplateRef coin = MakeProbeTemplate("Coin");
  auto* pool = MakePool<MoneyGamePool>(*tw, 4, {coin});
  std::vector<GameObject*> expected;
  for (std::size_t i = 0; i < 4; ++i) {
    expected.push_back(pool->GetTransform()->GetChild(i)->GetGameObject());
  }
  // Take one from the front and put it at the back, many times round the ring.
  for (int cycle = 0; cycle < 11; ++cycle) {
    GameObject* go = pool->GetObject(coin);
    ASSERT_EQ(go, expected[static_cast<std::size_t>(cycle % 4)]) << "cycle " << cycle;
    pool->ReturnObject(coin, go);
  }
  EXPECT_EQ(pool->IdleCount(coin), 4u);
  EXPECT_EQ(pool->GetTransform()->ChildCount(), 4u);
}

struct ParkCase {
  const char* name;
  std::function<ObjectPoolBase*(engine::World&, TemplateRef)> make;
  bool hiddenBeforeMove;
};

TEST(ObjectPool, ReturnedInstancesAreParkedUnderThePoolAtTheOriginAndHidden) {
  const ParkCase cases[] = {
      {"EnemyPool", [](engine::World& w, TemplateRef t) { return MakePool<EnemyPool>(w, 1, {t}); },
       false},
      {"MiningGamePool",
       [](engine::World& w, TemplateRef t) { return MakePool<MiningGamePool>(w, 1, {t}); }, false},
      {"MoneyGamePool",
       [](engine::World& w, TemplateRef t) { return MakePool<MoneyGamePool>(w, 1, {t}); }, true},
      {"WallPool", [](engine::World& w, TemplateRef t) { return MakePool<WallPool>(w, 1, {t}); },
       true},
  };
  for (const ParkCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld tw;
    const TemplateRef key = MakeProbeTemplate("Thing");
    ObjectPoolBase* pool = c.make(*tw, key);
    // The pool itself stands somewhere else, turned: parking is in world space.
    pool->GetTransform()->SetPositionAndRotation(Vector3(5.0f, 1.0f, 2.0f),
                                                 engine::Euler(0.0f, 45.0f, 0.0f));
    GameObject* go = pool->GetObject(key);
    ASSERT_NE(go, nullptr);
    engine::Transform* holder = tw->CreateGameObject("Holder")->GetTransform();
    holder->SetPosition(Vector3(-3.0f, 0.0f, 7.0f));
    go->GetTransform()->SetParent(holder, false);
    go->GetTransform()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    go->GetTransform()->SetLocalRotation(engine::Euler(10.0f, 20.0f, 30.0f));

    pool->ReturnObject(key, go);

    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->GetTransform()->Parent(), pool->GetTransform());
    EXPECT_TRUE(engine::VectorsEqual(go->GetTransform()->Position(), Vector3(0.0f)));
    EXPECT_TRUE(engine::QuaternionsEqual(go->GetTransform()->Rotation(),
                                         engine::QuaternionIdentity()));
    const Vector3 seen = go->GetComponent<DisableProbe>()->positionAtDisable;
    if (c.hiddenBeforeMove) {
      EXPECT_TRUE(engine::VectorsEqual(seen, Vector3(-2.0f, 2.0f, 10.0f)));
    } else {
      EXPECT_TRUE(engine::VectorsEqual(seen, Vector3(0.0f)));
    }
  }
}

TEST(ObjectPool, EmptyEntriesAreSkippedAndUninitialisedPoolsGiveNothing) {
  test::LogCapture log;
  test::TestWorld tw;
  const TemplateRef a = MakeProbeTemplate("A");
  const TemplateRef b = MakeProbeTemplate("B");

  auto* idle = tw->CreateGameObject("Idle")->AddComponent<EnemyPool>();
  idle->SetKeyPrefabs({a});
  EXPECT_EQ(idle->GetObject(a), nullptr);  // before Init

  auto* pool = MakePool<EnemyPool>(*tw, 2, {a, nullptr, b});
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[ObjectPool - Init] Origin is null"), 1);
  EXPECT_EQ(pool->IdleCount(a), 2u);
  EXPECT_EQ(pool->IdleCount(b), 2u);
  GameObject* fromB = pool->GetObject(b);
  ASSERT_NE(fromB, nullptr);
  EXPECT_EQ(fromB->SourceTemplate(), b);

  // A template the pool does not serve: reported, nothing handed out or taken in.
  const TemplateRef stranger = MakeProbeTemplate("Stranger");
  EXPECT_EQ(pool->GetObject(stranger), nullptr);
  pool->ReturnObject(stranger, fromB);
  EXPECT_TRUE(fromB->ActiveSelf());
  EXPECT_EQ(log.Count(engine::LogType::Error, "Stranger"), 2);
}

TEST(ObjectPool, AnInstanceReturnedTwiceIsQueuedOnce) {
  test::LogCapture log;
  test::TestWorld tw;
  const TemplateRef coin = MakeProbeTemplate("Coin");
  auto* pool = MakePool<MoneyGamePool>(*tw, 1, {coin});
  GameObject* first = pool->GetObject(coin);
  GameObject* second = pool->GetObject(coin);  // made on demand
  pool->ReturnObject(coin, first);
  pool->ReturnObject(coin, first);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "is already in the pool"), 1);
  EXPECT_EQ(pool->IdleCount(coin), 1u);
  pool->ReturnObject(coin, second);
  // Each instance has one owner at a time.
  EXPECT_EQ(pool->GetObject(coin), first);
  EXPECT_EQ(pool->GetObject(coin), second);
  EXPECT_NE(pool->GetObject(coin), first);
}

TEST(ObjectPool, InstancesDestroyedWhileIdleAreNotHandedOut) {
  test::TestWorld tw;
  const TemplateRef a = MakeProbeTemplate("A");
  auto* pool = MakePool<EnemyPool>(*tw, 2, {a});
  GameObject* second = pool->GetTransform()->GetChild(1)->GetGameObject();
  tw->DestroyImmediate(pool->GetTransform()->GetChild(0)->GetGameObject());
  EXPECT_EQ(pool->GetObject(a), second);
  GameObject* fresh = pool->GetObject(a);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, second);
}

TEST(ObjectPool, FirstInitRegistersEachPoolAndTheWallPoolKnowsItsDefault) {
  test::TestWorld tw;
  const TemplateRef wall = MakeProbeTemplate("Wall");
  const TemplateRef pillar = MakeProbeTemplate("Pillar");
  auto* first = MakePool<WallPool>(*tw, 0, {wall, pillar});
  auto* second = MakePool<WallPool>(*tw, 0, {pillar});
  EXPECT_EQ(WallPool::Instance(), first);
  EXPECT_EQ(first->DefaultWall(), wall);
  EXPECT_EQ(second->DefaultWall(), pillar);
  EXPECT_EQ(MakePool<WallPool>(*tw, 0, {})->DefaultWall(), nullptr);

  auto* enemies = MakePool<EnemyPool>(*tw, 0, {});
  auto* money = MakePool<MoneyGamePool>(*tw, 0, {});
  auto* mining = MakePool<MiningGamePool>(*tw, 0, {});
  EXPECT_EQ(EnemyPool::Instance(), enemies);
  EXPECT_EQ(MoneyGamePool::Instance(), money);
  EXPECT_EQ(MiningGamePool::Instance(), mining);
  // With no instance made at Init, a registered template still grows on demand.
  auto* lazy = MakePool<EnemyPool>(*tw, 0, {wall});
  EXPECT_EQ(lazy->IdleCount(wall), 0u);
  EXPECT_NE(lazy->GetObject(wall), nullptr);
}

}  // namespace
