// The money mode's coin rules: level scaling, the hero's stack and the payment into the idle
// purchase block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/animation/animation_curve.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/template.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/modes/money/acade_idle_block.h"
#include "game/modes/money/acade_idle_info.h"
#include "game/board/board.h"
#include "game/presentation/directing_manager.h"
#include "game/presentation/level_panel.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/modes/money/money_game_manager.h"
#include "game/modes/money/money_game_pool.h"
#include "game/units/player_unit.h"
#include "game/modes/money/stacked_coin.h"
#include "game/board/walls.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using engine::Vector3;

// The pile's step. The pile test writes its results as plain numbers (0.2, 0.4, 0.6), so they must
// change with this value.
constexpr float COIN_HEIGHT = 0.2f;

/// A pooled coin: body, collider and a mesh child whose world height is `height`.
engine::TemplateRef MakePooledCoinTemplate(float height) {
  // The height is captured by value because the builder still runs after this function has
  // returned, when its parameter is gone.
  return engine::Template::Create("Coin", [height](engine::GameObject& root) {
    auto* rigid = root.AddComponent<engine::Rigidbody>();
    rigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto* collider = root.AddComponent<engine::BoxCollider>();
    collider->SetSize(Vector3{1.0f, height, 1.0f});
    collider->SetEnabled(false);
    engine::GameObject* mesh = root.GetWorld().CreateGameObject("Mesh", root.GetTransform());
    // Only the mesh child is scaled, so the root keeps a scale of one while the renderer's bounds
    // get the wanted height.
    mesh->GetTransform()->SetLocalScale(Vector3{1.0f, height, 1.0f});
    mesh->AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Cube());
    auto* coin = root.AddComponent<StackedCoin>();
    coin->SetMainMeshForBounds(mesh->AddComponent<engine::MeshRenderer>());
    coin->SetRigid(rigid);
    coin->SetCollider(collider);
  });
}

/// The money-mode hero with its coin pool, on a fresh world.
struct MoneyScene {
  // The first three values are static and outlive a scene, so each scene resets them; otherwise
  // coins measured or in flight in one test would leak into the next. A test that needs another
  // MaxUnitLevel must set it after building the scene.
  explicit MoneyScene(GameMode mode = GameMode::Money) {
    StackedCoin::_bounds = {};
    StackedCoin::_flyingCount = 0;
    MoneyGameLevelSetting::MaxUnitLevel = 20;
    manager = test::MakeGameManager(*world, mode);

    pool = world->CreateGameObject("MoneyPool")->AddComponent<MoneyGamePool>();
    // The tests expect stacks of up to six coins from this pool, so the count of 2 must not act as
    // an upper limit.
    pool->SetPoolCount(2);
    pool->SetKeyPrefabs({coinTemplate});
    pool->Init();

    engine::GameObject* heroGO = world->CreateGameObject("Hero");
    coinParent = world->CreateGameObject("Coins", heroGO->GetTransform())->GetTransform();
    // The model is a sibling of the coin parent, not its child, so the body can be raised by the
    // pile's height without carrying the coins along.
    engine::GameObject* model = world->CreateGameObject("Model", heroGO->GetTransform());
    model->AddComponent<engine::Rigidbody>()->SetConstraints(
        engine::RigidbodyConstraints::FreezeAll);
    body = model->GetTransform();
    hero = heroGO->AddComponent<PlayerUnit>();
    hero->SetModelRigid(model->GetComponent<engine::Rigidbody>());
    hero->SetCoinParent(coinParent);
    hero->SetCoinKeyPrefab(coinTemplate);
    // Comes last, when the body, the coin parent and the coin template are already set.
    hero->Init(nullptr);
  }

  /// Raises the hero to `level` (it starts at 1).
  void SetHeroLevel(int level) const {
    // LevelUp takes a difference, not a target. A target at or below the current level changes
    // nothing.
    if (level > hero->Level()) hero->LevelUp(level - hero->Level());
  }

  test::LogCapture log;  // the hero lacks its presentation parts; keep their warnings quiet
  test::GameTestWorld world{{}};
  GameManager* manager = nullptr;
  // Members are initialised before the constructor's body runs, so the template exists when it is
  // handed to both the pool and the hero. They share this one ref, which is also the key for
  // asking the pool about its idle coins.
  engine::TemplateRef coinTemplate = MakePooledCoinTemplate(COIN_HEIGHT);
  MoneyGamePool* pool = nullptr;
  PlayerUnit* hero = nullptr;
  engine::Transform* body = nullptr;
  engine::Transform* coinParent = nullptr;
};

