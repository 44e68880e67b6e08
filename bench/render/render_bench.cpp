// The cost of drawing the game's board: a 20 × 20 grid of cubes with a floating level label
// over each, seen by the tilted play camera on a 540 × 960 portrait screen, drawn with the
// software GL renderer through a surfaceless EGL context, and the CPU side alone (culling,
// batching, draw lists); also the effects rebuilt every frame (trail, line, burst). Warm
// frames must not allocate.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/allocation_report.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/headless_driver.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_burst.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/billboard.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
constexpr int kBoardSize = 20;

// Counts ten labels up each frame, as the hero's passing raises the shown levels: their
// glyph quads are rebuilt while the other 390 stay cached.
class LevelTicker : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Label>> labels;
  void Update() override {
    for (int i = 0; i < 10 && !labels.empty(); ++i) {
      _next = (_next + 37) % labels.size();
      if (engine::Label* label = labels[_next].Get()) {
        ++_level;
        const auto end = fmt::format_to_n(_text.data(), _text.size(), "Lv {}", _level % 100);
        label->SetText(std::string_view(_text.data(), end.size));
      }
    }
  }

 private:
  std::array<char, 16> _text{};
  std::size_t _next = 0;
  int _level = 0;
};

struct BoardScene {
  std::unique_ptr<engine::EglOffscreenContext> context;
  std::unique_ptr<engine::GlesDevice> device;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
  engine::Camera* camera = nullptr;
  std::string error;

  explicit BoardScene(bool draw) {
    if (draw) {
      context = engine::EglOffscreenContext::Create(kScreenWidth, kScreenHeight, &error);
      if (context == nullptr) return;
      device = engine::GlesDevice::Create(&error);
      if (device == nullptr) return;
    }
    world = std::make_unique<engine::World>();
    world->GetScreen().width = kScreenWidth;
    world->GetScreen().height = kScreenHeight;
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    engine::RenderSystem::Of(*world).SetDevice(device.get());
    Build();
    driver->RunFrames(30);  // warm: lists, buffers and shader variants have their sizes
  }

  ~BoardScene() {
    if (world) engine::RenderSystem::Of(*world).SetDevice(nullptr);
    driver.reset();
    world.reset();
    device.reset();
  }

  [[nodiscard]] bool Ready() const { return world != nullptr; }

