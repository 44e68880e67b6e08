// FrameStats: per-frame samples and their medians.
#include "tessellon/frame_stats.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "engine/allocation_counter.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace tessellon {
namespace {

// Turns running counters into one sample per frame and prints the medians of those samples.
// BeginFrame stores starting marks and EndFrame subtracts them, so the two must be called in
// pairs, and on the same thread because the clock counts the calling thread's CPU time. The
// drawing totals work differently: they are compared with those of an earlier EndFrame. The
// world's counts are plain readings taken at the end of the frame.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The median of one field over the samples (the lower middle for an even count).
template <class T>
T Median(const std::vector<FrameStats::Sample>& samples, T FrameStats::Sample::*field) {
  // Gives 0 when there are no samples, as for draw calls when no frame was drawn, and keeps the
  // size() - 1 below from wrapping around.
  if (samples.empty()) return T{};
  std::vector<T> values;
  values.reserve(samples.size());
  for (const FrameStats::Sample& sample : samples) values.push_back(sample.*field);
  // Four values give index 1, five give index 2.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  // Finds the middle value without a full sort; it reorders the local copy, not the samples.
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

FrameStats::FrameStats(std::size_t frames) { _samples.reserve(frames); }

void FrameStats::BeginFrame() {
  _heapCallsAtStart = engine::AllocationCounter::HeapCalls();
  _driverAllocationsAtStart = engine::AllocationCounter::DriverCount();
  _allocationsAtStart = engine::AllocationCounter::Count();
  // Read last here and first in EndFrame, so reading the other counters is not charged to the
  // frame.
  _frameStart = ThreadCpuSeconds();
}

void FrameStats::EndFrame(engine::World& world, std::optional<Drawing> drawing) {
  Sample sample;
  sample.simulationSeconds = ThreadCpuSeconds() - _frameStart;
  sample.heapCalls = engine::AllocationCounter::HeapCalls() - _heapCallsAtStart;
  sample.driverAllocations = engine::AllocationCounter::DriverCount() - _driverAllocationsAtStart;
  // The full count includes the driver's share: 120 allocations with 90 from the driver leave 30.
  sample.otherAllocations =
      engine::AllocationCounter::Count() - _allocationsAtStart - sample.driverAllocations;
  if (drawing) {
    _haveDrawing = true;
    // The first totals may include earlier drawing, so they serve as a baseline and that sample
    // stays at no draw calls, not drawn.
    if (_haveLast) {
      sample.drawCalls = drawing->drawCalls - _last.drawCalls;
      // An unchanged frame leaves this total where it was.
      sample.drawn = drawing->drawnFrames != _last.drawnFrames;
    }
    _last = *drawing;
    _haveLast = true;
  }
  sample.activeBehaviours = world.ActiveBehaviourCount();
  sample.physicsBodies = engine::PhysicsWorld::Of(world).SimulatedObjectCount();
  sample.liveCanvases = engine::UiSystem::Of(world).SortedCanvases().size();
  _samples.push_back(sample);
}

void FrameStats::Print(std::FILE* out) const {
  // Unchanged frames are passed over and draw nothing: the draw calls are those of a frame
  // drawn, with how many were.
  std::vector<Sample> drawn;
  drawn.reserve(_samples.size());
  std::copy_if(_samples.begin(), _samples.end(), std::back_inserter(drawn),
               [](const Sample& sample) { return sample.drawn; });
  std::fprintf(out,
               "stats: %zu frames; medians per frame: simulation %.1f us, draw calls %llu, "
               "heap calls %llu, active behaviours %llu, physics bodies %llu, live canvases "
               "%llu%s; ",
               _samples.size(), Median(_samples, &Sample::simulationSeconds) * 1e6,
               static_cast<unsigned long long>(Median(drawn, &Sample::drawCalls)),
               static_cast<unsigned long long>(Median(_samples, &Sample::heapCalls)),
               static_cast<unsigned long long>(Median(_samples, &Sample::activeBehaviours)),
               static_cast<unsigned long long>(Median(_samples, &Sample::physicsBodies)),
               static_cast<unsigned long long>(Median(_samples, &Sample::liveCanvases)),
               engine::AllocationCounter::IsInstalled() ? "" : " (heap calls not counted)");
  if (_haveDrawing) {
    // A window's heap calls are mostly the GL driver's (its threads and its calls), which only
    // drawing less can avoid: say how many of them were its allocations.
    std::fprintf(out,
                 "allocations among the heap calls: the GL driver's %llu, the rest %llu; draw "
                 "calls are the median of the %zu frames drawn, the others unchanged\n",
                 static_cast<unsigned long long>(Median(_samples, &Sample::driverAllocations)),
                 static_cast<unsigned long long>(Median(_samples, &Sample::otherAllocations)),
                 drawn.size());
  } else {
    std::fprintf(out, "no frame drawn (no device)\n");
  }
}

}  // namespace tessellon
