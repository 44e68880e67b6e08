// The per-frame cost of the media modules on a busy scene: playing audio sources mixed through
// the loopback device, free rigid bodies stepped by Bullet, pooled bodies shown and hidden, and
// procedural animators (always shown, and pooled ones shown again). Each reports the CPU time
// per frame and the heap allocations per steady-state frame (zero).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/allocation_report.h"
#include "engine/animation/animation_pose.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/headless_driver.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// One physics step per frame: the fixed step equals the frame step.
struct Scene {
  engine::World world{engine::WorldSettings{}};
  engine::HeadlessDriver driver{world, static_cast<double>(kStep)};
  Scene() { world.GetClock().SetFixedDeltaTime(kStep); }
};

// Circles its source around the listener, so the spatial parameters change every frame.
class Orbit : public engine::Behaviour {
 public:
  explicit Orbit(float phase) : _angle(phase) {}
  void Update() override {
    _angle += engine::Time::DeltaTime();
    GetTransform()->SetPosition(engine::Vector3(std::cos(_angle) * 5.0f, 0.0f,
                                                std::sin(_angle) * 5.0f));
  }

 private:
  float _angle;
};

// Throws every body up again once a second, so the pile never falls asleep.
class Shaker : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  void FixedUpdate() override {
    if (++_steps % 50 != 0) return;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (engine::Rigidbody* body = bodies[i].Get()) {
        const float side = static_cast<float>(i % 7) - 3.0f;
        body->AddForce(engine::Vector3(side * 0.2f, 4.0f, 0.3f), engine::ForceMode::Impulse);
      }
    }
  }

 private:
  int _steps = 0;
};

std::shared_ptr<engine::AudioClip> SineClip() {
  std::vector<float> samples(44100);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.2f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
  }
  return engine::AudioClip::Create("sine", samples, 1, 44100);
}

void AddSources(engine::World& world, int count) {
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Loopback;
  settings.maxVoices = count;
  engine::AudioSystem::Of(world).Open(settings);
  world.CreateGameObject("listener")->AddComponent<engine::AudioListener>();
  const std::shared_ptr<engine::AudioClip> clip = SineClip();
  for (int i = 0; i < count; ++i) {
    engine::GameObject* object = world.CreateGameObject("source");
    object->AddComponent<Orbit>(static_cast<float>(i) * 0.1f);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(clip);
    source->SetLoop(true);
    source->SetSpatialBlend(1.0f);
    source->Play();
  }
}

void AddBodies(engine::World& world, int count) {
  engine::GameObject* floor = world.CreateGameObject("floor");
  floor->GetTransform()->SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
  floor->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40.0f, 1.0f, 40.0f));
  auto* shaker = world.CreateGameObject("shaker")->AddComponent<Shaker>();
  for (int i = 0; i < count; ++i) {
    engine::GameObject* box = world.CreateGameObject("box");
    box->GetTransform()->SetPosition(engine::Vector3(static_cast<float>(i % 20) - 10.0f,
                                                     1.0f + static_cast<float>(i / 20) * 0.6f,
                                                     static_cast<float>(i % 3)));
    box->GetTransform()->SetLocalScale(engine::Vector3(0.5f));
    box->AddComponent<engine::BoxCollider>();
    auto* body = box->AddComponent<engine::Rigidbody>();
    body->SetMass(1.0f);
    shaker->bodies.emplace_back(body);
  }
}

std::shared_ptr<const engine::AnimatorController> BobbingController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  const engine::TransformBinding head = controller->BindTransform("head");
  controller->AddState("Idle", 1.0f, true, [head](const engine::AnimationPose& pose) {
    pose.OffsetFromRest(head, engine::Vector3(0.0f, 0.1f * std::sin(pose.NormalizedTime() * 6.28f),
                                              0.0f));
  });
  controller->AddState("Attack", 0.5f, false, [head](const engine::AnimationPose& pose) {
    pose.RotateFromRest(head, engine::Euler(0.0f, 360.0f * pose.NormalizedTime(), 0.0f));
  });
  controller->AddTransition("Attack", "Attack", 0.1f);
  controller->AddExitTransition("Attack", "Idle", 0.1f);
  return controller;
}

// Fires its animator's trigger every 40 frames: crossfades and exit transitions keep running.
class Attacker : public engine::Behaviour {
 public:
  void Update() override {
    if (++_frames % 40 == 0) GetComponent<engine::Animator>()->SetTrigger("Attack");
  }

 private:
  int _frames = 0;
};

void AddAnimators(engine::World& world, int count) {
  const auto controller = BobbingController();
  for (int i = 0; i < count; ++i) {
    engine::GameObject* unit = world.CreateGameObject("unit");
    world.CreateGameObject("head", unit->GetTransform());
    unit->AddComponent<engine::Animator>()->SetController(controller);
    unit->AddComponent<Attacker>();
  }
}

// A pool of hidden animated clones handed out in FIFO order, as the game's object pools do:
// each frame shows the next few (some for the first time since they were built), re-triggers
// and rebinds them to the same parts, lets them play one frame and hides them again.
struct AnimatorPool {
  static constexpr int SHOWN_PER_FRAME = 8;

  std::vector<engine::Ref<engine::GameObject>> idle;
  std::size_t next = 0;

  AnimatorPool(engine::World& world, int count) {
    const auto controller = BobbingController();
    for (int i = 0; i < count; ++i) {
      engine::GameObject* unit = world.CreateGameObject("pooled");
      world.CreateGameObject("head", unit->GetTransform());
      unit->AddComponent<engine::Animator>()->SetController(controller);
      unit->SetActive(false);
      idle.emplace_back(unit);
    }
  }

