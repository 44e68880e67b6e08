// Per-frame costs of the utility library: a frame of 100 running keyed tweens, and nearest
// queries on a point quadtree of 10 000 items. Neither may allocate once warm.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/allocation_report.h"
#include "engine/animation/animation_curve.h"
#include "engine/headless_driver.h"
#include "engine/random.h"
#include "engine/world.h"
#include "util/point_tree.h"
#include "util/simple_transformer2.h"

namespace {

using Corvantis::Util::Quadtree::PointTree;
using Corvantis::Util::SimpleTF::SimpleTransformer2;
using Corvantis::Util::SimpleTF::SimpleTransformInfo;

void BM_Frame_100Tweens_PositionRotationScale(benchmark::State& state) {
  engine::World world;
  engine::HeadlessDriver driver(world);
  engine::GameObject* pose = world.CreateGameObject("Pose");
  pose->GetTransform()->SetPositionAndRotation(engine::Vector3(10.0f, 2.0f, 3.0f),
                                               engine::Euler(0.0f, 90.0f, 0.0f));
  // The names given here and to the curve below are the keys that Change receives later, so "End"
  // and "Ease" must stay the same in both places.
  std::vector<engine::Ref<SimpleTransformInfo>> poses{pose->AddComponent<SimpleTransformInfo>("End")};
  auto* tweener = world.CreateGameObject("Tweener")->AddComponent<SimpleTransformer2>(
      poses, std::vector<SimpleTransformer2::CurveInfo>{
                 {"Ease", engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)}});
  constexpr auto ALL = SimpleTransformer2::EOption::Position |
                       SimpleTransformer2::EOption::Rotation | SimpleTransformer2::EOption::Scale;
  // Boxes start one unit apart along x, from 0 to 99, and share one target pose, so each tween
  // covers a different path.
  for (int i = 0; i < 100; ++i) {
    engine::Transform* box = world.CreateGameObject("Box")->GetTransform();
    box->SetPosition(engine::Vector3(static_cast<float>(i), 0.0f, 0.0f));
    tweener->Change(box, ALL, 1.0e6f, "End", "Ease");  // runs for the whole benchmark
  }
  // These frames run before the counter is read, which keeps the allocations of object creation
  // and of the first updates out of the reported figure.
  driver.RunFrames(3);
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (auto _ : state) driver.RunFrame();
  bench::ReportAllocations(state, before, state.iterations());
}
BENCHMARK(BM_Frame_100Tweens_PositionRotationScale);

void BM_PointTree_Depth6_10000Items_TryGetNearby(benchmark::State& state) {
  PointTree<int> tree(engine::Vector2(0.0f), engine::Vector2(256.0f), 6);  // 1024 leaves
  // The fixed seed gives every run the same items and queries, so timings stay comparable between
  // runs.
  engine::RandomGenerator random(5);
  for (int i = 0; i < 10000; ++i) {
    tree.Add(i, engine::Vector2(random.Range(-128.0f, 128.0f), random.Range(-128.0f, 128.0f)));
  }
  // Query points are drawn ahead of the timed loop, so that it measures the lookup and not the
  // random generator. They continue the items' random sequence instead of repeating their
  // positions.
  std::vector<engine::Vector2> queries(1024);
  for (engine::Vector2& q : queries) {
    q = engine::Vector2(random.Range(-128.0f, 128.0f), random.Range(-128.0f, 128.0f));
  }
  std::size_t next = 0;
  int found = 0;
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.TryGetNearby(queries[next], found));
    // Wraps from 1023 back to 0, so any number of iterations can run on the 1024 prepared points.
    next = (next + 1) % queries.size();
  }
  bench::ReportAllocations(state, before, state.iterations());
  // One iteration makes one query, so the items rate reads as queries per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointTree_Depth6_10000Items_TryGetNearby);

}  // namespace
