// --stats: one sample per frame of what the frame cost and what it visited, printed at exit as
// medians, so anyone can read the game's per-frame figures on their own machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace engine {
class World;
}

namespace tessellon {

class FrameStats {
 public:
  /// Room for `frames` samples, so that sampling allocates nothing until then.
  explicit FrameStats(std::size_t frames = 1 << 16);

  /// Marks the start of a frame: its CPU time and heap calls are counted from here.
  void BeginFrame();
  /// The renderer's running totals, read after a frame.
  struct Drawing {
    std::uint64_t drawCalls = 0;
    std::uint64_t drawnFrames = 0;  // frames drawn and shown; the others were unchanged
  };
  /// Ends the frame begun last and samples `world` as it stands after it, with the renderer's
  /// totals when there is a device.
  void EndFrame(engine::World& world, std::optional<Drawing> drawing);

  [[nodiscard]] std::size_t Frames() const { return _samples.size(); }
  /// "stats: N frames; medians per frame: ..." on `out`. The draw calls are the median over
  /// the frames drawn, since an unchanged frame draws nothing and passing it over costs none.
  void Print(std::FILE* out) const;

  struct Sample {
    double simulationSeconds = 0.0;
    std::uint64_t drawCalls = 0;
    std::uint64_t heapCalls = 0;
    std::uint64_t driverAllocations = 0;  // allocations among the heap calls: the GL driver's
    std::uint64_t otherAllocations = 0;   // and everything else's
    std::uint64_t activeBehaviours = 0;
    std::uint64_t physicsBodies = 0;
    std::uint64_t liveCanvases = 0;
    bool drawn = false;  // drawn and shown (never headless)
  };
  [[nodiscard]] const std::vector<Sample>& Samples() const { return _samples; }

 private:
  std::vector<Sample> _samples;
  double _frameStart = 0.0;
  std::uint64_t _heapCallsAtStart = 0;
  std::uint64_t _driverAllocationsAtStart = 0;
  std::uint64_t _allocationsAtStart = 0;
  Drawing _last;
  bool _haveDrawing = false;  // a device seen: draw calls are counted
  bool _haveLast = false;
};

}  // namespace tessellon