// --- Scaling ----------------------------------------------------------------------------------

struct RelativeStackCase {
  int maxUnitLevel;
  int stack;
  int coins;
};

// Up to a MaxUnitLevel of 25 the stack comes back as it is, even when it exceeds that level (30 at
// 24). Above it, the stack is scaled by 25 / MaxUnitLevel and truncated: 10 of 100 gives 2.5, so 2
// coins.
TEST(MoneyGameLevelSetting, RelativeStackScalesToTheStrongestUnit) {
  const RelativeStackCase cases[] = {
      {20, 13, 13},  // below MAX_STACK a level of n is n coins
      {24, 30, 30},
      {50, 13, 6},   // 13 / 50 × 25 = 6.5, truncated
      {50, 50, 25},  // the strongest unit gets exactly MAX_STACK
      {25, 25, 25},
      {100, 10, 2},
  };
  for (const auto& c : cases) {
    MoneyGameLevelSetting::MaxUnitLevel = c.maxUnitLevel;
    EXPECT_EQ(MoneyGameLevelSetting::RelativeStack(c.stack), c.coins)
        << "MaxUnitLevel " << c.maxUnitLevel << ", stack " << c.stack;
  }
}

// --- The hero's stack -------------------------------------------------------------------------

TEST(PlayerUnitStackCoin, CoinsPileOneCoinHeightApartUnderTheHero) {
  MoneyScene scene;
  scene.hero->StackCoin(3);

  const auto& coins = scene.hero->StackedCoins();
  ASSERT_EQ(coins.size(), 3u);
  const float heights[] = {0.0f, 0.2f, 0.4f};
  for (std::size_t i = 0; i < coins.size(); ++i) {
    ASSERT_TRUE(coins[i]);
    engine::Transform* coin = coins[i]->GetTransform();
    EXPECT_EQ(coin->Parent(), scene.coinParent);
    EXPECT_NEAR(coin->LocalPosition().y, heights[i], 1e-5f);
    // The height is replaced by zero so that one vector comparison checks that the coin has no
    // sideways offset.
    EXPECT_TRUE(engine::VectorsEqual(Vector3{coin->LocalPosition().x, 0.0f,
                                             coin->LocalPosition().z},
                                     Vector3{0.0f}));
  }
  EXPECT_NEAR(StackedCoin::_bounds.Size().y, COIN_HEIGHT, 1e-5f);
  // The body stands on top of the pile: three coins of 0.2 lift it by 0.6, one step above the
  // highest coin's own position.
  EXPECT_NEAR(scene.body->LocalPosition().y, 0.6f, 1e-5f);
  EXPECT_NEAR(scene.body->LocalPosition().x, 0.0f, 1e-6f);
}

struct StackRuleCase {
  const char* name;
  GameMode mode;
  int maxUnitLevel;
  int before;  // coins stacked at level 1 first
  int level;
  int request;
  int expected;
};

