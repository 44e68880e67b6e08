// Pointer routing: clicks reach the topmost target under the pointer with the widget itself,
// groups and flags let input through or stop it, and a disabled event system routes nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "ui_scene.h"

namespace {

using engine::Button;
using engine::Color;
using engine::EventSystem;
using engine::Image;
using engine::Vector2;

/// Two overlapping buttons on one canvas at scale 1: Bottom (100..400)², and Top (200..500)²,
/// created after it and so drawn over it.
class EventRoutingTest : public ::testing::Test {
 public:
  // Rectangles are x, y, width and height, so {200, 200, 300, 300} spans 200 to 500 on both axes.
  // The frame at the end runs before any test scripts input, so tests start from a scene that has
  // already been updated once.
  EventRoutingTest() {
    events = scene.world->CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    canvas = scene.MakeCanvas();
    bottom = MakeButton("Bottom", canvas, {100, 100, 300, 300});
    top = MakeButton("Top", canvas, {200, 200, 300, 300});
    scene.Driver().RunFrame();
  }

  // The Image goes on first and the Button joins it on the same object. Switching off the image's
  // raycast target therefore also takes the button out of reach of the pointer.
  Button* MakeButton(const std::string& name, engine::Component* parent, engine::Rect rect) {
    auto* button = scene.Make<Image>(name, parent, rect)->GetGameObject()->AddComponent<Button>();
    // Records the button passed to the callback, not the one created here, so comparing the entry
    // with top also checks the argument that onClick delivers.
    button->onClick.Add(engine::Delegate<void(Button&)>::FromCallable(
        [this](Button& clickedButton) { clicked.push_back(&clickedButton); }));
    return button;
  }

  // Tests read clicked right after this returns, so the whole tap, press and release, has to be
  // routed within the one frame.
  void Tap(Vector2 position) {
    scene.Driver().Input().Tap(position);
    scene.Driver().RunFrame();
  }

  // Dereferences each recorded pointer, so call it only while every clicked button still exists.
  std::vector<std::string> ClickedNames() const {
    std::vector<std::string> names;
    for (const Button* button : clicked) names.push_back(button->GetGameObject()->Name());
    return names;
  }

  test::UiScene scene;
  EventSystem* events = nullptr;
  engine::Canvas* canvas = nullptr;
  Button* bottom = nullptr;
  Button* top = nullptr;
  // One entry per click in order of arrival. It is not cleared between taps, so expectations
  // within a test are cumulative.
  std::vector<Button*> clicked;
};

TEST_F(EventRoutingTest, ClickReachesTheTopmostButtonWithTheButtonItself) {
  Tap(Vector2(250, 250));  // where both overlap
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], top);
  Tap(Vector2(150, 150));  // Bottom only
  Tap(Vector2(50, 50));    // nothing
  EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"Top", "Bottom"}));
}

TEST_F(EventRoutingTest, ChildrenWithoutHandlersPassTheClickToTheirButton) {
  // A label-like image covering part of the button.
  scene.Make<Image>("Caption", top, {10, 10, 100, 50});
  scene.Driver().RunFrame();
  // The caption starts 10 in from Top's corner at (200, 200) and covers x 210 to 310 and y 210 to
  // 260, so this tap lands on the caption and not on bare button.
  Tap(Vector2(220, 220));
  EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"Top"}));
}

struct RoutingCase {
  // Becomes the suffix of the generated test's name, so it must be unique among the cases and made
  // of letters and digits only.
  std::string name;
  // A plain function pointer, so the lambdas cannot capture; they reach the scene through the
  // fixture's public members.
  void (*setup)(EventRoutingTest&);
  std::vector<std::string> clicked;  // after one tap where the buttons overlap
};

