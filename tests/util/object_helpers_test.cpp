// ObjectUtil, PrefabLoader and ComponentExtensions: cloning with placement, the template cache
// by id (retried after a failure, kept until cleared), child lookups and turning about y.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "common/expect_near.h"
#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/template.h"
#include "util/component_extensions.h"
#include "util/object_util.h"
#include "util/prefab_loader.h"

namespace {

using Corvantis::Util::ComponentExtensions;
using Corvantis::Util::ObjectUtil;
using Corvantis::Util::PrefabLoader;
using engine::Vector3;

// Exercises the helpers that clone templates, cache them by id, and search or turn transforms.
// Templates made by UnitTemplate stamp a kind on the Unit they add, so a clone tells which
// template it came from. The fixture supplies a fresh world and log for each test, while the
// prefab loader is a single shared instance whose state has to be emptied between tests.
class Unit : public engine::Behaviour {
 public:
  int kind = 0;
};
class Other : public engine::Behaviour {};

// The function handed to Create builds the clone's content: a Unit on the root and a child named
// Body, which the layer test relies on.
engine::TemplateRef UnitTemplate(const std::string& name, int kind) {
  return engine::Template::Create(name, [kind](engine::GameObject& root) {
    root.AddComponent<Unit>()->kind = kind;
    root.GetWorld().CreateGameObject("Body", root.GetTransform());
  });
}

class ObjectHelpers : public ::testing::Test {
 protected:
  // Cached templates and path formats would otherwise carry over into the next test. The body runs
  // before the members are destroyed, so the world and log still exist here.
  ~ObjectHelpers() override {
    PrefabLoader::Instance().ClearAllPrefabs<Unit>();
    PrefabLoader::Instance()._resourcePathSet.clear();
  }
  test::TestWorld world;
  test::LogCapture log;
};

TEST_F(ObjectHelpers, InstantiatePlacesTheCloneUnderItsParent) {
  engine::GameObject* parent = world->CreateGameObject("Parent");
  parent->GetTransform()->SetPosition({10, 0, 0});
  parent->GetTransform()->SetLocalScale(Vector3(2.0f));
  // The placement is local to the parent. With the parent at (10, 0, 0) and scaled by 2, the local
  // (1, 2, 3) becomes (10 + 2, 4, 6) in the world.
  Unit* unit = ObjectUtil::Instantiate<Unit>(UnitTemplate("Unit", 1), parent->GetTransform(),
                                             {1, 2, 3}, {1, 1, 1}, engine::Euler(0, 90, 0));
  ASSERT_NE(unit, nullptr);
  engine::Transform* t = unit->GetTransform();
  EXPECT_EQ(t->Parent(), parent->GetTransform());
  test::ExpectNear(t->LocalPosition(), Vector3(1, 2, 3), 1e-5f);
  test::ExpectNear(t->Position(), Vector3(12, 4, 6), 1e-4f);
  EXPECT_NEAR(t->EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(ObjectHelpers, InstantiateReportsWhatItCouldNotDo) {
  EXPECT_EQ(ObjectUtil::Instantiate(nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.Contains("[ObjectUtil.Instantiate] 프리팹을 찾을 수 없습니다."));
  const std::size_t before = world->RootObjects().size();
  // The template builds a Unit but no Other, so cloning succeeds and only the component lookup
  // fails.
  EXPECT_EQ(ObjectUtil::Instantiate<Other>(UnitTemplate("Unit", 1), nullptr), nullptr);
  EXPECT_TRUE(log.Contains("[ObjectUtil.Instantiate] 해당 컴포넌트를 찾을 수 없습니다. type: Other"));
  EXPECT_EQ(world->RootObjects().size(), before + 1);  // the clone stays in the scene
  // An exception thrown while the clone is being built must not reach the caller: it becomes a
  // logged error and a null result.
  const auto failing = engine::Template::Create("Broken", [](engine::GameObject&) {
    throw std::runtime_error("no parts");
  });
  EXPECT_EQ(ObjectUtil::Instantiate<Unit>(failing, nullptr), nullptr);
  EXPECT_TRUE(log.Contains("[ObjectUtil.Instantiate] 오브젝트 생성에 실패했습니다. type: Unit"));
}

TEST_F(ObjectHelpers, PrefabLoaderRetriesAFailedIdAndKeepsALoadedOneUntilCleared) {
  PrefabLoader& loader = PrefabLoader::Instance();
  // No path format is registered for Unit yet, which is reported differently from a path that
  // leads to no template.
  EXPECT_EQ(loader.GetPrefab<Unit>(3), nullptr);
  EXPECT_TRUE(log.Contains(
      "[PrefabLoader.GetPrefab] pathFormat 이 지정되지 않은 리소스를 로드하려 합니다. type: Unit"));

  const std::vector<std::type_index> types{typeid(Unit)};
  const std::vector<std::string> formats{"Units/Unit_{0}"};
  // The two lists are paired by index, and {0} stands for the id, so id 3 of Unit is looked up at
  // Units/Unit_3.
  loader.AddResourcePathes(types, formats);
  log.Clear();
  // This failure must not be remembered, since the same id has to load once a template is
  // registered below.
  EXPECT_EQ(loader.GetPrefab<Unit>(3), nullptr);
  EXPECT_TRUE(log.Contains(
      "[PrefabLoader.GetPrefab] 프리팹 로드에 실패했습니다. type: Unit,  path: Units/Unit_3"));

  world->GetResources().RegisterTemplate(UnitTemplate("First", 1), "Units/Unit_3");
  const engine::TemplateRef first = loader.GetPrefab<Unit>(3);
  ASSERT_NE(first, nullptr);
  // Registering again replaces the template at that path, but the loader goes on returning the one
  // it cached for id 3.
  world->GetResources().RegisterTemplate(UnitTemplate("Second", 2), "Units/Unit_3");
  EXPECT_EQ(loader.GetPrefab<Unit>(3), first);
  Unit* clone = ObjectUtil::LoadAndInstantiate<Unit>(3, nullptr);
  ASSERT_NE(clone, nullptr);
  // Kind 1 shows that LoadAndInstantiate takes its template from the same cache.
  EXPECT_EQ(clone->kind, 1);

  // Clearing drops the cached templates but not the path format, so the next call loads afresh and
  // finds Second.
  loader.ClearAllPrefabs<Unit>();
  ASSERT_NE(loader.GetPrefab<Unit>(3), nullptr);
  EXPECT_EQ(loader.GetPrefab<Unit>(3)->Name(), "Second");
}

TEST_F(ObjectHelpers, PrefabLoaderRefusesMismatchedPathLists) {
  const std::vector<std::type_index> types{typeid(Unit), typeid(Other)};
  const std::vector<std::string> formats{"Units/Unit_{0}"};
  PrefabLoader::Instance().AddResourcePathes(types, formats);
  // Empty lists match in length and are refused all the same, which makes the second of the two
  // errors.
  PrefabLoader::Instance().AddResourcePathes({}, {});
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "[PrefabLoader.AddResourcePathes] 매개변수가 정상적이지 않습니다."),
            2);
  // The valid first pair of the mismatched lists was not stored either.
  EXPECT_TRUE(PrefabLoader::Instance()._resourcePathSet.empty());
}

TEST_F(ObjectHelpers, FindRecursiveSearchesAChildsOwnChildrenBeforeItsNextSibling) {
  engine::GameObject* root = world->CreateGameObject("Root");
  engine::GameObject* a = world->CreateGameObject("A", root->GetTransform());
  engine::GameObject* deep = world->CreateGameObject("Target", a->GetTransform());
  world->CreateGameObject("Target", root->GetTransform());  // a later sibling of A
  EXPECT_EQ(ComponentExtensions::FindRecursive(root->GetTransform(), "Target"),
            deep->GetTransform());
  EXPECT_EQ(ComponentExtensions::FindRecursive(root->GetTransform(), "Nobody"), nullptr);
  // Here the name is a path of child names separated by slashes, starting below the root.
  EXPECT_EQ(ComponentExtensions::FindGameObject(root, "A/Target"), deep);
  EXPECT_EQ(ComponentExtensions::GetChildWith(static_cast<engine::GameObject*>(nullptr), "A"),
            nullptr);
}

TEST_F(ObjectHelpers, LookAtOnlyYAxisTurnsAboutTheVerticalOnly) {
  engine::GameObject* self = world->CreateGameObject("Self");
  // The tilt about x and z has to be gone after the turn.
  self->GetTransform()->SetRotation(engine::Euler(30, 0, 10));
  ComponentExtensions::LookAt_OnlyYAxis(self->GetTransform(), Vector3(1, 5, 1));
  // The offset is 1 along x and 1 along z, which gives 45 degrees; the height of 5 plays no part.
  EXPECT_NEAR(ComponentExtensions::LookAngle_OnlyYAxis(self->GetTransform(), {1, 5, 1}), 45.0f,
              1e-4f);
  test::ExpectNear(self->GetTransform()->EulerAngles(), Vector3(0, 45, 0), 1e-3f);
  // The angle is measured from the world's z axis and not from the current heading: the object
  // already faces 45 degrees, yet the result is −90 and not −135.
  EXPECT_NEAR(ComponentExtensions::LookAngle_OnlyYAxis(self->GetTransform(), {-1, 0, 0}), -90.0f,
              1e-4f);
}

TEST_F(ObjectHelpers, ChangeLayerReachesEveryDescendant) {
  Unit* unit = ObjectUtil::Instantiate<Unit>(UnitTemplate("Unit", 1), nullptr);
  ASSERT_NE(unit, nullptr);
  ObjectUtil::ChangeLayerWithAllChilds(unit->GetGameObject(), 5);
  EXPECT_EQ(unit->GetGameObject()->Layer(), 5);
  EXPECT_EQ(unit->GetTransform()->Find("Body")->GetGameObject()->Layer(), 5);
  // Given the component, SafeDestroy removes its whole object; the frame is run before the search
  // so that the removal has taken effect.
  ObjectUtil::SafeDestroy(unit);
  world.driver->RunFrame();
  EXPECT_EQ(world->Find("Unit"), nullptr);
}

}  // namespace
