// CoroutineWaiter: the waiting routine.
#include "util/coroutine_waiter.h"

namespace Corvantis::Util {

engine::Routine CoroutineWaiter::Wait() {
  while (_isWait) co_await engine::NextFrame{};
  _isWait = true;
}

}  // namespace Corvantis::Util