class EventRoutingCaseTest : public EventRoutingTest,
                             public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(EventRoutingCaseTest, TapWhereTheButtonsOverlap) {
  GetParam().setup(*this);
  // Lets the change made by setup go through a full frame before the tap is scripted.
  scene.Driver().RunFrame();
  Tap(Vector2(250, 250));
  EXPECT_EQ(ClickedNames(), GetParam().clicked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventRoutingCaseTest,
    ::testing::Values(
        RoutingCase{"GroupNotBlockingRaycastsLetsItThrough",
                    [](EventRoutingTest& fixture) {
                      fixture.top->GetGameObject()->AddComponent<engine::CanvasGroup>()
                          ->SetBlocksRaycasts(false);
                    },
                    {"Bottom"}},
        RoutingCase{"RaycastTargetOffLetsItThrough",
                    [](EventRoutingTest& fixture) {
                      fixture.top->GetComponent<Image>()->SetRaycastTarget(false);
                    },
                    {"Bottom"}},
        RoutingCase{"HiddenButtonIsSkipped",
                    [](EventRoutingTest& fixture) { fixture.top->GetGameObject()->SetActive(false); },
                    {"Bottom"}},
        RoutingCase{"NonInteractableButtonStillBlocks",
                    [](EventRoutingTest& fixture) { fixture.top->SetInteractable(false); },
                    {}},
        RoutingCase{"NonInteractableGroupStillBlocks",
                    [](EventRoutingTest& fixture) {
                      // Unlike a group that does not block raycasts, this one still takes the hit:
                      // the click is swallowed, and Bottom underneath does not get it.
                      fixture.top->GetGameObject()->AddComponent<engine::CanvasGroup>()
                          ->SetInteractable(false);
                    },
                    {}},
        RoutingCase{"LowerSortingOrderCanvasIsBehind",
                    [](EventRoutingTest& fixture) {
                      engine::Canvas* behind = fixture.scene.MakeCanvas("Behind", -1);
                      fixture.scene.Ui().UpdateCanvases();  // placed over the screen first
                      // Passing true keeps Top where it is on the screen, so both buttons still
                      // lie under the tap and the sorting order decides. Were Top to move away,
                      // Bottom would be clicked whatever the order.
                      fixture.top->GetTransform()->SetParent(behind->GetTransform(), true);
                    },
                    {"Bottom"}},
        RoutingCase{"DisabledEventSystemRoutesNothing",
                    [](EventRoutingTest& fixture) { fixture.events->SetEnabled(false); },
                    {}}),
    [](const ::testing::TestParamInfo<RoutingCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(EventRoutingTest, ClickNeedsPressAndReleaseOnTheSameWidget) {
  engine::ScriptedInput& input = scene.Driver().Input();
  input.Press(Vector2(150, 150));
  // Bottom ends at 400, so (450, 450) is on Top alone: the press and the release have different
  // targets, and neither button may click.
  input.Move(Vector2(450, 450));  // onto Top, past the drag threshold (nothing drags here)
  input.Release();
  scene.Driver().RunFrames(3);
  EXPECT_TRUE(clicked.empty());

  // Wobbling within the button still clicks.
  input.Press(Vector2(450, 450));
  // A move of 5 and -3, just under 6 pixels in all, that stays inside Top.
  input.Move(Vector2(455, 447));
  input.Release();
  scene.Driver().RunFrames(3);
  EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"Top"}));
}

TEST_F(EventRoutingTest, PressedButtonIsTintedUntilReleased) {
  auto* image = top->GetComponent<Image>();
  // Only the press is scripted, so the button stays held across the frame and its pressed state
  // can be observed.
  scene.Driver().Input().Press(Vector2(450, 450));
  scene.Driver().RunFrame();
  EXPECT_TRUE(top->IsPressed());
  EXPECT_EQ(image->TintColor(), top->Colors().pressedColor);
  scene.Driver().Input().Release();
  scene.Driver().RunFrame();
  EXPECT_FALSE(top->IsPressed());
  EXPECT_EQ(image->TintColor(), top->Colors().normalColor);
  top->SetInteractable(false);
  // No frame runs after SetInteractable, so the disabled tint has to be applied within that call.
  EXPECT_EQ(image->TintColor(), top->Colors().disabledColor);
}

