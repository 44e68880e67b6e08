// Scroll views: drags move the content and reach overridden handlers, coasting decays, the
// elastic edge springs back, clamping holds, and the content is clipped to the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "ui_scene.h"

namespace {

using engine::PointerEventData;
using engine::ScrollMovementType;
using engine::Vector2;

/// A scroll view subclass as a game would write one: it records and then calls the base.
class RecordingScrollRect : public engine::ScrollRect {
 public:
  void OnBeginDrag(PointerEventData& data) override {
    calls.push_back("begin");
    ScrollRect::OnBeginDrag(data);
  }
  void OnEndDrag(PointerEventData& data) override {
    calls.push_back("end");
    ScrollRect::OnEndDrag(data);
  }
  std::vector<std::string> calls;
};

/// A 400 × 200 viewport at (100, 100) on the screen, scrolling a 1200 × 200 row horizontally,
/// with a button on the row.
class ScrollRectTest : public ::testing::Test {
 protected:
  ScrollRectTest() {
    scene.world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::Canvas* canvas = scene.MakeCanvas();
    auto* viewImage = scene.Make<engine::Image>("Scroll", canvas, {100, 100, 400, 200});
    scroll = viewImage->GetGameObject()->AddComponent<RecordingScrollRect>();
    content = scene.MakeRect("Content", viewImage, {0, 0, 1200, 200});
    scroll->SetContent(content);
    scroll->SetVertical(false);
    scroll->onValueChanged.Add(engine::Delegate<void(Vector2)>::FromCallable(
        [this](Vector2 position) { reported.push_back(position); }));
    item = scene.Make<engine::Image>("Item", content, {20, 20, 100, 100})
               ->GetGameObject()
               ->AddComponent<engine::Button>();
    item->onClick.Add(
        engine::Delegate<void(engine::Button&)>::FromCallable([this](engine::Button&) { ++clicks; }));
    scene.Driver().RunFrame();
  }

  float ContentX() const { return content->AnchoredPosition().x; }
  void Drag(Vector2 from, Vector2 to, int frames) {
    scene.Driver().Input().Drag(from, to, frames);
    scene.Driver().RunFrames(frames + 2);
  }

