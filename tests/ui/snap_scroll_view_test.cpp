// SnapScrollView under real drags through the event system: the threshold's strict and
// inclusive ends, the index chosen before the snap moves, a coasting scroll snapping, moves to
// an item, the drag lock, and item positions that cannot be computed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/world.h"
#include "ui/snap_scroll_view.h"
#include "../engine/ui/ui_scene.h"

namespace {

using Corvantis::UI::SnapScrollView;
using Corvantis::UI::SnapScrollViewDef;
using engine::Vector2;

/// A 400 × 200 viewport at (100, 100) scrolling five 360-wide items 20 apart, with 20 on each
/// side: item i is centred at normalized position i / 4.
class SnapScrollViewTest : public ::testing::Test {
 protected:
  SnapScrollViewTest() {
    scene.world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::Canvas* canvas = scene.MakeCanvas();
    auto* viewImage = scene.Make<engine::Image>("Scroll", canvas, {100, 100, 400, 200});
    view = viewImage->GetGameObject()->AddComponent<SnapScrollView>();
    content = scene.MakeRect("Content", viewImage, {0, 0, 1920, 200});
    group = content->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    group->SetSpacing(20);
    group->SetPadding({.left = 20, .right = 20, .top = 20, .bottom = 20});
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    for (int i = 0; i < 5; ++i) {
      items.push_back(scene.Make<engine::Image>("Item" + std::to_string(i), content, {0, 0, 360, 160})
                          ->GetComponent<engine::RectTransform>());
    }
    view->SetContent(content);
    view->SetVertical(false);
    def.contents = group;
    def.item = items[0];
    def.curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    def.snapLimitVelocity = 50.0f;
    def.snapLimitDuration = 0.2f;
    view->Wire(def);
    view->Init();
    view->ResetItemNormals();
    view->OnChangeItemIndexEvent().Add(engine::Delegate<void(int)>::FromCallable(
        [this](int index) { events.push_back("index " + std::to_string(index)); }));
    view->OnEndedScrollEvent().Add(
        engine::Delegate<void()>::FromCallable([this] { events.push_back("ended"); }));
    view->OnBeginScrollEvent().Add(
        engine::Delegate<void()>::FromCallable([this] { events.push_back("begin"); }));
    // The first layout moves the content, and the view settles on item 0 with a snap.
    scene.Driver().RunFrames(20);
    events.clear();
  }

  /// Presses at `from` and moves `step` pixels per frame for `frames` frames, still held.
  void DragHeld(Vector2 from, float step, int frames) {
    scene.Driver().Input().Press(from);
    for (int i = 1; i <= frames; ++i) {
      scene.Driver().Input().Move(from + Vector2(step * static_cast<float>(i), 0));
    }
    scene.Driver().RunFrames(frames + 1);
  }
  void Release() {
    scene.Driver().Input().Release();
    scene.Driver().RunFrame();
  }
  float Position() { return view->HorizontalNormalizedPosition(); }

  std::vector<std::string> events;  // outlives the scene and its handlers
  test::UiScene scene;
  SnapScrollView* view = nullptr;
  engine::RectTransform* content = nullptr;
  engine::HorizontalLayoutGroup* group = nullptr;
  std::vector<engine::RectTransform*> items;
  SnapScrollViewDef def;
};

TEST_F(SnapScrollViewTest, ItemNormalsCentreEachItem) {
  EXPECT_TRUE(view->IsInited());
  ASSERT_EQ(view->TotalItemCount(), 5);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(view->ItemNormals()[i], static_cast<float>(i) * 0.25f, 1e-6f);
  }
}

TEST_F(SnapScrollViewTest, AReleaseAtMinusTheThresholdSnapsAtOnce) {
  DragHeld(Vector2(400, 200), -40.0f, 6);  // past the middle between items 0 and 1
  const float velocity = view->Velocity().x;
  ASSERT_LT(velocity, -50.0f);
  def.snapThreshold = -velocity;  // released at exactly −threshold
  view->Wire(def);
  Release();
  EXPECT_TRUE(view->IsSnapping());
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "index 1"}));
}