  void Build() {
    engine::GameObject* eye = world->CreateGameObject("Main Camera");
    eye->GetTransform()->SetPosition({10.0f, 26.0f, -9.0f});
    eye->GetTransform()->SetRotation(engine::Euler(60.0f, 0.0f, 0.0f));
    camera = eye->AddComponent<engine::Camera>();
    camera->SetIsMain(true);
    camera->SetFieldOfView(50.0f);
    camera->SetBackgroundColor({0.35f, 0.6f, 0.85f, 1.0f});
    // Pulled back along the view until the whole board is in the picture, as the game fits it.
    const engine::Vector3 corners[] = {{0, 0, 0}, {20, 0, 0}, {0, 0, 20}, {20, 0, 20}};
    const auto inView = [this](engine::Vector3 p) {
      const engine::Vector3 v = camera->WorldToViewportPoint(p);
      return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
    };
    for (const engine::Vector3 corner : corners) {
      while (!inView(corner)) {
        eye->GetTransform()->SetPosition(eye->GetTransform()->Position() -
                                         eye->GetTransform()->Forward() * 2.0f);
      }
    }

    engine::GameObject* sun = world->CreateGameObject("Sun");
    sun->GetTransform()->SetRotation(engine::Euler(50.0f, -30.0f, 0.0f));
    sun->AddComponent<engine::Light>()->SetIntensity(0.9f);

    engine::GameObject* floor =
        engine::Primitives::CreateObject(*world, engine::PrimitiveType::Plane, "Floor");
    floor->GetTransform()->SetPosition({10.0f, 0.0f, 10.0f});
    floor->GetTransform()->SetLocalScale({2.2f, 1.0f, 2.2f});

    // Walls and enemies share two materials; every seventh cube is "being red" with its own
    // material instance, as units tinted one by one are.
    auto stone = std::make_shared<engine::Material>(engine::Color{0.6f, 0.6f, 0.65f, 1.0f});
    auto enemy = std::make_shared<engine::Material>(engine::Color{0.9f, 0.5f, 0.2f, 1.0f});
    for (int row = 0; row < kBoardSize; ++row) {
      for (int column = 0; column < kBoardSize; ++column) {
        engine::GameObject* cube =
            engine::Primitives::CreateObject(*world, engine::PrimitiveType::Cube, "Cell");
        cube->GetTransform()->SetPosition(
            {static_cast<float>(column) + 0.5f, 0.4f, static_cast<float>(row) + 0.5f});
        cube->GetTransform()->SetLocalScale({0.8f, 0.8f, 0.8f});
        auto* renderer = cube->GetComponent<engine::Renderer>();
        const int index = row * kBoardSize + column;
        renderer->SetSharedMaterial(index % 2 == 0 ? stone : enemy);
        if (index % 7 == 0) renderer->SetColor(engine::Color::RED);
      }
    }
    // A world-space level label floats over every cell and faces the camera.
    auto* ticker = world->CreateGameObject("Ticker")->AddComponent<LevelTicker>();
    for (int row = 0; row < kBoardSize; ++row) {
      for (int column = 0; column < kBoardSize; ++column) {
        engine::GameObject* panel = world->CreateGameObject("LevelPanel");
        panel->GetTransform()->SetPosition(
            {static_cast<float>(column) + 0.5f, 1.2f, static_cast<float>(row) + 0.5f});
        panel->GetTransform()->SetLocalScale(engine::Vector3(0.01f));
        panel->AddComponent<engine::Canvas>()->SetRenderMode(
            engine::CanvasRenderMode::WorldSpace);
        panel->AddComponent<engine::RectTransform>()->SetSizeDelta({90.0f, 40.0f});
        panel->AddComponent<engine::Billboard>();
        engine::GameObject* text = world->CreateGameObject("Level", panel->GetTransform());
        text->AddComponent<engine::RectTransform>()->SetAnchors(engine::VECTOR2_ZERO,
                                                               engine::VECTOR2_ONE);
        auto* label = text->AddComponent<engine::Label>();
        label->SetText(fmt::format("Lv {}", (row * kBoardSize + column) % 100));
        label->SetFontSize(30.0f);
        label->SetAlignment(engine::TextAnchor::MiddleCenter);
        ticker->labels.emplace_back(label);
      }
    }
  }
};

