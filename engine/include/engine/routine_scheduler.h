// Runs the routines of one world: starts them, resumes them in the frame passes, stops them.
// Slots are recycled through a free list, the wait lists keep their capacity between frames,
// so a routine that only waits costs no allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Behaviour;
class Clock;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : _clock(&clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Starts `routine` for `owner` and runs it up to its first wait.
  RoutineHandle Start(Behaviour& owner, Routine routine);
  /// Stops one routine (and the routines it started with `co_await`). Ended handles are ignored.
  void Stop(RoutineHandle handle);
  /// Stops every routine of `owner`.
  void StopAll(Behaviour& owner);
  /// Stops everything (the world is shutting down).
  void StopEverything();

  [[nodiscard]] RoutineStatus Status(RoutineHandle handle) const;
  [[nodiscard]] Behaviour* Owner(RoutineHandle handle) const;
  /// Routines running or waiting.
  [[nodiscard]] std::size_t ActiveCount() const { return _active; }

  /// Checks the tables between frames: every live routine has an owner for which
  /// `isLiveBehaviour` is true, the per-owner lists link both ways, the live count is right.
  /// An owner is read only after `isLiveBehaviour` vouched for it. Logs each fault.
  [[nodiscard]] bool Validate(const std::function<bool(const Behaviour*)>& isLiveBehaviour) const;

  /// Resumes the routines whose frame, seconds or predicate wait is over (after Update).
  void RunUpdatePass();
  /// Resumes the routines waiting for the end of the frame.
  void RunEndOfFramePass();

  // Used by the awaiters of routine.h.
  void SuspendNextFrame(std::uint32_t slot);
  void SuspendSeconds(std::uint32_t slot, double seconds, bool realtime);
  void SuspendEndOfFrame(std::uint32_t slot);
  void SuspendPredicate(std::uint32_t slot, bool (*test)(void*), void* context, bool resumeWhen);
  bool SuspendOnChild(std::uint32_t slot, Routine child);
  bool SuspendOnRoutine(std::uint32_t slot, RoutineHandle target);

 private:
  enum class WaitKind : std::uint8_t {
    None, NextFrame, ScaledSeconds, RealSeconds, Predicate, EndOfFrame, Routine, Ready
  };
  static constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;

  struct Slot {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    std::uint32_t generation = 0;
    std::uint32_t waitSerial = 0;  // bumps at every suspension, so stale list entries are skipped
    RoutineStatus status = RoutineStatus::None;
    WaitKind wait = WaitKind::None;
    bool live = false;
    bool stopRequested = false;
    bool ownedByWaiter = false;  // started by `co_await routine`: stops with its waiter
    bool resumeWhen = true;
    std::uint64_t waitFrame = 0;
    double waitUntil = 0.0;
    bool (*test)(void*) = nullptr;
    void* testContext = nullptr;
    std::uint32_t awaiting = NO_SLOT;  // the routine this one waits for
    std::uint32_t waiter = NO_SLOT;    // the routine waiting for this one
    std::uint32_t waiterGeneration = 0;
    std::uint32_t prevOfOwner = NO_SLOT;
    std::uint32_t nextOfOwner = NO_SLOT;
    std::uint32_t nextFree = NO_SLOT;
  };
  struct WaitEntry {
    std::uint32_t slot;
    std::uint32_t serial;
  };

  std::uint32_t Allocate(Behaviour& owner, Routine::Handle handle);
  [[nodiscard]] bool IsLive(std::uint32_t slot) const {
    return slot < _slots.size() && _slots[slot].live;
  }
  void Suspend(std::uint32_t slot, WaitKind kind);
  void Resume(std::uint32_t slot);
  /// Ends a routine, frees its frame and returns the waiter to resume now, if any.
  std::uint32_t Finish(std::uint32_t slot, RoutineStatus how);
  void StopSlot(std::uint32_t slot);
  void UnlinkFromOwner(std::uint32_t slot);
  [[nodiscard]] bool IsWaiterOf(std::uint32_t slot, std::uint32_t waiter, std::uint32_t generation) const;
  [[nodiscard]] bool IsReady(std::uint32_t slot);
  void RunPass(std::vector<WaitEntry>& waits);
  [[nodiscard]] bool WaitsOn(std::uint32_t from, std::uint32_t target) const;

  const Clock* _clock;
  std::vector<Slot> _slots;
  std::uint32_t _firstFree = NO_SLOT;
  std::size_t _active = 0;
  std::uint32_t _serial = 0;
  std::vector<WaitEntry> _updateWaits;
  std::vector<WaitEntry> _endOfFrameWaits;
  std::vector<WaitEntry> _processing;
};

}  // namespace engine