// The cases fit one rule, tested coin by coin: take it while three or fewer are stacked, or while
// the stack is below the relative stack of the hero's level. At level 1 a request for 10 stops at
// 4, since 4 is above three and above the cap of 1. At level 13 of 50 the cap is 6, so a stack of
// 4 takes only two of five.
TEST(PlayerUnitStackCoin, StacksAboveThreeCoinsAreCappedByTheHerosLevel) {
  const StackRuleCase cases[] = {
      {"three always grow", GameMode::Money, 20, 0, 1, 3, 3},
      {"a fourth coin is still taken at level 1", GameMode::Money, 20, 0, 1, 10, 4},
      {"four coins at level 4 take no more", GameMode::Money, 20, 4, 4, 1, 4},
      {"level 5 takes the fifth", GameMode::Money, 20, 4, 5, 1, 5},
      {"and no sixth", GameMode::Money, 20, 4, 5, 3, 5},
      {"scaled levels cap at the relative stack", GameMode::Money, 50, 4, 13, 5, 6},
      {"no coins outside the money mode", GameMode::Mining, 20, 0, 1, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MoneyScene scene(c.mode);
    // Set after the scene is built, because its constructor puts the value back to 20.
    MoneyGameLevelSetting::MaxUnitLevel = c.maxUnitLevel;
    // The starting coins are stacked while the hero is still at level 1, where at most four are
    // taken, so a larger number here would not be reached.
    scene.hero->StackCoin(c.before);
    scene.SetHeroLevel(c.level);
    scene.hero->StackCoin(c.request);
    EXPECT_EQ(static_cast<int>(scene.hero->StackedCoins().size()), c.expected);
  }
}

// A camera 4 units away with a 60 degree view sees about 4 × tan 30° = 2.3 units to each side of
// its axis. A hero at height 0 keeps the panel inside; at height 8 it is far outside.
TEST(PlayerUnitStackCoin, TheCameraBacksOffWhenTheLevelPanelLeavesTheView) {
  struct Case {
    float heroHeight;
    bool cameraMoves;
  };
  for (const Case c : {Case{0.0f, false}, Case{8.0f, true}}) {
    SCOPED_TRACE(c.heroHeight);
    MoneyScene scene;
    engine::GameObject* cameraGO = scene.world->CreateGameObject("Camera");
    auto* camera = cameraGO->AddComponent<engine::Camera>();
    camera->SetFieldOfView(60.0f);
    camera->SetAspect(1.0f);
    auto* director = scene.world->CreateGameObject("Director")->AddComponent<DirectingManager>();
    director->SetCamera(camera);
    director->SetZoomOutCurve(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    director->Init(Vector3{0.0f, 1.0f, -4.0f}, Vector3{0.0f});
    auto* panel = scene.world->CreateGameObject("Panel")->AddComponent<LevelPanel>();
    scene.hero->SetLevelPanel(panel);
    scene.hero->GetTransform()->SetPosition(Vector3{0.0f, c.heroHeight, 0.0f});
    scene.world.driver->RunFrame();  // the panel follows the hero's body

    scene.hero->StackCoin(1);
    scene.world.driver->RunSeconds(1.0);
    const Vector3 cameraPos = cameraGO->GetTransform()->Position();
    EXPECT_EQ(director->IsZoom(), c.cameraMoves);
    // One comparison serves both cases: the camera must be more than one unit further back when it
    // should move, and must not be when it should stay.
    EXPECT_EQ(cameraPos.z < -4.0f - 1.0f, c.cameraMoves);
  }
}

// --- Paying for the block ---------------------------------------------------------------------

/// The scene of a money level end: the hero's board reaches a purchase block with a plate.
struct PaymentScene : MoneyScene {
  // The base has already built the world, the pool and the hero. The list holds a single template,
  // so the purchase is the same at whatever level the block is set up.
  PaymentScene() {
    auto* money = world->CreateGameObject("MoneyGameManager")->AddComponent<::MoneyGameManager>();
    money->SetPurchasedPrefabs({engine::Template::Create("Statue", [](engine::GameObject&) {})});
    money->Init();

    engine::GameObject* blockGO = world->CreateGameObject("AcadeIdleBlock");
    blockGO->GetTransform()->SetPosition(Vector3{3.0f, 0.0f, 9.5f});
    block = blockGO->AddComponent<AcadeIdleBlock>();
    auto* info = world->CreateGameObject("Plate", blockGO->GetTransform())
                     ->AddComponent<AcadeIdleInfo>();
    text = world->CreateGameObject("Text", info->GetTransform())->AddComponent<engine::Label>();
    bar = world->CreateGameObject("Bar", info->GetTransform())->AddComponent<engine::Image>();
    info->SetTMP_Progress(text);
    info->SetIMG_Frame(bar);
    block->SetInfo(info);
    block->SetPurchasedGO(world->CreateGameObject("Purchased", blockGO->GetTransform()));
    block->SetAppearEffect(world->CreateGameObject("Effect", blockGO->GetTransform()));

    // Board and walls only hand the block over: keep them asleep.
    engine::GameObject* holder = world->CreateGameObject("Holder");
    // The holder is switched off before the walls and the board are added below it, so they are
    // inactive from the start.
    holder->SetActive(false);
    auto* walls = world->CreateGameObject("Walls", holder->GetTransform())->AddComponent<Walls>();
    walls->SetAcadeIdleBlock(block);
    auto* board = world->CreateGameObject("Board", holder->GetTransform())->AddComponent<Board>();
    board->SetWallMaker(walls);
    // The hero reaches the block through this chain: board, walls, block. The board is set after
    // the hero's Init, so the payment has to look the block up later.
    hero->SetBoard(board);
  }

  AcadeIdleBlock* block = nullptr;
  engine::Label* text = nullptr;
  engine::Image* bar = nullptr;
};

struct PaymentCase {
  int coins;
  int price;
  std::vector<std::string> plates;  // what the plate shows as the coins arrive
};

// After k of n coins the plate shows price × k / n, truncated. For 4 coins and a price of 10 that
// is 2.5, 5, 7.5 and 10, shown as 2, 5, 7 and 10; for 3 coins and 7 it is 2.33, 4.67 and 7, shown
// as 2, 4 and 7.
TEST(PlayerUnitCoinMoveForPurchase, CoinsFlyTopFirstAndFillThePlate) {
  const PaymentCase cases[] = {
      {4, 10, {"2/10", "5/10", "7/10", "10/10"}},
      {3, 7, {"2/7", "4/7", "7/7"}},
      {1, 10, {"10/10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    PaymentScene scene;
    // The level equals the number of coins, so the cap on the stack does not cut the request.
    scene.SetHeroLevel(c.coins);
    scene.hero->StackCoin(c.coins);
    scene.block->Init(1, c.price);
    ASSERT_EQ(scene.text->Text(), "0/" + std::to_string(c.price));
    const std::vector<engine::Ref<StackedCoin>> stack = scene.hero->StackedCoins();
    ASSERT_EQ(static_cast<int>(stack.size()), c.coins);

    const double step = scene.world.driver->Step();
    int done = 0;
    std::string plateAtDone;
    std::vector<std::string> plates;
    // -1 marks a coin that has not left the stack yet.
    std::vector<double> sentAt(stack.size(), -1.0);
    double now = 0.0;
    const auto observe = [&] {
      // Records changes only. Until the first one, the text is compared with the starting 0/price,
      // so that text does not enter the list.
      if (scene.text->Text() != (plates.empty() ? "0/" + std::to_string(c.price) : plates.back())) {
        plates.push_back(scene.text->Text());
      }
      for (std::size_t i = 0; i < stack.size(); ++i) {
        // A coin counts as sent once its object in the stack is hidden; the coin seen flying is
        // another one from the pool.
        if (sentAt[i] < 0.0 && !stack[i]->GetGameObject()->ActiveSelf()) sentAt[i] = now;
      }
    };
    scene.hero->CoinMoveForPurchase([&] {
      ++done;
      plateAtDone = scene.text->Text();
    });
    // The top coin is due at time 0, so the state is read once before the first frame.
    observe();
    // The frame limit lets a payment that does not finish fail the checks below instead of looping
    // forever.
    for (int frame = 0; frame < 240 && done == 0; ++frame) {
      scene.world.driver->RunFrame();
      now += step;
      observe();
    }
    // Further frames would reveal a callback that fires a second time.
    scene.world.driver->RunFrames(5);

    EXPECT_EQ(done, 1);
    EXPECT_EQ(plates, c.plates);
    EXPECT_EQ(plateAtDone, c.plates.back());  // the callback waits for the last arrival
    EXPECT_FLOAT_EQ(scene.bar->FillAmount(), 1.0f);
    // Top coin first, one every 1/n second, the hero sinking by one coin each time.
    const double interval = 1.0 / c.coins;
    for (int i = c.coins - 1; i >= 0; --i) {
      // With four coins, coin 3 leaves at 0 s and coin 0 at 0.75 s. The state is read once per
      // frame, so a time can be off by one step.
      EXPECT_NEAR(sentAt[static_cast<std::size_t>(i)], (c.coins - 1 - i) * interval, step + 1e-6)
          << "coin " << i;
    }
    EXPECT_NEAR(scene.body->LocalPosition().y, 0.0f, 1e-6f);
    // The stack stays hidden on the hero; the flying coins went back to the pool, so no
    // coin is left showing.
    EXPECT_EQ(static_cast<int>(scene.hero->StackedCoins().size()), c.coins);
    std::vector<StackedCoin*> shown;
    // The search has to skip inactive objects, as the hero still holds its hidden stack; an active
    // coin found here would be one left behind.
    scene.world->FindObjectsOfType(shown);
    EXPECT_TRUE(shown.empty());
    EXPECT_GE(scene.pool->IdleCount(scene.coinTemplate), 1u);
  }
}

TEST(PlayerUnitCoinMoveForPurchase, AHeroReleasedMidPaymentKeepsItsNextStack) {
  // The level ends while coins are still leaving: the released coins go back to the pool and
  // the next level's stack takes the same objects, which the payment must leave alone.
  PaymentScene scene;
  scene.SetHeroLevel(4);
  scene.hero->StackCoin(4);
  scene.block->Init(1, 10);
  int done = 0;
  scene.hero->CoinMoveForPurchase([&done] { ++done; });
  // Four coins leave 0.25 s apart, so the release comes early in the payment.
  scene.world.driver->RunFrames(3);

  scene.hero->Release();
  scene.hero->Init(nullptr);
  scene.hero->StackCoin(2);
  const std::vector<engine::Ref<StackedCoin>> next = scene.hero->StackedCoins();
  ASSERT_EQ(next.size(), 2u);
  // The last of the four coins leaves at 0.75 s; two seconds also leave room for its flight.
  scene.world.driver->RunSeconds(2.0);

  // The old payment still runs to its end after the release: its callback fires once and the plate
  // is filled.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(scene.text->Text(), "10/10");
  for (const auto& coin : next) {
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->GetGameObject()->ActiveSelf());
  }
  // Two new coins keep the body at 0.4. Had the old payment gone on lowering the hero, it would
  // stand below that.
  EXPECT_NEAR(scene.body->LocalPosition().y, 2.0f * COIN_HEIGHT, 1e-5f);
}

TEST(PlayerUnitCoinMoveForPurchase, CoinsOfAStoppedPaymentLandForItNotForTheNextOne) {
  // The paying routine is stopped while its second coin flies; the next payment, of two
  // coins, starts at once. That coin still counts as 2 of 4 (4/8), not as 2 of 2 (8/8), and
  // the next payment ends only when its own coins have landed.
  PaymentScene scene;
  scene.SetHeroLevel(4);
  scene.hero->StackCoin(4);
  scene.block->Init(1, 8);
  int firstDone = 0;
  scene.hero->CoinMoveForPurchase([&firstDone] { ++firstDone; });
  std::vector<std::string> plates;
  const auto observe = [&] {
    if (plates.empty() || plates.back() != scene.text->Text()) plates.push_back(scene.text->Text());
  };
  // Each of the four coins is worth 2 of 8, so this text means that the first one has landed.
  for (int frame = 0; frame < 120 && scene.text->Text() != "2/8"; ++frame) {
    scene.world.driver->RunFrame();
  }
  observe();
  // Stops the paying routine but not the coin already in the air. The stopped routine can no
  // longer report its end, hence the expected count of 0 for its callback.
  scene.hero->StopAllCoroutines();

  scene.hero->Release();
  scene.hero->Init(nullptr);
  scene.hero->StackCoin(2);
  int secondDone = 0;
  std::string plateAtSecondDone;
  scene.hero->CoinMoveForPurchase([&] {
    ++secondDone;
    plateAtSecondDone = scene.text->Text();
  });
  // Runs a fixed time rather than until the callback, so that a late landing from the first
  // payment would still show up in the recorded texts.
  for (int frame = 0; frame < 180; ++frame) {
    scene.world.driver->RunFrame();
    observe();
  }

  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(secondDone, 1);
  // 4/8 stands for two landings: the old second coin, 2 of 4, and the new first coin, 1 of 2, give
  // the same text, so it is recorded once. The new second coin brings 8/8.
  EXPECT_EQ(plates, (std::vector<std::string>{"2/8", "4/8", "8/8"}));
  EXPECT_EQ(plateAtSecondDone, "8/8");
}

// With an empty stack there is no 1/n interval to wait for. The callback has to fire inside the
// call itself, must not fire again in later frames, and the plate keeps its starting text.
TEST(PlayerUnitCoinMoveForPurchase, NothingToPayEndsAtOnce) {
  PaymentScene scene;
  scene.block->Init(1, 10);
  int done = 0;
  scene.hero->CoinMoveForPurchase([&done] { ++done; });
  EXPECT_EQ(done, 1);
  scene.world.driver->RunFrames(30);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(scene.text->Text(), "0/10");
}

}  // namespace
