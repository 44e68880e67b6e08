// A one-shot signal for routines: Wait() suspends until Signal() has been given, and each
// signal releases exactly one wait.
#pragma once

#include "engine/routine.h"

namespace Corvantis::Util {

class CoroutineWaiter {
 public:
  /// A routine that waits a frame at a time while no signal is pending; on finding one it
  /// consumes it and ends. The waiter must outlive the routine.
  [[nodiscard]] engine::Routine Wait();
  /// Sets the signal. Given before a wait starts, it stays until a wait consumes it; two
  /// signals before one wait still release only that one.
  void Signal() { _isWait = false; }

  [[nodiscard]] bool IsWaiting() const { return _isWait; }

 private:
  bool _isWait = true;
};

}  // namespace Corvantis::Util
