// The frame-rate meter at work over a ring of spinning boxes: the moving average (yellow), the
// lowest (red) and the highest (green) rate in the top-left corner, and under them the heap
// allocations of the last frame, so one sees at a glance whether the frame allocates.
// --screenshot FILE captures a frame and exits.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "common/windowed_sample.h"
#include "engine/allocation_counter.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/ui/gui.h"
#include "engine/world.h"
#include "util/frame_helper.h"

namespace {

using Corvantis::Util::FrameHelper;
using engine::Color;
using engine::GameObject;
using engine::Vector3;

constexpr int BOX_COUNT = 24;
constexpr int AVERAGE_FRAMES = 30;

class Spinner : public engine::Behaviour {
 public:
  float speed = 90.0f;  // degrees per second

 protected:
  void Update() override {
    GetTransform()->Rotate(Vector3(0.0f, speed * engine::Time::DeltaTime(), 0.0f));
  }
};

// The fourth line, placed like the meter's own: the allocations between the last two frames.
class AllocationLine : public engine::Behaviour {
 protected:
  void Update() override {
    const std::uint64_t count = engine::AllocationCounter::Count();
    _perFrame = _last != 0 ? static_cast<std::int64_t>(count - _last) : -1;
    _last = count;
  }

  void OnGUI() override {
    if (!FrameHelper::Visible()) return;
    const engine::ScreenInfo& screen = GetWorld().GetScreen();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    const engine::Rect safe = screen.SafeAreaOrFull();
    const float top = (engine::Approximately(safe.height, height) ? 0.0f
                                                                  : height - safe.y - safe.height) +
                      15.0f;
    const auto written =
        _perFrame >= 0
            ? fmt::format_to_n(_text.data(), _text.size(), "{} allocs/frame", _perFrame)
            : fmt::format_to_n(_text.data(), _text.size(), "allocs/frame: n/a");
    engine::GuiStyle style;
    style.fontSize = 30.0f;
    style.textColor = Color::WHITE;
    engine::Gui::Label(
        engine::Rect{15.0f, top + height * 0.0225f * 3.0f, width * 0.1f, height * 0.02f},
        std::string_view(_text.data(), written.size), style);
  }

 private:
  std::uint64_t _last = 0;
  std::int64_t _perFrame = -1;
  std::array<char, 48> _text{};
};

void Build(engine::World& world) {
  engine::RenderSystem::Of(world).SetAmbientLight(Color{0.35f, 0.38f, 0.48f, 1.0f});
  GameObject* sun = world.CreateGameObject("Sun");
  sun->GetTransform()->SetRotation(engine::Euler(55.0f, -25.0f, 0.0f));
  sun->AddComponent<engine::Light>()->SetIntensity(1.1f);

  GameObject* cameraObject = world.CreateGameObject("Main Camera");
  cameraObject->GetTransform()->SetPositionAndRotation(Vector3(0.0f, 8.0f, -12.5f),
                                                       engine::Euler(30.0f, 0.0f, 0.0f));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetIsMain(true);
  camera->SetBackgroundColor(Color{0.08f, 0.09f, 0.14f, 1.0f});

  for (int i = 0; i < BOX_COUNT; ++i) {
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(BOX_COUNT);
    const float radians = angle * engine::DEG2RAD;
    GameObject* box = engine::Primitives::CreateObject(world, engine::PrimitiveType::Cube, "Box");
    box->GetTransform()->SetPosition(Vector3(3.3f * std::cos(radians), 0.6f, 3.3f * std::sin(radians)));
    box->GetTransform()->SetLocalScale(Vector3(0.8f));
    const float hue = static_cast<float>(i) / static_cast<float>(BOX_COUNT);
    box->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>(
        Color{0.5f + 0.5f * std::cos(6.2832f * hue), 0.5f + 0.5f * std::cos(6.2832f * (hue - 0.33f)),
              0.5f + 0.5f * std::cos(6.2832f * (hue - 0.67f)), 1.0f}));
    box->AddComponent<Spinner>()->speed = 60.0f + 10.0f * static_cast<float>(i % 5);
  }

  FrameHelper::Init(true, AVERAGE_FRAMES);
  FrameHelper::SetVisible(true);
  world.CreateGameObject("AllocationLine")->AddComponent<AllocationLine>();
}

}  // namespace

int main(int argc, char** argv) {
  // A phone-sized screen: the meter's lines are spaced for one.
  return samples::RunWindowedSample(argc, argv, {"frame_meter_demo", 1080, 1920, Build});
}
