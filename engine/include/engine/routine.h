// Routines: C++20 coroutines resumed by the world once per frame, the engine's way to write a
// long action as straight-line code.
//
//   engine::Routine Board::CoPlay() {
//     co_await engine::WaitForSeconds{0.2f};        // scaled game time
//     co_await engine::WaitUntil{[this] { return _done; }};
//     co_await CoFinale();                          // starts at once; resumes when it ends
//   }
//   _playRoutine = StartCoroutine(CoPlay());
//
// A routine belongs to the behaviour that started it. Hiding that behaviour's object (or an
// ancestor) or destroying the behaviour stops it; disabling the behaviour does not. Routine
// frames come from a recycling allocator, and waiting never allocates.
//
// Lifetime: a routine made from a lambda must not use the lambda's captures after its first
// wait (the lambda object is gone by then); pass values as parameters or use member routines.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class RoutineScheduler;

/// Names one started routine. Generation 0 means none.
struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool IsNone() const { return generation == 0; }
  friend constexpr bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// Running: executing right now. Waiting: suspended on a wait. Done: ran to its end. Stopped:
/// stopped before its end. None: no such routine (an empty handle, or one whose slot has since
/// been reused by a newer routine).
enum class RoutineStatus : std::uint8_t { None, Running, Waiting, Done, Stopped };

/// The return type of a routine body. Owns the coroutine frame until it is started.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Routine get_return_object() noexcept {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::exception_ptr exception;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  /// Destroys a frame that was never started.
  ~Routine();

  [[nodiscard]] bool IsValid() const { return static_cast<bool>(_handle); }
  /// Hands the frame over to the scheduler.
  Handle Release() { return std::exchange(_handle, nullptr); }

  /// `co_await SomeRoutine()` inside a routine starts it at once on the same behaviour and
  /// resumes the caller in the frame it ends. Stopping the caller stops it too.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  explicit Routine(Handle handle) : _handle(handle) {}
  Handle _handle;
};

struct Routine::ChildAwaiter {
  Routine child;
  [[nodiscard]] bool await_ready() const noexcept { return !child.IsValid(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && {
  return ChildAwaiter{std::move(*this)};
}

/// Resumes the routine in the next frame (after Update).
struct NextFrame {
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

/// Resumes in the first frame whose scaled game time has reached now + seconds, and never in
/// the frame that started the wait.
struct WaitForSeconds {
  float seconds = 0.0f;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

/// As WaitForSeconds, on real time since start-up (unaffected by the time scale).
struct WaitForSecondsRealtime {
  float seconds = 0.0f;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

/// Resumes after drawing, at the end of the current frame.
struct WaitForEndOfFrame {
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const;
  void await_resume() const noexcept {}
};

namespace detail {
void SuspendOnPredicate(Routine::Handle routine, bool (*test)(void*), void* context,
                        bool resumeWhen);
bool SuspendOnRoutine(Routine::Handle routine, RoutineHandle target);
}  // namespace detail

/// Resumes in the first later frame (after Update) in which the predicate returns true. The
/// predicate is stored in the routine's frame: waiting allocates nothing.
///
/// GCC 12 destroys the members of a braced temporary awaited directly twice, so a predicate
/// written inside `co_await WaitUntil{...}` (or WaitWhile) captures only pointers and
/// references. To capture an owning value (a shared_ptr, a string), name the awaiter first:
/// `auto wait = WaitUntil{[job] { return job->done; }}; co_await wait;`.
template <class Predicate>
struct WaitUntil {
  Predicate predicate;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) {
    detail::SuspendOnPredicate(routine, &Test, this, true);
  }
  void await_resume() const noexcept {}

 private:
  static bool Test(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->predicate()); }
};
template <class Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

/// Resumes in the first later frame in which the predicate returns false.
template <class Predicate>
struct WaitWhile {
  Predicate predicate;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) {
    detail::SuspendOnPredicate(routine, &Test, this, false);
  }
  void await_resume() const noexcept {}

 private:
  static bool Test(void* self) { return static_cast<bool>(static_cast<WaitWhile*>(self)->predicate()); }
};
template <class Predicate>
WaitWhile(Predicate) -> WaitWhile<Predicate>;

/// `co_await handle` waits for a routine started elsewhere and resumes in the frame it ends
/// (or, if it is stopped, in the next update pass). Stopping the waiter does not stop it.
struct RoutineAwaiter {
  RoutineHandle target;
  [[nodiscard]] bool await_ready() const noexcept { return target.IsNone(); }
  bool await_suspend(Routine::Handle routine) const {
    return detail::SuspendOnRoutine(routine, target);
  }
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle handle) { return RoutineAwaiter{handle}; }

}  // namespace engine
