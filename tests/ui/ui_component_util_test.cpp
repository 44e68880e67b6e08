// Path lookup of child widgets and its messages.
#include "ui/ui_component_util.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "engine/ui/button.h"
#include "ui/ui_base.h"

namespace {

using Corvantis::UIv2::TypeName;
using Corvantis::UIv2::UIComponentUtil;

// Builds the tree Root, Panel, then Ok and Label side by side. The member initialisers run before
// the constructor body, so the world and the root already exist when the children are attached.
// Paths in the tests start below the root, as in "Panel/Ok".
struct UIComponentUtilTest : ::testing::Test {
  UIComponentUtilTest() {
    engine::GameObject* panel = world->CreateGameObject("Panel", root->GetTransform());
    button = world->CreateGameObject("Ok", panel->GetTransform())->AddComponent<engine::Button>();
    // Has no Button, which gives the tests a path that resolves to an object but not to the
    // component.
    world->CreateGameObject("Label", panel->GetTransform());
  }

  test::TestWorld world;
  engine::GameObject* root = world->CreateGameObject("Root");
  engine::Button* button = nullptr;
  test::LogCapture log;
};

TEST_F(UIComponentUtilTest, FindsChildrenAndTheirComponentsByPath) {
  EXPECT_EQ(UIComponentUtil::FindChild(root->GetTransform(), "Panel/Ok"), button->GetTransform());
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(root, "Panel/Ok"), button);
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(root->GetTransform(), "Panel/Ok"),
            button);
  // The view is added to the root itself, so the same relative path has to lead to the same
  // button.
  auto* view = root->AddComponent<Corvantis::UIv2::UIBase>();
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(view, "Panel/Ok"), button);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UIComponentUtilTest, MissingThingsGiveNoneWithTheLibraryMessages) {
  // A child that exists but lacks the component, and a missing child for FindChild: silent.
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(root, "Panel/Label"), nullptr);
  EXPECT_EQ(UIComponentUtil::FindChild(root->GetTransform(), "Panel/Nope"), nullptr);
  // Has to come before the null lookup below, which does log.
  EXPECT_TRUE(log.Entries().empty());

  EXPECT_EQ(UIComponentUtil::FindChild(nullptr, "Panel"), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "[UIv2.UIComponentUtil.FindChild] self 파라메터가 null 입니다."),
            1);

  const std::string notFound =
      "[UIv2.UIComponentUtil.FindComponent<Button>] 오브젝트를 찾지 못했습니다. path: Panel/Nope";
  // Drops the FindChild error, so that the first entry checked at the end comes from
  // FindComponent.
  log.Clear();
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(root, "Panel/Nope"), nullptr);
  // The cast selects the overload; a bare nullptr would not say which pointer type is meant.
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(static_cast<engine::GameObject*>(nullptr),
                                                           "Panel/Nope"),
            nullptr);
  EXPECT_EQ(UIComponentUtil::FindComponent<engine::Button>(static_cast<engine::Component*>(nullptr),
                                                           "Panel/Nope"),
            nullptr);
  // One message for the missing path and one for each null start object: all three cases share the
  // same text.
  EXPECT_EQ(log.Count(engine::LogType::Error, notFound), 3);
  // Stops the test before front() is called on an empty list.
  ASSERT_FALSE(log.Entries().empty());
  EXPECT_EQ(log.Entries().front().condition, notFound);
}

namespace outer::inner {
template <class T>
struct Box {};
}  // namespace outer::inner

TEST(UIComponentUtilTypeName, IsTheClassNameWithoutNamespace) {
  EXPECT_EQ(TypeName<engine::Button>(), "Button");
  EXPECT_EQ(TypeName<Corvantis::UIv2::UIBase>(), "UIBase");
  EXPECT_EQ(TypeName<int>(), "int");
  // Only the qualifier of the outer type is dropped. Cutting at the last "::" would give "Button>"
  // instead, because the template argument keeps its own namespace.
  EXPECT_EQ(TypeName<outer::inner::Box<engine::Button>>(), "Box<engine::Button>");
}

}  // namespace
