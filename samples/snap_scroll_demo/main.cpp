// The snapping scroll view at work: a row of five cards in a viewport. Drag it (in a window)
// and let go: it eases to the nearest card. Without a finger it tours the cards by itself:
// the row is left between two cards and snaps, then moves to the next card, over and over.
// The readout shows the current card, the position and the last events.
#include <deque>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/windowed_sample.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "ui/snap_scroll_view.h"

namespace {

using engine::Color;
using engine::Vector2;

// Builds a canvas with a horizontal row of cards in a scroll view and keeps a scripted tour
// running over it. BuildScene makes the camera, the canvas, the row and the readout widgets, then
// gives the Tour component references to them. Tour has two independent halves: its coroutine
// moves the scroll view, and its Update copies the view's state into the labels and dots. Scroll
// events take a third path, through callbacks that add lines to a short log inside Tour, which
// Update prints.
constexpr int CARD_COUNT = 5;
constexpr float CARD_WIDTH = 760.0f;
constexpr float SPACING = 40.0f;
constexpr float VIEW_WIDTH = 840.0f;  // a card and a glimpse of its neighbours

// Indexed by card number in BuildScene, so it needs one colour for each of the CARD_COUNT cards.
// Raising the count without adding rows still leaves the array full-sized, with the new entries at
// Color's default.
const Color CARD_COLORS[CARD_COUNT] = {
    {0.93f, 0.36f, 0.33f, 1.0f}, {0.98f, 0.68f, 0.24f, 1.0f}, {0.36f, 0.74f, 0.42f, 1.0f},
    {0.29f, 0.56f, 0.89f, 1.0f}, {0.62f, 0.42f, 0.85f, 1.0f}};

// Passes one point as both anchors, so the rectangle does not stretch with its parent and the size
// delta is its whole size. Returns the rect, from which callers reach the game object to add an
// image or a label.
engine::RectTransform* AddRect(engine::World& world, const std::string& name,
                               engine::Transform* parent, Vector2 anchor, Vector2 position,
                               Vector2 size) {
  auto* rect = world.CreateGameObject(name, parent)->AddComponent<engine::RectTransform>();
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

engine::Label* AddLabel(engine::World& world, const std::string& name, engine::Transform* parent,
                        Vector2 position, Vector2 size, float fontSize) {
  auto* label = AddRect(world, name, parent, Vector2(0.5f), position, size)
                    ->GetGameObject()
                    ->AddComponent<engine::Label>();
  label->SetFontSize(fontSize);
  label->SetColor(Color::WHITE);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  // The number and caption lie on top of the cards, so they must not catch the pointer meant for
  // dragging the row.
  label->SetRaycastTarget(false);
  return label;
}

/// Drives the tour and the readout.
class Tour : public engine::Behaviour {
 public:
  engine::Ref<Corvantis::UI::SnapScrollView> view;
  engine::Ref<engine::Label> readout;
  engine::Ref<engine::Label> eventLog;
  std::vector<engine::Ref<engine::Image>> dots;

  // Keeps the last three lines, oldest first: a fourth push drops the front one.
  void Note(std::string line) {
    _events.push_back(std::move(line));
    if (_events.size() > 3) _events.pop_front();
  }

 protected:
  void Start() override { StartCoroutine(CoTour()); }

  void Update() override {
    Corvantis::UI::SnapScrollView* scroll = view.Get();
    // The view is looked up through its reference on each update; once it is gone the readout
    // simply stays as it was.
    if (scroll == nullptr) return;
    if (engine::Label* label = readout.Get()) {
      // ItemIndex counts from zero, so one is added for display: index 0 reads "card 1 / 5".
      label->SetText(fmt::format("card {} / {}   position {:.3f}{}", scroll->ItemIndex() + 1,
                                 scroll->TotalItemCount(), scroll->HorizontalNormalizedPosition(),
                                 scroll->IsSnapping() ? "   snapping" : ""));
    }
    if (engine::Label* label = eventLog.Get()) {
      std::string text;
      for (const std::string& line : _events) text += line + "\n";
      label->SetText(text);
    }
    // Dot i stands for card i, which holds because BuildScene adds the dots in card order.
    for (std::size_t i = 0; i < dots.size(); ++i) {
      if (engine::Image* dot = dots[i].Get()) {
        const bool current = static_cast<int>(i) == scroll->ItemIndex();
        dot->SetColor(current ? Color::WHITE : Color{1.0f, 1.0f, 1.0f, 0.3f});
      }
    }
  }

 private:
  // Endless loop with two moves per round: park the row off a card and let it snap, then send it
  // to the following card. It starts at card 1 and wraps after card 4, and it ends for good when
  // the view is gone.
  engine::Routine CoTour() {
    for (int card = 1;; card = (card + 1) % CARD_COUNT) {
      Corvantis::UI::SnapScrollView* scroll = view.Get();
      if (scroll == nullptr) co_return;
      // Left a third of the way past a card: the view snaps back to the nearest one.
      const float between = (static_cast<float>(card) + 0.35f) / static_cast<float>(CARD_COUNT - 1);
      // Cards sit at multiples of 1 / (CARD_COUNT - 1), so card 1 is at 0.25 and a parked position
      // of 1.35 / 4 = 0.3375 is still nearest to it. The last card would give 4.35 / 4 = 1.0875,
      // past the end, so 0.9 is used instead: that is 3.6 card steps, nearest to card 4.
      scroll->SetHorizontalNormalizedPosition(between > 1.0f ? 0.9f : between);
      co_await engine::WaitForSeconds{1.2f};
      // The view may have been destroyed during the wait, so the pointer from before it is not
      // reused.
      if ((scroll = view.Get()) == nullptr) co_return;
      scroll->GoItemPos((card + 1) % CARD_COUNT, false);
      co_await engine::WaitForSeconds{1.2f};
    }
  }

  std::deque<std::string> _events;
};

void BuildScene(engine::World& world) {
  auto* camera = world.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->SetBackgroundColor(Color{0.11f, 0.13f, 0.2f, 1.0f});
  world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();

  engine::GameObject* root = world.CreateGameObject("Canvas");
  root->AddComponent<engine::Canvas>();
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(Vector2(1080.0f, 1920.0f));
  // The 540 by 960 window is exactly half the reference size on both axes, so width and height
  // agree on a scale of 0.5 and the match value matters just for other shapes.
  scaler->SetMatchWidthOrHeight(0.5f);
  engine::Transform* canvas = root->GetTransform();

  AddLabel(world, "Title", canvas, Vector2(0, 640), Vector2(1000, 120), 64)->SetText("SnapScrollView");

  auto* viewRect = AddRect(world, "Scroll", canvas, Vector2(0.5f), Vector2(0, 80),
                           Vector2(VIEW_WIDTH, 900));
  viewRect->GetGameObject()->AddComponent<engine::Image>()->SetColor(Color{1, 1, 1, 0.08f});
  auto* view = viewRect->GetGameObject()->AddComponent<Corvantis::UI::SnapScrollView>();
  // Half the spare width goes on each side, (840 - 760) / 2 = 40, so the first and last cards can
  // rest centred. The content is then 80 + 3800 + 160 = 4040 wide and travels 4040 - 840 = 3200,
  // four steps of 800, one card plus one gap.
  const float padding = (VIEW_WIDTH - CARD_WIDTH) * 0.5f;
  const float contentWidth =
      2.0f * padding + CARD_COUNT * CARD_WIDTH + (CARD_COUNT - 1) * SPACING;
  auto* content = AddRect(world, "Content", viewRect->GetTransform(), Vector2(0.0f, 0.5f),
                          Vector2(0, 0), Vector2(contentWidth, 900));
  // Pivot and anchor are both at the left middle, so position zero puts the content's left edge on
  // the viewport's left edge.
  content->SetPivot(Vector2(0.0f, 0.5f));
  auto* group = content->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
  group->SetSpacing(SPACING);
  group->SetPadding({.left = padding, .right = padding, .top = 40, .bottom = 40});
  group->SetChildAlignment(engine::TextAnchor::MiddleLeft);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  engine::RectTransform* firstCard = nullptr;
  for (int i = 0; i < CARD_COUNT; ++i) {
    // The layout group arranges the cards, so they are created at position zero and just their
    // size counts.
    auto* card = AddRect(world, fmt::format("Card{}", i + 1), content->GetTransform(), Vector2(0.5f),
                         Vector2(0), Vector2(CARD_WIDTH, 820));
    card->GetGameObject()->AddComponent<engine::Image>()->SetColor(CARD_COLORS[i]);
    AddLabel(world, "Number", card->GetTransform(), Vector2(0, 60), Vector2(600, 300), 220)
        ->SetText(std::to_string(i + 1));
    AddLabel(world, "Caption", card->GetTransform(), Vector2(0, -200), Vector2(700, 100), 52)
        ->SetText(fmt::format("card {}", i + 1));
    if (firstCard == nullptr) firstCard = card;
  }
  view->SetContent(content);
  view->SetVertical(false);
  view->Wire(Corvantis::UI::SnapScrollViewDef{
      .contents = group,
      .item = firstCard,
      .curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1),
      .snapLimitVelocity = 60.0f,
      .snapLimitDuration = 0.35f,
      .snapThreshold = 200.0f});
  // The canvas is placed after the whole row exists and before Init, so the view is initialised
  // with the layout in place.
  engine::UiSystem::Of(world).PlaceScreenCanvas(*root->GetComponent<engine::Canvas>());
  view->Init();
  view->ResetItemNormals();

  auto* tour = world.CreateGameObject("Tour")->AddComponent<Tour>();
  // Must be set before Start's coroutine first runs, since a null view ends the tour at once.
  tour->view = view;
  for (int i = 0; i < CARD_COUNT; ++i) {
    // The 2 is the middle index of five cards, giving x from -120 to 120; another CARD_COUNT needs
    // another offset to stay centred.
    auto* dot = AddRect(world, fmt::format("Dot{}", i), canvas,
                        Vector2(0.5f), Vector2(static_cast<float>(i - 2) * 60.0f, -440),
                        Vector2(36, 36))
                    ->GetGameObject()
                    ->AddComponent<engine::Image>();
    tour->dots.emplace_back(dot);
  }
  tour->readout = AddLabel(world, "Readout", canvas, Vector2(0, -540), Vector2(1000, 80), 44);
  tour->eventLog = AddLabel(world, "Events", canvas, Vector2(0, -700), Vector2(1000, 200), 38);
  // The handlers are added after Init and ResetItemNormals, so nothing those calls raise shows in
  // the log. They call Note through the plain tour pointer, so they must not run once the Tour is
  // destroyed.
  view->OnChangeItemIndexEvent().Add(engine::Delegate<void(int)>::FromCallable(
      [tour](int index) { tour->Note(fmt::format("OnChangeItemIndexEvent({})", index)); }, tour));
  view->OnEndedScrollEvent().Add(engine::Delegate<void()>::FromCallable(
      [tour] { tour->Note("OnEndedScrollEvent"); }, tour));
  view->OnBeginScrollEvent().Add(engine::Delegate<void()>::FromCallable(
      [tour] { tour->Note("OnBeginScrollEvent"); }, tour));
}

}  // namespace

int main(int argc, char** argv) {
  return samples::RunWindowedSample(argc, argv, {"snap_scroll_demo", 540, 960, BuildScene});
}
