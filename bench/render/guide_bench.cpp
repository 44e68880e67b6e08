// The cost of an editor's guides: a selected 20 × 20 grid (19 inner lines each way, the
// outline box and a brush box: 62 segments) recorded each frame, alone and drawn through GL
// over a 540 × 960 screen. Warm frames must not allocate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/allocation_report.h"
#include "engine/gles3/egl_offscreen_context.h"
#include "engine/gles3/gles_device.h"
#include "engine/headless_driver.h"
#include "engine/render/camera.h"
#include "engine/render/guide_pass.h"
#include "engine/render/render_system.h"
#include "engine/selection.h"
#include "engine/world.h"

namespace {

constexpr int kSide = 20;

// The component sits on the selected object, and its drawing callback is the workload of both
// benchmarks.
class GridGuides : public engine::Behaviour, public engine::GuideDrawer {
 public:
  void OnDrawGuidesSelected(engine::GuideBuffer& guides) override {
    const auto side = static_cast<float>(kSide);
    guides.SetColor(engine::Color::GRAY);
    for (int i = 1; i < kSide; ++i) {
      const auto at = static_cast<float>(i);
      guides.DrawLine({0, 0, at}, {side, 0, at});
      guides.DrawLine({at, 0, 0}, {at, 0, side});
    }
    guides.SetColor(engine::Color::WHITE);
    // Centre (10, 0, 10) and size (20, 0, 20) span 0 to 20 on both ground axes. The box has no
    // height but still counts 12 edges, so with the brush box the total is 38 + 12 + 12 = 62.
    guides.DrawWireCube({side / 2, 0, side / 2}, {side, 0, side});
    guides.SetColor(engine::Color::RED);
    // The brush fills one cell: x from 3 to 4, y from 0 to 1, z from 4 to 5.
    guides.DrawWireCube({3.5f, 0.5f, 4.5f}, {1, 1, 1});
  }
};

// Without drawing, no context or device is made and the world runs with a null device. If either
// cannot be created, the constructor returns early with world still null and the reason in error,
// so a caller that asks for drawing must test world first.
struct GuideScene {
  std::unique_ptr<engine::EglOffscreenContext> context;
  std::unique_ptr<engine::GlesDevice> device;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
  std::string error;

  explicit GuideScene(bool draw) {
    if (draw) {
      context = engine::EglOffscreenContext::Create(540, 960, &error);
      if (context == nullptr) return;
      device = engine::GlesDevice::Create(&error);
      if (device == nullptr) return;
    }
    world = std::make_unique<engine::World>();
    world->GetScreen().width = 540;
    world->GetScreen().height = 960;
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    engine::RenderSystem::Of(*world).SetDevice(device.get());
    engine::GameObject* eye = world->CreateGameObject("Scene Camera");
    eye->GetTransform()->SetPosition({10.0f, 30.0f, -8.0f});
    eye->GetTransform()->SetRotation(engine::Euler(65.0f, 0.0f, 0.0f));
    eye->AddComponent<engine::Camera>()->SetIsMain(true);
    engine::GameObject* grid = world->CreateGameObject("Map_Creator");
    grid->AddComponent<GridGuides>();
    // The grid draws through the callback for selected objects, so it has to be selected before
    // the warm-up frames.
    engine::Selection::Of(*world).Select(grid);
    (void)engine::GuidePass::Of(*world);
    driver->RunFrames(30);  // warm: the buffers have their sizes
  }

  // The order matters: the render system lets go of the device while both exist, the driver goes
  // before the world it was built on, and the device goes after the world. The context is a member
  // and is destroyed after this body, so it outlasts the device. World is null after a failed
  // start.
  ~GuideScene() {
    if (world) engine::RenderSystem::Of(*world).SetDevice(nullptr);
    driver.reset();
    world.reset();
    device.reset();
  }
};

void BM_GuideRecord_20x20GridAndBrush(benchmark::State& state) {
  // No null check is needed here: without drawing, the constructor has no early return.
  GuideScene scene(false);
  engine::GuidePass& pass = engine::GuidePass::Of(*scene.world);
  bench::HeapTally before;
  for (auto _ : state) {
    pass.Record();
    benchmark::DoNotOptimize(pass.Guides().Commands().data());
  }
  bench::ReportAllocations(state, before, state.iterations());
  state.counters["segments"] = static_cast<double>(pass.Guides().SegmentCount());
}
BENCHMARK(BM_GuideRecord_20x20GridAndBrush)->Unit(benchmark::kMicrosecond);

void BM_GuideFrame_20x20GridDrawn540x960(benchmark::State& state) {
  GuideScene scene(true);
  if (scene.world == nullptr) {
    state.SkipWithError(("no GL: " + scene.error).c_str());
    return;
  }
  bench::HeapTally before;
  for (auto _ : state) {
    scene.driver->RunFrame();
    // Finishing inside the loop keeps the drawing within the iteration that issued it, so work
    // does not pile up across frames.
    scene.device->Finish();
  }
  bench::ReportAllocations(state, before, state.iterations());
}
BENCHMARK(BM_GuideFrame_20x20GridDrawn540x960)->Unit(benchmark::kMillisecond);

}  // namespace
