// Click routing from bound buttons and toggles to a view's handlers.
#include "ui/ui_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace {

using Corvantis::UIv2::UIBase;

// Stores the pointer each handler receives, in order of arrival, so a test can check which widget
// called, how often and in what sequence. The pointers are only compared, not owned.
class RecordingView : public UIBase {
 public:
  void OnButtonEvent(engine::Button* button) override { buttons.push_back(button); }
  void OnToggleEvent(engine::Toggle* toggle) override { toggles.push_back(toggle); }

  std::vector<engine::Button*> buttons;
  std::vector<engine::Toggle*> toggles;
};

// Members are initialised in declaration order, so the world has to stay first: the three
// initialisers after it create their objects through it.
struct UIBaseTest : ::testing::Test {
  test::TestWorld world;
  RecordingView* view = world->CreateGameObject("View")->AddComponent<RecordingView>();
  engine::Button* first = world->CreateGameObject("First")->AddComponent<engine::Button>();
  engine::Button* second = world->CreateGameObject("Second")->AddComponent<engine::Button>();
};

TEST_F(UIBaseTest, ClicksReachTheViewWithTheClickedButton) {
  view->BindButton(first);
  view->BindButton(second);
  view->BindButton(nullptr);
  view->BindButton(first);  // a second binding of the same button is not a second handler
  second->Press();
  first->Press();
  // The order follows the presses, not the bindings. A second handler from the repeated binding
  // would add a third entry here.
  EXPECT_EQ(view->buttons, (std::vector<engine::Button*>{second, first}));

  view->UnbindButton(second);
  second->Press();
  EXPECT_EQ(view->buttons.size(), 2u);
}

TEST_F(UIBaseTest, TogglesReachTheViewWithTheToggle) {
  auto* toggle = world->CreateGameObject("Toggle")->AddComponent<engine::Toggle>();
  view->BindToggle(toggle);
  toggle->SetIsOn(true);
  toggle->SetIsOn(false);
  EXPECT_EQ(view->toggles, (std::vector<engine::Toggle*>{toggle, toggle}));

  view->UnbindToggle(toggle);
  toggle->SetIsOn(true);
  EXPECT_EQ(view->toggles.size(), 2u);
}

// Counts its calls in a counter it does not own, so the count can be read after it is gone.
class CountingView : public UIBase {
 public:
  void OnButtonEvent(engine::Button* button) override {
    (void)button;
    ++*calls;
  }
  void OnToggleEvent(engine::Toggle* toggle) override {
    (void)toggle;
    ++*calls;
  }

  // Has to be set before the first event, because both handlers dereference it without a null
  // check.
  int* calls = nullptr;
};

TEST_F(UIBaseTest, ADestroyedViewIsNeverCalled) {
  int calls = 0;
  auto* counting = world->CreateGameObject("Counting")->AddComponent<CountingView>();
  counting->calls = &calls;
  auto* toggle = world->CreateGameObject("Toggle")->AddComponent<engine::Toggle>();
  counting->BindButton(first);
  counting->BindToggle(toggle);
  first->Press();
  toggle->SetIsOn(true);
  // Shows that both bindings work while the view lives; without this, an unchanged count after the
  // destruction would prove nothing.
  ASSERT_EQ(calls, 2);

  // The button and the toggle sit on game objects of their own, so they outlive the view and can
  // still raise events. The count staying at 2 shows that neither event reaches a handler.
  world->DestroyImmediate(counting->GetGameObject());
  first->Press();
  toggle->SetIsOn(false);
  EXPECT_EQ(calls, 2);
}

}  // namespace
