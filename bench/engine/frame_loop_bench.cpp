// The cost of the engine's frame loop: behaviours updating and routines waiting, and starting
// and stopping routines. Steady-state frames must not allocate; a benchmark that sees an
// allocation reports an error, which fails the smoke run.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/allocation_report.h"
#include "engine/headless_driver.h"
#include "engine/world.h"

namespace {

class Spinner : public engine::Behaviour {
 public:
  void Update() override {
    _angle += 90.0f * engine::Time::DeltaTime();
    GetTransform()->SetLocalRotation(engine::Euler(0.0f, _angle, 0.0f));
  }

 private:
  float _angle = 0.0f;
};

class Waiter : public engine::Behaviour {
 public:
  void Start() override { StartCoroutine(Loop()); }

 private:
  engine::Routine Loop() {
    for (;;) {
      co_await engine::NextFrame{};
      co_await engine::WaitForSeconds{0.05f};
      co_await engine::WaitUntil{[this] { return ++_checks % 3 == 0; }};
    }
  }
  int _checks = 0;
};

struct Scene {
  engine::World world{engine::WorldSettings{}};
  engine::HeadlessDriver driver{world};

  Scene(int behaviours, int routines) {
    for (int i = 0; i < behaviours; ++i) world.CreateGameObject("spinner")->AddComponent<Spinner>();
    for (int i = 0; i < routines; ++i) world.CreateGameObject("waiter")->AddComponent<Waiter>();
    driver.RunFrames(120);  // warm: every list and pool has reached its size
  }
};

void BM_FrameLoop(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bench::HeapTally before;
  for (auto _ : state) scene.driver.RunFrame();
  bench::ReportAllocations(state, before, state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameLoop)
    ->ArgNames({"behaviours", "routines"})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMicrosecond);

class Restarter : public engine::Behaviour {
 public:
  void Update() override {
    StopCoroutine(_running);
    _running = StartCoroutine(Step());
  }

 private:
  engine::Routine Step() {
    co_await engine::NextFrame{};
    co_await Inner();
  }
  engine::Routine Inner() { co_await engine::WaitForEndOfFrame{}; }
  engine::RoutineHandle _running;
};

// Each frame every behaviour stops its routine and starts a fresh one (with a nested one):
// the routine frames must come from the recycled pool.
void BM_RoutineRestartEachFrame(benchmark::State& state) {
  engine::World world{engine::WorldSettings{}};
  engine::HeadlessDriver driver{world};
  for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("r")->AddComponent<Restarter>();
  driver.RunFrames(10);
  bench::HeapTally before;
  for (auto _ : state) driver.RunFrame();
  bench::ReportAllocations(state, before, state.iterations());
}
BENCHMARK(BM_RoutineRestartEachFrame)
    ->ArgNames({"behaviours"})
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
