// Toggles: clicks flip them and report the toggle itself; a group keeps one of them on.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "ui_scene.h"

namespace {

using engine::Toggle;
using engine::Vector2;

/// Three toggles in a row, each 100 wide at x = 0, 200, 400, with a checkmark image.
class ToggleTest : public ::testing::Test {
 protected:
  ToggleTest() {
    scene.world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::Canvas* canvas = scene.MakeCanvas();
    for (int i = 0; i < 3; ++i) {
      auto* background =
          scene.Make<engine::Image>("Toggle", canvas, {200.0f * static_cast<float>(i), 0, 100, 100});
      Toggle* toggle = background->GetGameObject()->AddComponent<Toggle>();
      toggle->SetCheckmark(scene.Make<engine::Image>("Check", background, {25, 25, 50, 50}));
      toggle->onValueChanged.Add(engine::Delegate<void(Toggle&, bool)>::FromCallable(
          [this](Toggle& changed, bool on) { changes.emplace_back(&changed, on); }));
      toggles.push_back(toggle);
    }
    scene.Driver().RunFrame();
  }

  void Tap(int index) {
    scene.Driver().Input().Tap(Vector2(200.0f * static_cast<float>(index) + 50.0f, 50.0f));
    scene.Driver().RunFrame();
  }

  test::UiScene scene;
  std::vector<Toggle*> toggles;
  std::vector<std::pair<Toggle*, bool>> changes;
};

TEST_F(ToggleTest, ClickFlipsTheToggleAndReportsItWithItsValue) {
  Tap(1);
  Tap(1);
  using Change = std::pair<Toggle*, bool>;
  EXPECT_EQ(changes, (std::vector<Change>{{toggles[1], true}, {toggles[1], false}}));
  EXPECT_FALSE(toggles[1]->Checkmark()->Enabled());

  toggles[0]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggles[0]->Checkmark()->Enabled());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ToggleTest, GroupKeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
  auto* group = scene.world->CreateGameObject("Group")->AddComponent<engine::ToggleGroup>();
  for (Toggle* toggle : toggles) toggle->SetGroup(group);
  scene.Driver().RunFrame();  // the group's Start turns the first one on
  EXPECT_TRUE(toggles[0]->IsOn());

  Tap(2);
  EXPECT_FALSE(toggles[0]->IsOn());
  EXPECT_TRUE(toggles[2]->IsOn());
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);

  Tap(2);  // the one that is on stays on
  EXPECT_TRUE(toggles[2]->IsOn());

  group->SetAllowSwitchOff(true);
  Tap(2);
  EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