  // Shows the next batch, plays one frame, hides it; false when an instance went missing.
  bool Cycle(engine::HeadlessDriver& driver) {
    const std::size_t first = next;
    for (int i = 0; i < SHOWN_PER_FRAME; ++i) {
      engine::GameObject* unit = idle[(first + static_cast<std::size_t>(i)) % idle.size()].Get();
      if (unit == nullptr) return false;
      unit->SetActive(true);
      auto* animator = unit->GetComponent<engine::Animator>();
      animator->Rebind();
      animator->SetTrigger("Attack");
    }
    driver.RunFrame();
    for (int i = 0; i < SHOWN_PER_FRAME; ++i) {
      idle[(first + static_cast<std::size_t>(i)) % idle.size()]->SetActive(false);
    }
    next = (first + SHOWN_PER_FRAME) % idle.size();
    return true;
  }
};

void RunMeasured(benchmark::State& state, engine::HeadlessDriver& driver) {
  driver.RunFrames(180);  // warm: voices, shapes, pair caches and pose buffers at full size
  bench::HeapTally before;
  for (auto _ : state) driver.RunFrame();
  bench::ReportAllocations(state, before, state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_PlayingSourcesAndFreeBodies(benchmark::State& state) {
  Scene scene;
  AddSources(scene.world, static_cast<int>(state.range(0)));
  AddBodies(scene.world, static_cast<int>(state.range(1)));
  RunMeasured(state, scene.driver);
}
BENCHMARK(BM_PlayingSourcesAndFreeBodies)
    ->ArgNames({"sources", "bodies"})
    ->Args({64, 300})
    ->Unit(benchmark::kMicrosecond);

// Pooled bodies handed out as the game's pools hand out enemies: shown where the pool parked
// them, then moved into place. One iteration shows them all (each a frozen body with a box on
// a child) at the pool's spot, moves each to its cell of a square grid, runs a frame (the
// physics step), hides them all again and runs a frame. A row of free boxes rests on the floor
// beside the grid.
void BM_PooledBodiesShownInPlace(benchmark::State& state) {
  Scene scene;
  engine::World& world = scene.world;
  engine::GameObject* floor = world.CreateGameObject("floor");
  floor->GetTransform()->SetPosition(engine::Vector3(0.0f, -0.5f, 0.0f));
  floor->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40.0f, 1.0f, 40.0f));
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* box = world.CreateGameObject("box");
    box->GetTransform()->SetPosition(engine::Vector3(static_cast<float>(i) - 10.0f, 0.25f, 12.0f));
    box->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.5f));
    box->AddComponent<engine::Rigidbody>();
  }
  engine::Transform* pool = world.CreateGameObject("pool")->GetTransform();
  const int count = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  std::vector<engine::Ref<engine::GameObject>> pooled;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* unit = world.CreateGameObject("unit", pool);
    auto* body = unit->AddComponent<engine::Rigidbody>();
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    engine::GameObject* part = world.CreateGameObject("part", unit->GetTransform());
    part->GetTransform()->SetLocalPosition(engine::Vector3(0.0f, 0.5f, 0.0f));
    part->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(0.8f));
    unit->SetActive(false);
    pooled.emplace_back(unit);
  }
  const auto cycle = [&] {
    for (int i = 0; i < count; ++i) {
      engine::GameObject* unit = pooled[static_cast<std::size_t>(i)].Get();
      unit->SetActive(true);
      unit->GetTransform()->SetPosition(engine::Vector3(static_cast<float>(i % side) - 10.0f, 3.0f,
                                                        static_cast<float>(i / side) - 10.0f));
    }
    scene.driver.RunFrame();
    for (const engine::Ref<engine::GameObject>& unit : pooled) {
      unit->SetActive(false);
      unit->GetTransform()->SetPosition(engine::Vector3(0.0f));
    }
    scene.driver.RunFrame();
  };
  for (int i = 0; i < 3; ++i) cycle();  // warm: records, proxies and pair caches at full size
  bench::HeapTally before;
  for (auto _ : state) cycle();
  bench::ReportAllocations(state, before, state.iterations(), "allocs_per_cycle");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PooledBodiesShownInPlace)
    ->ArgNames({"bodies"})
    ->Arg(400)
    ->Unit(benchmark::kMicrosecond);

void BM_Animators(benchmark::State& state) {
  Scene scene;
  AddAnimators(scene.world, static_cast<int>(state.range(0)));
  RunMeasured(state, scene.driver);
}
BENCHMARK(BM_Animators)->ArgNames({"animators"})->Arg(200)->Unit(benchmark::kMicrosecond);

// Not warmed first on purpose: the clones built before the loop are shown for the first time
// inside it, and that must not allocate either.
void BM_PooledAnimatorsShownAgain(benchmark::State& state) {
  Scene scene;
  AnimatorPool pool(scene.world, static_cast<int>(state.range(0)));
  scene.driver.RunFrame();  // the world's own first frame, with every clone still hidden
  bench::HeapTally before;
  for (auto _ : state) {
    if (!pool.Cycle(scene.driver)) {
      state.SkipWithError("a pooled clone is gone");
      return;
    }
  }
  bench::ReportAllocations(state, before, state.iterations());
  state.SetItemsProcessed(state.iterations() * AnimatorPool::SHOWN_PER_FRAME);
}
BENCHMARK(BM_PooledAnimatorsShownAgain)
    ->ArgNames({"pooled"})
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
