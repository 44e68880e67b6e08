// SceneUtil: a complete scene load leaves only the application object from before, persistent
// objects included, and the application object stays shown and persistent.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app_test_access.h"
#include "common/test_world.h"
#include "core/scene_util.h"
#include "engine/world.h"

namespace {

using Corvantis::Core::App;
using Corvantis::Util::SceneUtil;

class Probe : public engine::Behaviour {
 public:
  int* disables = nullptr;

 protected:
  void OnDisable() override { ++*disables; }
};

class SceneUtilTest : public test::BootstrapTest {
 protected:
  void SetUp() override {
    BootstrapTest::SetUp();
    test::WriteBuildSetting(assets.Path(), {{"_dev", false}});
    world.emplace(1.0 / 60.0, assets.Path());
    Corvantis::Core::Sdks::SetSocial(std::make_shared<test::FakeSocial>());
    Corvantis::Core::Sdks::SetBackend(std::make_shared<test::FakeBackend>());
    Corvantis::Core::Sdks::SetCrash(std::make_shared<test::FakeCrash>());
    (*world)->GetScenes().RegisterScene(0, "Boot", [](engine::World&) {});
    (*world)->GetScenes().RegisterScene(1, "Game", [](engine::World& w) {
      w.CreateGameObject("GameRoot");
    });
  }

  test::TempDir assets;
  std::optional<test::TestWorld> world;
};

TEST_F(SceneUtilTest, LoadSceneCompletelyLeavesOnlyTheApplicationObject) {
  int disables = 0;
  engine::GameObject* appObject = (*world)->CreateGameObject("App");
  App* app = appObject->AddComponent<App>();
  (*world)->CreateGameObject("AppChild", appObject->GetTransform());
  engine::GameObject* keeper = (*world)->CreateGameObject("OtherPersistent");
  (*world)->SetPersistent(keeper);
  keeper->AddComponent<Probe>()->disables = &disables;
  engine::GameObject* plain = (*world)->CreateGameObject("Plain");
  (*world)->CreateGameObject("PlainChild", plain->GetTransform())->AddComponent<Probe>()->disables =
      &disables;
  world->driver->RunFrames(2);
  ASSERT_TRUE((*world)->IsPersistent(appObject));

  ASSERT_TRUE(SceneUtil::LoadSceneCompletely("Game"));
  EXPECT_EQ(disables, 2);  // everything was hidden first
  world->driver->RunFrame();

  std::vector<std::string> roots;
  for (engine::GameObject* root : (*world)->RootObjects()) roots.push_back(root->Name());
  EXPECT_EQ(roots, (std::vector<std::string>{"App", "GameRoot"}));
  ASSERT_EQ(App::Singleton(), app);
  EXPECT_TRUE(appObject->ActiveSelf());
  EXPECT_TRUE((*world)->IsPersistent(appObject));

  // By build index too, the application object surviving again.
  ASSERT_TRUE(SceneUtil::LoadSceneCompletely(0));
  world->driver->RunFrame();
  ASSERT_EQ((*world)->RootObjects().size(), 1u);
  EXPECT_EQ((*world)->RootObjects()[0], appObject);
}

TEST_F(SceneUtilTest, WithoutAnApplicationObjectNothingSurvives) {
  engine::GameObject* keeper = (*world)->CreateGameObject("Persistent");
  (*world)->SetPersistent(keeper);
  ASSERT_TRUE(SceneUtil::LoadSceneCompletely(1));
  world->driver->RunFrame();
  ASSERT_EQ((*world)->RootObjects().size(), 1u);
  EXPECT_EQ((*world)->RootObjects()[0]->Name(), "GameRoot");
}

}  // namespace
