// Routine frames and awaiters. Frames come from size-classed free lists so that starting a
// routine allocates nothing once the lists are warm. Under AddressSanitizer the pool is off,
// so a use after a routine's end is still caught.
#include "engine/routine.h"

#include <array>
#include <new>

#include "engine/routine_scheduler.h"

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_ROUTINE_FRAMES 0
#else
#define ENGINE_POOL_ROUTINE_FRAMES 1
#endif

namespace engine {
namespace {

#if ENGINE_POOL_ROUTINE_FRAMES
// Frames up to 4 KiB in 64-byte classes; larger ones go to the heap directly. Main thread only,
// like everything that starts routines.
class FramePool {
 public:
  static constexpr std::size_t GRANULE = 64;
  static constexpr std::size_t CLASSES = 64;

  void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls >= CLASSES) return ::operator new(size);
    if (_free[cls] == nullptr) Refill(cls);
    FreeBlock* block = _free[cls];
    _free[cls] = block->next;
    return block;
  }

  void Release(void* memory, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    if (cls >= CLASSES) {
      ::operator delete(memory);
      return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = _free[cls];
    _free[cls] = block;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  // An empty class gets several frames at once: a few more routines alive at a time than ever
  // before (random drops, a longer chain) then start without allocating.
  static constexpr std::size_t REFILL = 8;
  void Refill(std::size_t cls) {
    const std::size_t block = (cls + 1) * GRANULE;
    auto* memory = static_cast<unsigned char*>(::operator new(block * REFILL));
    for (std::size_t i = 0; i < REFILL; ++i) {
      auto* free = new (memory + i * block) FreeBlock{_free[cls]};
      _free[cls] = free;
    }
  }
  static std::size_t ClassOf(std::size_t size) { return (size + GRANULE - 1) / GRANULE - 1; }
  std::array<FreeBlock*, CLASSES> _free{};
};

// Never destroyed: routines of static worlds still return their frames at exit.
FramePool& Pool() {
  static auto* pool = new FramePool;
  return *pool;
}
#endif

RoutineScheduler& SchedulerOf(Routine::Handle routine) { return *routine.promise().scheduler; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
#if ENGINE_POOL_ROUTINE_FRAMES
  return Pool().Allocate(size);
#else
  return ::operator new(size);
#endif
}

void Routine::promise_type::operator delete(void* memory, std::size_t size) noexcept {
#if ENGINE_POOL_ROUTINE_FRAMES
  Pool().Release(memory, size);
#else
  (void)size;
  ::operator delete(memory);
#endif
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_handle) _handle.destroy();
    _handle = std::exchange(other._handle, nullptr);
  }
  return *this;
}

Routine::~Routine() {
  if (_handle) _handle.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  return SchedulerOf(parent).SuspendOnChild(parent.promise().slot, std::move(child));
}

void NextFrame::await_suspend(Routine::Handle routine) const {
  SchedulerOf(routine).SuspendNextFrame(routine.promise().slot);
}

void WaitForSeconds::await_suspend(Routine::Handle routine) const {
  SchedulerOf(routine).SuspendSeconds(routine.promise().slot, seconds, false);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle routine) const {
  SchedulerOf(routine).SuspendSeconds(routine.promise().slot, seconds, true);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle routine) const {
  SchedulerOf(routine).SuspendEndOfFrame(routine.promise().slot);
}

namespace detail {

void SuspendOnPredicate(Routine::Handle routine, bool (*test)(void*), void* context,
                        bool resumeWhen) {
  SchedulerOf(routine).SuspendPredicate(routine.promise().slot, test, context, resumeWhen);
}

bool SuspendOnRoutine(Routine::Handle routine, RoutineHandle target) {
  return SchedulerOf(routine).SuspendOnRoutine(routine.promise().slot, target);
}

}  // namespace detail
}  // namespace engine
