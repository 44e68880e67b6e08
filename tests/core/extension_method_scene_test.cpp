// The scene-hierarchy helpers of Corvantis::Util::ExtensionMethod on one small tree:
// searches in depth-first order with and without inactive subtrees, layers by number and by
// name, and showing or hiding a canvas group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "core/extension_method.h"
#include "engine/game_object.h"
#include "engine/layer_names.h"
#include "engine/ui/canvas_group.h"

namespace {

using Corvantis::Util::ExtensionMethod;
using engine::LogType;
using engine::Transform;

// Root
// ├── Btn_Play
// │   └── Icon
// ├── Panel (inactive)
// │   ├── Btn_Quit
// │   └── Icon
// ├── Btn_Play
// └── Btn_Btn_Shop
class ExtensionMethodScene : public ::testing::Test {
 protected:
  // Siblings are created in the order of the drawing above, and the depth-first results depend on
  // that order. Moving a line here changes the expected lists in the tests.
  ExtensionMethodScene() {
    root = Make("Root", nullptr);
    play = Make("Btn_Play", root);
    playIcon = Make("Icon", play);
    panel = Make("Panel", root);
    quit = Make("Btn_Quit", panel);
    panelIcon = Make("Icon", panel);
    secondPlay = Make("Btn_Play", root);
    shop = Make("Btn_Btn_Shop", root);
    // Only the panel itself is switched off. Its children are left out of active-only searches
    // because their parent is skipped.
    panel->GetGameObject()->SetActive(false);
  }
  // User layer names are static and outlive the world, so they are cleared here; a name set by one
  // test would otherwise still be there in the next.
  ~ExtensionMethodScene() override { engine::LayerNames::ClearUserLayerNames(); }

  Transform* Make(const char* name, Transform* parent) {
    return world->CreateGameObject(name, parent)->GetTransform();
  }
  // Returns the layers in depth-first order, so that one comparison covers the whole tree.
  // Positions 3 to 5 are the panel and its two children, positions 1 and 2 the first Btn_Play and
  // its icon.
  std::vector<int> Layers() const {
    std::vector<int> layers;
    for (const Transform* t : {root, play, playIcon, panel, quit, panelIcon, secondPlay, shop}) {
      layers.push_back(t->GetGameObject()->Layer());
    }
    return layers;
  }

