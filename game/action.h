// The callback type the game passes to routines and movers: called once when an action ends.
#pragma once

#include <functional>

namespace Tessellon::Common {

/// A completion callback. Keep captures within 16 bytes (a Ref plus a pointer) so that making
/// one does not allocate.
using Action = std::function<void()>;

}  // namespace Tessellon::Common