TEST_F(SnapScrollViewTest, AReleaseAtPlusTheThresholdCoastsInstead) {
  view->GoItemPos(2);
  scene.Driver().RunFrames(20);  // the settling snap after the jump finishes
  events.clear();
  DragHeld(Vector2(200, 200), 20.0f, 6);
  const float velocity = view->Velocity().x;
  ASSERT_GT(velocity, 50.0f);
  def.snapThreshold = velocity;  // released at exactly +threshold: not below it
  view->Wire(def);
  Release();
  EXPECT_FALSE(view->IsSnapping());
  EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
  // It coasts until it is slow enough, then snaps to the item nearest to where it got to.
  scene.Driver().RunSeconds(4.0);
  EXPECT_FALSE(view->IsSnapping());
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), "ended");
  EXPECT_LT(view->ItemIndex(), 2);  // it went right, towards the first items
  const float settled = Position();
  EXPECT_NEAR(settled, view->ItemNormals()[static_cast<std::size_t>(view->ItemIndex())], 1e-4f);
}

TEST_F(SnapScrollViewTest, TheIndexIsChosenWhenTheSnapStartsAndTheEndComesWhenItLands) {
  DragHeld(Vector2(400, 200), -30.0f, 8);  // two thirds of an item to the left
  scene.Driver().RunFrames(40);            // held still: the velocity dies down
  ASSERT_LT(std::abs(view->Velocity().x), 10.0f);
  events.clear();
  const float before = Position();
  Release();
  EXPECT_EQ(events, (std::vector<std::string>{"index 1"}));
  EXPECT_LT(std::abs(Position() - 0.25f), std::abs(before - 0.25f) + 1e-6f);
  scene.Driver().RunFrames(11);
  EXPECT_EQ(events.size(), 1u);  // still on its way
  scene.Driver().RunFrames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"index 1", "ended"}));
  EXPECT_NEAR(Position(), 0.25f, 1e-4f);
}

TEST_F(SnapScrollViewTest, GoItemPosMovesToAnItemAndIgnoresIndicesOutOfRange) {
  view->GoItemPos(-1);
  view->GoItemPos(5);
  view->GoItemPos(0);  // the current item: no event
  EXPECT_TRUE(events.empty());
  EXPECT_NEAR(Position(), 0.0f, 1e-4f);
  view->GoItemPos(3);
  EXPECT_EQ(events, (std::vector<std::string>{"index 3"}));
  EXPECT_NEAR(Position(), 0.75f, 1e-4f);
  scene.Driver().RunFrames(20);

  // Eased: over a quarter second from the current item's position, the index at the end.
  events.clear();
  view->GoItemPos(1, false);
  scene.Driver().RunFrames(8);
  EXPECT_GT(Position(), 0.25f);
  EXPECT_LT(Position(), 0.75f);
  EXPECT_TRUE(events.empty());
  scene.Driver().RunFrames(40);
  EXPECT_EQ(events.front(), "index 1");
  EXPECT_NEAR(Position(), 0.25f, 1e-4f);
  EXPECT_EQ(view->ItemIndex(), 1);
}

TEST_F(SnapScrollViewTest, ALockedViewIgnoresDrags) {
  view->SetDragLock(true);
  const float x = content->AnchoredPosition().x;
  DragHeld(Vector2(400, 200), -20.0f, 6);
  Release();
  scene.Driver().RunFrames(5);
  EXPECT_EQ(content->AnchoredPosition().x, x);
  EXPECT_TRUE(events.empty());
}

TEST_F(SnapScrollViewTest, ItemPositionsThatWouldDivideByZeroOrNeverEndAreRefused) {
  test::LogCapture log;
  content->SetSizeDelta(Vector2(400, 200));  // no wider than the viewport
  group->SetPadding({});
  view->ResetItemNormals();
  EXPECT_EQ(view->TotalItemCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "콘텐츠 너비가 뷰포트 너비보다 커야 합니다"), 1);

  // A fresh view whose item has no width and whose group has no spacing.
  content->SetSizeDelta(Vector2(1920, 200));
  auto* other = scene.Make<engine::Image>("Other", scene.MakeCanvas("Second"), {0, 0, 400, 200})
                    ->GetGameObject()
                    ->AddComponent<SnapScrollView>();
  auto* row = scene.MakeRect("Row", other, {0, 0, 1000, 200});
  other->SetContent(row);
  auto* empty = scene.MakeRect("Empty", row, {0, 0, 0, 100});
  other->Wire(SnapScrollViewDef{.contents = nullptr, .item = empty});
  other->Init();
  other->ResetItemNormals();
  EXPECT_EQ(other->TotalItemCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "아이템 너비와 간격의 합이 0 보다 커야 합니다"), 1);
  // Snapping and moving with no items do nothing.
  other->GoItemPos(0);
  scene.Driver().RunFrames(3);
  EXPECT_EQ(other->ItemIndex(), 0);
}

}  // namespace