TEST_F(EventRoutingTest, ReportsWhetherThePointerIsOverUi) {
  scene.Driver().Input().Move(Vector2(150, 150));
  scene.Driver().RunFrame();
  EXPECT_TRUE(EventSystem::IsPointerOverUi(*scene.world));
  // Outside both buttons but still inside the canvas, which fills the screen: a canvas alone does
  // not count as UI under the pointer.
  scene.Driver().Input().Move(Vector2(700, 900));
  scene.Driver().RunFrame();
  EXPECT_FALSE(EventSystem::IsPointerOverUi(*scene.world));
  // Goes back over Bottom first, so that the false below can come only from disabling the event
  // system and not from where the pointer is.
  scene.Driver().Input().Move(Vector2(150, 150));
  scene.Driver().RunFrame();
  events->SetEnabled(false);
  EXPECT_FALSE(EventSystem::IsPointerOverUi(*scene.world));
}

TEST_F(EventRoutingTest, HandlersThatThrowOrDestroyTheirButtonAreContained) {
  test::LogCapture log;
  top->onClick.Add(engine::Delegate<void(Button&)>::FromCallable(
      [](Button&) { throw std::runtime_error("handler failed"); }));
  // Destroys the button's object from inside its own click, while the event is still being
  // delivered.
  bottom->onClick.Add(engine::Delegate<void(Button&)>::FromCallable([this](Button& button) {
    scene.world->Destroy(button.GetGameObject());
  }));
  Tap(Vector2(450, 450));
  EXPECT_EQ(log.Count(engine::LogType::Exception, "handler failed"), 1);
  Tap(Vector2(150, 150));
  Tap(Vector2(150, 150));  // Bottom is gone: nothing to click
  // One entry from Top and one from Bottom. Only the size is checked, because Bottom has been
  // destroyed and ClickedNames would dereference it.
  EXPECT_EQ(clicked.size(), 2u);
}

// One object's click handlers are all called even when one of them destroys an earlier
// sibling at once: the list is held while the click walks it.
TEST_F(EventRoutingTest, AHandlerDestroyingAnEarlierSiblingSkipsNoneAfterIt) {
  // Logs its name before destroying its victim, so the log shows who was called even when a
  // sibling disappears during the walk.
  struct ClickLog : engine::Behaviour, engine::IPointerClickHandler {
    std::vector<std::string>* log = nullptr;
    std::string name;
    engine::Component* victim = nullptr;
    void OnPointerClick(engine::PointerEventData&) override {
      log->push_back(name);
      // DestroyImmediate takes effect during the walk. With first, destroyer and last at positions
      // 0, 1 and 2, removing 0 from a live list would shift last to 1, and the walk, moving on to
      // 2, would miss it.
      if (victim != nullptr) GetWorld().DestroyImmediate(victim);
    }
  };
  std::vector<std::string> log;
  engine::GameObject* object = bottom->GetGameObject();
  const auto add = [&](const char* name) {
    auto* handler = object->AddComponent<ClickLog>();
    handler->log = &log;
    handler->name = name;
    return handler;
  };
  // The order of adding is the order of calling that the log expects, so the victim must be added
  // before its destroyer.
  ClickLog* first = add("first");
  add("destroyer")->victim = first;
  add("last");
  Tap(Vector2(150, 150));
  EXPECT_EQ(log, (std::vector<std::string>{"first", "destroyer", "last"}));
  // The Button shares the object with the three handlers and still receives the same click.
  EXPECT_EQ(ClickedNames(), std::vector<std::string>{"Bottom"});
  EXPECT_EQ(object->GetComponent<ClickLog>()->name, "destroyer") << "the first one is gone";
}

}  // namespace
