// The per-frame cost of a busy screen-space interface without drawing: a scaled canvas with a
// row of buttons whose labels change, a scrolling strip of items in a layout group, a radial
// gauge that moves, immediate-mode labels, and a pointer that taps and drags all the time.
// Warm frames must not allocate.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <array>

#include "common/allocation_report.h"
#include "engine/headless_driver.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"

namespace {

using engine::Vector2;

// The pointer's script depends on this count: its first 16 steps are two frames for each of the 8
// buttons, so changing one means changing the other.
constexpr int kButtons = 8;
constexpr int kItems = 40;

// A pointer that taps each button in turn, then drags across the strip, forever.
class CyclingPointer final : public engine::InputSource {
 public:
  // Plays a 40-frame script: taps in steps 0 to 15, a drag in 16 to 37, the release in 38 and an
  // idle frame in 39.
  void Poll(engine::InputFrame& frame) override {
    engine::InputFrame::Pointer& p = frame.pointer;
    // Down and up mark a single frame, so both are cleared before the step sets its own.
    p.wentDown = p.wentUp = false;
    const int step = _frame++ % 40;
    if (step < 16) {  // eight taps: down, up
      // Two steps share a button: step 5 gives index 2 and x = 70 + 260 = 330 in canvas units. The
      // half factor below turns that into 165 pixels, since the canvas is laid out at twice the
      // screen size.
      const float x = 70.0f + static_cast<float>(step / 2) * 130.0f;
      p.position = Vector2(x * 0.5f, 150.0f * 0.5f);
      p.wentDown = step % 2 == 0;
      p.wentUp = step % 2 == 1;
      p.held = p.wentDown;
    } else if (step < 38) {  // a drag along the strip
      // The drag runs left from x = 900 at step 16 to 165 at step 37, or 17.5 pixels a frame. Both
      // ends lie inside the 1000-wide viewport, at its height of 700.
      p.position = Vector2(900.0f - static_cast<float>(step - 16) * 35.0f, 700.0f) * 0.5f;
      p.wentDown = step == 16;
      p.held = true;
    } else if (step == 38) {
      p.wentUp = true;
      p.held = false;
    }
  }

 private:
  int _frame = 0;
};

class Counters : public engine::Behaviour {
 public:
  // Indexed by the button's place in its row; Hud fills it in creation order.
  std::array<engine::Ref<engine::Label>, kButtons> labels;
  engine::Ref<engine::Image> gauge;
  // Counts clicks that really arrived, so the benchmark can tell whether the taps hit.
  int clicks = 0;
  void OnClick(engine::Button& button) {
    ++clicks;
    // The buttons are the row's only children, so the sibling index picks the label. A negative
    // index would become a huge unsigned number and fail the range check.
    const std::size_t index = static_cast<std::size_t>(button.GetTransform()->GetSiblingIndex());
    if (index >= labels.size()) return;
    _counts[index] += 1;
    if (engine::Label* label = labels[index].Get()) {
      // Formatting into a member buffer avoids a temporary heap string. The reported size is the
      // full length even if the text were cut, so the text must fit in 32 characters: the markup
      // and word take 12, and an int adds at most 11.
      const auto end = fmt::format_to_n(_text.data(), _text.size(), "<b>{}</b> taps", _counts[index]);
      label->SetText(std::string_view(_text.data(), end.size));
    }
  }
  void Update() override {
    if (engine::Image* image = gauge.Get()) {
      // Moves the gauge on every frame: frame 250 gives 0.5, and the fill wraps to 0 after 0.99.
      image->SetFillAmount(static_cast<float>(engine::Time::FrameCount() % 100) / 100.0f);
    }
  }
  void OnGUI() override {
    // The remainder keeps the number at six digits, so the text is always 12 characters long:
    // frame 1234567 shows as 234567.
    const auto end = fmt::format_to_n(_gui.data(), _gui.size(), "frame {:06}",
                                    engine::Time::FrameCount() % 1000000);
    engine::Gui::Label(engine::Rect{10.0f, 10.0f, 300.0f, 40.0f},
                       std::string_view(_gui.data(), end.size));
  }