  test::UiScene scene;
  RecordingScrollRect* scroll = nullptr;
  engine::RectTransform* content = nullptr;
  engine::Button* item = nullptr;
  std::vector<Vector2> reported;
  int clicks = 0;
};

TEST_F(ScrollRectTest, DragMovesTheContentThroughTheOverriddenHandlers) {
  scroll->SetInertia(false);  // no coasting after the release
  // The drag begins where the pointer passes the threshold (30 pixels into the first step).
  Drag(Vector2(400, 200), Vector2(250, 200), 5);
  EXPECT_EQ(scroll->calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FLOAT_EQ(ContentX(), 250.0f - 370.0f);
  ASSERT_FALSE(reported.empty());
  EXPECT_NEAR(reported.back().x, 120.0f / 800.0f, 1e-4f);
}

TEST_F(ScrollRectTest, DragStartingOnAButtonScrollsInsteadOfClicking) {
  Drag(Vector2(150, 150), Vector2(100, 150), 5);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(item->IsPressed());
  EXPECT_LT(ContentX(), 0.0f);
  scroll->StopMovement();
  // A tap on the button still clicks it, wherever the row has moved to.
  const engine::Rect button = item->GetComponent<engine::RectTransform>()->ScreenRect();
  scene.Driver().Input().Tap(button.Center());
  scene.Driver().RunFrame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, CoastingSlowsByTheDecelerationRateAndStops) {
  Drag(Vector2(400, 200), Vector2(250, 200), 3);
  float speed = std::abs(scroll->Velocity().x);
  ASSERT_GT(speed, 100.0f);
  EXPECT_LT(scroll->Velocity().x, 0.0f);  // still moving the way it was dragged
  const float perFrame = std::pow(scroll->DecelerationRate(), 1.0f / 60.0f);
  float x = ContentX();
  for (int frame = 0; frame < 20; ++frame) {
    scene.Driver().RunFrame();
    EXPECT_NEAR(std::abs(scroll->Velocity().x), speed * perFrame, speed * 1e-4f);
    EXPECT_LT(ContentX(), x);
    speed = std::abs(scroll->Velocity().x);
    x = ContentX();
  }
  scene.Driver().RunSeconds(5.0);
  EXPECT_EQ(scroll->Velocity(), engine::VECTOR2_ZERO);
  const float stopped = ContentX();
  scene.Driver().RunFrames(3);
  EXPECT_EQ(ContentX(), stopped);
}

TEST_F(ScrollRectTest, ElasticEdgeGivesWayAndSpringsBackInside) {
  // Dragging right at the start pulls the row past its left end, less than the pointer moved.
  scene.Driver().Input().Press(Vector2(200, 200));
  for (int i = 1; i <= 5; ++i) scene.Driver().Input().Move(Vector2(200.0f + 40.0f * static_cast<float>(i), 200));
  scene.Driver().RunFrames(6);
  EXPECT_GT(ContentX(), 0.0f);
  EXPECT_LT(ContentX(), 160.0f);
  scene.Driver().Input().Release();
  scene.Driver().RunSeconds(2.0);
  EXPECT_NEAR(ContentX(), 0.0f, 0.5f);
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-3f);
}

TEST_F(ScrollRectTest, ClampedMovementStopsAtTheEnds) {
  scroll->SetMovementType(ScrollMovementType::Clamped);
  Drag(Vector2(200, 200), Vector2(400, 200), 5);
  EXPECT_EQ(ContentX(), 0.0f);
  Drag(Vector2(450, 200), Vector2(110, 200), 2);
  Drag(Vector2(450, 200), Vector2(110, 200), 2);
  Drag(Vector2(450, 200), Vector2(110, 200), 2);
  scene.Driver().RunSeconds(2.0);
  EXPECT_NEAR(ContentX(), -800.0f, 1e-3f);
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 1.0f, 1e-5f);
}

TEST_F(ScrollRectTest, NormalizedPositionMapsToTheHiddenLength) {
  scroll->SetHorizontalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(ContentX(), -200.0f);
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.25f);
  // The row is no taller than the view: its vertical position reads as the start.
  EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
  reported.clear();
  scene.Driver().RunFrame();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_FLOAT_EQ(reported[0].x, 0.25f);
  scene.Driver().RunFrame();
  EXPECT_EQ(reported.size(), 1u);  // nothing moved
}

TEST_F(ScrollRectTest, ContentIsClippedToTheViewportForDrawingAndInput) {
  // Move the button half out of the viewport's left edge.
  scroll->SetHorizontalNormalizedPosition(70.0f / 800.0f);  // row at x = -70
  scene.Driver().RunFrame();
  const engine::Canvas* canvas = item->GetComponent<engine::Image>()->GetCanvas();
  const engine::UiMesh& mesh = canvas->Mesh();
  // The viewport and the row share one clipped draw.
  ASSERT_EQ(mesh.commands.size(), 1u);
  ASSERT_TRUE(mesh.commands[0].clip);
  const engine::Rect clip = mesh.commands[0].clipRect;  // canvas space: centred on the screen
  EXPECT_FLOAT_EQ(clip.x, 100.0f - 540.0f);
  EXPECT_FLOAT_EQ(clip.y, 100.0f - 960.0f);
  EXPECT_FLOAT_EQ(clip.width, 400.0f);
  EXPECT_FLOAT_EQ(clip.height, 200.0f);

  // The button spans x 50..150 on the screen; only 100..150 is inside the viewport.
  scene.Driver().Input().Tap(Vector2(75, 150));
  scene.Driver().RunFrame();
  EXPECT_EQ(clicks, 0);
  scene.Driver().Input().Tap(Vector2(125, 150));
  scene.Driver().RunFrame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
