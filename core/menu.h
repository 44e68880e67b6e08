// Menu: a behaviour with no fields and no operations, kept so that scenes naming it load.
#pragma once

#include "engine/behaviour.h"

namespace Corvantis::Core {

class Menu : public engine::Behaviour {};

}  // namespace Corvantis::Core