 private:
  std::array<int, kButtons> _counts{};
  std::array<char, 32> _text{};
  std::array<char, 32> _gui{};
};

// Both anchors are the same point, so the size delta is the widget's actual size and the position
// is an offset from that anchor.
engine::RectTransform* AddRect(engine::World& world, engine::Transform* parent, Vector2 anchor,
                               Vector2 position, Vector2 size) {
  auto* rect = world.CreateGameObject("Widget", parent)->AddComponent<engine::RectTransform>();
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

struct Hud {
  engine::World world{engine::WorldSettings{}};
  engine::HeadlessDriver driver{world};
  CyclingPointer pointer;
  Counters* counters = nullptr;

  Hud() {
    world.GetScreen().width = 540;
    world.GetScreen().height = 960;
    world.SetInputSource(&pointer);
    world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject* root = world.CreateGameObject("HUD");
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
    // Against the 540 × 960 screen this gives a scale of one half, which the pointer's positions
    // rely on.
    scaler->SetReferenceResolution(Vector2(1080.0f, 1920.0f));
    engine::Transform* hud = root->GetTransform();
    counters = world.CreateGameObject("Counters")->AddComponent<Counters>();

    engine::Transform* row = AddRect(world, hud, Vector2(0.5f, 0.0f), Vector2(0.0f, 150.0f),
                                     Vector2(1060.0f, 120.0f))->GetTransform();
    for (int i = 0; i < kButtons; ++i) {
      // The row is 1060 wide, centred on a 1080 canvas, so its left edge is at 10. Subtracting 10
      // puts the button centres at 70, 200, 330 and so on across the canvas, exactly where the
      // pointer taps.
      engine::RectTransform* rect =
          AddRect(world, row, Vector2(0.0f, 0.5f),
                  Vector2(70.0f + static_cast<float>(i) * 130.0f - 10.0f, 0.0f), Vector2(120.0f));
      rect->GetGameObject()->AddComponent<engine::Image>();
      auto* button = rect->GetGameObject()->AddComponent<engine::Button>();
      button->onClick.Add(
          engine::Delegate<void(engine::Button&)>(counters, &Counters::OnClick));
      auto* label = AddRect(world, rect->GetTransform(), Vector2(0.5f), Vector2(0.0f),
                            Vector2(110.0f, 60.0f))
                        ->GetGameObject()
                        ->AddComponent<engine::Label>();
      label->SetText("0 taps");
      label->SetFontSize(28.0f);
      // The label lies over its button; left as a raycast target, it could take the tap instead.
      label->SetRaycastTarget(false);
      counters->labels[static_cast<std::size_t>(i)] = engine::Ref<engine::Label>(label);
    }

    engine::RectTransform* viewport = AddRect(world, hud, Vector2(0.5f, 0.0f),
                                              Vector2(0.0f, 700.0f), Vector2(1000.0f, 200.0f));
    viewport->GetGameObject()->AddComponent<engine::Image>();
    // 40 items of 150 with 39 gaps of 10 need 6390, which fits in 6400. That is far wider than the
    // 1000-wide viewport, so the strip has room to scroll.
    engine::RectTransform* content = AddRect(world, viewport->GetTransform(), Vector2(0.0f, 0.5f),
                                             Vector2(0.0f), Vector2(static_cast<float>(kItems) * 160.0f, 180.0f));
    // With the pivot on the left edge, the strip starts at the viewport's left side and extends to
    // the right.
    content->SetPivot(Vector2(0.0f, 0.5f));
    auto* layout = content->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->SetSpacing(10.0f);
    // The items keep their own width of 150, which the content width above assumes.
    layout->SetChildControlWidth(false);
    for (int i = 0; i < kItems; ++i) {
      auto* item = AddRect(world, content->GetTransform(), Vector2(0.0f), Vector2(0.0f),
                           Vector2(150.0f, 170.0f))
                       ->GetGameObject()
                       ->AddComponent<engine::Label>();
      item->SetText(fmt::format("<size=40>{}</size> 等级", i + 1));
      item->SetFontSize(30.0f);
    }
    auto* scroll = viewport->GetGameObject()->AddComponent<engine::ScrollRect>();
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    scroll->SetVertical(false);

    auto* gauge = AddRect(world, hud, Vector2(0.5f, 1.0f), Vector2(0.0f, -300.0f),
                          Vector2(300.0f))->GetGameObject()->AddComponent<engine::Image>();
    gauge->SetType(engine::ImageType::Filled);
    gauge->SetFillMethod(engine::FillMethod::Radial360);
    gauge->SetRaycastTarget(false);
    counters->gauge = engine::Ref<engine::Image>(gauge);

    driver.RunFrames(400);  // ten rounds of taps and drags: every buffer at its size
  }
};

void BM_HudFrame(benchmark::State& state) {
  Hud hud;
  bench::HeapTally before;
  // Taken after the warm-up in the constructor, so only clicks from measured frames count.
  const int clicksBefore = hud.counters->clicks;
  for (auto _ : state) hud.driver.RunFrame();
  bench::ReportAllocations(state, before, state.iterations());
  // The workload is only what it claims if the taps land on the buttons.
  const int clicks = hud.counters->clicks - clicksBefore;
  // A full script has 8 taps in 40 frames, so taps that all land give about 0.2 over a long run.
  state.counters["clicks_per_frame"] = benchmark::Counter(
      static_cast<double>(clicks) / static_cast<double>(state.iterations()));
  // Short runs are exempt because one may end before a tap is complete: a single frame holds only
  // a press. From 40 iterations on, a whole script has played.
  if (clicks == 0 && state.iterations() >= 40) state.SkipWithError("no tap reached a button");
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