void BM_DrawBoard(benchmark::State& state) {
  BoardScene scene(true);
  if (!scene.Ready()) {
    state.SkipWithError(("no GL: " + scene.error).c_str());
    return;
  }
  const std::uint64_t drawsBefore = scene.device->Stats().drawCalls;
  bench::HeapTally before;
  for (auto _ : state) {
    scene.driver->RunFrame();
    scene.device->Finish();  // count the rasterising, not just the command submission
  }
  bench::ReportAllocations(state, before, state.iterations());
  state.counters["draws_per_frame"] =
      benchmark::Counter(static_cast<double>(scene.device->Stats().drawCalls - drawsBefore) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DrawBoard)->Unit(benchmark::kMillisecond);

void BM_BuildBoardDrawLists(benchmark::State& state) {
  BoardScene scene(false);
  engine::RenderSystem& render = engine::RenderSystem::Of(*scene.world);
  engine::DrawListStats stats = render.BuildDrawLists(*scene.camera);  // lists reach their size
  bench::HeapTally before;
  for (auto _ : state) {
    stats = render.BuildDrawLists(*scene.camera);
    benchmark::DoNotOptimize(stats);
  }
  bench::ReportAllocations(state, before, state.iterations());
  state.counters["visible"] = stats.visible;
  state.counters["opaque_draws"] = stats.opaqueDraws;
  state.counters["material_runs"] = stats.materialChanges;
}
BENCHMARK(BM_BuildBoardDrawLists)->Unit(benchmark::kMicrosecond);

// A whole frame without a device: behaviours, billboards, label layout and glyph quads, canvas
// meshes and the scene's draw lists: everything but the GL calls.
void BM_BoardFrameCpuSide(benchmark::State& state) {
  BoardScene scene(false);
  engine::RenderSystem& render = engine::RenderSystem::Of(*scene.world);
  benchmark::DoNotOptimize(render.BuildDrawLists(*scene.camera));  // lists reach their size
  bench::HeapTally before;
  for (auto _ : state) {
    scene.driver->RunFrame();
    benchmark::DoNotOptimize(render.BuildDrawLists(*scene.camera));
  }
  bench::ReportAllocations(state, before, state.iterations());
}
BENCHMARK(BM_BoardFrameCpuSide)->Unit(benchmark::kMicrosecond);

// The effects rebuilt every frame: a trail behind a circling hero, a swiped path line whose
// points follow it, and hit bursts replayed twice a second, all drawn through GL.
class EffectsDriver : public engine::Behaviour {
 public:
  engine::Ref<engine::LineRenderer> path;
  engine::Ref<engine::ParticleBurst> burst;
  void Update() override {
    const auto t = static_cast<float>(GetWorld().GetClock().GameTime());
    GetTransform()->SetPosition({std::cos(t * 2.0f) * 3.0f, 0.5f, std::sin(t * 2.0f) * 3.0f});
    if (engine::LineRenderer* line = path.Get()) {
      for (int i = 0; i < line->PositionCount(); ++i) {
        const float a = t + static_cast<float>(i) * 0.1f;
        line->SetPosition(i, {std::cos(a) * 4.0f, 0.1f, std::sin(a * 1.3f) * 4.0f});
      }
    }
    if (++_frame % 30 == 0) {
      if (engine::ParticleBurst* b = burst.Get()) b->Play();
    }
  }

 private:
  int _frame = 0;
};

void BM_DrawEffects(benchmark::State& state) {
  std::string error;
  auto context = engine::EglOffscreenContext::Create(kScreenWidth, kScreenHeight, &error);
  std::unique_ptr<engine::GlesDevice> device =
      context ? engine::GlesDevice::Create(&error) : nullptr;
  if (device == nullptr) {
    state.SkipWithError(("no GL: " + error).c_str());
    return;
  }
  {
    engine::World world;
    world.GetScreen().width = kScreenWidth;
    world.GetScreen().height = kScreenHeight;
    engine::HeadlessDriver driver(world);
    engine::RenderSystem::Of(world).SetDevice(device.get());
    engine::GameObject* eye = world.CreateGameObject("Main Camera");
    eye->GetTransform()->SetPosition({0.0f, 12.0f, -8.0f});
    eye->GetTransform()->SetRotation(engine::Euler(55.0f, 0.0f, 0.0f));
    eye->AddComponent<engine::Camera>()->SetIsMain(true);

    engine::GameObject* hero = world.CreateGameObject("Hero");
    auto* trail = hero->AddComponent<engine::TrailRenderer>();
    trail->SetTime(1.0f);
    trail->SetMinVertexDistance(0.05f);
    auto* effects = hero->AddComponent<EffectsDriver>();
    auto* line = world.CreateGameObject("Path")->AddComponent<engine::LineRenderer>();
    line->SetPositionCount(64);
    line->SetWidth(0.2f);
    effects->path = line;
    auto* burst = world.CreateGameObject("Hit")->AddComponent<engine::ParticleBurst>();
    burst->SetCount(200);
    burst->SetLifetime(0.4f, 0.9f);
    const engine::Color confetti[] = {engine::Color::RED, engine::Color::YELLOW,
                                      engine::Color::GREEN};
    burst->SetRandomColors(confetti);
    effects->burst = burst;
    driver.RunFrames(120);  // the trail reaches its length, buffers their sizes

    const std::uint64_t drawsBefore = device->Stats().drawCalls;
    bench::HeapTally before;
    for (auto _ : state) {
      driver.RunFrame();
      device->Finish();
    }
    bench::ReportAllocations(state, before, state.iterations());
    state.counters["draws_per_frame"] =
        benchmark::Counter(static_cast<double>(device->Stats().drawCalls - drawsBefore) /
                           static_cast<double>(state.iterations()));
    engine::RenderSystem::Of(world).SetDevice(nullptr);
  }
  device.reset();
}
BENCHMARK(BM_DrawEffects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