  // The world creates the objects, and the pointers below only refer to them, so they are valid
  // for as long as this member lives.
  test::TestWorld world;
  Transform* root;
  Transform* play;
  Transform* playIcon;
  Transform* panel;
  Transform* quit;
  Transform* panelIcon;
  Transform* secondPlay;
  Transform* shop;
};

// The starting object is tested before its children, and a whole branch is searched before the
// next sibling. Of the two icons the one under the first Btn_Play therefore wins from the root,
// while the other is found when the search starts at the panel.
TEST_F(ExtensionMethodScene, FirstMatchIsDepthFirstFromTheObjectItself) {
  EXPECT_EQ(ExtensionMethod::ShearchChildWith(root, "Icon"), playIcon);
  EXPECT_EQ(ExtensionMethod::ShearchChildWith(root, "Root"), root);
  EXPECT_EQ(ExtensionMethod::ShearchChildWith(panel, "Icon"), panelIcon);
  EXPECT_EQ(ExtensionMethod::ShearchChildWith(root, "Btn_Quit"), quit) << "inactive objects too";
  EXPECT_EQ(ExtensionMethod::ShearchChildWith(root, "Missing"), nullptr);
  // The start matches at once, so the result is this object and not the earlier sibling of the
  // same name.
  EXPECT_EQ(ExtensionMethod::GetChildWith(secondPlay, "Btn_Play"), secondPlay);
  EXPECT_EQ(ExtensionMethod::GetChildWith(nullptr, "Icon"), nullptr);
}

// Objects whose name contains the text are collected with that text removed. Btn_Play gives Play,
// Btn_Quit gives Quit, the second Btn_Play repeats Play and is dropped, and Btn_Btn_Shop loses
// both prefixes and gives Shop.
TEST_F(ExtensionMethodScene, ChildNamesStripTheNameAndListEachResultOnce) {
  EXPECT_EQ(ExtensionMethod::GetChildNames(root, "Btn_"),
            (std::vector<std::string>{"Play", "Quit", "Shop"}))
      << "every occurrence removed, duplicates once, depth-first order";
  EXPECT_EQ(ExtensionMethod::GetChildNames(root, "Btn_", true),
            (std::vector<std::string>{"Play", "Shop"}))
      << "the inactive panel is skipped with its subtree";
  // The active check applies to the starting object too, so nothing below it is visited.
  EXPECT_EQ(ExtensionMethod::GetChildNames(panel, "Icon", true), std::vector<std::string>{})
      << "the starting object itself is inactive";

  // The caller's list is not cleared, and its entries count as already found: Quit is not added a
  // second time, and only Play and Shop follow it.
  std::vector<std::string> list{"Quit"};
  ExtensionMethod::ShearchChildNamesWith(root, "Btn_", list);
  EXPECT_EQ(list, (std::vector<std::string>{"Quit", "Play", "Shop"})) << "appends new results";

  test::LogCapture log;
  EXPECT_TRUE(ExtensionMethod::GetChildNames(root, "").empty())
      << "an empty name would match every object and never finish removing itself";
  EXPECT_EQ(log.Count(LogType::Warning, "ShearchChildNamesWith"), 1);
}

// Unlike the name lists, this search returns the objects themselves, so two objects with the same
// name are both listed.
TEST_F(ExtensionMethodScene, ChildsWithNameFindsEveryMatch) {
  EXPECT_EQ(ExtensionMethod::GetChildsWithName(root, "Icon"),
            (std::vector<Transform*>{playIcon, panelIcon}));
  EXPECT_EQ(ExtensionMethod::GetChildsWithName(root, "Icon", true),
            std::vector<Transform*>{playIcon});
  EXPECT_EQ(ExtensionMethod::GetChildsWithName(root, "Btn_Play"),
            (std::vector<Transform*>{play, secondPlay}));
  // An entry already in the list stays in front, and the match is appended behind it.
  std::vector<Transform*> list{root};
  ExtensionMethod::ShearchChildsWithName(root, "Btn_Quit", list);
  EXPECT_EQ(list, (std::vector<Transform*>{root, quit}));
}

TEST_F(ExtensionMethodScene, LayersByNumberAndByName) {
  const std::vector<int> allZero(8, 0);
  // Inactive objects are changed as well: the panel and both its children move to layer 4, and
  // nothing outside that subtree does.
  ExtensionMethod::SetLayerWithChildren(panel->GetGameObject(), 4);
  EXPECT_EQ(Layers(), (std::vector<int>{0, 0, 0, 4, 4, 4, 0, 0}));

  ExtensionMethod::SetLayerWithChildren(root->GetGameObject(), "UI");
  // The name UI resolves to layer 5 without being registered first.
  EXPECT_EQ(Layers(), std::vector<int>(8, 5));

  ASSERT_TRUE(engine::LayerNames::SetLayerName(8, "Board"));
  // The component stands for its game object, so Btn_Play and its icon move to layer 8 and the
  // rest stays on 5.
  ExtensionMethod::SetLayerWithChildren(play, "Board");  // through a component
  EXPECT_EQ(Layers(), (std::vector<int>{5, 8, 8, 5, 5, 5, 5, 5}));

  test::LogCapture log;
  // An unknown name and the numbers 32 and -1, which lie just outside the valid layers 0 to 31,
  // are refused before any object is touched. Each logs one error, three in all.
  ExtensionMethod::SetLayerWithChildren(root->GetGameObject(), "No Such Layer");
  ExtensionMethod::SetLayerWithChildren(root->GetGameObject(), 32);
  ExtensionMethod::SetLayerWithChildren(root->GetGameObject(), -1);
  EXPECT_EQ(Layers(), (std::vector<int>{5, 8, 8, 5, 5, 5, 5, 5})) << "refused calls change nothing";
  EXPECT_EQ(log.Count(LogType::Error, "No Such Layer"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "SetLayerWithChildren"), 3);

  // The casts are needed to select the overload, since a plain nullptr would fit both pointer
  // types. Either way a null object logs an error instead of being dereferenced.
  ExtensionMethod::SetLayerWithChildren(static_cast<engine::GameObject*>(nullptr), 1);
  ExtensionMethod::SetLayerWithChildren(static_cast<const engine::Component*>(nullptr), "UI");
  EXPECT_EQ(log.Count(LogType::Error, "[SetLayerWithChildren] This object is null !"), 2);
}

// Alpha is fixed by the method, 0 for Hide and 1 for Show. The two flags follow the method unless
// they are passed.
TEST_F(ExtensionMethodScene, ShowAndHideSetAlphaAndFlags) {
  auto* group = root->GetGameObject()->AddComponent<engine::CanvasGroup>();
  ExtensionMethod::Hide(group);
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_FALSE(group->BlocksRaycasts());
  EXPECT_FALSE(group->Interactable());
  ExtensionMethod::Show(group);
  EXPECT_EQ(group->Alpha(), 1.0f);
  EXPECT_TRUE(group->BlocksRaycasts());
  EXPECT_TRUE(group->Interactable());
  // The second argument sets the raycast flag and the third the interactable one. Mixed values,
  // here and in the Show call below, would expose swapped arguments.
  ExtensionMethod::Hide(group, true, false);
  EXPECT_TRUE(group->BlocksRaycasts());
  EXPECT_FALSE(group->Interactable());
  ExtensionMethod::Show(group, false, true);
  EXPECT_FALSE(group->BlocksRaycasts());
  EXPECT_TRUE(group->Interactable());

  test::LogCapture log;
  ExtensionMethod::Show(nullptr);
  ExtensionMethod::Hide(nullptr);
  // Each call with a null group logs one warning and returns.
  EXPECT_EQ(log.Count(LogType::Warning), 2);
}

}  // namespace
